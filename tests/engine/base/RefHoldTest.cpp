// Deferred deletion of the objects a running call holds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/RefHold.h"

namespace {

// Shows when an object that a RefHoldScope holds is really deleted after its count has reached
// zero. Each object adds to a counter outside itself when it dies, so the tests can still read the
// result once it is gone. They open scopes, hold and release objects, and check the counter before
// and after each scope ends.
struct HeldTracked : ge::Ref {
    explicit HeldTracked(int* deaths) : deaths(deaths) {}
    ~HeldTracked() override { ++*deaths; }
    int* deaths;
};

TEST(RefHold, aHeldObjectOutlivesItsLastReleaseUntilTheOutermostScopeHoldingItEnds) {
    int deaths = 0;
    auto* outerHeld = new HeldTracked(&deaths);
    auto* innerHeld = new HeldTracked(&deaths);
    {
        ge::RefHoldScope outer;
        ge::refHold(outerHeld);
        {
            ge::RefHoldScope inner;
            // Held by both scopes now, so the end of the inner one must leave this object alone.
            ge::refHold(outerHeld);
            ge::refHold(innerHeld);
            outerHeld->release();
            innerHeld->release();
            EXPECT_EQ(deaths, 0);
        }
        // The inner scope's own object goes with it; the outer one's waits.
        EXPECT_EQ(deaths, 1);
        // Reading the count of a fully released object is valid only because the outer scope still
        // keeps its memory.
        EXPECT_EQ(outerHeld->getReferenceCount(), 0u);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(RefHold, anObjectTakenUpAgainLivesOnAndOutsideAScopeNothingIsHeld) {
    int deaths = 0;
    auto* object = new HeldTracked(&deaths);
    {
        ge::RefHoldScope scope;
        ge::refHold(object);
        object->release();
        // Lifts the count from 0 back to 1, so the end of the scope finds the object in use and
        // leaves it.
        object->retain();
    }
    EXPECT_EQ(deaths, 0);
    ge::refHold(object);  // no scope: a plain release deletes at once
    object->release();
    EXPECT_EQ(deaths, 1);
}

TEST(RefHold, anObjectDeletedWhileHeldLeavesItsHolds) {
    int deaths = 0;
    auto* object = new HeldTracked(&deaths);
    {
        ge::RefHoldScope scope;
        ge::refHold(object);
        ge::refHold(object);
        // The destructor must remove both holds, otherwise the end of the scope would touch freed
        // memory.
        delete object;
    }
    EXPECT_EQ(deaths, 1);
}

// Objects an outer call holds and inner calls release go when the outer call ends.
TEST(RefHold, manyHeldObjectsReleasedInsideOneCallGoWhenItEnds) {
    int deaths = 0;
    std::vector<HeldTracked*> objects;
    for (int i = 0; i < 20000; ++i) objects.push_back(new HeldTracked(&deaths));
    {
        ge::RefHoldScope outer;
        for (HeldTracked* object : objects) ge::refHold(object);
        for (HeldTracked* object : objects) {
            ge::RefHoldScope inner;
            // The inner scope ends right after the last release, but the outer hold keeps the
            // object, so no death is counted inside the loop.
            ge::refHold(object);
            object->release();
        }
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 20000);
}

TEST(RefHold, aScopeLeftByAnErrorHandsItsDeadToThePool) {
    int deaths = 0;
    auto* object = new HeldTracked(&deaths);
    try {
        ge::RefHoldScope scope;
        ge::refHold(object);
        object->release();
        // The scope ends during unwinding and deletes nothing itself: the counter stays 0 until
        // the pool is cleared.
        throw std::runtime_error("unwinding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(deaths, 0);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(deaths, 1);
}

} // namespace
