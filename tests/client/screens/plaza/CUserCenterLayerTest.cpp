// The user centre without its peers: tabs, what the profile and member pages show of the user
// record, the radio groups, the face picker, and leaving without a change.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "2d/labels/Label.h"
#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/CButtonBar.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

using BrightStyle = ge::ui::Widget::BrightStyle;

// Checks what the user centre shows of the user record and how its controls change the edited
// values, with no simulator running. SetUp fills the record but creates no screen. A test first
// changes the fields it cares about and then calls open, because the screen takes its starting
// values from the record. Edits stay in the screen until a save, so tests read them through its
// getters and use the record to prove that nothing was written. Overlays go to the recorder, which
// also shows whether a connection was tried.
class CUserCenterLayerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        tagOwnUserData& user = data->GetOwnUser();
        user.userID = 1001;
        user.gameID = 501001;
        plazatest::copyField(user.nickname, sizeof user.nickname, plazatest::gb("小明"));
        user.gender = 1;
        user.faceID = 3;
    }
    // The level is kept as four raw bytes from offset 12 of the logon block; memcpy writes it
    // there whatever the alignment.
    void setLevel(uint32_t level) { std::memcpy(data->GetOwnUser().logonBytes26 + 12, &level, sizeof level); }
    // Gives a screen on the info tab after one frame. No plaza is set, so these tests stay with
    // actions that do not save. The result is null if creation fails.
    CUserCenterLayer* open() {
        CUserCenterLayer* screen = CUserCenterLayer::create();
        if (!screen) return nullptr;
        screen->SetOverlays(&overlays);
        screen->OpenInfoTab();
        scene->addChild(screen);
        getest::runFrame();
        return screen;
    }
    // The index of the highlighted button of a bar, -1 for none, -2 for more than one.
    static int highlighted(const CButtonBar* bar) {
        int found = -1;
        for (size_t i = 0; i < bar->GetButtons().size(); ++i) {
            // The first highlighted button stores its index; a second one turns that into -2, and
            // further ones leave it there. With buttons 0 and 2 lit, found goes -1, 0, -2.
            if (bar->GetButtons()[i]->getBrightStyle() == BrightStyle::HIGHLIGHT) found = found == -1 ? static_cast<int>(i) : -2;
        }
        return found;
    }
    // The list item that holds the selection mark.
    static ssize_t markedItem(CUserCenterLayer* screen) {
        // The mark is a child of the chosen item, so the index of its parent in the list is the
        // chosen face. Without a mark the result is -1.
        return screen->GetSelectMark() ? screen->GetFaceList()->getIndex(dynamic_cast<ge::ui::Widget*>(screen->GetSelectMark()->getParent())) : -1;
    }
};

TEST_F(CUserCenterLayerTest, levelTitlesFollowTheTableAndWrapEveryFortyLevels) {
    // The titles repeat after 40: level 40 has the last one, 41 starts again with the first and 80
    // is back at the last. Level 0 shares the first title with level 1.
    const struct {
        uint32_t level;
        const char* title;
    } cases[] = {{0, "童生一"}, {1, "童生一"}, {2, "童生二"}, {16, "举人"}, {40, "亲王"}, {41, "童生一"}, {80, "亲王"}};
    for (const auto& c : cases) EXPECT_STREQ(CUserCenterLayer::GetLevelTitle(c.level), c.title) << c.level;

    for (uint32_t level : {0u, 40u, 41u}) {
        setLevel(level);
        CUserCenterLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        // The number is shown as it is while the title wraps, so level 41 reads LV.41 beside the
        // title of level 1.
        EXPECT_EQ(screen->GetLevelLabel()->getString(), "LV." + std::to_string(level));
        EXPECT_EQ(screen->GetTitleLabel()->getString(), CUserCenterLayer::GetLevelTitle(level));
        // Each pass opens a new screen, so the old one is taken out of the scene first.
        screen->removeFromParent();
    }
}

