// __Array and the C-style arrays under it: growth, ordering, reference counts, bounds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/Array.h"
#include "base/AutoreleasePool.h"
#include "base/Boxed.h"
#include "base/RefArray.h"
#include "base/String.h"

namespace {

// A reference-counted object whose destructor adds one to the caller's counter, so a test can see
// when the last reference goes. With the default null counter it dies silently, and a test then
// checks reference counts instead.
struct Probe : ge::Ref {
    explicit Probe(int* deaths = nullptr) : deaths(deaths) {}
    ~Probe() override {
        if (deaths) ++*deaths;
    }
    int* deaths;
};

// Each probe starts with one reference held by the fixture. Arrays add and drop their own on top,
// so a count of 1 means that no array holds the probe any more.
class Array : public testing::Test {
protected:
    // Dropping the fixture's references does not destroy a probe that an array still holds.
    // Clearing the pool then releases the autoreleased arrays, and with them the last references.
    void TearDown() override {
        for (Probe* p : probes) p->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Probes owned by the fixture (one reference each).
    std::vector<Probe*> make(int n) {
        // The returned pointers are borrowed: a test must not release them unless it has taken
        // over another reference, because TearDown releases every entry of probes once.
        std::vector<Probe*> made;
        for (int i = 0; i < n; ++i) {
            probes.push_back(new Probe());
            made.push_back(probes.back());
        }
        return made;
    }
    // addObject retains, so a probe listed once here has a count of 2 afterwards: the fixture's
    // reference and the array's.
    static ge::__Array* arrayOf(const std::vector<Probe*>& objects) {
        auto* a = ge::__Array::create();
        for (Probe* p : objects) a->addObject(p);
        return a;
    }
    std::vector<Probe*> probes;
};

// A requested capacity of 0 becomes 7, while 3 is taken as given. Seven objects fill the array
// without growth and the eighth doubles it to 14. Removing everything keeps the storage; only
// reduceMemoryFootprint gives it back, and it stops at 1 even when the array is empty.
TEST_F(Array, capacityStartsAtSevenAndDoubles) {
    auto* a = ge::__Array::createWithCapacity(0);
    EXPECT_EQ(a->capacity(), 7);
    auto objects = make(8);
    for (int i = 0; i < 7; ++i) a->addObject(objects[i]);
    EXPECT_EQ(a->capacity(), 7);
    a->addObject(objects[7]);
    EXPECT_EQ(a->capacity(), 14);
    EXPECT_EQ(ge::__Array::createWithCapacity(3)->capacity(), 3);
    a->removeAllObjects();
    EXPECT_EQ(a->capacity(), 14);
    a->reduceMemoryFootprint();
    EXPECT_EQ(a->capacity(), 1);
}

// With five objects the middle one, o[2], stays where it is. A single object is the smallest case
// with nothing to swap.
TEST_F(Array, reverseSwapsAroundTheMiddle) {
    auto o = make(5);
    auto* a = arrayOf(o);
    a->reverseObjects();
    std::vector<ge::Ref*> expected = {o[4], o[3], o[2], o[1], o[0]};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->getObjectAtIndex(i), expected[i]);
    auto* one = arrayOf({o[0]});
    one->reverseObjects();
    EXPECT_EQ(one->getObjectAtIndex(0), o[0]);
}

// The comparison is not symmetric, because it walks the indexes of the array it is called on.
// Index 2 of three has no match in two, so the result is false, but both indexes of two match
// three, so the reverse is true. An empty array has no index to fail and equals any array passed
// to it.
TEST_F(Array, isEqualToArrayComparesThisArraysIndexes) {
    auto o = make(3);
    auto* three = arrayOf(o);
    auto* two = arrayOf({o[0], o[1]});
    EXPECT_FALSE(three->isEqualToArray(two));
    EXPECT_TRUE(two->isEqualToArray(three));
    EXPECT_TRUE(ge::__Array::create()->isEqualToArray(two));
    EXPECT_FALSE(arrayOf({o[1], o[0]})->isEqualToArray(two));
    EXPECT_FALSE(two->isEqualToArray(nullptr));
}

TEST_F(Array, replaceReleasesOnceAndRetainsOnce) {
    auto o = make(3);
    auto* a = arrayOf({o[0], o[1]});
    EXPECT_EQ(o[1]->getReferenceCount(), 2u);
    a->replaceObjectAtIndex(1, o[2]);
    EXPECT_EQ(o[1]->getReferenceCount(), 1u);
    EXPECT_EQ(o[2]->getReferenceCount(), 2u);
    EXPECT_EQ(a->count(), 2);
    EXPECT_EQ(a->getObjectAtIndex(1), o[2]);
}

// The first array goes from 0 1 2 3 4 to 0 2 3 4, then 4 2 3 after the fast removal, 4 3 without
// o[2], and finally 4. Only the fast removal changes the order of the objects that remain.
TEST_F(Array, removalsKeepOrderAndCounts) {
    auto o = make(5);
    auto* a = arrayOf(o);
    a->removeObjectAtIndex(1);
    EXPECT_EQ(o[1]->getReferenceCount(), 1u);
    a->fastRemoveObjectAtIndex(0);   // the last object fills the hole
    EXPECT_EQ(a->getObjectAtIndex(0), o[4]);
    a->removeObject(o[2], false);    // caller keeps the reference
    EXPECT_EQ(o[2]->getReferenceCount(), 2u);
    // Passing false left the array's reference alive, so the test now owns it beside the
    // fixture's. Without this release the probe would outlive TearDown.
    o[2]->release();
    a->removeLastObject();
    EXPECT_EQ(a->count(), 1);
    EXPECT_EQ(a->getLastObject(), o[4]);
    a->fastRemoveObject(o[0]);       // absent: nothing
    EXPECT_EQ(a->count(), 1);
    a->removeLastObject();
    // This second call runs on an array that is already empty and must leave it so.
    a->removeLastObject();
    EXPECT_EQ(a->getLastObject(), nullptr);

    auto* b = arrayOf({o[0], o[1], o[0]});
    // One entry in the argument removes one occurrence, the first. So 0 1 0 becomes 1 0, and o[0]
    // is still found at index 1.
    b->removeObjectsInArray(arrayOf({o[0]}));
    EXPECT_EQ(b->count(), 2);
    EXPECT_EQ(b->getObjectAtIndex(0), o[1]);
    EXPECT_EQ(b->indexOfObject(o[0]), 1);
    EXPECT_EQ(b->indexOfObject(o[4]), -1);
}

// Index 3 equals the count at the second insertion, which is allowed and appends. The array goes 0
// 1, then 0 2 1, then 0 2 1 3. Exchanging by object gives 3 2 1 0, and exchanging indexes 1 and 2
// gives 3 1 2 0.
TEST_F(Array, insertExchangeAndAppend) {
    auto o = make(5);
    auto* a = arrayOf({o[0], o[1]});
    a->insertObject(o[2], 1);
    a->insertObject(o[3], 3);
    EXPECT_EQ(a->getObjectAtIndex(1), o[2]);
    EXPECT_EQ(a->getObjectAtIndex(3), o[3]);
    a->exchangeObject(o[0], o[3]);
    EXPECT_EQ(a->getObjectAtIndex(0), o[3]);
    a->exchangeObject(o[0], o[4]);   // absent second: nothing
    a->exchangeObjectAtIndex(1, 2);
    EXPECT_EQ(a->getObjectAtIndex(1), o[1]);
    auto* b = ge::__Array::createWithObject(o[0]);
    // Appending keeps duplicates: b already holds o[0] and receives it again from a, which makes 1
    // + 4 = 5 entries.
    b->addObjectsFromArray(a);
    EXPECT_EQ(b->count(), 5);
    EXPECT_TRUE(b->containsObject(o[2]));
    EXPECT_EQ(o[0]->getReferenceCount(), 4u);   // the fixture, a, and b twice
}

TEST_F(Array, outOfRangeIndexesAreIgnored) {
    auto o = make(2);
    auto* a = arrayOf({o[0]});
    // Capturing must begin before the calls below, since the rejected indexes are reported on
    // stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(a->getObjectAtIndex(1), nullptr);
    EXPECT_EQ(a->getObjectAtIndex(-1), nullptr);
    a->removeObjectAtIndex(5);
    a->fastRemoveObjectAtIndex(1);
    // With one object, index 1 would still be a valid place to insert; 2 is the first that is not.
    a->insertObject(o[1], 2);
    a->exchangeObjectAtIndex(0, 3);
    a->replaceObjectAtIndex(1, o[1]);
    a->addObject(nullptr);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->count(), 1);
    EXPECT_EQ(a->getObjectAtIndex(0), o[0]);
    // The rejected insertion and replacement must not have retained o[1], so only the fixture's
    // reference is left.
    EXPECT_EQ(o[1]->getReferenceCount(), 1u);
    EXPECT_NE(logged.find("out of range"), std::string::npos);
    ge::__Array::create()->removeObjectAtIndex(0);
}

