// Loudspeaker dialog: the prices of the room's loudspeaker offer, the count left, the 120-character
// limit of typing, expression codes, and the 402/554 message by the lobby status, cut between
// whole GB2312 characters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "2d/labels/Label.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/room/CHornLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/support/RoomScreenFixture.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UITextField.h"

namespace {

// Drives the loudspeaker dialog on the scene of RoomScreenFixture. A test fills the plaza data,
// has showHorn build the dialog, calls the dialog's widget handlers directly, and then reads its
// labels, its text field or the packets recorded in sinkSocket. The own user comes first through
// addMe, because showHorn hands that record to the dialog. The last test also opens the dialog
// from the room screen, and builds another one on a second connection that is destroyed while the
// dialog is still shown.
class CHornLayerTest : public roomscreentest::RoomScreenFixture {
protected:
    // The user and the door are set before addChild, so the dialog has both by the time it joins
    // the scene. A failed create comes back as null, which the callers assert on.
    CHornLayer* showHorn() {
        CHornLayer* horn = CHornLayer::create();
        if (!horn) return nullptr;
        horn->SetUser(data->GetMeUserItem());
        horn->SetRoomDoor(sink->GetDoor());
        scene->addChild(horn);
        return horn;
    }
    // Builds an offer as raw bytes: the count at offset 0 of bytes4, the price at 40 and the
    // discount percentage at 120. The rest stays zero.
    static tagPropItem prop(uint32_t id, int32_t count, int64_t price, uint8_t discount) {
        tagPropItem item{};
        item.propID = id;
        std::memcpy(item.bytes4, &count, sizeof count);
        std::memcpy(item.bytes4 + 40, &price, sizeof price);
        item.bytes4[120] = discount;
        return item;
    }
    // The handler reads the expression from the cell's tag, so a bare node is enough. The code is
    // the tag plus one in two digits: tag 0 gives "/:01" and tag 54 gives "/:55".
    void tapExpression(CHornLayer* horn, int tag) {
        ge::Node* cell = ge::Node::create();
        cell->setTag(tag);
        horn->OnWidgetClickB(cell, CHornLayer::kLayoutExpression);
    }
};

TEST_F(CHornLayerTest, pricesOfTheLoudspeakerOfferAndTheCountLeft) {
    tagRoomUser* me = addMe();
    me->propCounts[CHornLayer::kHornPropID] = 3;
    // The price of one is price / count in whole numbers, and a count of 0 leaves the price
    // undivided. The member price takes the discount as a percentage, with 0 meaning no reduction:
    // 1000 / 3 gives 333, and 50 percent of that is cut to 166.
    const struct {
        int32_t count;
        int64_t price;
        uint8_t discount;
        const char* shown;
    } cases[] = {
        {10, 5000, 80, "小喇叭500金币/条，会员400金币/条"},
        {0, 5000, 80, "小喇叭5000金币/条，会员4000金币/条"},
        {10, 5000, 0, "小喇叭500金币/条，会员500金币/条"},
        {3, 1000, 50, "小喇叭333金币/条，会员166金币/条"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The unrelated prop 3 stands first, so an offer picked by position instead of by propID
        // would show the wrong prices.
        data->GetPropList() = {prop(3, 1, 1, 1), prop(CHornLayer::kHornPropID, c.count, c.price, c.discount)};
        CHornLayer* horn = showHorn();
        ASSERT_NE(horn, nullptr);
        EXPECT_EQ(horn->GetPriceLabel()->getString(), c.shown);
        horn->removeFromParent();
    }
    // Without a loudspeaker offer both prices fall to 0, but the count left still shows, since it
    // comes from the user record and not from the offer.
    data->GetPropList() = {prop(3, 10, 5000, 80)};
    CHornLayer* horn = showHorn();
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->GetHornProp(), nullptr);
    EXPECT_EQ(horn->GetPriceLabel()->getString(), "小喇叭0金币/条，会员0金币/条");
    EXPECT_EQ(horn->GetCountLabel()->getString(), "剩余喇叭：3");
    me->propCounts[CHornLayer::kHornPropID] = 2;
    // The label follows the changed record only when a frame runs.
    getest::runFrame();
    EXPECT_EQ(horn->GetCountLabel()->getString(), "剩余喇叭：2");
}

TEST_F(CHornLayerTest, typingStopsAt120CharactersAndExpressionsAppendTheirCodes) {
    addMe();
    CHornLayer* horn = showHorn();
    ASSERT_NE(horn, nullptr);
    ge::ui::UIGETextField* field = horn->GetTextField();
    ASSERT_NE(field, nullptr);
    std::string typed;
    // Each of these characters takes three bytes in UTF-8. A limit counted in bytes would stop at
    // 40 of them, while the expected text holds 120, or 360 bytes.
    for (int i = 0; i < 130; ++i) typed += "字";
    field->insertText(typed.c_str(), typed.size());
    EXPECT_EQ(field->getString(), typed.substr(0, 120 * 3));
    tapExpression(horn, 0);
    tapExpression(horn, 54);
    EXPECT_EQ(field->getString(), typed.substr(0, 120 * 3) + "/:01/:55") << "codes go past the limit";
}

TEST_F(CHornLayerTest, sendsTheMessageAsTheLobbyStatusSays) {
    addMe();
    // Status 3 sends kind 1, status 2 sends kind 2, and status 1 sends nothing though the text is
    // still cleared.
    const struct {
        int status;
        int kind;   // 0: nothing goes out
    } cases[] = {{3, 1}, {2, 2}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        data->SetPlazaStatus(c.status);
        sinkSocket.sent.clear();
        CHornLayer* horn = showHorn();
        ASSERT_NE(horn, nullptr);
        horn->GetTextField()->setString("hello/:05");
        horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
        EXPECT_EQ(horn->GetTextField()->getString(), "") << "cleared whatever the status";
        if (c.kind == 0) {
            EXPECT_TRUE(sinkSocket.sent.empty());
        } else {
            ASSERT_EQ(sinkSocket.sent.size(), 1u);
            const auto& packet = sinkSocket.sent[0];
            EXPECT_EQ(packet.mainCmd, 402);
            EXPECT_EQ(packet.subCmd, 554);
            // One byte of kind, 36 bytes of name and 120 bytes of text make 157, which is why the
            // name is read at 1 and the text at 37.
            ASSERT_EQ(packet.body.size(), 157u);
            EXPECT_EQ(packet.body[0], c.kind);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packet.body[1])), "me");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&packet.body[37])), "hello/:05");
        }
        sinkSocket.sent.clear();
        // The first press emptied the field, so this one meets an empty text even under the
        // statuses that do send.
        horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
        EXPECT_TRUE(sinkSocket.sent.empty()) << "an empty text sends nothing";
        horn->removeFromParent();
    }
}

