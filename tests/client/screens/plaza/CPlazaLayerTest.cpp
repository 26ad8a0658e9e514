// Plaza screen over the build's lobby sheets: the game list from the game-list records, the top
// bar (name, gold, face, member diamond), the chests and the sign-in dialog, the screens its
// buttons open, and the road from a game cell (maintenance, hot update, room list and back).
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "2d/labels/Label.h"
#include "client/screens/plaza/CActivityLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CMailLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CRankLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/screens/plaza/CSetLayer.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Drives the plaza through taps, frames and direct callbacks, and reads the outcome from its
// nodes, the recorded overlay calls and the recorded sounds. SetUp adds just game type 1. Tests
// add their kinds and rooms before showPlaza, because the cells are built from those records when
// the screen is made. A plaza made without kinds opens a modal box that takes the taps, so tests
// that tap add at least one kind. A tap that leads to a room list needs two ticks before the list
// is there.
class CPlazaLayerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        addType(1, "棋牌游戏");
    }
    // A plaza on the running scene, entered.
    CPlazaLayer* showPlaza() {
        // Forgets the calls of an earlier plaza in the same test, so the records belong to the new
        // one.
        overlays.calls.clear();
        CPlazaLayer* made = CPlazaLayer::create();
        if (!made) return nullptr;
        // Comes after create, so whatever init shows uses the real overlays and is missing from
        // the record.
        made->SetOverlays(&overlays);
        scene->addChild(made);
        return made;
    }
    // A missing label gives a readable text, so a comparison fails with a message instead of a
    // crash on null.
    static std::string labelText(ge::Label* label) { return label ? label->getString() : "<no label>"; }
    static std::vector<std::string> labelsUnder(ge::Node* root) {
        std::vector<std::string> texts;
        // The texts come in the order of the walk, and the tests compare whole vectors, so the
        // order in which a cell adds its labels matters.
        forEach(root, [&](ge::Node* node) {
            if (auto* label = dynamic_cast<ge::Label*>(node)) texts.push_back(label->getString());
        });
        return texts;
    }
    // Null if the item is not a layout. The index is the place in the list, which is also the
    // place in GetKinds().
    ge::ui::Layout* cell(CPlazaLayer* plaza, int index) {
        return dynamic_cast<ge::ui::Layout*>(plaza->GetGameList()->getItem(index));
    }
};

// The kinds are added as 12, 3, 7 and must come out as 3, 7, 12, so the order comes from the kind
// id and not from the order of arrival.
TEST_F(CPlazaLayerTest, visibleKindsBecomeCellsInKindOrderWithTheirIndexAsTag) {
    ASSERT_TRUE(addKind(12, 1, "十二", "twelve"));
    ASSERT_TRUE(addKind(3, 1, "三", "three"));
    ASSERT_TRUE(addKind(7, 1, "七", "seven"));
    EXPECT_FALSE(addKind(5, 1, "五", "five", 1)) << "a kind without bit 2 is not taken";
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    ASSERT_EQ(plaza->GetKinds().size(), 3u);
    const uint16_t expected[] = {3, 7, 12};
    ASSERT_EQ(plaza->GetGameList()->getItems().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plaza->GetKinds()[i]->GetKindID(), expected[i]);
        // The tag is the index into GetKinds(), not the kind id: kind 7 sits in the second cell
        // and has tag 1. A tap finds its kind by this index, as GetSelectedKind() shows in the
        // tests below.
        EXPECT_EQ(cell(plaza, i)->getTag(), i);
        EXPECT_EQ(cell(plaza, i)->getContentSize(), ge::Size(200, 310));
    }
    EXPECT_EQ(plaza->getChildByTag(kMessageBoxTag), nullptr);
    // The list sits between the bars, 13 points below the centre.
    EXPECT_EQ(plaza->GetGameList()->getContentSize(), ge::Size(896, 310));
    EXPECT_EQ(plaza->GetGameList()->getPosition(), ge::Vec2(480, 307));
    EXPECT_FLOAT_EQ(plaza->GetGameList()->getItemsMargin(), 32);
}

