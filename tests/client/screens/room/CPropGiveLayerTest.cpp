// Gift dialog and player card: member and full prices, totals, the checks of count, bank gold and
// bank password with their toasts, the 402/501 present byte for byte (the typed digest goes out),
// refusals when a player has left; the card's face, details, gift cells and refreshed labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "2d/labels/Label.h"
#include "base/CMD5Checksum.h"
#include "client/data/GiftTexts.h"
#include "client/game/CGameEngine.h"
#include "client/screens/room/CPropGiveLayer.h"
#include "client/screens/room/CPropLayer.h"
#include "client/support/RoomScreenFixture.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

using roomscreentest::kOwnID;

// Checks the gift dialog and the player card against user records in the plaza data and a
// recording socket. The fixture supplies a giver with 1000 bank gold and a recipient, user 2.
// Tests either change those records in place and run a frame so the labels follow, or fill the
// edit boxes, press the give button and read the toast or the packet. Gifts are built here as raw
// bytes, with the price at the start of bytes4 and the discount and display flags in bytes20. The
// card tests reuse the fixture and open the gift dialog from the card's cells.
tagGiftItem gift(uint32_t id, int64_t price, int32_t charm, uint8_t discount, uint8_t display = 0) {
    tagGiftItem item{};
    item.giftID = id;
    std::memcpy(item.bytes4, &price, sizeof price);
    item.charmChange = charm;
    item.bytes20[0] = discount;
    item.bytes20[1] = display;
    return item;
}

// Digests the bytes of the text without a terminator. It makes both the stored bank password and
// the digest expected in the packet.
std::string md5(const std::string& text) {
    return CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size()));
}

class CPropGiveLayerTest : public roomscreentest::RoomScreenFixture {
protected:
    void SetUp() override {
        RoomScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // Both pointers refer to live records, so edits through them are what the dialogs see.
        // Once DeleteUser has removed a record its pointer must not be used.
        me = addMe();
        me->secondScore = 1000;
        // A member order other than 0 gives the member price, so a gift of 100 at 80 percent costs
        // this giver 80.
        me->memberOrder = 1;
        recipient = addUser({2, 502, "rival"});
        recipient->charm = 40;
    }
    CPropGiveLayer* showGive(const tagGiftItem& item, uint32_t to = 2) {
        CPropGiveLayer* give = CPropGiveLayer::create();
        if (!give) return nullptr;
        // The recipient is given by id, not by record, which is why the dialog can notice later
        // that the player has left.
        give->SetGift(item, to);
        give->SetRoomDoor(sink->GetDoor());
        scene->addChild(give);
        return give;
    }
    void typeCount(CPropGiveLayer* give, const char* text) {
        give->GetCountBox()->setText(text);
        // Ends the edit by hand, because the dialog takes over the count and its totals when
        // editing ends.
        give->editBoxEditingDidEnd(give->GetCountBox());
    }
    void press(CPropGiveLayer* give) {
        // Removes the toast of an earlier press, so that toastOn speaks only of this one.
        give->removeChildByTag(kToastLayerTag);
        give->OnWidgetClickA(nullptr, CPropGiveLayer::kBtnGive);
    }

    tagRoomUser* me = nullptr;
    tagRoomUser* recipient = nullptr;
};

