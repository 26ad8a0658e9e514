// Chat dialog: the speaking pause, the 127-byte text field cut between whole characters, room
// or table chat by the lobby status, phrases, expression codes, and closing that detaches the
// dialog from the room screen or from the game engine that opened it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/ScriptSupport.h"
#include "client/data/CServerListData.h"
#include "client/game/CGameEngine.h"
#include "client/screens/room/CChatLayer.h"
#include "client/support/RoomScreenFixture.h"
#include "scripting/lua/LuaEngine.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UIListView.h"

namespace {

class CChatLayerTest : public roomscreentest::RoomScreenFixture {
protected:
    // Puts a dialog on the scene with the sink's door, through which its messages end up in
    // sinkSocket. It returns null when creation fails, so callers assert on the result before
    // using it.
    CChatLayer* showChat() {
        CChatLayer* chat = CChatLayer::create();
        if (!chat) return nullptr;
        chat->SetRoomDoor(sink->GetDoor());
        scene->addChild(chat);
        return chat;
    }
    // Runs frames of 1/60 second until the time is used up. Rounding in the sum can add a frame,
    // so tests should not rely on an exact frame count.
    void advance(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) tick(1.0f / 60);
    }
    void send(CChatLayer* chat, const std::string& text) {
        chat->GetEditBox()->setText(text.c_str());
        chat->OnWidgetClickA(nullptr, CChatLayer::kBtnSend);
    }
    void TearDown() override {
        // startGame sets the folder name before anything else, so a start that stopped halfway is
        // cleaned up too. The order matters: the sink and its game go while the script engine
        // still exists, then the engine, and last the scripts on disk. The helper is cut off from
        // the sink before the sink is destroyed.
        if (!scripts.empty()) {
            helper.sendsTo = nullptr;
            sink.reset();
            ge::ScriptEngineManager::getInstance()->removeScriptEngine();
            ge::test::removeTree(scripts);
        }
        RoomScreenFixture::TearDown();
    }
    // A game of the room connection over the minimal game scripts.
    CGameEngine* startGame() {
        scripts = ge::test::makeScratchFolder("chatgame");
        roomtest::writeGameScripts(scripts, "demo");
        ge::LuaEngine* lua = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        lua->addSearchPath(scripts.c_str());
        addType(1, "棋牌游戏");
        // The server and the sink's item below depend on the kind, so a failure here gives null,
        // as does a start that leaves no CGameEngine. Tests assert on the result.
        if (!addKind(1, 1, "演示游戏", "demo")) return nullptr;
        addServer(1, 1, "演示房间");
        data->SetCurrentServer(list->SearchGameServer(1));
        sink->SetServerItem(list->SearchGameServer(1));
        addMe();
        sink->StartGame(kInvalidTableID);
        return dynamic_cast<CGameEngine*>(sink->GetGameEngine());
    }
    // The text a 202/120 or 401/200 carries after its 14-byte head, without its zero.
    static std::string sentText(const roomtest::SentPacket& p) {
        // Needs a body of at least 15 bytes, the head and the closing zero. With exactly 15 the
        // text is empty.
        return std::string(p.body.begin() + 14, p.body.end() - 1);
    }

    std::string scripts;
};

TEST_F(CChatLayerTest, aSecondMessageWaitsForTheSpeakingPause) {
    CChatLayer* chat = showChat();
    ASSERT_NE(chat, nullptr);
    send(chat, "first");
    ASSERT_EQ(sinkSocket.sent.size(), 1u);
    EXPECT_EQ(chat->GetEditBox()->getText(), std::string());
    // The test brackets the pause: one second after the first message is too soon, about 3.1
    // seconds after it is long enough.
    advance(1);
    send(chat, "second");
    EXPECT_EQ(toastOn(chat), "您说话太快了，歇会再说吧...");
    EXPECT_EQ(sinkSocket.sent.size(), 1u);
    EXPECT_EQ(chat->GetEditBox()->getText(), std::string("second")) << "the text stays";
    ge::Node* phrase = ge::Node::create();
    // A phrase cell is known by its tag, which is the index of the phrase. Tag 0 sends the first
    // one, compared below in its GB2312 form.
    phrase->setTag(0);
    chat->OnWidgetClickB(phrase, CChatLayer::kLayoutPhrase);
    EXPECT_EQ(sinkSocket.sent.size(), 1u) << "phrases wait too";
    advance(2.1f);
    EXPECT_TRUE(chat->MaySpeak());
    chat->OnWidgetClickB(phrase, CChatLayer::kLayoutPhrase);
    ASSERT_EQ(sinkSocket.sent.size(), 2u);
    EXPECT_EQ(sentText(sinkSocket.sent[1]), plazatest::gb(data->GetQuickChatPhrases()[0].phrase));
    EXPECT_EQ(chat->GetEditBox()->getText(), std::string("second")) << "a phrase leaves the box alone";
}