TEST_F(CPlazaLayerTest, noKindsShowTheMaintenanceBoxAndTheRestOfTheScreen) {
    // The box is shown from init, before a test could set overlays: it is the real one.
    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    scene->addChild(plaza);
    // Found by its tag among the plaza's children, since the recording overlays cannot have seen
    // it.
    auto* box = dynamic_cast<CPopupLayer*>(plaza->getChildByTag(kMessageBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), "游戏维护中，未能加载游戏列表，请稍后重试！");
    EXPECT_EQ(box->GetButtonStyle(), kMessageBoxOneButton);
    EXPECT_TRUE(plaza->GetGameList()->getItems().empty());
    EXPECT_NE(plaza->GetGoldLabel(), nullptr);
    EXPECT_NE(plaza->GetOpenedChest(), nullptr);
    // Walks the button ids by value from 0, so a button numbered after kBtnShop would not be
    // checked here.
    for (int id = 0; id <= CPlazaLayer::kBtnShop; ++id) {
        EXPECT_NE(plaza->GetButton(static_cast<CPlazaLayer::emBtnCommand>(id)), nullptr) << id;
    }
}

TEST_F(CPlazaLayerTest, topBarShowsTheSignedInPlayer) {
    tagOwnUserData& user = data->GetOwnUser();
    // Twelve characters, of which the bar shows the first nine. The cut has to fall between
    // characters and not inside one.
    plazatest::copyField(user.accounts, sizeof user.accounts, plazatest::gb("一二三四五六七八九十壹贰"));
    // Above the signed 32-bit limit of 2147483647: cut to 32 bits, it would show as -1294967296.
    user.gold = 3000000000LL;
    user.memberOrder = 7;
    user.faceID = 30;   // past the 24 faces of the sheet
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    EXPECT_EQ(labelText(plaza->GetNameLabel()), "一二三四五六七八九");
    EXPECT_EQ(labelText(plaza->GetGoldLabel()), "") << "empty until the first frame";
    tick();
    EXPECT_EQ(labelText(plaza->GetGoldLabel()), "金币 3000000000");
    user.gold = 5;
    tick();
    EXPECT_EQ(labelText(plaza->GetGoldLabel()), "金币 5") << "rewritten every frame";

    ge::Sprite* diamond = findSprite(plaza->GetMemberFrame(), "diamond_blue_32.png");
    ASSERT_NE(diamond, nullptr) << "7 mod 5 = 2";
    EXPECT_EQ(diamond->getPosition(), ge::Vec2(19, 19));
    // One child means a face was drawn although id 30 is past the sheet: 30 mod 24 = 6. The count
    // and position are checked here, not which face it is.
    ASSERT_EQ(plaza->GetFaceFrame()->getChildrenCount(), 1u) << "face 30 shows face 6";
    EXPECT_EQ(plaza->GetFaceFrame()->getChildren().at(0)->getPosition(), ge::Vec2(46.5f, 42.5f));
    // The face frame covers the left box at the top left of the bar.
    const ge::Vec2 corner = plaza->GetFaceFrame()->convertToWorldSpace(ge::Vec2(0, 85));
    // The point (0, 85) is the frame's top left corner, as y grows upwards. It must land on the
    // top edge of the screen, at y = 640.
    EXPECT_EQ(corner, ge::Vec2(0, 640));

    EXPECT_EQ(data->GetPlazaStatus(), 1);
    // Guards the size() - 2 index below, which would wrap round on a shorter list.
    ASSERT_GE(audio.calls.size(), 2u);
    // The order counts: the old music is stopped before the plaza's own starts. The other way
    // round, the stop would silence the new music.
    EXPECT_EQ(audio.calls[audio.calls.size() - 2].what, "stopMusic");
    EXPECT_EQ(audio.calls.back().what, "music");
    EXPECT_EQ(audio.calls.back().file, "bg_plaza.mp3");
    EXPECT_TRUE(audio.calls.back().loop);
    plaza->removeFromParent();
    EXPECT_EQ(audio.calls.back().what, "stopMusic") << "leaving stops the plaza music";
}

