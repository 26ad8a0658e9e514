// One budget a load: the first scope opens it, the files it names join it, and past a budget
// every further charge of the load fails, said once naming the load's file.
#include <gtest/gtest.h>

#include <string>

#include "base/LoadBudget.h"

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
    ge::LoadBudget::setMaxBytes(100);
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
            EXPECT_TRUE(ge::LoadBudget::chargeBytes(100));
            EXPECT_FALSE(ge::LoadBudget::chargeObjects(1));
            EXPECT_TRUE(inner.exceeded());
        }
        EXPECT_TRUE(outer.exceeded()) << "the inner file's excess is the load's";
        EXPECT_FALSE(ge::LoadBudget::chargeBytes(1)) << "nothing more of a failed load is built";
        EXPECT_TRUE(ge::LoadBudget::exhausted());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "warning: the load of scene.gsb builds more than 10 objects in all (GE_MAX_LOAD_OBJECTS); it fails\n");
    // The next load starts afresh.
    ge::LoadBudget::Scope next("next.plist");
    EXPECT_FALSE(next.exceeded());
    EXPECT_TRUE(ge::LoadBudget::chargeObjects(10));
    EXPECT_TRUE(ge::LoadBudget::chargeBytes(100));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ge::LoadBudget::chargeBytes(1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("next.plist builds more than 100 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos);
}

} // namespace
