// The daily sign-in dialog: today's card and the card states from the own user's days, the
// amounts and the membership panel, and the sign-in against the lobby simulator (success,
// refusal, a short reply, a cancel).
#include "client/support/AccountScreenFixture.h"

#include "2d/labels/Label.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CShopLayer.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// Checks the real dialog by writing the user's days, membership and reward amounts into the plaza
// data, building a dialog from them and reading its node tree back. SetUp fills the amounts,
// show() sets the days for one case and adds a dialog to the scene, and the static helpers turn
// the cards into strings that a table can hold. The first two tests need no server. The last two
// start the lobby simulator and pump the main thread until the recorded overlay calls show that
// the reply was handled.
class CLoginRewardLayerPeerTest : public accounttest::AccountScreenFixture {
protected:
    void SetUp() override {
        AccountScreenFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself before it touches the data.
        if (HasFatalFailure()) return;
        tagOwnUserData& own = data->GetOwnUser();
        own.userID = 1001;
        plazatest::copyField(own.passwordDigest, sizeof own.passwordDigest, std::string(32, 'b'));
        tagLogonBlock& block = data->GetLogonBlock();
        // Days pay 100 to 700 and member orders add 10 to 40, so a sum names both of its parts:
        // 330 can only be day 3 with order 3.
        for (int i = 0; i < 7; ++i) block.dailyRewards[i] = 100u * (i + 1);
        for (int i = 0; i < 4; ++i) block.memberRewards[i] = 10u * (i + 1);
    }
    // The user's fields are written before create(), so the dialog is built from them. Returns
    // null if creation fails, so callers assert first. The scene holds the dialog, and the pointer
    // is good until removeFromParent().
    CLoginRewardLayer* show(uint32_t days, uint8_t signedToday, uint8_t memberOrder = 0, const char* mobile = "") {
        tagOwnUserData& own = data->GetOwnUser();
        own.signInCount = days;
        own.signedIn = signedToday;
        own.memberOrder = memberOrder;
        plazatest::copyField(own.mobileNumber, sizeof own.mobileNumber, mobile);
        CLoginRewardLayer* dialog = CLoginRewardLayer::create();
        if (dialog) {
            dialog->SetOverlays(&overlays);
            scene->addChild(dialog);
        }
        return dialog;
    }
    // The entries of GetDayCards() are wrappers; the child named "card" carries the labels, the
    // arrow and the touch flag. The index is not checked and counts from 0.
    static ge::Node* inner(CLoginRewardLayer* dialog, int index) {
        return dialog->GetDayCards()[static_cast<size_t>(index)]->getChildByName("card");
    }
    static std::string text(ge::Node* card, const char* name) {
        auto* label = dynamic_cast<ge::Label*>(card->getChildByName(name));
        return label ? label->getString() : "<none>";
    }
    // "C" claimable, "D" done (with the arrow), "L" later, by card.
    static std::string states(CLoginRewardLayer* dialog) {
        std::string out;
        for (int i = 0; i < static_cast<int>(dialog->GetDayCards().size()); ++i) {
            ge::Node* card = inner(dialog, i);
            const bool arrow = card->getChildByName("arrow") != nullptr;
            const bool touch = static_cast<ge::ui::Layout*>(card)->isTouchEnabled();
            // Touch and arrow are read independently. A card with both becomes '?', which no
            // expected string contains, so a card that is done and still claimable fails.
            out += touch ? (arrow ? '?' : 'C') : arrow ? 'D' : 'L';
        }
        return out;
    }
};

TEST_F(CLoginRewardLayerPeerTest, todayAndTheCardStatesFollowTheOwnDays) {
    // Unsigned, today is the day after the count (2 gives 3); signed, it is the count itself (3
    // gives 3). Both stop at 7, so 9 days give 7 either way, and only the signed flag decides
    // whether the last card can be claimed.
    const struct {
        uint32_t days;
        uint8_t signedToday;
        int today;
        const char* states;
    } cases[] = {
        {0, 0, 1, "CLLLLLL"}, {2, 0, 3, "DDCLLLL"}, {3, 1, 3, "DDDLLLL"},
        {6, 0, 7, "DDDDDDC"}, {9, 1, 7, "DDDDDDD"}, {9, 0, 7, "DDDDDDC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.days) + (c.signedToday ? " signed" : " unsigned"));
        CLoginRewardLayer* dialog = show(c.days, c.signedToday);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetToday(), c.today);
        ASSERT_EQ(dialog->GetDayCards().size(), 7u);
        EXPECT_EQ(states(dialog), c.states);
        for (int i = 0; i < 7; ++i) {
            const bool claimable = c.states[i] == 'C';
            EXPECT_EQ(text(inner(dialog, i), "title"), claimable ? std::string("点击领取") : "第" + std::to_string(i + 1) + "天");
            EXPECT_EQ(inner(dialog, i)->getChildByName("click") != nullptr, claimable);
        }
        EXPECT_EQ(dialog->GetDayCards()[1]->getPosition(), ge::Vec2(103, 170));
        // The first card must lie above the last one in drawing order.
        EXPECT_GT(dialog->GetDayCards()[0]->getLocalZOrder(), dialog->GetDayCards()[6]->getLocalZOrder());
        dialog->removeFromParent();
    }
}