TEST_F(CPropGiveLayerTest, unitPriceAndTotalsFollowMembershipAndCount) {
    // The member line shows the reduced price even to a giver who pays in full: with order 0 it
    // reads 80 while the unit price is 100. A discount of 0 means no reduction, so order 3 still
    // pays 100.
    const struct {
        uint8_t member;
        uint8_t discount;
        int64_t unit;
        const char* memberLine;
    } cases[] = {{1, 80, 80, "会员价：80"}, {0, 80, 100, "会员价：80"}, {3, 0, 100, "会员价：100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        me->memberOrder = c.member;
        CPropGiveLayer* give = showGive(gift(2, 100, 5, c.discount));
        ASSERT_NE(give, nullptr);
        EXPECT_EQ(give->GetUnitPrice(), c.unit);
        EXPECT_EQ(give->GetMemberPriceLabel()->getString(), c.memberLine);
        // Before anything is typed the total equals the unit price, so the count starts at 1.
        EXPECT_EQ(give->GetTotalPriceLabel()->getString(), std::to_string(c.unit));
        typeCount(give, "3");
        EXPECT_EQ(give->GetTotalPriceLabel()->getString(), std::to_string(3 * c.unit));
        // Charm grows with the count but not with the discount: 3 x 5 = 15.
        EXPECT_EQ(give->GetTotalCharmLabel()->getString(), "15");
        give->removeFromParent();
    }
    CPropGiveLayer* give = showGive(gift(2, 100, 5, 80));
    ASSERT_NE(give, nullptr);
    EXPECT_EQ(give->GetPasswordBox(), nullptr) << "no password asked of this giver";
    recipient->charm = 45;
    me->secondScore = 999;
    getest::runFrame();
    EXPECT_EQ(give->GetRecipientCharmLabel()->getString(), "45");
    EXPECT_EQ(give->GetBankGoldLabel()->getString(), "999");
}

TEST_F(CPropGiveLayerTest, theCountIsCheckedBeforeAnythingGoesOut) {
    // A minus sign is not a digit, so "-1" gets the digits toast. The 20-digit number is too large
    // even for 64 bits and must still meet the upper limit instead of wrapping round to a small
    // count. Leading zeros are accepted, so "0012" is 12 and costs 960. The limit of 65535 matches
    // the two bytes the count has in the packet.
    const struct {
        const char* count;
        const char* toast;   // "" when the present goes out
    } cases[] = {
        {"", "请输入赠送数量！"},
        {"0", "赠送数量必须大于1！"},
        {"-1", "赠送数量必须为纯数字！"},
        {"a", "赠送数量必须为纯数字！"},
        {"65536", "赠送数量不能超过65535！"},
        {"99999999999999999999", "赠送数量不能超过65535！"},
        {"13", "银行金币不够支付！"},   // 13 x 80 = 1040 > 1000
        {"12", ""},
        {"0012", ""},
    };
    // One dialog serves all the cases. Giving does not lower the bank gold on this side, so "0012"
    // still has the full 1000 after "12" was sent.
    CPropGiveLayer* give = showGive(gift(2, 100, 5, 80));
    ASSERT_NE(give, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        sinkSocket.sent.clear();
        typeCount(give, c.count);
        press(give);
        EXPECT_EQ(toastOn(give), c.toast);
        // An empty toast text starts with the terminator, so it stands for one packet and a
        // non-empty one for none.
        EXPECT_EQ(sinkSocket.sent.size(), *c.toast ? 0u : 1u);
    }
    me->secondScore = 12 * 80;
    sinkSocket.sent.clear();
    typeCount(give, "12");
    press(give);
    EXPECT_EQ(sinkSocket.sent.size(), 1u) << "bank gold equal to the total passes";
}

// The bank gold is the record's second score (what the bank dialog shows), not the gold carried.
TEST_F(CPropGiveLayerTest, bankGoldIsTheSecondScoreNotTheGoldCarried) {
    // Large enough to pay for the gift many times over, so a check against either of these fields
    // would let the present through.
    me->gold = 1000000;
    me->score = 1000000;
    me->secondScore = 150;
    CPropGiveLayer* give = showGive(gift(2, 100, 5, 80));
    ASSERT_NE(give, nullptr);
    EXPECT_EQ(give->GetBankGoldLabel()->getString(), "150");
    typeCount(give, "2");   // 2 x 80 = 160 > 150
    press(give);
    EXPECT_EQ(toastOn(give), "银行金币不够支付！");
    EXPECT_TRUE(sinkSocket.sent.empty());
    me->secondScore = 160;
    getest::runFrame();
    EXPECT_EQ(give->GetBankGoldLabel()->getString(), "160");
    // The typed count of 2 is still in place, so only the raised bank gold, now equal to the total
    // of 160, turns the refusal into a packet.
    press(give);
    EXPECT_EQ(toastOn(give), "");
    EXPECT_EQ(sinkSocket.sent.size(), 1u);
}

TEST_F(CPropGiveLayerTest, thePresentCarriesTheTypedDigestAndThePlace) {
    // Set before the dialog is created, since the password box exists only for a giver with this
    // flag.
    me->bankPasswordFlag = 1;
    const std::string stored = md5("secret");
    plazatest::copyField(data->GetOwnUser().bankPasswordDigest, sizeof data->GetOwnUser().bankPasswordDigest, stored);
    CPropGiveLayer* give = showGive(gift(5, 100, 5, 80));
    ASSERT_NE(give, nullptr);
    ASSERT_NE(give->GetPasswordBox(), nullptr);
    // Three cost 240 of the 1000 in the bank, so the count and gold checks pass and the press gets
    // as far as the password.
    typeCount(give, "3");
    press(give);
    EXPECT_EQ(toastOn(give), "请输入银行密码！");
    give->GetPasswordBox()->setText("wrong");
    give->editBoxEditingDidEnd(give->GetPasswordBox());
    press(give);
    EXPECT_EQ(toastOn(give), "银行密码错误，请重新输入！");
    EXPECT_TRUE(sinkSocket.sent.empty());

    // The place byte follows the lobby status: status 2 gives 2 and status 3 gives 1.
    const struct {
        int status;
        uint8_t place;
    } places[] = {{2, 2}, {3, 1}};
    // Typed once for both places, since the password stays in the box after a present is sent.
    give->GetPasswordBox()->setText("secret");
    give->editBoxEditingDidEnd(give->GetPasswordBox());
    for (const auto& c : places) {
        SCOPED_TRACE(c.status);
        data->SetPlazaStatus(c.status);
        sinkSocket.sent.clear();
        press(give);
        ASSERT_EQ(sinkSocket.sent.size(), 1u);
        const roomtest::SentPacket& p = sinkSocket.sent[0];
        EXPECT_EQ(p.mainCmd, 402);
        EXPECT_EQ(p.subCmd, 501);
        // One byte of place, four each for sender and recipient, two each for gift and count, 32
        // digest characters and a closing zero make 46. The numbers are little-endian, so 1001
        // (0x3e9) appears as e9030000.
        ASSERT_EQ(p.body.size(), 46u);
        EXPECT_EQ(p.body[0], c.place);
        // sender 1001, recipient 2, gift 5, count 3, then the digest of what was typed
        EXPECT_EQ(hex(std::vector<uint8_t>(p.body.begin() + 1, p.body.begin() + 13)), "e90300000200000005000300");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p.body[13])), md5("secret"));
        EXPECT_EQ(p.body[45], 0);
    }
    EXPECT_EQ(give->getParent(), scene) << "the dialog stays open";
}

