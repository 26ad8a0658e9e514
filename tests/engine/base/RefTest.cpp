// Reference counting and the autorelease pool.
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"

namespace {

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

TEST(AutoreleasePool, unretainedObjectDiesAtClearRetainedSurvives) {
    int deaths = 0;
    auto* loose = new Tracked(&deaths);
    loose->autorelease();
    auto* kept = new Tracked(&deaths);
    kept->autorelease();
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
    for (int i = 0; i < 200; ++i) (new AutoreleasesInDestructor(&deaths))->autorelease();
    pool()->clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(pool()->size(), 200u);
    pool()->clear();
    EXPECT_EQ(deaths, 200);
}

} // namespace