TEST_F(CLoginRewardLayerPeerTest, memberOrderAddsItsBonusAndChoosesTheButtons) {
    CLoginRewardLayer* member = show(0, 0, 3);
    ASSERT_NE(member, nullptr);
    // The order counts from 1 into memberRewards: order 3 takes the third entry, 30, so the cards
    // pay from 130 up to 730.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(member->GetCardAmount(i), 100 * (i + 1) + 30);
        EXPECT_EQ(text(inner(member, i), "member"), "会员(30)");
        EXPECT_EQ(text(inner(member, i), "day"), "签到(" + std::to_string(100 * (i + 1)) + ")");
    }
    ge::Label* amount = nullptr;
    // Unlike the labels read through text(), the amount is searched for by name with a walk over
    // the card's nodes.
    forEach(inner(member, 2), [&](ge::Node* node) {
        if (node->getName() == "amount") amount = dynamic_cast<ge::Label*>(node);
    });
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getString(), "330");
    EXPECT_EQ(member->GetBindButton(), nullptr);
    const float w = member->GetMemberButton()->getContentSize().width;
    // Alone in its row, the button has its middle at 358.5 if its position is its left edge, hence
    // the half width taken off.
    EXPECT_EQ(member->GetMemberButton()->getPosition(), ge::Vec2(358.5f - w / 2, 41));
    member->OnWidgetClickA(member->GetMemberButton(), CLoginRewardLayer::kBtnMember);
    ASSERT_EQ(countChildren<CShopLayer>(member), 1);
    for (ge::Node* child : member->getChildren()) {
        if (auto* shop = dynamic_cast<CShopLayer*>(child)) {
            EXPECT_EQ(shop->GetOpenTab(), CShopLayer::kTabMember);
        }
    }
    member->removeFromParent();

    // The bind button is expected only for order 0 without an accepted number: the empty and the
    // ten-digit one show it, the eleven-digit one does not. Any non-zero order here hides it, even
    // with no number.
    const struct {
        uint8_t order;
        const char* mobile;
        bool bind;
    } cases[] = {{0, "", true}, {0, "2391234567", true}, {0, "13912345678", false}, {5, "", false}, {1, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.mobile);
        CLoginRewardLayer* dialog = show(0, 0, c.order, c.mobile);
        ASSERT_NE(dialog, nullptr);
        const float width = dialog->GetMemberButton()->getContentSize().width;
        if (c.bind) {
            ASSERT_NE(dialog->GetBindButton(), nullptr);
            EXPECT_EQ(dialog->GetBindButton()->getPosition(), ge::Vec2(368.5f, 41));
            // With two buttons the member button ends at 348.5 and the bind button is placed at
            // 368.5, ten units either side of 358.5.
            EXPECT_EQ(dialog->GetMemberButton()->getPosition(), ge::Vec2(348.5f - width, 41));
        } else {
            EXPECT_EQ(dialog->GetBindButton(), nullptr);
            EXPECT_EQ(dialog->GetMemberButton()->getPosition(), ge::Vec2(358.5f - width / 2, 41));
        }
        // Order 5 wraps round to no bonus.
        EXPECT_EQ(dialog->GetCardAmount(0), 100 + (c.order % 5 ? 10 * (c.order % 5) : 0));
        dialog->removeFromParent();
    }
}