// The copy holds clones, not the same pointers. The probe in the middle is left out and the gap
// closes, so the integer moves from index 2 to index 1.
TEST_F(Array, cloneSkipsObjectsThatCannotBeCloned) {
    auto o = make(1);
    auto* a = ge::__Array::create();
    a->addObject(ge::__String::create("s"));
    a->addObject(o[0]);
    a->addObject(ge::__Integer::create(9));
    ge::__Array* c = ge::__Array::createWithArray(a);
    EXPECT_EQ(c->count(), 2);
    EXPECT_STREQ(static_cast<ge::__String*>(c->getObjectAtIndex(0))->getCString(), "s");
    EXPECT_NE(c->getObjectAtIndex(0), a->getObjectAtIndex(0));
    EXPECT_EQ(static_cast<ge::__Integer*>(c->getObjectAtIndex(1))->getValue(), 9);
    EXPECT_EQ(ge::__Array::create()->clone()->capacity(), 1);
}

TEST_F(Array, fromFileHoldsTheTextOfEachElement) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/ge-array-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
        "<string>a</string><integer>3</integer><real>1.5</real><true/></array></plist>\n";
    ASSERT_EQ(write(fd, plist.data(), plist.size()), static_cast<ssize_t>(plist.size()));
    close(fd);
    // Numbers and booleans arrive as __String objects too, which is what makes the cast in the
    // loop below valid.
    ge::__Array* a = ge::__Array::createWithContentsOfFile(path);
    // The file goes before the assertions that follow, so a failure there cannot leave it behind.
    unlink(path);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 4);
    EXPECT_EQ(a->capacity(), 4);
    const char* expected[] = {"a", "3", "1.5000000000000000", "true"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(static_cast<ge::__String*>(a->getObjectAtIndex(i))->getCString(), expected[i]);
    // The single reference belongs to the pool, so a caller who wants the array after the pool is
    // cleared must retain it.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_TRUE(ge::PoolManager::getInstance()->getCurrentPool()->contains(a));
    EXPECT_EQ(ge::__Array::createWithContentsOfFile("/nonexistent/none.plist")->count(), 0);
}

