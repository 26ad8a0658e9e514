// Reference counting and the autorelease pool.
#include <gtest/gtest.h>

#include <thread>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "engine/base/MainThreadHandOffTestSupport.h"

namespace {

// Checks object lifetime by counts and deaths: plain retain and release, release on a worker
// thread, the autorelease pool, and the Vector and Map containers that keep counts on their
// elements. Tracked objects report their death to a counter outside themselves, and the thread
// test records where the destructor ran. The pool is the process's current one, shared by the
// tests, so each test clears what it puts in. Object ids are shared too, which is why the check of
// the very first id runs in a separate process.
struct Tracked : ge::Ref {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

ge::AutoreleasePool* pool() { return ge::PoolManager::getInstance()->getCurrentPool(); }

TEST(Ref, objectIdsIncreaseByOne) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    auto* b = new Tracked(&deaths);
    // Holds only because no other counted object is created between the two.
    EXPECT_EQ(b->objectId, a->objectId + 1);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Ref, retainThenReleaseKeepsCountAndLastReleaseDestroysAtOnce) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->retain();
    a->release();
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    EXPECT_EQ(deaths, 1);
}

// Stores the thread its destructor ran on; a default-constructed id means it has not run yet.
struct TrackedThread : ge::Ref {
    explicit TrackedThread(std::thread::id* diedOn) : diedOn(diedOn) {}
    ~TrackedThread() override { *diedOn = std::this_thread::get_id(); }
    std::thread::id* diedOn;
};

TEST(Ref, lastReleaseOnAWorkerDestroysOnTheMainThreadThroughItsQueue) {
    const auto scheduler = ge::RefPtr<ge::Scheduler>::adopt(new ge::Scheduler());
    // Declared after the scheduler and so destroyed before it, which withdraws the queue while the
    // scheduler still exists.
    ge_test::PublishedQueue published(scheduler);
    std::thread::id diedOn;
    auto* shared = new TrackedThread(&diedOn);
    // Raises the count to 2, so that the first worker's release is not the last and the second
    // worker's is.
    shared->retain();
    std::thread([shared] { shared->release(); }).join();  // not the last: nothing to hand over
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    std::thread([shared] { shared->release(); }).join();
    // The last count is gone, but the object waits in the queue until the main thread runs the
    // update below.
    EXPECT_EQ(diedOn, std::thread::id());
    scheduler->update(0);
    EXPECT_EQ(diedOn, std::this_thread::get_id());

    {
        // With no main thread published there is nobody to hand it to: it dies at once.
        ge_test::PublishedQueue none(nullptr);
        std::thread::id workerId;
        auto* loose = new TrackedThread(&diedOn);
        std::thread([loose, &workerId] {
            // Written before the release and read only after the join, so both ids are settled
            // when they are compared.
            workerId = std::this_thread::get_id();
            loose->release();
        }).join();
        EXPECT_EQ(diedOn, workerId);
    }
}

TEST(AutoreleasePool, unretainedObjectDiesAtClearRetainedSurvives) {
    int deaths = 0;
    auto* loose = new Tracked(&deaths);
    loose->autorelease();
    auto* kept = new Tracked(&deaths);
    kept->autorelease();
    // Count 2: the pool's release at clear takes one and the test keeps the other.
    kept->retain();
    pool()->clear();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(AutoreleasePool, twiceAutoreleasedObjectWithCountTwoDiesAtClear) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    a->retain();
    a->autorelease();
    // The pool now has the object twice and releases it twice, which takes the count from 2 to 0
    // and deletes it once.
    a->autorelease();
    pool()->clear();
    EXPECT_EQ(deaths, 1);
}

TEST(AutoreleasePool, defaultPoolIsNamedAndReserved) {
    EXPECT_EQ(pool()->getName(), "ge autorelease pool");
    EXPECT_GE(pool()->capacity(), 150u);
}

struct AutoreleasesInDestructor : ge::Ref {
    explicit AutoreleasesInDestructor(int* deaths) : deaths(deaths) {}
    ~AutoreleasesInDestructor() override { (new Tracked(deaths))->autorelease(); }
    int* deaths;
};

TEST(AutoreleasePool, objectAutoreleasedDuringClearIsReleasedByNextClear) {
    int deaths = 0;
    // Each of the 200 destructors adds a new object to the pool while it is being cleared. That is
    // more than the 150 places checked above, so the additions must not disturb the running walk
    // even if storage grows.
    for (int i = 0; i < 200; ++i) (new AutoreleasesInDestructor(&deaths))->autorelease();
    pool()->clear();
    EXPECT_EQ(deaths, 0);
    // The objects added during the first clear are all still waiting; only the second clear
    // releases them.
    EXPECT_EQ(pool()->size(), 200u);
    pool()->clear();
    EXPECT_EQ(deaths, 200);
}

} // namespace

#include "base/Map.h"
#include "base/Vector.h"

namespace {

TEST(Vector, holdsOneReferencePerStoredPointer) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    {
        ge::Vector<Tracked*> list;
        list.pushBack(a);
        list.pushBack(a);
        // One count from new and one for each of the two stored pointers. The copy adds two more,
        // making 5, and erasing every occurrence from it gives those two back.
        EXPECT_EQ(a->getReferenceCount(), 3u);
        ge::Vector<Tracked*> copy(list);
        EXPECT_EQ(a->getReferenceCount(), 5u);
        copy.eraseObject(a, true);
        EXPECT_EQ(a->getReferenceCount(), 3u);
        list.replace(1, new Tracked(&deaths));  // the new one now belongs to the list
        // Gives up the count from new, so the list is the replacement's only owner. Replacing also
        // dropped one of the list's two counts on a, which leaves 2.
        list.at(1)->release();
        EXPECT_EQ(a->getReferenceCount(), 2u);
    }
    EXPECT_EQ(deaths, 1);  // the replacement died with the list
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
}

TEST(Map, insertUnderExistingKeyReleasesOldValueAndSameValueKeepsCount) {
    int deaths = 0;
    auto* a = new Tracked(&deaths);
    auto* b = new Tracked(&deaths);
    ge::Map<std::string, Tracked*> map;
    map.insert("k", a);
    map.insert("k", a);
    // Storing the same value again must not add a count: 2 is one from new and one from the map.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    map.insert("k", b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(map.at("k"), b);
    // A missing key gives null for a pointer value.
    EXPECT_EQ(map.at("missing"), nullptr);
    map.clear();
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(deaths, 2);
}

} // namespace

#include <cstdlib>

#include "base/Scheduler.h"
#include "engine/base/MainThreadHandOffTestSupport.h"
#include "base/ScriptSupport.h"

namespace {

// Ids are process-wide, so this runs in a fresh copy of the test program.
TEST(RefDeathTest, firstObjectAndFirstScriptEntryOfAProcessGetIdOne) {
    // In this style the child runs the program anew and its id counters start afresh; the fast
    // style only forks, and the child would inherit the ids already used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit status: 0 if the two objects got ids 1 and 2 and
    // the first script timer id 1, otherwise 1. Its scheduler ends in an inner block, before the
    // pool and script managers are destroyed.
    EXPECT_EXIT(
        {
            int deaths = 0;
            auto* first = new Tracked(&deaths);
            auto* second = new Tracked(&deaths);
            bool ok = first->objectId == 1 && second->objectId == 2;
            first->release();
            second->release();
            {
                ge::Scheduler scheduler;
                ok = ok && scheduler.scheduleScriptFunc(0, 0.5f, false) == 1;
            }
            ge::PoolManager::destroyInstance();
            ge::ScriptEngineManager::destroyInstance();
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