TEST_F(CUserCenterLayerTest, tabsHighlightTheirButtonAndShowOnlyTheirPage) {
    // Created directly, because open() would already have chosen a tab.
    CUserCenterLayer* screen = CUserCenterLayer::create();
    ASSERT_NE(screen, nullptr);
    // Until the opener chooses, every page is up.
    for (ge::ui::Layout* page : screen->GetPages()) EXPECT_TRUE(page->isVisible());
    scene->addChild(screen);
    // Starts with tab 1 and returns to 0 before 2, so each press has to change the page and tab 0
    // is tested as a real switch.
    for (int tab : {1, 0, 2}) {
        tapNode(screen->GetTabButtons()[static_cast<size_t>(tab)]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(screen->GetPages()[static_cast<size_t>(i)]->isVisible(), i == tab) << tab << " " << i;
            EXPECT_EQ(screen->GetTabButtons()[static_cast<size_t>(i)]->getBrightStyle(),
                      i == tab ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
        }
    }
    screen->OpenVipTab();
    EXPECT_TRUE(screen->GetPages()[1]->isVisible() && !screen->GetPages()[0]->isVisible());
}

TEST_F(CUserCenterLayerTest, memberIconAndPageFollowTheOrderModuloFive) {
    // Orders 5, 6 and 7 must look like 0, 1 and 2, for instance 7 mod 5 = 2, the blue one. The
    // flag has a different place for each colour.
    const struct {
        uint8_t order;
        const char* icon;
        const char* greeting;
        float flagX;   // 0: no flag and no expiry line
    } cases[] = {
        {0, "diamond_null_72.png", "尊敬的用户，成为会员，可享受我们的会员特权", 0},
        {1, "diamond_red_72.png", "尊敬的红钻用户，您可享受我们的会员特权", 398},
        {4, "diamond_purple_72.png", "尊敬的紫钻用户，您可享受我们的会员特权", 111},
        {5, "diamond_null_72.png", "尊敬的用户，成为会员，可享受我们的会员特权", 0},
        {6, "diamond_red_72.png", "尊敬的红钻用户，您可享受我们的会员特权", 398},
        {7, "diamond_blue_72.png", "尊敬的蓝钻用户，您可享受我们的会员特权", 302},
    };
    // Year, month and day, shown below without leading zeros. The date is set for all cases, so
    // its absence for orders 0 and 5 comes from the order alone.
    data->GetOwnUser().memberExpiry[0] = 2027;
    data->GetOwnUser().memberExpiry[1] = 3;
    data->GetOwnUser().memberExpiry[2] = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        data->GetOwnUser().memberOrder = c.order;
        CUserCenterLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetMemberIcon(), nullptr);
        // The sprite found by its image name must be the very node that the getter returns, which
        // ties the icon to the right picture.
        EXPECT_EQ(findSprite(screen->GetPages()[0], c.icon), screen->GetMemberIcon());
        EXPECT_EQ(screen->GetVipGreeting()->getString(), c.greeting);
        if (c.flagX == 0) {
            EXPECT_EQ(screen->GetVipExpiry(), nullptr);
            EXPECT_EQ(screen->GetVipFlag(), nullptr);
        } else {
            ASSERT_NE(screen->GetVipExpiry(), nullptr);
            EXPECT_EQ(screen->GetVipExpiry()->getString(), "有效期：2027年3月9日");
            ASSERT_NE(screen->GetVipFlag(), nullptr);
            EXPECT_FLOAT_EQ(screen->GetVipFlag()->getPosition().x, c.flagX);
        }
        screen->removeFromParent();
    }
}

TEST_F(CUserCenterLayerTest, faceIdPastTheSheetWrapsAndMarksThatFace) {
    data->GetOwnUser().faceID = 25;
    CUserCenterLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    // There are 24 faces, numbered from 0, so 25 becomes 25 - 24 = 1. List positions match face
    // IDs, which is why the mark is expected on item 1.
    EXPECT_EQ(screen->GetEditedFaceID(), 1);
    EXPECT_EQ(markedItem(screen), 1);
    ASSERT_NE(screen->GetFaceSprite(), nullptr);
    EXPECT_EQ(screen->GetFaceSprite()->getParent(), screen->GetHeadFrame());
    ge::Sprite* faceOne = CreateFaceSprite320(1);
    ASSERT_NE(faceOne, nullptr);
    EXPECT_TRUE(screen->GetFaceSprite()->getTextureRect().equals(faceOne->getTextureRect()));
    EXPECT_EQ(screen->GetFaceList()->getItems().size(), 24u);
}

