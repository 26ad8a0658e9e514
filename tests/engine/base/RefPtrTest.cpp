// The owning handle and the observer of counted objects.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/RefPtr.h"

namespace {

// Follows the reference count and the number of deaths while handles are set, copied, moved and
// dropped. A new object starts with a count of 1 that belongs to whoever made it: a RefPtr built
// from the pointer adds its own, while adopt takes over the existing one. WeakRef adds none and
// turns null when the object is freed. The last test checks that the handle uses a class's own
// count functions.
struct Counted : ge::Ref {
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

struct DerivedCounted : Counted {
    using Counted::Counted;
};

TEST(RefPtr, holdsOneCountFromSetToResetAndDeath) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    {
        // The count is 2 here: one from new, which the test keeps and releases at the end, and one
        // from the handle.
        ge::RefPtr<Counted> owner(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        ge::RefPtr<Counted> second = owner;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        second.reset();
        EXPECT_EQ(object->getReferenceCount(), 2u);
        EXPECT_EQ(second.get(), nullptr);
        owner = object; // the object it already holds
        EXPECT_EQ(object->getReferenceCount(), 2u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, movesWithoutTouchingTheCount) {
    int deaths = 0;
    ge::RefPtr<Counted> owner = ge::RefPtr<Counted>::adopt(new Counted(&deaths));
    // A plain pointer without a count, kept because the handle is empty after the move.
    Counted* object = owner;
    EXPECT_EQ(object->getReferenceCount(), 1u);
    ge::RefPtr<Counted> moved = std::move(owner);
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    std::vector<ge::RefPtr<Counted>> many;
    many.push_back(std::move(moved));
    // The one moved handle and 100 copies give 101 counts; had a reallocation copied handles
    // without dropping the old ones, the number would be higher.
    for (int i = 0; i < 100; ++i) many.push_back(many.back()); // reallocations move the handles
    EXPECT_EQ(object->getReferenceCount(), 101u);
    many.clear();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, detachGivesTheCountToTheCaller) {
    int deaths = 0;
    ge::RefPtr<Counted> owner(ge::RefPtr<Counted>::adopt(new Counted(&deaths)));
    // From here the caller owes the release: resetting the emptied handle changes nothing, and
    // only the explicit release below deletes the object.
    Counted* object = owner.detach();
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    owner.reset();
    EXPECT_EQ(deaths, 0);
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, aNewValueReleasesTheOldOneAndADerivedHandleConverts) {
    int deaths = 0;
    ge::RefPtr<Counted> owner = ge::RefPtr<Counted>::adopt(new Counted(&deaths));
    ge::RefPtr<DerivedCounted> derived = ge::RefPtr<DerivedCounted>::adopt(new DerivedCounted(&deaths));
    // Releases the first object, whose only count this was, and adds a second count to the derived
    // one.
    owner = derived;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(derived->getReferenceCount(), 2u);
    derived = nullptr;
    EXPECT_EQ(deaths, 1);
    owner = std::move(owner); // self-move keeps the object
    // Ends the test at once on null, before the reset and the death count that depend on the
    // object.
    ASSERT_NE(owner.get(), nullptr);
    owner.reset();
    EXPECT_EQ(deaths, 2);
}

TEST(WeakRef, readsAsNullOnceTheObjectIsFreedAndNeverKeepsItAlive) {
    int deaths = 0;
    auto* object = new Counted(&deaths);
    ge::WeakRef<Counted> observer(object);
    ge::WeakRef<Counted> copy = observer;
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(observer.get(), object);
    object->release();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(observer.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(copy);
    // Copying an observer whose object is gone must give another null one, without reaching for
    // the freed object.
    ge::WeakRef<Counted> afterDeath = copy;
    EXPECT_EQ(afterDeath.get(), nullptr);
}

TEST(WeakRef, followsWhatItIsSetToAndOutlivesOrPrecedesTheObject) {
    int deaths = 0;
    auto* first = new Counted(&deaths);
    auto* second = new Counted(&deaths);
    ge::WeakRef<Counted> observer = first;
    observer = second;
    // The observer has moved on to the second object, so the death of the first must not clear it.
    first->release();
    EXPECT_EQ(observer.get(), second);
    {
        ge::WeakRef<Counted> shortLived(second); // gone before its object
        // Moving passes the observation on and empties the source. When this observer ends with
        // the block, the other one watching the same object must keep working.
        ge::WeakRef<Counted> moved = std::move(shortLived);
        EXPECT_EQ(shortLived.get(), nullptr);
        EXPECT_EQ(moved.get(), second);
    }
    EXPECT_EQ(observer.get(), second);
    observer.reset();
    EXPECT_EQ(observer.get(), nullptr);
    // Set after the earlier observer was reset, it still sees the object's death.
    ge::WeakRef<Counted> late(second);
    second->release();
    EXPECT_EQ(late.get(), nullptr);
    EXPECT_EQ(deaths, 2);
}

// A class only declared where its holder dies names its own count calls, as Node does for its
// physics body; the handle must go through them.
struct CountedElsewhere : ge::Ref {};
int elsewhereRetains = 0;
int elsewhereReleases = 0;
// Declared in the class's own namespace, where argument-dependent lookup finds it from inside the
// handle's template.
void refRetain(CountedElsewhere* p) {
    ++elsewhereRetains;
    p->retain();
}
void refRelease(CountedElsewhere* p) {
    ++elsewhereReleases;
    p->release();
}

TEST(RefPtr, usesTheCountCallsAClassDeclaresForItself) {
    // The counters are globals, so they are cleared here for a repeated run in the same process.
    elsewhereRetains = elsewhereReleases = 0;
    auto* object = new CountedElsewhere;
    {
        ge::RefPtr<CountedElsewhere> owner(object);
        ge::RefPtr<CountedElsewhere> copy = owner;
        copy.reset();
        // Two retains come from the constructor and the copy, one release from the reset; the
        // owner's end makes it two. The count from new is released directly and does not pass
        // through the counters.
        EXPECT_EQ(elsewhereRetains, 2);
        EXPECT_EQ(elsewhereReleases, 1);
    }
    EXPECT_EQ(elsewhereReleases, 2);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

} // namespace