TEST_F(CLoginRewardLayerPeerTest, signingInSendsTheRequestMarksTheCardAndOpensTheChest) {
    startLobby(R"({"world": {"lobby": {"signInText": "签到成功，获得100金币"}}})");
    ASSERT_TRUE(addKind(1, 1, "游戏", "game"));
    // Set before the plaza is created, because the plaza brings up the dialog itself: two days
    // unsigned make the card at index 2 today's.
    data->GetOwnUser().signInCount = 2;
    data->GetOwnUser().signedIn = 0;
    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    plaza->SetOverlays(&overlays);
    scene->addChild(plaza);
    CLoginRewardLayer* dialog = nullptr;
    for (ge::Node* child : plaza->getChildren()) {
        if (auto* found = dynamic_cast<CLoginRewardLayer*>(child)) dialog = found;
    }
    ASSERT_NE(dialog, nullptr);
    dialog->SetOverlays(&overlays);
    ASSERT_TRUE(plaza->GetClosedChest()->isVisible());
    // Drops what was recorded while the plaza came up, so that the index used on the calls below
    // counts from the tap.
    overlays.calls.clear();

    tapNode(inner(dialog, 2));
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("toast") != nullptr; }, 20));
    auto packet = ge::test::parseJson(lobby->request(R"({"op": "wait", "cmd": "104/149", "timeout": 10})"));
    ASSERT_TRUE(packet.HasMember("packet"));
    EXPECT_TRUE(packet["packet"]["sizeOk"].GetBool());
    EXPECT_EQ(packet["packet"]["size"].GetUint(), 38u);
    EXPECT_EQ(packet["packet"]["fields"]["flag"].GetUint(), 1u);
    EXPECT_EQ(packet["packet"]["fields"]["userId"].GetUint(), 1001u);
    EXPECT_EQ(packet["packet"]["fields"]["password"].GetString(), std::string(32, 'b'));

    // Entry 0 is the connecting text and entry 1 the one that replaces it once connected.
    EXPECT_EQ(overlays.calls[1].text, "正在获取签到奖励......");
    EXPECT_EQ(overlays.last("toast")->text, "签到成功，获得100金币");
    // The count goes from 2 to 3 and the signed flag is set together, so today stays on day 3: the
    // tapped card turns done and day 4 does not become claimable.
    EXPECT_EQ(states(dialog), "DDDLLLL");
    EXPECT_TRUE(dialog->IsSignedToday());
    EXPECT_EQ(data->GetOwnUser().signInCount, 3u);
    EXPECT_EQ(data->GetOwnUser().signedIn, 1);
    EXPECT_TRUE(plaza->GetOpenedChest()->isVisible());
    EXPECT_FALSE(plaza->GetClosedChest()->isVisible());
}

// A refusal is toasted; a reply too short to read is told as a lost connection (the player does
// not take the sign-in as made); a cancel drops the reply.
TEST_F(CLoginRewardLayerPeerTest, refusalToastsAShortReplyIsALostConnectionAndACancelDropsTheReply) {
    // The short reply has three bytes. The cancelled case delays its reply by a second, so the
    // cancel comes before it.
    const struct {
        const char* script;
        bool cancel;
        const char* toast;   // "" none
        int boxes;
    } cases[] = {
        {R"({"world": {"lobby": {"signInResult": 3, "signInText": "今日已签到"}}})", false, "今日已签到", 0},
        {R"({"on": [{"when": "104/149", "steps": [{"send": "104/150", "hex": "000000"}]}]})", false, "", 1},
        {R"({"on": [{"when": "104/149", "steps": [{"sleep": 1.0}, {"send": "104/150", "hex": "0000000000"}]}]})", true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        startLobby(c.script);
        CLoginRewardLayer* dialog = show(0, 0);
        ASSERT_NE(dialog, nullptr);
        // The wait for two waiting texts below must count this sign-in only, not the calls of the
        // case before.
        overlays.calls.clear();
        dialog->StartSignIn();
        // Connected once the second waiting text is up; the request follows at once.
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.count("wait") == 2; }, 20));
        // Waiting for the packet at the simulator makes sure the request has gone out before the
        // cancel.
        auto packet = ge::test::parseJson(lobby->request(R"({"op": "wait", "cmd": "104/149", "timeout": 10})"));
        ASSERT_TRUE(packet.HasMember("packet"));
        if (c.cancel) {
            ASSERT_NE(overlays.last("wait"), nullptr);
            // Calls the overlay's close handler as a cancel by the player would. The 1.5 seconds
            // pumped afterwards outlast the reply's delay, so a reply that was not dropped would
            // show in the checks below.
            overlays.last("wait")->onClose();
            ge::test::pumpMainThreadFor(1.5);
        } else {
            ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("closeWait") != nullptr; }, 20));
            // Leaves time for a toast or box that comes after the waiting overlay is closed.
            ge::test::pumpMainThreadFor(0.2);
        }
        EXPECT_EQ(overlays.last("toast") ? overlays.last("toast")->text : std::string(), c.toast);
        EXPECT_EQ(overlays.count("box"), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
        }
        // In all three cases day 1 stays claimable and the count stays 0, so the player can try
        // again.
        EXPECT_EQ(states(dialog), "CLLLLLL");
        EXPECT_EQ(data->GetOwnUser().signInCount, 0u);
        dialog->removeFromParent();
        lobby->stop();
    }
}

} // namespace