TEST_F(CPlazaLayerTest, signedTodayChoosesTheChestAndTheSignInDialog) {
    ASSERT_TRUE(addKind(1, 1, "游戏", "game"));   // else the modal maintenance box takes the taps
    data->GetOwnUser().signedIn = 0;
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    EXPECT_TRUE(plaza->GetClosedChest()->isVisible());
    EXPECT_FALSE(plaza->GetOpenedChest()->isVisible());
    EXPECT_EQ(countChildren<CLoginRewardLayer>(plaza), 1);

    // The value is not a plain truth test: 1, 2 and -1 show the opened chest, while 5 shows the
    // closed one just as 0 does. Replacing the rule with "not zero" would break the last case.
    const struct {
        int value;
        bool closedShown, openedShown;
    } cases[] = {{1, false, true}, {2, false, true}, {-1, false, true}, {0, true, false}, {5, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        plaza->SetChestBoxOpened(c.value);
        EXPECT_EQ(plaza->GetClosedChest()->isVisible(), c.closedShown);
        EXPECT_EQ(plaza->GetOpenedChest()->isVisible(), c.openedShown);
    }
    // The first plaza leaves the scene before the second is shown, so the taps and child counts
    // below concern the new one.
    plaza->removeFromParent();

    // Set before the next plaza is made, because its chests and the missing dialog are checked
    // right after it is added, with no frame in between.
    data->GetOwnUser().signedIn = 1;
    plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    EXPECT_FALSE(plaza->GetClosedChest()->isVisible());
    EXPECT_TRUE(plaza->GetOpenedChest()->isVisible());
    EXPECT_EQ(countChildren<CLoginRewardLayer>(plaza), 0);
    // The opened chest opens the dialog too.
    tapNode(plaza->GetOpenedChest());
    EXPECT_EQ(countChildren<CLoginRewardLayer>(plaza), 1);
}

TEST_F(CPlazaLayerTest, cellsShowTheGamesOwnIconOrTheCommonOneWithTheName) {
    // The picture lies in the folder named by the kind's last argument and has to exist before the
    // plaza builds its cells.
    writePicture("game/ownicon/icon.png", 120, 130);
    ASSERT_TRUE(addKind(1, 1, "有图标", "ownicon"));
    ASSERT_TRUE(addKind(2, 1, "没有图标", "noicon"));
    // Type 9 is not among the added types, as SetUp adds type 1 alone.
    ASSERT_TRUE(addKind(3, 9, "没有类型", "notype"));
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    ASSERT_EQ(plaza->GetKinds().size(), 3u);

    EXPECT_NE(findSprite(cell(plaza, 0), "game/ownicon/icon.png"), nullptr);
    EXPECT_EQ(findSprite(cell(plaza, 0), "platform/imgs/plaza/icon.png"), nullptr);
    // With its own icon a cell carries the type name and nothing else. The common icon looks the
    // same for different games, so the kind's name is added below it in the next cell's list.
    EXPECT_EQ(labelsUnder(cell(plaza, 0)), std::vector<std::string>{"棋牌游戏"});

    ge::Sprite* common = findSprite(cell(plaza, 1), "platform/imgs/plaza/icon.png");
    ASSERT_NE(common, nullptr);
    // The middle of the 200 by 310 cell.
    EXPECT_EQ(common->getPosition(), ge::Vec2(100, 155));
    EXPECT_EQ(labelsUnder(cell(plaza, 1)), (std::vector<std::string>{"棋牌游戏", "没有图标"}));
    EXPECT_NE(findSprite(cell(plaza, 1), "gametypebg.png"), nullptr);

    // The cell is kept even though it has nothing to show. Leaving it out would shift the later
    // cells against GetKinds(), whose index they carry as tag.
    EXPECT_EQ(cell(plaza, 2)->getChildrenCount(), 0u) << "a kind of no known type: an empty cell";
    EXPECT_TRUE(cell(plaza, 2)->isTouchEnabled());
}

TEST_F(CPlazaLayerTest, buttonsAndPanelsOpenTheirScreensAsChildren) {
    ASSERT_TRUE(addKind(1, 1, "游戏", "game"));   // else the modal maintenance box takes the taps
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    // The argument is a typed null pointer that serves only to deduce T and is not read. If
    // several children match, the last one is returned.
    auto findChild = [&](auto* none) {
        using T = std::remove_pointer_t<decltype(none)>;
        T* found = nullptr;
        for (ge::Node* child : plaza->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) found = t;
        }
        return found;
    };
    // Every tap is counted: each is followed by the click sound.
    int taps = 0;
    // Taps go through this wrapper so that their number can be compared with the click sounds at
    // the end. A bare tapNode in this test would upset that comparison.
    auto tap = [&](ge::Node* node) {
        ++taps;
        tapNode(node);
    };
    // Each screen covers the plaza (or takes its taps): it is checked, then taken away.
    auto opens = [&](CPlazaLayer::emBtnCommand button, auto* none) {
        using T = std::remove_pointer_t<decltype(none)>;
        tap(plaza->GetButton(button));
        EXPECT_EQ(countChildren<T>(plaza), 1);
        T* screen = findChild(none);
        if (screen) screen->removeFromParent();
        return screen != nullptr;
    };
    EXPECT_TRUE(opens(CPlazaLayer::kBtnSettings, static_cast<CSetLayer*>(nullptr)));
    EXPECT_TRUE(opens(CPlazaLayer::kBtnMail, static_cast<CMailLayer*>(nullptr)));
    EXPECT_TRUE(opens(CPlazaLayer::kBtnActivity, static_cast<CActivityLayer*>(nullptr)));
    tap(plaza->GetButton(CPlazaLayer::kBtnRank));
    ASSERT_EQ(countChildren<CRankLayer>(plaza), 1);
    CRankLayer* rank = findChild(static_cast<CRankLayer*>(nullptr));
    // Checked first, because the next line dereferences the tab.
    ASSERT_NE(rank->GetTab(0), nullptr);
    EXPECT_EQ(rank->GetTab(0)->getBrightStyle(), ge::ui::Widget::BrightStyle::HIGHLIGHT) << "opened on the gold tab";
    EXPECT_FALSE(rank->GetPage(1)->isVisible());
    rank->removeFromParent();

    tap(plaza->GetButton(CPlazaLayer::kBtnShop));
    ASSERT_NE(findChild(static_cast<CShopLayer*>(nullptr)), nullptr);
    EXPECT_EQ(findChild(static_cast<CShopLayer*>(nullptr))->GetOpenTab(), CShopLayer::kTabGold);
    // The shop's list request covers the screen while it runs: each shop goes before the next tap.
    findChild(static_cast<CShopLayer*>(nullptr))->removeFromParent();
    tap(plaza->GetUserInfoArea());
    EXPECT_EQ(countChildren<CShopLayer>(plaza), 1);
    // The same shop opens on another tab depending on the way in: the shop button leads to the
    // gold tab, the user information area to the member tab.
    EXPECT_EQ(findChild(static_cast<CShopLayer*>(nullptr))->GetOpenTab(), CShopLayer::kTabMember);
    findChild(static_cast<CShopLayer*>(nullptr))->removeFromParent();
    tap(plaza->GetFaceFrame());
    ASSERT_NE(findChild(static_cast<CUserCenterLayer*>(nullptr)), nullptr);
    const auto& pages = findChild(static_cast<CUserCenterLayer*>(nullptr))->GetPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[0]->isVisible() && !pages[1]->isVisible() && !pages[2]->isVisible()) << "the information tab is open";
    int clicks = 0;
    // The condition adds 1 for a click sound and 0 for other calls. Equal totals mean one sound
    // per tap, neither missing nor doubled.
    for (const auto& call : audio.calls) clicks += call.what == "effect" && call.file == "effect_click_1.mp3";
    EXPECT_GT(taps, 0);
    EXPECT_EQ(clicks, taps);
}

