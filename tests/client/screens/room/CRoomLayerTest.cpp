// Room screen over the build's lobby sheets: seat requests byte for byte, play-along and search
// with their refusals, give and back, music and clean-up, the ranked user list, the details
// with their changing title prefix, the message list and the loudspeaker bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/effects/ClippingNode.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "client/data/UserDetailTexts.h"
#include "client/screens/room/CBankLayer.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/room/CMatchRegisterLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CPropLayer.h"
#include "client/support/RoomScreenFixture.h"
#include "client/ui/SpriteHelpers.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIRichText.h"

namespace {

using roomscreentest::kOwnID;

// Most tests need no server: requests end up in recording sockets, dialogs and toasts in the
// recorded overlays, and the leave in a counting helper. Players and tables are put into the data
// before the room is shown or asked, and time moves only when a test ticks.
class CRoomLayerTest : public roomscreentest::RoomScreenFixture {
protected:
    // Calls the handler with the button and its id, without a touch, so the result does not depend
    // on where the button lies or what covers it.
    void click(CRoomLayer::emBtnCommand id) { room->OnWidgetClickA(room->GetButton(id), id); }
    // Runs in frames of 1/60 s instead of one big step, because actions such as the scrolling of
    // the loudspeaker bar use up their first step to start their clock.
    void advance(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) tick(1.0f / 60);
    }
    // The last toast the room screen showed, "" for none; each is read once.
    std::string takeToast() {
        const roomtest::OverlayCall* toast = overlays.last("toast");
        const std::string text = toast ? toast->text : "";
        if (toast) {
            EXPECT_EQ(toast->node, room);
        }
        // This drops the boxes and waits recorded so far as well as the toasts. The text was
        // copied first, since the pointer refers to one of the records.
        overlays.calls.clear();
        return text;
    }
    // Looks at direct children only and gives the first of the type asked for, or null.
    template <class T>
    static T* firstChild(ge::Node* node) {
        for (ge::Node* child : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) return t;
        }
        return nullptr;
    }
    // Labels of a row of the user list, in the order they were added.
    static std::vector<std::string> rowTexts(ge::Node* row) {
        std::vector<std::string> texts;
        for (ge::Node* child : row->getChildren()) {
            if (auto* label = dynamic_cast<ge::Label*>(child)) texts.push_back(label->getString());
        }
        return texts;
    }
};

// The own face in the top bar wraps round the 24 faces of the sheet, as everywhere else.
TEST_F(CRoomLayerTest, theOwnFaceWrapsRoundTheSheet) {
    const struct {
        uint16_t faceID;
        int cell;
    } cases[] = {{0, 0}, {23, 23}, {24, 0}, {30, 6}, {65535, 65535 % 24}};
    // The sheet has the cells 0 to 23, so 24 starts again at 0, 30 gives 6 and the largest id,
    // 65535, gives 15. The id is set before the room is shown, and each case gets a room of its
    // own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faceID);
        data->GetOwnUser().faceID = c.faceID;
        ASSERT_NE(showRoom(), nullptr);
        ge::Node* inner = firstChild<ge::ui::Layout>(room->GetOwnFace());
        ASSERT_NE(inner, nullptr);
        ge::Sprite* face = firstChild<ge::Sprite>(inner);
        ASSERT_NE(face, nullptr) << "a face is shown";
        ge::Sprite* expected = CreateFaceSprite52(c.cell);
        ASSERT_NE(expected, nullptr);
        // Faces are cut from one sheet, so the origin of the texture rectangle tells which cell is
        // shown.
        EXPECT_EQ(face->getTextureRect().origin, expected->getTextureRect().origin);
        room->removeFromParent();
        room = nullptr;
    }
}