TEST_F(CHornLayerTest, aLongTextIsCutBetweenWholeCharacters) {
    addMe();
    CHornLayer* horn = showHorn();
    ASSERT_NE(horn, nullptr);
    // The single-byte "a" puts each following pair at an odd offset, so the 120-byte limit falls
    // inside a character.
    std::string text = "a";
    for (int i = 0; i < 120; ++i) text += "汉";
    horn->GetTextField()->setString(text);
    horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
    ASSERT_EQ(sinkSocket.sent.size(), 1u);
    // This refers into the recorded packet, so it must not be read after sent is cleared below.
    const std::vector<uint8_t>& bytes = sinkSocket.sent[0].body;
    // 1 + 59 double-byte characters fit the 120-byte field; the 60th would be cut in half.
    const std::string field(reinterpret_cast<const char*>(&bytes[37]), 120);
    EXPECT_EQ(field.substr(0, 119), plazatest::gb(text.substr(0, 1 + 59 * 3)));
    EXPECT_EQ(field[119], '\0');

    // A character GB2312 lacks is a "?" in the field, never a cut UTF-8 sequence.
    sinkSocket.sent.clear();
    horn->GetTextField()->setString("你丂好");
    horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
    ASSERT_EQ(sinkSocket.sent.size(), 1u);
    const std::vector<uint8_t>& second = sinkSocket.sent[0].body;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&second[37])), plazatest::gb("你") + "?" + plazatest::gb("好"));
}

// The room screen hands its connection on to the loudspeaker dialog it opens; a dialog left after
// its connection went sends nothing (and touches nothing freed).
TEST_F(CHornLayerTest, sendsThroughTheConnectionItWasHandedAndNothingOnceThatHasGone) {
    addMe();
    // The status has to be one that sends; under status 1 the silence at the end would prove
    // nothing.
    data->SetPlazaStatus(2);
    ASSERT_NE(showRoom(), nullptr);
    room->OnWidgetClickA(nullptr, CRoomLayer::BTN_HORN);
    CHornLayer* fromRoom = findChild<CHornLayer>(room);
    ASSERT_NE(fromRoom, nullptr);
    fromRoom->GetTextField()->setString("from the room");
    fromRoom->OnWidgetClickA(fromRoom->GetSendButton(), CHornLayer::kBtnSend);
    EXPECT_EQ(sinkSocket.sent.size(), 1u);

    // Declared before the sink that points to it, and still alive after the sink is gone, so its
    // packets can be counted to the end.
    roomtest::RecordingSocket goneSocket;
    auto gone = std::make_unique<CRoomSocketSink>();
    gone->SetSendSocket(&goneSocket);
    CHornLayer* horn = CHornLayer::create();
    ASSERT_NE(horn, nullptr);
    horn->SetUser(data->GetMeUserItem());
    horn->SetRoomDoor(gone->GetDoor());
    scene->addChild(horn);
    horn->GetTextField()->setString("before");
    horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
    EXPECT_EQ(goneSocket.sent.size(), 1u);
    // Destroys the connection while the dialog still holds its door. The packet sent before shows
    // that the door worked until then.
    gone.reset();
    horn->GetTextField()->setString("after");
    horn->OnWidgetClickA(horn->GetSendButton(), CHornLayer::kBtnSend);
    EXPECT_EQ(goneSocket.sent.size(), 1u);
    EXPECT_EQ(sinkSocket.sent.size(), 1u) << "nor through another connection";
}

} // namespace