TEST_F(CPlazaLayerTest, aKindWithoutRoomsShowsItsMaintenanceText) {
    ASSERT_TRUE(addKind(4, 1, "斗地主", "ddz"));
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    tapNode(cell(plaza, 0));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "(斗地主)正在维护，请稍后重试！");
    EXPECT_EQ(overlays.last("box")->style, kMessageBoxOneButton);
    // The kind counts as selected even though it has no room to open.
    EXPECT_EQ(plaza->GetSelectedKind(), 0);
    // Two ticks are what an opening room list needs, so its absence afterwards shows that the tap
    // scheduled none.
    tick();
    tick();
    EXPECT_EQ(plaza->GetRoomList(), nullptr);
    EXPECT_TRUE(plaza->GetGameList()->isVisible());
}

TEST_F(CPlazaLayerTest, hotUpdateOffOpensTheRoomListOnTheNextTickAndBackReturns) {
    // A title is the first six characters of the name followed by dots. The eight-character name
    // loses two, while the shorter ones still get the dots: "Poker" becomes "Poker...".
    const struct {
        const char* name;
        const char* title;
    } cases[] = {{"四个字符", "四个字符..."}, {"八个字符的名字啊", "八个字符的名..."}, {"Poker", "Poker..."}};
    uint16_t kindID = 10;
    for (const auto& c : cases) {
        ASSERT_TRUE(addKind(kindID, 1, c.name, "game" + std::to_string(kindID)));
        // Rooms take the number of their kind, so cell i leads to kind 10 + i with exactly one
        // room.
        addServer(kindID, kindID, "房间", 3);
        ++kindID;
    }
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    CRoomListLayer* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        tapNode(cell(plaza, i));
        EXPECT_EQ(plaza->GetSelectedKind(), i);
        // The pointer is compared with the one noted at the end of the last round, null in the
        // first, to show that the tap itself opens nothing.
        EXPECT_EQ(plaza->GetRoomList(), previous) << "not in the tap itself";
        tick();   // the task's timer starts
        tick();   // and fires
        CRoomListLayer* rooms = plaza->GetRoomList();
        ASSERT_NE(rooms, nullptr);
        // The list hangs on the background and not on the plaza itself, so a search of the plaza's
        // direct children would miss it.
        EXPECT_EQ(rooms->getParent(), plaza->GetBackground());
        EXPECT_EQ(rooms->GetRoomSink(), &plaza->GetRoomSink());
        // Three rooms exist by now, one for each kind. The list must hold just the one of the
        // tapped kind.
        ASSERT_EQ(rooms->GetRooms().size(), 1u);
        EXPECT_EQ(rooms->GetRooms()[0]->GetKindID(), 10 + i);
        EXPECT_EQ(labelText(plaza->GetTitleLabel()), cases[i].title);
        EXPECT_TRUE(plaza->GetTitleLabel()->isVisible());
        EXPECT_TRUE(plaza->GetBackButton()->isVisible());
        EXPECT_FALSE(plaza->GetTitlePicture()->isVisible());
        EXPECT_FALSE(plaza->GetGameList()->isVisible());
        EXPECT_FALSE(plaza->GetFaceFrame()->isVisible());
        EXPECT_EQ(plaza->getChildByTag(kAssetsManagerLayerTag), nullptr) << "no dialog with hot update off";

        // Holds the list beyond its removal, so that its parent can still be asked for. The
        // release below balances this.
        rooms->retain();
        tapNode(plaza->GetBackButton());
        EXPECT_EQ(rooms->getParent(), nullptr) << "removed at once";
        rooms->release();
        EXPECT_TRUE(plaza->GetGameList()->isVisible());
        EXPECT_TRUE(plaza->GetFaceFrame()->isVisible());
        EXPECT_TRUE(plaza->GetTitlePicture()->isVisible());
        EXPECT_FALSE(plaza->GetTitleLabel()->isVisible());
        EXPECT_FALSE(plaza->GetBackButton()->isVisible());
        previous = plaza->GetRoomList();
    }
}