TEST_F(CPropGiveLayerTest, nothingIsGivenWhenAPlayerHasLeft) {
    CPropGiveLayer* give = showGive(gift(2, 100, 5, 80));
    ASSERT_NE(give, nullptr);
    // The recipient leaves while the dialog is open, so the lookup has to happen at the press and
    // not just when the dialog is built.
    data->DeleteUser(2);
    press(give);
    EXPECT_EQ(toastOn(give), "赠送对象已经离开房间");
    EXPECT_TRUE(sinkSocket.sent.empty());

    // Here the giver is also the recipient, so removing one record takes both away, and the toast
    // shows that the recipient is reported.
    CPropGiveLayer* toStranger = showGive(gift(2, 100, 5, 80), kOwnID);
    ASSERT_NE(toStranger, nullptr);
    data->DeleteUser(kOwnID);
    press(toStranger);
    EXPECT_EQ(toastOn(toStranger), "赠送对象已经离开房间");
    // With the recipient back, the giver's own missing record is the only thing left to stop the
    // present.
    addUser({2, 502, "rival"});
    CPropGiveLayer* withoutMe = showGive(gift(2, 100, 5, 80));
    ASSERT_NE(withoutMe, nullptr);
    press(withoutMe);
    EXPECT_TRUE(sinkSocket.sent.empty()) << "no own room record: no price to check, nothing given";
}

TEST(GiftPictures, byGiftIdWithTheDefaultFlowerElsewhere) {
    // The known ids do not form one range: 3 lies between two ids with pictures of their own and
    // still gets the default flower.
    const struct {
        uint32_t id;
        const char* picture;
    } cases[] = {{0, "prop/flower_default.png"}, {2, "prop/flower2.png"}, {3, "prop/flower_default.png"},
                 {5, "prop/flower5.png"},        {8, "prop/flower8.png"}, {9, "prop/flower9.png"},
                 {10, "prop/flower10.png"},      {11, "prop/flower_default.png"}, {70000, "prop/flower_default.png"}};
    for (const auto& c : cases) EXPECT_STREQ(GetGiftPictureName(c.id), c.picture) << c.id;
}

// [SECTION] The player card

using CPropLayerTest = CPropGiveLayerTest;

