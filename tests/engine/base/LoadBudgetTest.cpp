// One budget a load: the first scope opens it, the files it names join it, and past a budget
// every further charge of the load fails, said once naming the load's file.
#include <gtest/gtest.h>

#include <string>

#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

class LoadBudgetTest : public ::testing::Test {
protected:
    void TearDown() override {
        ge::LoadBudget::setMaxObjects(0);
        ge::LoadBudget::setMaxBytes(0);
    }
};

TEST_F(LoadBudgetTest, nestedScopesShareTheOutermostLoadsBudget) {
    ge::LoadBudget::setMaxObjects(10);
    ge::LoadBudget::setMaxBytes(size_t(64) << 20);
    EXPECT_TRUE(ge::LoadBudget::chargeObjects(1000)) << "outside a load only an object's own ceilings hold";
    EXPECT_FALSE(ge::LoadBudget::exhausted());
    testing::internal::CaptureStderr();
    {
        ge::LoadBudget::Scope outer("scene.gsb");
        EXPECT_TRUE(outer.outermost());
        EXPECT_TRUE(ge::LoadBudget::chargeObjects(6));
        {
            ge::LoadBudget::Scope inner("embedded.gsb");
            EXPECT_FALSE(inner.outermost());
            EXPECT_TRUE(ge::LoadBudget::chargeObjects(4)) << "at the budget";
            EXPECT_TRUE(ge::LoadBudget::admitBytes(1000));
            EXPECT_FALSE(ge::LoadBudget::chargeObjects(1));
            EXPECT_TRUE(inner.exceeded());
        }
        EXPECT_TRUE(outer.exceeded()) << "the inner file's excess is the load's";
        EXPECT_FALSE(ge::LoadBudget::admitBytes(1)) << "nothing more of a failed load is built";
        EXPECT_TRUE(ge::LoadBudget::exhausted());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "warning: the load of scene.gsb builds more than 10 objects in all (GE_MAX_LOAD_OBJECTS); it fails\n");
    // The next load starts afresh.
    ge::LoadBudget::Scope next("next.plist");
    EXPECT_FALSE(next.exceeded());
    EXPECT_TRUE(ge::LoadBudget::chargeObjects(10));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ge::LoadBudget::admitBytes(size_t(65) << 20)) << "what would not fit is refused before it is allocated";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("next.plist builds more than 67108864 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos);
}

// The bytes of a load are what its thread really allocates while it is open, through new and
// malloc alike, less what it gives back; another thread's allocations are its own.
TEST_F(LoadBudgetTest, aLoadIsChargedTheBytesItsThreadReallyAllocates) {
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    constexpr size_t kMiB = size_t(1) << 20;
    ge::LoadBudget::setMaxBytes(4 * kMiB);
    testing::internal::CaptureStderr();
    {
        ge::LoadBudget::Scope load("heavy.gsb");
        auto first = std::make_unique<char[]>(3 * kMiB);
        EXPECT_GE(load.bytes(), 3 * kMiB);
        EXPECT_FALSE(load.exceeded());
        first.reset();
        auto second = std::make_unique<char[]>(3 * kMiB);
        EXPECT_LT(load.bytes(), 4 * kMiB) << "what was given back is taken again within the peak";
        second.reset();
        std::thread([] {
            std::vector<char> elsewhere(8 * kMiB, 1);
            (void)elsewhere;
        }).join();
        EXPECT_FALSE(load.exceeded()) << "another thread's bytes";
        void* block = std::malloc(3 * kMiB);
        block = std::realloc(block, 5 * kMiB);
        EXPECT_TRUE(load.exceeded());
        EXPECT_FALSE(ge::LoadBudget::chargeObjects(1));
        std::free(block);
        EXPECT_TRUE(ge::LoadBudget::exhausted()) << "a load past its budget stays failed";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: the load of heavy.gsb builds more than 4194304 bytes in all (GE_MAX_LOAD_BYTES); it fails\n");
    // Outside a load nothing is counted.
    std::vector<char> outside(8 * ge::LoadBudget::getMaxBytes());
    EXPECT_FALSE(ge::ThreadHeap::current().counting);
    EXPECT_EQ(ge::ThreadHeap::current().net, 0);
    EXPECT_FALSE(ge::LoadBudget::exhausted());
}

} // namespace