TEST_F(CRoomLayerTest, startAndPlayAlongSendTheSeatRequestOrSayWhyNot) {
    // The own player's record is added before the room is shown and asked for a seat.
    ASSERT_NE(addMe(), nullptr);
    ASSERT_NE(showRoom(), nullptr);
    click(CRoomLayer::BTN_START);
    ASSERT_EQ(roomSocket.sent.size(), 1u);
    EXPECT_EQ(roomSocket.sent[0].mainCmd, 202);
    EXPECT_EQ(roomSocket.sent[0].subCmd, 101);
    EXPECT_EQ(hex(roomSocket.sent[0].body), "ffffffff0100");

    // Table 2 has two chairs, both taken by users 4 and 5. Table 3 has three with only user 6 on
    // chair 0, so it is the one with a seat to offer. User 2 is left without a table, and user 3
    // is already playing at table 1.
    addTable(0, 3);
    addTable(1, 3, true);
    addTable(2, 2);
    addTable(3, 3);
    addUser({2, 502, "standing"});
    addUser({3, 503, "playing", 0, 1, 0, 5});
    addUser({4, 504, "full1", 0, 2, 0, 2});
    addUser({5, 505, "full2", 0, 2, 1, 2});
    addUser({6, 506, "waiting", 0, 3, 0, 2});
    // For user 6 the bytes 0300 0100 0100 name table 3 and chair 1, low byte first, as chair 0 is
    // taken. Choosing oneself asks for any seat, and that request goes through the room connection
    // instead of the room's own socket.
    const struct {
        uint32_t selected;
        const char* toast;        // "" when a request goes out
        const char* roomBytes;    // through the room socket
        const char* sinkBytes;    // through the room connection
    } cases[] = {
        {0, "陪玩失败，未找到陪玩玩家，可能已经离开房间！", "", ""},
        {kOwnID, "", "", "ffffffff0100"},
        {2, "陪玩失败，对方未上桌！", "", ""},
        {3, "陪玩失败，对方已经开始游戏！", "", ""},
        {4, "陪玩失败，没有空闲座位！", "", ""},
        {6, "", "030001000100", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        // Both sockets are emptied for each case, so a request on the wrong one shows up as a
        // difference.
        roomSocket.sent.clear();
        sinkSocket.sent.clear();
        room->ShowUserInfo(c.selected);
        click(CRoomLayer::BTN_PLAYALONG);
        EXPECT_EQ(takeToast(), c.toast);
        EXPECT_EQ(roomSocket.sent.empty() ? "" : hex(roomSocket.sent[0].body), c.roomBytes);
        EXPECT_EQ(sinkSocket.sent.empty() ? "" : hex(sinkSocket.sent[0].body), c.sinkBytes);
        if (!sinkSocket.sent.empty()) {
            EXPECT_EQ(sinkSocket.sent[0].subCmd, 101);
        }
    }
}

TEST_F(CRoomLayerTest, searchGiveAndBack) {
    addMe();
    // User 2 carries the game id 12, and the search goes by that number, not by the user id.
    addUser({2, 12, "twelve"});
    ASSERT_NE(showRoom(), nullptr);
    // An empty box is refused before anything is searched. "12ab" is read up to its first letter,
    // as 12. The unknown 99 leaves the player found before selected.
    const struct {
        const char* typed;
        const char* toast;
        uint32_t selected;   // after the search
    } cases[] = {
        {"", "请您输入玩家ID", 0},
        {"12ab", "", 2},
        {"99", "没有您要查找的用户", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        room->GetPlayerIdBox()->setText(c.typed);
        click(CRoomLayer::BTN_SEARCH);
        EXPECT_EQ(takeToast(), c.toast);
        EXPECT_EQ(room->GetSelectedUser(), c.selected);
    }
    EXPECT_EQ(room->GetNicknameLabel()->getString(), "twelve");

    click(CRoomLayer::BTN_GIVE);
    CPropLayer* card = findChild<CPropLayer>(room);
    ASSERT_NE(card, nullptr) << "the player card of the selected player";
    EXPECT_EQ(card->GetUserID(), 2u);
    // The card is removed so that the later search for one can only find a card opened by the
    // refused give.
    card->removeFromParent();
    // The selection still says 2 after the user is gone, so the button has to look the player up
    // again and refuse.
    data->DeleteUser(2);
    click(CRoomLayer::BTN_GIVE);
    EXPECT_EQ(takeToast(), "赠送失败，未找到赠送玩家，可能已经离开房间！");
    EXPECT_EQ(findChild<CPropLayer>(room), nullptr);

    room->OnWidgetClickB(room->GetOwnFace(), CRoomLayer::LAYOUT_MYFACE);
    card = findChild<CPropLayer>(room);
    ASSERT_NE(card, nullptr) << "the own face opens the own card";
    EXPECT_EQ(card->GetUserID(), kOwnID);

    click(CRoomLayer::BTN_BANK);
    CBankLayer* bank = findChild<CBankLayer>(room);
    ASSERT_NE(bank, nullptr) << "the bank dialog over the room";
    EXPECT_NE(bank->GetScoreLabel(), nullptr) << "filled for the own room record";

    click(CRoomLayer::BTN_BACK);
    // The helper counts the leaves. One leave with no box recorded means the back button acts at
    // once.
    EXPECT_EQ(helper.leaves, 1) << "no question first";
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(CRoomLayerTest, roomMusicOnEnterAndTheRoomDataClearedWithTheScreen) {
    addMe();
    data->GetServerInfo().serverID = 9;
    ASSERT_NE(showRoom(), nullptr);
    ASSERT_GE(audio.calls.size(), 2u);
    // The old music is stopped before the room's own starts, so the last two calls have to come in
    // this order.
    EXPECT_EQ(audio.calls[audio.calls.size() - 2].what, "stopMusic");
    EXPECT_EQ(audio.calls.back().what, "music");
    EXPECT_EQ(audio.calls.back().file, "bg_room.mp3");
    EXPECT_TRUE(audio.calls.back().loop);

    room->removeFromParent();
    room = nullptr;
    // The music stops with the removal itself, before another frame runs.
    EXPECT_EQ(audio.calls.back().what, "stopMusic");
    getest::runFrame();
    // The data is checked only after a frame and an emptied pool, once references kept there have
    // been dropped and the screen can be destroyed.
    getest::clearPool();
    EXPECT_EQ(data->GetServerInfo().serverID, 0) << "the room's server information is reset";
    // The record can still be found by its id; only its texts are empty.
    EXPECT_STREQ(data->SearchUserByUserID(kOwnID)->accounts, "") << "and the users' texts";
}

TEST_F(CRoomLayerTest, userListShowsTheTenBestWithTableAndStatus) {
    addMe();
    // Scores rise with i, from 1000 to 1023, so row 0 has to show u23 and row 9 u14. Only u23 sits
    // at a table, and the statuses repeat from 0 to 6.
    for (uint32_t i = 0; i < 24; ++i) {
        const uint8_t status = static_cast<uint8_t>(i % 7);
        addUser({100 + i, 600 + i, "u" + std::to_string(i), 1000 + i, static_cast<uint16_t>(i == 23 ? 0 : kInvalidTableID),
                 static_cast<uint16_t>(i == 23 ? 0 : kInvalidChairID), status});
    }
    ASSERT_NE(showRoom(), nullptr);
    room->RefreshUserList();
    ge::ui::ListView* list = room->GetUserList();
    ASSERT_EQ(list->getItems().size(), 10u);
    // Ten rows share the 580, which is 58 for each.
    EXPECT_EQ(list->getInnerContainerSize().height, 580);
    // Tables are counted from 0 in the data and from 1 on screen. A player without a table gets no
    // third label.
    EXPECT_EQ(rowTexts(list->getItem(0)), (std::vector<std::string>{"u23", "1023", "1"})) << "table 0 shows 1";
    EXPECT_EQ(rowTexts(list->getItem(1)), (std::vector<std::string>{"u22", "1022"})) << "standing: no table";
    EXPECT_EQ(list->getItem(9)->getTag(), 9);

    const struct {
        uint8_t status;
        const char* icon;
    } icons[] = {{0, "us_free.png"}, {1, "us_free.png"}, {2, "us_sit.png"}, {3, "us_ready.png"},
                 {4, "us_lookon.png"}, {5, "us_play.png"}, {6, "us_offline.png"}};
    // Status s is looked up in row 9 - s: row 9 shows i = 14, whose status is 0, and row 3 shows i
    // = 20, whose status is 6. Rows 3 to 9 thus cover the seven statuses once each.
    for (const auto& c : icons) {
        SCOPED_TRACE(c.icon);
        // Row r shows user 100 + (23 - r), whose status is (23 - r) % 7.
        ge::Node* item = list->getItem(static_cast<ssize_t>(9 - c.status));
        EXPECT_NE(findSprite(item, c.icon), nullptr);
    }
    // A tap on a row shows its user.
    tapNode(list->getItem(0));
    // Row 0 is the user with i = 23, so the id is 100 + 23.
    EXPECT_EQ(room->GetSelectedUser(), 123u);
}

TEST_F(CRoomLayerTest, detailsOfTheSelectedUserAndTheirTitlePrefixFromTheNextFrame) {
    addMe();
    tagRoomUser* user = addUser({2, 502, "rival", 4321});
    user->charm = 17;
    user->winCount = 3;
    user->lostCount = 1;
    user->level = 40;
    user->memberOrder = 7;
    ASSERT_NE(showRoom(), nullptr);
    room->ShowUserInfo(2);
    EXPECT_EQ(room->GetNicknameLabel()->getString(), "rival");
    EXPECT_EQ(room->GetScoreLabel()->getString(), "积分：4321");
    // The title first stands behind one prefix, which the refresh on the next frame replaces with
    // another, as checked further down.
    EXPECT_EQ(room->GetTitleLabel()->getString(), "级别：亲王");
    EXPECT_EQ(room->GetCharmLabel()->getString(), "魅力：17");
    EXPECT_EQ(room->GetRecordLabel()->getString(), "战绩：胜3/负1");
    // 3 wins out of 3 + 1 games make 75.00%.
    EXPECT_EQ(room->GetWinRateLabel()->getString(), "胜率：75.00%");
    ASSERT_NE(room->GetDetailsMemberIcon(), nullptr);
    EXPECT_EQ(room->GetDetailsMemberIcon()->getPosition(), ge::Vec2(31, 226));

    // The record is changed in place and ShowUserInfo is not called again, so the new numbers can
    // only come from the refresh that each frame does.
    user->score = 5000;
    user->winCount = 0;
    user->lostCount = 0;
    getest::runFrame();
    EXPECT_EQ(room->GetTitleLabel()->getString(), "称谓：亲王");
    EXPECT_EQ(room->GetScoreLabel()->getString(), "积分：5000");
    // No games at all must give 0 and not a division by zero. The number is padded to five
    // characters, hence the blank before 0.00.
    EXPECT_EQ(room->GetWinRateLabel()->getString(), "胜率： 0.00%");
    EXPECT_EQ(room->GetOwnGoldLabel()->getString(), "100");
    EXPECT_EQ(room->GetOwnMemberHolder()->getChildrenCount(), 1);

    // The selection moves to 77 although nobody has that id, while the details stay as they were.
    // Buttons that use the selection therefore have to expect a player who cannot be found.
    room->ShowUserInfo(77);
    EXPECT_EQ(room->GetNicknameLabel()->getString(), "rival") << "an unknown user leaves the details";
    EXPECT_EQ(room->GetSelectedUser(), 77u);
}

TEST(UserDetailTexts, titlesByLevel) {
    // There are 40 titles and level 1 is the first. Level 40 has the last, 41 starts again and 80
    // ends the second round. Zero and negative levels get the first title.
    const struct {
        int64_t level;
        const char* title;
    } cases[] = {{-3, "童生一"}, {0, "童生一"}, {1, "童生一"}, {2, "童生二"}, {40, "亲王"}, {41, "童生一"}, {80, "亲王"}};
    for (const auto& c : cases) EXPECT_STREQ(GetUserTitle(c.level), c.title) << c.level;
}

TEST_F(CRoomLayerTest, messageListKeepsFifteenWithIconsAndExpressions) {
    ASSERT_NE(showRoom(), nullptr);
    room->AddChatMessage(2, "hello/:12");
    ge::ui::ListView* list = room->GetChatList();
    ASSERT_EQ(list->getItems().size(), 1u);
    ge::Node* row = list->getItem(0);
    EXPECT_NE(findSprite(row, "message_type_user.png"), nullptr);
    auto* rich = findChild<ge::ui::RichText>(row);
    ASSERT_NE(rich, nullptr);
    // The text is split at the expression code: "hello" becomes a text element and "/:12" a node
    // of its own.
    ASSERT_EQ(rich->getElements().size(), 2u);
    auto* text = dynamic_cast<ge::ui::RichElementText*>(rich->getElements().at(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "hello");
    EXPECT_NE(dynamic_cast<ge::ui::RichElementCustomNode*>(rich->getElements().at(1)), nullptr) << "expression 12";

    // The position in this list is the kind of the message, from 0 for system to 3 for whisper.
    const char* icons[] = {"message_type_system.png", "message_type_horn.png", "message_type_user.png",
                           "message_type_wisper.png"};
    for (int i = 2; i <= 16; ++i) room->AddChatMessage(i % 4, "line " + std::to_string(i));
    ASSERT_EQ(list->getItems().size(), 15u);
    ASSERT_EQ(room->GetMessages().size(), 15u);
    room->AddChatMessage(1, std::string(200, 'x'));
    // A frame lets the list place its rows before their heights and positions are measured.
    tick(1.0f / 60);
    expectReadableRows(list, 380);
    // The 200 letters do not fit on one line, so the row has to grow with its text instead of
    // keeping a fixed height.
    EXPECT_GT(list->getItems().back()->getContentSize().height, 3 * list->getItem(0)->getContentSize().height);
    EXPECT_EQ(room->GetMessages().front().text, "line 3") << "the first went";
    EXPECT_EQ(room->GetMessages().back().text, std::string(200, 'x'));
    EXPECT_NE(findSprite(list->getItem(0), icons[3 % 4]), nullptr);

    // The handler goes by the id, so the chat button works without a widget.
    room->OnWidgetClickA(nullptr, CRoomLayer::BTN_CHAT);
    CChatLayer* chat = room->GetChatWnd();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(room->IsChatOpen());
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 15u) << "loaded with the history";
    // A message that comes in while the dialog is open goes to its list too, which keeps the same
    // limit of 15.
    room->AddChatMessage(3, "to the dialog");
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 15u);
    EXPECT_NE(findSprite(chat->GetMessageList()->getItems().back(), "message_type_wisper.png"), nullptr);
    // Detaching clears the open flag and the pointer together, so the room does not go on writing
    // to a dialog that has gone.
    room->DetachChatWnd();
    EXPECT_FALSE(room->IsChatOpen());
    EXPECT_EQ(room->GetChatWnd(), nullptr);
}

// The message panel's art is as high as the list it holds: no blank strip above the rows, and
// every point of the panel above its buttons is the list's, where a drag scrolls it.
TEST_F(CRoomLayerTest, theMessagePanelIsAsHighAsTheListItHolds) {
    ASSERT_NE(showRoom(), nullptr);
    ge::ui::ListView* list = room->GetChatList();
    ASSERT_NE(list, nullptr);
    // The panel is two levels above the list, with one holder in between.
    ge::Node* panel = list->getParent() ? list->getParent()->getParent() : nullptr;
    ASSERT_NE(panel, nullptr);
    // Takes the lower left corner in world coordinates and adds the plain content size, which is
    // right only as long as neither node is scaled or turned.
    const auto box = [](ge::Node* node) {
        return ge::Rect(node->convertToWorldSpace(ge::Vec2::ZERO), node->getContentSize());
    };
    const ge::Rect listBox = box(list), panelBox = box(panel);
    EXPECT_GE(listBox.getMinX(), panelBox.getMinX());
    EXPECT_LE(listBox.getMaxX(), panelBox.getMaxX());
    EXPECT_LE(listBox.getMaxY(), panelBox.getMaxY());
    // Only the top edge is held to a narrow gap of 8, as the buttons take up room below the list.
    EXPECT_LE(panelBox.getMaxY() - listBox.getMaxY(), 8.0f) << "a blank strip above the rows";
}

TEST_F(CRoomLayerTest, loudspeakerBarScrollsEachTextThroughItsClip) {
    // The time is one second more than the whole hundreds of the width: 250 gives 2 + 1 = 3, 99
    // gives 0 + 1 = 1 and 100 already gives 2. An empty text still gets 1 s, so the duration is
    // never zero.
    const struct {
        int width;
        float seconds;
    } moves[] = {{250, 3}, {99, 1}, {100, 2}, {0, 1}};
    for (const auto& m : moves) EXPECT_FLOAT_EQ(CRoomLayer::GetHornScrollSeconds(m.width), m.seconds) << m.width;

    ASSERT_NE(showRoom(), nullptr);
    ge::ui::RichText* text = room->GetHornText();
    ASSERT_NE(text, nullptr);
    auto* first = dynamic_cast<ge::ui::RichElementText*>(text->getElements().at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "欢迎来到我爱墨岚游戏中心");
    auto* clip = dynamic_cast<ge::ClippingNode*>(text->getParent());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getParent(), room->GetHornBar());
    EXPECT_EQ(clip->getPosition(), ge::Vec2(86, 3));

    room->ShowHornMessage("news/:3");
    ge::ui::RichText* news = room->GetHornText();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->getParent()->getParent(), room->GetHornBar());
    // The bar holds the clip and one other child. A third would mean that each new message leaves
    // its old clip behind.
    EXPECT_EQ(room->GetHornBar()->getChildrenCount(), 2) << "the old clip went with its text";
    // The width is cut to whole pixels as in the call for the scroll time, and the text should
    // come to rest at minus this value.
    const float w = static_cast<float>(static_cast<int>(news->getContentSize().width));
    const float travel = CRoomLayer::GetHornScrollSeconds(static_cast<int>(w));
    EXPECT_EQ(news->getPosition(), ge::Vec2(0, 15));
    // Frame by frame: an action's first step only starts its clock.
    advance(1.9f);
    EXPECT_EQ(news->getPosition(), ge::Vec2(0, 15)) << "waits 2 s";
    // With the 1.9 s before, the clock stands at 2.05 s plus the travel time, just past the wait
    // of 2 s and the scroll. The next 0.3 s fall into the rest of 0.5 s, and another 0.3 s bring
    // it to 2.65 s plus travel, past the rest and into the next round.
    advance(0.15f + travel);
    EXPECT_NEAR(news->getPosition().x, -w, 0.5f);
    advance(0.3f);
    EXPECT_NEAR(news->getPosition().x, -w, 0.5f) << "rests 0.5 s";
    advance(0.3f);
    EXPECT_EQ(news->getPosition(), ge::Vec2(0, 15)) << "and starts again";
}