TEST_F(CPlazaLayerTest, hotUpdateOnRunsTheDialogForTheGamesFolder) {
    CAppSettings::GetInstance()->SetHotUpdateEnabled(true);
    ASSERT_TRUE(addKind(6, 1, "麻将", "mahjong"));
    addServer(61, 6, "新手房", 5);
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    tapNode(cell(plaza, 0));
    tick();
    tick();
    auto* dialog = dynamic_cast<CAssetsManagerLayer*>(plaza->getChildByTag(kAssetsManagerLayerTag));
    ASSERT_NE(dialog, nullptr);
    // The last part of the path is the kind's folder name, "mahjong".
    EXPECT_EQ(dialog->GetStorageDir(), "update/src/game/mahjong");
    EXPECT_EQ(dialog->GetRequireLocalManifest(), 1);
    // The game's folder holds no manifest: the dialog gives up at once with result 1.
    EXPECT_TRUE(dialog->HasReported());
    // Without a manifest no update is begun, so there is no manager to wait for and the result is
    // already there after the two ticks.
    EXPECT_EQ(dialog->GetAssetsManager(), nullptr);
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "未找到游戏更新必须文件，请尝试关闭大厅后再试！");
    EXPECT_EQ(plaza->GetRoomList(), nullptr);
    EXPECT_TRUE(plaza->GetGameList()->isVisible());
    EXPECT_EQ(plaza->GetSelectedKind(), 0);
}