TEST_F(CUserCenterLayerTest, radioGroupsStartFromTheRecordAndSetTheirValues) {
    // Button positions are not the stored values: genders 1, 2 and 0 sit on buttons 0, 1 and 2. An
    // unknown value such as 7 lights button 1, yet the edited gender remains 7.
    const struct {
        uint8_t gender;
        int button;
    } starts[] = {{1, 0}, {2, 1}, {0, 2}, {7, 1}};
    for (const auto& s : starts) {
        data->GetOwnUser().gender = s.gender;
        // The choice is turned round in the bar: 1 lights button 0 and 0 lights button 1.
        data->GetOwnUser().profileChoice = s.gender == 1 ? 1 : 0;
        CUserCenterLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(highlighted(screen->GetGenderBar()), s.button) << int(s.gender);
        EXPECT_EQ(highlighted(screen->GetGiftPasswordBar()), s.gender == 1 ? 0 : 1);
        EXPECT_EQ(screen->GetEditedGender(), s.gender);
        screen->removeFromParent();
    }

    // The record still has gender 7 from the last start case; the check at the end of the test
    // depends on it.
    CUserCenterLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    const struct {
        size_t button;
        uint8_t gender;
    } genderClicks[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& c : genderClicks) {
        tapNode(screen->GetGenderBar()->GetButtons()[c.button]);
        EXPECT_EQ(screen->GetEditedGender(), c.gender);
        EXPECT_EQ(highlighted(screen->GetGenderBar()), static_cast<int>(c.button));
    }
    tapNode(screen->GetGiftPasswordBar()->GetButtons()[0]);
    EXPECT_EQ(screen->GetEditedGiftPasswordFlag(), 1);
    EXPECT_EQ(highlighted(screen->GetGiftPasswordBar()), 0);
    tapNode(screen->GetGiftPasswordBar()->GetButtons()[1]);
    EXPECT_EQ(screen->GetEditedGiftPasswordFlag(), 0);
    EXPECT_EQ(highlighted(screen->GetGiftPasswordBar()), 1);
    // Nothing reaches the record before a save.
    EXPECT_EQ(data->GetOwnUser().gender, 7);
}

TEST_F(CUserCenterLayerTest, accountButtonsOpenTheirScreensOverTheUserCentre) {
    CUserCenterLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    tapNode(screen->GetBindMobileButton());
    EXPECT_EQ(countChildren<CBangMobileLayer>(screen), 1);
    // The binding screen covers the user centre: gone again, the next button can be reached.
    for (ge::Node* child : screen->getChildren()) {
        if (dynamic_cast<CBangMobileLayer*>(child)) {
            child->removeFromParent();
            // Removing the child changes the container that the loop runs over, so the loop has to
            // end right here.
            break;
        }
    }
    tapNode(screen->GetBankPasswordButton());
    EXPECT_EQ(countChildren<CInsurePwdLayer>(screen), 1);
}

TEST_F(CUserCenterLayerTest, oddGenderAndNoClickLeavesWithoutConnecting) {
    // Button 1 is lit for this value, but the edited gender stays 7. Were it changed to match the
    // button, leaving would count as an edit and start a save.
    data->GetOwnUser().gender = 7;
    CUserCenterLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    tapNode(screen->GetBackButton());
    tick();
    tick();
    EXPECT_EQ(countChildren<CUserCenterLayer>(scene), 0);
    // A save opens a waiting overlay as its first step, so none at all means that no connection
    // was started. Face 3 from SetUp is in range and adds no change of its own.
    EXPECT_EQ(overlays.count("wait"), 0);
}

TEST_F(CUserCenterLayerTest, facePickerOpensOnTheHeadChoosesAndClosesByMarkOrOutsideTouch) {
    CUserCenterLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    // The panel and the list have their own visibility, so both are checked before and after the
    // tap on the head.
    EXPECT_FALSE(screen->GetFacePicker()->isVisible());
    EXPECT_FALSE(screen->GetFaceList()->isVisible());
    tapNode(screen->GetHeadFrame());
    ASSERT_TRUE(screen->GetFacePicker()->isVisible());
    ASSERT_TRUE(screen->GetFaceList()->isVisible());

    // Face 1 differs from the 3 in the record, so the result can come only from this tap.
    tapNode(screen->GetFaceList()->getItem(1));
    EXPECT_EQ(screen->GetEditedFaceID(), 1);
    EXPECT_EQ(markedItem(screen), 1);
    EXPECT_TRUE(screen->GetFacePicker()->isVisible()) << "the picker stays open after a choice";
    // The mark sits on the chosen face, so tapping it closes the picker and keeps the choice.
    tapNode(screen->GetSelectMark());
    EXPECT_FALSE(screen->GetFacePicker()->isVisible());
    EXPECT_EQ(screen->GetEditedFaceID(), 1);

    // Open again: a touch away from the list ends on the panel and closes it.
    tapNode(screen->GetHeadFrame());
    ASSERT_TRUE(screen->GetFacePicker()->isVisible());
    tap(40, 40);
    EXPECT_FALSE(screen->GetFacePicker()->isVisible());
    // Closed, the panel no longer catches touches: the tabs work again.
    tapNode(screen->GetTabButtons()[1]);
    // Had the hidden panel still taken the touch, the page would not have changed.
    EXPECT_TRUE(screen->GetPages()[1]->isVisible());
}

} // namespace