TEST_F(CChatLayerTest, textsFitTheFieldBetweenWholeCharacters) {
    // Each of these characters takes 3 bytes in UTF-8 and 2 in GB2312, so the 64 need 128 bytes,
    // one more than the field holds. Only 63 fit, 126 bytes, and the last byte stays unused rather
    // than taking half a character. This is why the expected text is cut at 63 * 3 source bytes.
    // In the last case the "?" takes one byte, and 1 + 126 fills all 127.
    const std::string chinese64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i) s += "汉";
        return s;
    }();
    const struct {
        std::string text;
        std::string sent;   // GB2312
    } cases[] = {
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(130, 'a'), std::string(127, 'a')},
        {chinese64, plazatest::gb(chinese64.substr(0, 63 * 3))},
        // A character GB2312 lacks goes out as "?", whole characters around it.
        {"你丂好", plazatest::gb("你") + "?" + plazatest::gb("好")},
        {"丂" + chinese64, "?" + plazatest::gb(chinese64.substr(0, 63 * 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        sinkSocket.sent.clear();
        // The pause belongs to the dialog, so a new one for each case may speak at once. Reusing
        // the first would have the second text refused.
        CChatLayer* chat = showChat();
        ASSERT_NE(chat, nullptr);
        send(chat, c.text);
        ASSERT_EQ(sinkSocket.sent.size(), 1u);
        const roomtest::SentPacket& p = sinkSocket.sent[0];
        EXPECT_EQ(sentText(p), c.sent);
        ASSERT_EQ(p.body.size(), 15 + c.sent.size());
        // The length is two bytes, low byte first, and counts the closing zero: 127 characters
        // give 128.
        EXPECT_EQ(p.body[0] | p.body[1] << 8, static_cast<int>(c.sent.size() + 1)) << "length with its zero";
        // The own id 1001 is 0x3e9, which reads e9030000 with its low byte first. The last four
        // bytes are the target.
        EXPECT_EQ(hex(std::vector<uint8_t>(p.body.begin() + 2, p.body.begin() + 14)), "00000000e903000000000000")
            << "own id 1001, target 0";
        chat->removeFromParent();
    }
}

TEST_F(CChatLayerTest, roomChatTableChatOrNothingByTheLobbyStatus) {
    // Status 2 sends room chat and status 3 table chat. Status 1 sends nothing, yet the box is
    // emptied and the pause starts as if it had.
    const struct {
        int status;
        int main, sub;   // 0: nothing goes out
    } cases[] = {{2, 202, 120}, {3, 401, 200}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        data->SetPlazaStatus(c.status);
        sinkSocket.sent.clear();
        CChatLayer* chat = showChat();
        ASSERT_NE(chat, nullptr);
        ge::Node* cell = ge::Node::create();
        // The tag counts from 0 and the code from 1, so cell 9 gives "/:10". It is added behind
        // the "hi" already typed.
        cell->setTag(9);
        chat->GetEditBox()->setText("hi");
        chat->OnWidgetClickB(cell, CChatLayer::kLayoutExpression);
        EXPECT_EQ(chat->GetEditBox()->getText(), std::string("hi/:10"));
        EXPECT_TRUE(sinkSocket.sent.empty()) << "an expression only goes into the box";
        chat->OnWidgetClickA(nullptr, CChatLayer::kBtnSend);
        if (c.main == 0) {
            EXPECT_TRUE(sinkSocket.sent.empty());
        } else {
            ASSERT_EQ(sinkSocket.sent.size(), 1u);
            EXPECT_EQ(sinkSocket.sent[0].mainCmd, c.main);
            EXPECT_EQ(sinkSocket.sent[0].subCmd, c.sub);
            EXPECT_EQ(sentText(sinkSocket.sent[0]), "hi/:10");
        }
        EXPECT_EQ(chat->GetEditBox()->getText(), std::string());
        // A few frames must not end the pause. This also covers status 1, where no packet went out
        // to show that the press counted.
        advance(0.1f);
        EXPECT_FALSE(chat->MaySpeak()) << "the pause runs in every status";
        chat->removeFromParent();
    }
}

TEST_F(CChatLayerTest, rowsKeepTheLastFifteenAndTabsSwitchPanels) {
    CChatLayer* chat = showChat();
    ASSERT_NE(chat, nullptr);
    std::deque<tagChatMessage> history;
    // The types run 0, 1, 2, 3 and round again, so neighbouring rows differ and the first row left
    // shows which one was dropped.
    for (uint32_t i = 0; i < 10; ++i) history.push_back({i % 4, "old " + std::to_string(i)});
    chat->LoadHistory(history);
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 10u);
    // 10 + 6 makes 16 rows, one over the limit. Old 0 goes and old 1, of type 1, moves to the
    // front, which the sprite below confirms.
    for (int i = 0; i < 6; ++i) chat->AddMessage(1, "new/:2");
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 15u);
    EXPECT_NE(findSprite(chat->GetMessageList()->getItem(0), "message_type_horn.png"), nullptr) << "old 1 went first";
    EXPECT_EQ(chat->GetPhraseList()->getItems().size(), 10u);
    ASSERT_EQ(chat->GetTabPanels().size(), 2u);
    EXPECT_TRUE(chat->GetTabPanels()[0]->isVisible());
    // One panel is shown at a time: opening the expressions must also hide the phrases, which are
    // visible at first.
    chat->OnWidgetClickA(nullptr, CChatLayer::kBtnExpressions);
    EXPECT_FALSE(chat->GetTabPanels()[0]->isVisible());
    EXPECT_TRUE(chat->GetTabPanels()[1]->isVisible());
}