TEST_F(CPlazaLayerTest, updateResultsOpenTheListOrShowTheirText) {
    ASSERT_TRUE(addKind(6, 1, "麻将", "mahjong"));
    addServer(61, 6, "新手房", 5);
    CPlazaLayer* plaza = showPlaza();
    ASSERT_NE(plaza, nullptr);
    tapNode(cell(plaza, 0));   // selects the kind; its update task is taken back before it runs
    ASSERT_EQ(plaza->GetSelectedKind(), 0);
    plaza->UnscheduleLayerTask("updategame");

    // The callback takes a pointer to writable characters, so the texts are held in strings and
    // not passed as literals.
    std::string failure = "下载更新配置文件失败，请稍后重试！";
    plaza->OnGameUpdateResult(plaza, CAssetsManagerLayer::kResultManifestDownloadFailed, &failure[0]);
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, failure);
    EXPECT_EQ(plaza->GetRoomList(), nullptr);
    // The passed "x" must not appear: for a missing manifest the plaza shows its own text, while a
    // failed download above shows the message it was given.
    std::string missing = "x";
    plaza->OnGameUpdateResult(plaza, CAssetsManagerLayer::kResultNoLocalManifest, &missing[0]);
    EXPECT_EQ(overlays.last("box")->text, "未找到游戏更新必须文件，请尝试关闭大厅后再试！");
    EXPECT_EQ(plaza->GetSelectedKind(), 0);
    EXPECT_TRUE(plaza->GetGameList()->isVisible());
    EXPECT_EQ(plaza->GetRoomList(), nullptr);

    // A finished update brought the game's icon: the cell is built again with it.
    EXPECT_EQ(findSprite(cell(plaza, 0), "game/mahjong/icon.png"), nullptr);
    // Written once the cell is known to lack the icon, so finding it afterwards proves that the
    // cell was built again and not just left alone.
    writePicture("game/mahjong/icon.png", 90, 90);
    // Earlier results have already shown boxes, so success is judged by the count staying the same
    // and not by it being zero.
    const int boxes = overlays.count("box");
    std::string done = "更新完成！";
    plaza->OnGameUpdateResult(plaza, CAssetsManagerLayer::kResultUpdated, &done[0]);
    EXPECT_EQ(overlays.count("box"), boxes) << "success shows no message";
    EXPECT_NE(findSprite(cell(plaza, 0), "game/mahjong/icon.png"), nullptr);
    EXPECT_EQ(labelsUnder(cell(plaza, 0)), std::vector<std::string>{"棋牌游戏"}) << "no name over its own icon";
    ASSERT_NE(plaza->GetRoomList(), nullptr);
    EXPECT_FALSE(plaza->GetGameList()->isVisible());

    // Goes back to the game list first, so the second successful result opens the rooms from the
    // same state as the first.
    plaza->OnWidgetClickA(nullptr, CPlazaLayer::kBtnBack);
    std::string upToDate = "已经更新到最新版本！";
    plaza->OnGameUpdateResult(plaza, CAssetsManagerLayer::kResultUpToDate, &upToDate[0]);
    EXPECT_EQ(overlays.count("box"), boxes);
    EXPECT_NE(plaza->GetRoomList(), nullptr) << "7 behaves like 8";
}

// The newest plaza becomes the current one on creation. A plaza that goes may clear the pointer
// only while it still points to itself; clearing it regardless would lose the second plaza when
// the first is destroyed.
TEST_F(CPlazaLayerTest, currentPlazaIsClearedWhenItGoes) {
    CPlazaLayer* first = CPlazaLayer::create();
    ASSERT_NE(first, nullptr);
    // Keeps the plaza alive without a parent. After the matching release, clearing the pool drops
    // the reference left from create, and the object is destroyed.
    first->retain();
    EXPECT_EQ(CPlazaLayer::GetCurrent(), first);
    CPlazaLayer* second = CPlazaLayer::create();
    second->retain();
    EXPECT_EQ(CPlazaLayer::GetCurrent(), second);
    first->release();
    getest::clearPool();
    EXPECT_EQ(CPlazaLayer::GetCurrent(), second) << "an older plaza leaves the newer one in place";
    // Set after the first plaza is gone, as a plaza resets the user when it is destroyed. The zero
    // below is then the work of the second one.
    data->GetOwnUser().gold = 77;
    second->release();
    getest::clearPool();
    EXPECT_EQ(CPlazaLayer::GetCurrent(), nullptr);
    EXPECT_EQ(data->GetOwnUser().gold, 0) << "the signed-in user is reset with the plaza";
}

} // namespace