// Fifty draws check membership only, not how evenly the objects are picked.
TEST_F(Array, randomObjectPicksAMember) {
    EXPECT_EQ(ge::__Array::create()->randomObject(), nullptr);
    auto o = make(3);
    auto* a = arrayOf(o);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(a->containsObject(a->randomObject()));
}

TEST_F(Array, destructionReleasesEveryObject) {
    int deaths = 0;
    // Made with new and init, this array is not autoreleased, so the test's own release destroys
    // it at a known moment.
    auto* a = new ge::__Array();
    a->init();
    for (int i = 0; i < 3; ++i) {
        auto* p = new Probe(&deaths);
        a->addObject(p);
        // This leaves the array as the sole owner, so each probe dies exactly when the array lets
        // go of it.
        p->release();
    }
    a->release();
    EXPECT_EQ(deaths, 3);
}

// Fifteen appends grow the capacity from 7 to 14 to 28, and shrinking cuts it to the count, 15.
// Room for 20 more means 35 slots, reached by doubling 15 to 30 and then 60.
TEST(RefArray, growthShrinkAndRemoval) {
    ge::RefArray* arr = ge::refArrayNew(0);
    EXPECT_EQ(arr->capacity, 7);
    std::vector<Probe*> objects;
    for (int i = 0; i < 15; ++i) {
        objects.push_back(new Probe());
        ge::refArrayAppendObjectWithResize(arr, objects.back());
    }
    EXPECT_EQ(arr->capacity, 28);
    ge::refArrayShrink(arr);
    EXPECT_EQ(arr->capacity, 15);
    ge::refArrayEnsureExtraCapacity(arr, 20);
    EXPECT_EQ(arr->capacity, 60);
    ge::refArrayRemoveObjectAtIndex(arr, 0);
    EXPECT_EQ(arr->items[0], objects[1]);
    ge::RefArray* other = ge::refArrayNew(2);
    ge::refArrayAppendObject(other, objects[5]);
    ge::refArrayAppendArrayWithResize(other, arr);
    EXPECT_EQ(other->count, 15);
    // The second array holds objects[5] twice, 1 + 14 entries. Its second occurrence is no longer
    // in arr by then and must be passed over.
    ge::refArrayRemoveArray(arr, other);
    EXPECT_EQ(arr->count, 0);
    ge::refArrayFree(other);
    ge::refArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
    // The first call set the pointer to null, and freeing null must do nothing.
    ge::refArrayFree(arr);
    for (Probe* p : objects) EXPECT_EQ(p->getReferenceCount(), 1u);
    for (Probe* p : objects) p->release();
}

// Growth comes one insertion early: six values leave 7 slots alone, but the seventh, arriving at
// count 6, doubles them to 14 although one slot is free. The values are plain integers stored as
// pointers and are never dereferenced here.
TEST(PlainArray, insertGrowsBeforeTheLastSlot) {
    ge::PlainArray* arr = ge::plainArrayNew(7);
    for (intptr_t i = 0; i < 6; ++i) ge::plainArrayInsertValueAtIndex(arr, reinterpret_cast<void*>(i), i);
    EXPECT_EQ(arr->capacity, 7);
    ge::plainArrayInsertValueAtIndex(arr, reinterpret_cast<void*>(intptr_t(100)), 0);
    EXPECT_EQ(arr->capacity, 14);
    EXPECT_EQ(arr->count, 7);
    EXPECT_EQ(reinterpret_cast<intptr_t>(arr->items[0]), 100);
    EXPECT_EQ(reinterpret_cast<intptr_t>(arr->items[6]), 5);
    ge::plainArrayRemoveValueAtIndex(arr, 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(arr->items[0]), 0);
    EXPECT_EQ(arr->count, 6);
    ge::plainArrayFree(arr);
    EXPECT_EQ(arr, nullptr);
}

} // namespace
