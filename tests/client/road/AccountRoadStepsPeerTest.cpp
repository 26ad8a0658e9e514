// The road's account-screen step against the web-service simulator: the registration screen
// counts as shown with its picture code, and also when the picture cannot be fetched or decoded,
// with the failure toast checked in its place.
#include <gtest/gtest.h>

#include <string>

#include "client/road/AccountRoadSteps.h"
#include "client/screens/account/CRegisterLayer.h"
#include "client/support/AccountScreenFixture.h"
#include "ui/UILayout.h"

namespace {

class AccountRoadStepsPeerTest : public accounttest::AccountScreenFixture {};

TEST_F(AccountRoadStepsPeerTest, theScreenCountsWithItsPictureOrThePicturesFailureToast) {
    const struct {
        const char* answer;   // of sys/ValidCode from then on; "" for the simulator's picture
        bool picture;         // the picture is shown, else the toast
        const char* toast;
    } cases[] = {
        {"", true, ""},
        {R"({"text": "not a picture", "contentType": "image/png"})", false, "图形验证码生成出错，请点击验证码刷新重试！"},
        {R"({"status": 500})", false, "获取图形验证码出错，请点击验证码刷新重试！"},
    };
    startWebService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        if (*c.answer) route("sys/ValidCode", c.answer);
        CRegisterLayer* screen = CRegisterLayer::create();
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        const RoadKit::Step step = AccountScreenRoadStep<CRegisterLayer>("01-register", [] { return true; });
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&step] { return step.ready(); }, 20)) << "the screen never counts";
        for (const RoadKit::KeyNode& key : step.keyNodes) {
            ge::Node* node = key.find();
            ASSERT_NE(node, nullptr) << key.what;
            EXPECT_TRUE(RoadKit::IsShown(node)) << key.what;
        }
        ge::Node* shown = RoadPictureOrToast(screen);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown == screen->GetPictureArea(), c.picture);
        if (!c.picture) {
            auto* toast = dynamic_cast<CToastLayer*>(scene->getChildByTag(kToastLayerTag));
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->GetText(), c.toast);
            toast->removeFromParent();
        }
        screen->removeFromParent();
        getest::runFrame();
    }
}

} // namespace