TEST_F(CPropLayerTest, showsThePlayerAndOpensTheGiftDialogFromAnyCell) {
    recipient->faceID = 30;
    recipient->winCount = 7;
    recipient->lostCount = 2;
    // The draw is absent from the record line but counts in the rate: 7 wins of 7 + 2 + 1 = 10
    // games give 70.00%.
    recipient->drawCount = 1;
    recipient->memberOrder = 7;
    recipient->level = 41;
    recipient->score = 900;
    // Three different cells: a gift with its own picture, one whose display byte of 1 hides the
    // picture, and one that falls back to the default.
    data->GetGiftList() = {gift(2, 100, 5, 80), gift(3, 10, 1, 0, 1), gift(12, 10, 1, 0)};
    CPropLayer* card = CPropLayer::create();
    ASSERT_NE(card, nullptr);
    card->SetUser(2);
    scene->addChild(card);
    EXPECT_EQ(card->GetFaceIndex(), 6);
    std::vector<std::string> lines;
    for (ge::Label* label : card->GetInfoLabels()) lines.push_back(label->getString());
    EXPECT_EQ(lines, (std::vector<std::string>{"rival", "积分：900", "称谓：童生一", "魅力：40", "战绩：胜7/负2",
                                               "胜率：70.00%"}));
    EXPECT_NE(findSprite(card->GetInfoPanel(), "diamond_blue_32.png"), nullptr) << "member order 7 is colour 2";

    ge::ui::ListView* bar = card->GetGiftBar();
    ASSERT_EQ(bar->getItems().size(), 3u);
    EXPECT_NE(findSprite(bar->getItem(0), "prop/flower2.png"), nullptr);
    EXPECT_EQ(bar->getItem(1)->getChildrenCount(), 0) << "a displayed-off gift has no picture";
    EXPECT_NE(findSprite(bar->getItem(2), "prop/flower_default.png"), nullptr) << "an id past the table";
    // The handler is given the cell itself, as a tap on it would do, and the gift dialog then
    // opens as a child of the card.
    card->OnWidgetClickB(bar->getItem(1), CPropLayer::kLayoutGift);
    CPropGiveLayer* give = findChild<CPropGiveLayer>(card);
    ASSERT_NE(give, nullptr) << "the picture-less cell still opens the dialog";
    EXPECT_EQ(give->GetPictureName(), "prop/flower_default.png");

    recipient->score = 950;
    recipient->charm = 41;
    getest::runFrame();
    EXPECT_EQ(card->GetScoreLabel()->getString(), "积分：950");
    EXPECT_EQ(card->GetCharmLabel()->getString(), "魅力：41");

    // Removed first, so that finding no gift dialog below means the second tap opened none.
    give->removeFromParent();
    data->DeleteUser(2);
    card->OnWidgetClickB(bar->getItem(0), CPropLayer::kLayoutGift);
    EXPECT_EQ(toastOn(card), "赠送对象已经离开房间");
    EXPECT_EQ(findChild<CPropGiveLayer>(card), nullptr);
    // Runs the card's refresh with its user gone; the labels must keep their last text instead of
    // reading a missing record.
    getest::runFrame();
    EXPECT_EQ(card->GetScoreLabel()->getString(), "积分：950") << "kept after the user left";

    card->SetUser(77);
    EXPECT_EQ(card->GetInfoPanel()->getChildrenCount(), 0) << "an unknown user leaves the card blank";
}

TEST_F(CPropLayerTest, aGameScriptOpensTheCardOfThePlayerAtAChair) {
    tagRoomTable* table = addTable(0, 3);
    ASSERT_NE(table, nullptr);
    // Chair 2 holds user 2. The record's own table and chair are set to match, so both sides agree
    // on the seat.
    table->SetChairUser(2, 2);
    recipient->tableID = 0;
    recipient->chairID = 2;
    CGameEngine engine;
    engine.SetPlazaData(data);
    engine.SetTableItem(table);
    engine.SetHostNode(scene);
    // The first argument is a chair, not a user id, and the second becomes the card's z order. The
    // empty chair comes first, so the card found later can only be from chair 2.
    engine.ShowPresentWnd(1, 11);
    EXPECT_EQ(findChild<CPropLayer>(scene), nullptr) << "nobody at chair 1";
    engine.ShowPresentWnd(2, 11);
    CPropLayer* card = findChild<CPropLayer>(scene);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetUserID(), 2u);
    EXPECT_EQ(card->getLocalZOrder(), 11);
}

} // namespace