TEST_F(CRoomLayerTest, thePlazasRoomConnectionOpensTheRoomScreenAndTheMatchDialog) {
    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    scene->addChild(plaza);
    CRoomSocketSink& roomSink = plaza->GetRoomSink();
    roomSink.SetOverlays(&overlays);
    roomSink.SetOwnerLayer(plaza);
    // The main command is in the low 16 bits and the sub command in the high ones. The shift binds
    // tighter than the |, so this is 201 with 110. The message has no body.
    roomSink.OnSocketRead(0, 201 | 110u << 16, nullptr, 0);
    ASSERT_NE(roomSink.GetRoomScreen(), nullptr);
    auto* shown = dynamic_cast<CRoomLayer*>(roomSink.GetRoomScreen());
    ASSERT_NE(shown, nullptr) << "the logon shows the room screen";
    EXPECT_EQ(data->GetPlazaStatus(), 2);

    roomtest::Payload signUp;
    signUp.u16(0).raw("10:00").u8(0);
    // The message has a fixed length of 75 bytes, so everything after the start time and its
    // closing zero is filled with zeros.
    signUp.zeros(75 - signUp.size());
    roomSink.OnSocketRead(0, 208 | 101u << 16, signUp.data(), static_cast<uint16_t>(signUp.size()));
    CMatchRegisterLayer* dialog = findChild<CMatchRegisterLayer>(plaza);
    ASSERT_NE(dialog, nullptr) << "a match room without sign-up opens the registration dialog";
    EXPECT_EQ(dialog->GetRoomSink(), &roomSink);
    EXPECT_EQ(dialog->GetStartTime(), "10:00");
    // The room was opened through the connection and not through the fixture, so the test leaves
    // it the same way before the scene is taken down.
    roomSink.LeaveRoom();
}

TEST_F(CRoomLayerTest, messageAndLeaveLeavesOnOk) {
    ASSERT_NE(showRoom(), nullptr);
    room->ShowMessageAndLeave("网络连接中断，请重新连接。");
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->node, room);
    EXPECT_EQ(box->text, "网络连接中断，请重新连接。");
    EXPECT_EQ(box->style, kMessageBoxOneButton);
    // Result 1 is tried first, while the counter is still 0, to show that closing the box in
    // another way does not leave the room. Only result 0 does.
    box->result(1);
    EXPECT_EQ(helper.leaves, 0);
    box->result(0);
    EXPECT_EQ(helper.leaves, 1);
}

} // namespace