// A new line, a long one and a line from the history are read as a person reads them.
TEST_F(CChatLayerTest, rowsWrapAtTheirWidthAndStackByTheirHeights) {
    CChatLayer* chat = showChat();
    ASSERT_NE(chat, nullptr);
    chat->LoadHistory({{2, "from the history"}});
    tick(1.0f / 60);
    chat->AddMessage(2, "nihao room");
    chat->AddMessage(0, std::string(200, 'x').c_str());
    chat->AddMessage(2, "hello/:12 again");
    // Gives the list a few frames to lay out its rows before their places and heights are
    // measured.
    for (int i = 0; i < 3; ++i) tick(1.0f / 60);
    expectReadableRows(chat->GetMessageList(), 360);
    ASSERT_EQ(chat->GetMessageList()->getItems().size(), 4u);
    // The history line is row 0, so row 1 is the short new line and row 2 the one of 200 letters.
    // More than three times the height means it really runs over several lines.
    EXPECT_GT(chat->GetMessageList()->getItem(2)->getContentSize().height,
              3 * chat->GetMessageList()->getItem(1)->getContentSize().height) << "the long line wraps";
}

TEST_F(CChatLayerTest, closingInARoomDetachesItFromTheRoomScreen) {
    ASSERT_NE(showRoom(), nullptr);
    room->OnWidgetClickA(nullptr, CRoomLayer::BTN_CHAT);
    CChatLayer* chat = room->GetChatWnd();
    ASSERT_NE(chat, nullptr);
    chat->OnWidgetClickA(chat->GetCloseButton(), CChatLayer::kBtnClose);
    // The room lets go of the dialog during the click, before the dialog leaves the scene.
    // Messages that arrive between the two no longer go to it.
    EXPECT_FALSE(room->IsChatOpen());
    EXPECT_EQ(room->GetChatWnd(), nullptr);
    tick();
    tick();
    EXPECT_EQ(chat->getParent(), nullptr) << "closed on the second tick";
}

