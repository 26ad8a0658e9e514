// The plaza's dialogs reach the plaza they were opened from, and only it: each is handed the
// plaza's navigation and hands it on to the dialogs it opens (the daily sign-in to the shop, the
// shop to the user centre); the account screens come from what the application installed, and
// without it nothing opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/data/LobbyMessages.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/IAccountScreens.h"
#include "client/ui/IPlazaNavigation.h"
#include "ui/UIButton.h"

namespace {

// Stands in for the plaza and keeps what it is told: a count of shares and the chest values in
// call order. Each block of the first test builds its own, so its counts start from zero and
// cannot come from a dialog of an earlier block.
class RecordingPlaza : public IPlazaNavigation {
public:
    void RefreshFace() override {}  // told on a saved face: CUserCenterLayerPeerTest
    void SetChestBoxOpened(int opened) override { chests.push_back(opened); }
    bool Share() override {
        ++shares;
        return true;
    }
    int shares = 0;
    std::vector<int> chests;
};

// Looks at direct children only and returns the first match, or null. A dialog opened by another
// dialog must therefore be looked up on the one that opened it, not on the scene.
template <class Dialog>
Dialog* childOf(ge::Node* parent) {
    for (ge::Node* child : parent->getChildren())
        if (auto* dialog = dynamic_cast<Dialog*>(child)) return dialog;
    return nullptr;
}

// The lobby's answer to a sign-in: result 0, then its text.
const uint8_t kSignedIn[] = {0, 0, 0, 0, 0, 'o', 'k', 0};

class PlazaNavigationTest : public plazatest::PlazaFixture {
protected:
    // The user centre shares through the plaza it was handed (a saved face is told the same way:
    // CUserCenterLayerPeerTest), for the three ways it is reached.
    void expectTheUserCentreTells(CUserCenterLayer* centre, RecordingPlaza& plaza) {
        // A failed ASSERT leaves this helper, not the test that called it. Here that is enough to
        // keep a null centre, such as a childOf that found nothing, from being used below.
        ASSERT_NE(centre, nullptr);
        centre->SetOverlays(&overlays);
        centre->OnWidgetClickA(nullptr, CUserCenterLayer::kBtnShare);
        EXPECT_EQ(plaza.shares, 1);
    }
};

TEST_F(PlazaNavigationTest, eachDialogTellsThePlazaItWasOpenedFromAndHandsItOn) {
    {
        RecordingPlaza plaza;
        CUserCenterLayer* centre = CUserCenterLayer::create();
        ASSERT_NE(centre, nullptr);
        centre->SetPlaza(&plaza);
        scene->addChild(centre);
        expectTheUserCentreTells(centre, plaza);
    }
    {
        RecordingPlaza plaza;
        CShopLayer* shop = CShopLayer::create();
        ASSERT_NE(shop, nullptr);
        shop->SetOverlays(&overlays);
        shop->SetPlaza(&plaza);
        scene->addChild(shop);
        // The test gives the plaza to the shop alone. The user centre is created by this click, so
        // a share counted on the plaza proves that the shop passed it on.
        shop->OnWidgetClickA(nullptr, CShopLayer::kBtnVipPrivilege);
        expectTheUserCentreTells(childOf<CUserCenterLayer>(shop), plaza);
    }
    {
        RecordingPlaza plaza;
        ge::Node* opened = IAccountScreens::LoginReward(scene, &plaza);
        // The interface hands back a plain node. The cast checks that the installed screen is the
        // sign-in dialog, and a null result fails the same assertion.
        auto* reward = dynamic_cast<CLoginRewardLayer*>(opened);
        ASSERT_NE(reward, nullptr);
        reward->SetOverlays(&overlays);
        // The reply is fed in directly, without a socket. The command word holds the main command
        // in its low 16 bits and the sub command in its high 16 bits.
        reward->ReadSignIn(kMdmGpUserService | (static_cast<uint32_t>(kSubGpSignInResult) << 16), kSignedIn,
                             sizeof kSignedIn);
        // Comparing the whole vector checks the count and the value together: one call, with 1. A
        // second call or a 0 would fail.
        EXPECT_EQ(plaza.chests, std::vector<int>{1});
        reward->OnWidgetClickA(nullptr, CLoginRewardLayer::kBtnMember);
        CShopLayer* shop = childOf<CShopLayer>(reward);
        ASSERT_NE(shop, nullptr);
        shop->SetOverlays(&overlays);
        shop->OnWidgetClickA(nullptr, CShopLayer::kBtnVipPrivilege);
        expectTheUserCentreTells(childOf<CUserCenterLayer>(shop), plaza);
    }
}

TEST_F(PlazaNavigationTest, aDialogWithoutAPlazaTellsNobodyAndGoesOn) {
    CUserCenterLayer* centre = CUserCenterLayer::create();
    ASSERT_NE(centre, nullptr);
    centre->SetOverlays(&overlays);
    scene->addChild(centre);
    // Nothing is asserted about this click. Without SetPlaza there is nobody to tell, and the
    // check is that the test gets past it.
    centre->OnWidgetClickA(nullptr, CUserCenterLayer::kBtnShare);
    CLoginRewardLayer* reward = CLoginRewardLayer::create();
    ASSERT_NE(reward, nullptr);
    reward->SetOverlays(&overlays);
    scene->addChild(reward);
    reward->ReadSignIn(kMdmGpUserService | (static_cast<uint32_t>(kSubGpSignInResult) << 16), kSignedIn,
                         sizeof kSignedIn);
    EXPECT_TRUE(reward->IsSignedToday());
    EXPECT_EQ(overlays.count("toast"), 1) << "the sign-in is still told";
}

TEST_F(PlazaNavigationTest, theAccountScreensAreTheInstalledOnesAndWithoutThemNothingOpens) {
    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    plaza->SetOverlays(&overlays);
    scene->addChild(plaza);
    for (ge::Node* child : plaza->getChildren())
        if (dynamic_cast<CLoginRewardLayer*>(child)) child->removeFromParent();
    // A sign-in dialog left on the plaza would be found by the later lookups and hide whether the
    // click opened one.
    ASSERT_EQ(childOf<CLoginRewardLayer>(plaza), nullptr);

    // Install returns the screens that were in place, and they are kept to be put back below. The
    // checks in between are EXPECT and not ASSERT, so a failed one cannot leave the test early
    // with nothing installed for the tests that follow.
    IAccountScreens* installed = IAccountScreens::Install(nullptr);
    ASSERT_NE(installed, nullptr) << "the test process installs them as the application does";
    plaza->OnWidgetClickA(plaza->GetButton(CPlazaLayer::kBtnChestBox), CPlazaLayer::kBtnChestBox);
    EXPECT_EQ(childOf<CLoginRewardLayer>(plaza), nullptr);
    EXPECT_EQ(IAccountScreens::BindMobile(scene), nullptr);
    EXPECT_EQ(IAccountScreens::BankPassword(scene), nullptr);
    IAccountScreens::Install(installed);

    // This is the same click as before. The installed screens are what changed, so the dialog
    // found now comes from them.
    plaza->OnWidgetClickA(plaza->GetButton(CPlazaLayer::kBtnChestBox), CPlazaLayer::kBtnChestBox);
    CLoginRewardLayer* reward = childOf<CLoginRewardLayer>(plaza);
    ASSERT_NE(reward, nullptr);
    reward->SetOverlays(&overlays);
    // Closes the chest first, so that an open chest after the reply can only be the work of the
    // sign-in.
    plaza->SetChestBoxOpened(0);
    reward->ReadSignIn(kMdmGpUserService | (static_cast<uint32_t>(kSubGpSignInResult) << 16), kSignedIn,
                         sizeof kSignedIn);
    EXPECT_TRUE(plaza->GetOpenedChest()->isVisible()) << "the sign-in opened the chest of the plaza that opened it";
    EXPECT_FALSE(plaza->GetClosedChest()->isVisible());
}

} // namespace