// The dialog tells the room it closed only while the plaza is in the room; closed in another
// status it still goes, and the room's later messages must not reach it.
TEST_F(CChatLayerTest, aRoomForgetsTheDialogThatClosedWhileThePlazaWasElsewhere) {
    ASSERT_NE(showRoom(), nullptr);
    room->OnWidgetClickA(nullptr, CRoomLayer::BTN_CHAT);
    CChatLayer* chat = room->GetChatWnd();
    ASSERT_NE(chat, nullptr);
    // Must come before the close click, because the dialog looks at the status at that moment to
    // decide whether to tell the room. 3 is the status a running game has.
    data->SetPlazaStatus(3);
    chat->OnWidgetClickA(chat->GetCloseButton(), CChatLayer::kBtnClose);
    ASSERT_TRUE(room->IsChatOpen()) << "the room was not told";
    tick();
    tick();
    getest::runFrame();   // off its parent on the second tick, freed by the frame's pool after it
    // The dialog is freed by now, so the test asks the room and must not touch chat again. The
    // room has to find out by itself that its dialog is gone.
    EXPECT_EQ(room->GetChatWnd(), nullptr);
    room->AddChatMessage(0, "after the dialog went");
    // The message is kept in the room's history even with no dialog to show it.
    EXPECT_EQ(room->GetMessages().size(), 1u);
}

TEST_F(CChatLayerTest, aGameOpensItWithItsMessagesAndClosingInTheGameDetachesIt) {
    CGameEngine* engine = startGame();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(data->GetPlazaStatus(), 3);

    engine->SetHostNode(scene);
    // Inserted before a dialog exists, so it goes to the engine's history. The row counted after
    // opening shows that the history was loaded.
    engine->InsertString(0, "before");
    engine->ShowChatWnd(10);
    auto* chat = dynamic_cast<CChatLayer*>(engine->GetChatWnd());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getParent(), scene);
    EXPECT_EQ(chat->getLocalZOrder(), 10);
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 1u);
    engine->InsertString(2, "during");
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 2u);

    chat->OnWidgetClickA(chat->GetCloseButton(), CChatLayer::kBtnClose);
    EXPECT_FALSE(engine->IsChatWndOpen());
    EXPECT_EQ(engine->GetChatWnd(), nullptr);
    engine->InsertString(2, "after");
    // The dialog can still be read here, since no tick has run since the click. Its list stays at
    // 2 rows while the engine's history grows to 3, so the engine dropped it at once.
    EXPECT_EQ(chat->GetMessageList()->getItems().size(), 2u);
    EXPECT_EQ(engine->GetMessages().size(), 3u);
}

// A dialog freed with the node it was on (its scene popped) is forgotten by the game engine
// without its close button: later messages go only to the history.
TEST_F(CChatLayerTest, aGameForgetsTheDialogThatLeavesWithItsHostNode) {
    CGameEngine* engine = startGame();
    ASSERT_NE(engine, nullptr);
    ge::Node* host = ge::Node::create();
    scene->addChild(host);
    engine->SetHostNode(host);
    engine->ShowChatWnd(0);
    ASSERT_NE(engine->GetChatWnd(), nullptr);
    ASSERT_TRUE(engine->IsChatWndOpen());
    // Moves the engine to the scene before the host is freed, so it is not left with a dead node
    // and can open the next dialog. The open dialog stays on the old host and goes with it.
    engine->SetHostNode(scene);
    host->removeFromParent();
    getest::runFrame();   // the frame's pool drops the last count: the host and the dialog are freed
    EXPECT_FALSE(engine->IsChatWndOpen());
    ASSERT_EQ(engine->GetChatWnd(), nullptr);
    engine->InsertString(2, "after the dialog went");
    EXPECT_EQ(engine->GetMessages().size(), 1u);
    // A new dialog opens as usual and shows the history.
    engine->ShowChatWnd(0);
    // Nothing was inserted while the first dialog was open, so the single row is the message that
    // came after it went.
    ASSERT_NE(dynamic_cast<CChatLayer*>(engine->GetChatWnd()), nullptr);
    EXPECT_EQ(dynamic_cast<CChatLayer*>(engine->GetChatWnd())->GetMessageList()->getItems().size(), 1u);
}

} // namespace
