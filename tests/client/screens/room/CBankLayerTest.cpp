// The room's bank dialog: the order of its input checks, the 42-byte packets it sends on the room
// connection (recorded by a socket double that reads no reply), the balances that follow the
// room user record (looked up by id, so a record freed by leaving the room is never read) and a
// dialog without a record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "base/CMD5Checksum.h"
#include "client/net/IClientSocket.h"
#include "client/screens/room/CBankLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"

namespace {

// Holds a copy of the bytes, so a test can read a packet after the sender's buffer is gone.
struct SentPacket {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> bytes;
};

// The room connection as the dialog sees it: every send recorded, nothing ever received.
class RecordingSocket : public IClientSocket {
public:
    void CloseSocket() override {}
    int ConnectByAddr(uint32_t, uint16_t) override { return 0; }
    int ConnectByName(const char*, uint16_t) override { return 0; }
    bool SendCmd(uint16_t mainCmd, uint16_t subCmd) override { return SendData(mainCmd, subCmd, nullptr, 0); }
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t size) override {
        const auto* b = static_cast<const uint8_t*>(data);
        // A null pointer is recorded as an empty body, whatever the size says. SendCmd relies on
        // this to record a command without data.
        sent.push_back({mainCmd, subCmd, b ? std::vector<uint8_t>(b, b + size) : std::vector<uint8_t>()});
        return true;
    }
    uint16_t GetSocketID() override { return 0; }
    void SetSocketID(uint16_t) override {}
    bool SetSocketSink(ISocketSink*) override { return true; }
    uint8_t GetSocketStatus() override { return 2; }
    uint32_t GetLastSendTick() override { return 0; }
    uint32_t GetLastRecvTick() override { return 0; }
    uint32_t GetSendPacketCount() override { return static_cast<uint32_t>(sent.size()); }
    uint32_t GetRecvPacketCount() override { return 0; }

    std::vector<SentPacket> sent;
};

const std::string kBankPassword = "bank#8866";

class CBankLayerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only. Without this
        // line the setup would go on with plaza data that may not exist.
        if (HasFatalFailure()) return;
        const std::string resources = ge::test::binaryDir() + "/client/Resources/platform/imgs/";
        ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resources + "login.plist", resources + "login.png");
        // The dialog compares the digest of the typed password with this stored one, so
        // kBankPassword is the password that passes until a test stores something else.
        storeDigest(CMD5Checksum::DigestToHex(kBankPassword.data(), static_cast<int32_t>(kBankPassword.size())));
        user = new tagRoomUser(tagRoomUser::Zeroed());
        user->userID = kOwnUserID;
        user->score = 1000;
        user->secondScore = 500;
        // From here the plaza data owns the record. The tests may write to it through the pointer
        // but must not delete it.
        ASSERT_TRUE(data->InsertUser(user));
        bank = CBankLayer::create();
        ASSERT_NE(bank, nullptr);
        bank->SetRoomSink(&socket);
        bank->SetUser(user);
        scene->addChild(bank);
        // Checked once here, because press uses both boxes without testing them.
        ASSERT_NE(bank->GetAmountBox(), nullptr);
        ASSERT_NE(bank->GetPasswordBox(), nullptr);
    }
    void TearDown() override {
        if (data) data->DeleteAllUsers();
        PlazaFixture::TearDown();
    }
    void storeDigest(const std::string& digest) {
        plazatest::copyField(data->GetOwnUser().bankPasswordDigest, sizeof data->GetOwnUser().bankPasswordDigest, digest);
    }
    // Types both boxes and presses deposit or withdraw; the toast shown, "" for none.
    std::string press(const std::string& amount, const std::string& password, bool deposit) {
        // Takes away the toast of an earlier press. If it stayed, an input that passes would seem
        // to be refused with the old text.
        bank->removeChildByTag(kToastLayerTag);
        bank->GetAmountBox()->setText(amount.c_str());
        bank->GetPasswordBox()->setText(password.c_str());
        bank->OnWidgetClickA(nullptr, deposit ? CBankLayer::kBtnDeposit : CBankLayer::kBtnWithdraw);
        auto* toast = dynamic_cast<CToastLayer*>(bank->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string();
    }

    RecordingSocket socket;
    static constexpr uint32_t kOwnUserID = 4242;
    tagRoomUser* user = nullptr;   // owned by the plaza data
    CBankLayer* bank = nullptr;
};

// The double never answers and a send leaves the record as it is, so the balances stay 1000 and
// 500 and no case depends on the one before. The limits are inclusive: 1000 can be deposited and
// 1001 cannot, 500 can be withdrawn and 501 cannot. The twenty nines are capped at the largest
// 64-bit number and so fail the balance check instead of wrapping round to a small amount.
TEST_F(CBankLayerTest, checksAmountThenPasswordThenBalanceAndSendsOnlyWhatPasses) {
    const struct {
        const char* amount;
        std::string password;
        bool deposit;
        const char* toast;    // "" when the packet goes out
        int64_t sentAmount;
    } cases[] = {
        {"", kBankPassword, true, "请输入存取金额！", 0},
        {"", "", false, "请输入存取金额！", 0},
        {"12a", kBankPassword, true, "存取金额输入有误，必须为纯数字！", 0},
        {"-5", kBankPassword, true, "存取金额输入有误，必须为纯数字！", 0},
        {"1.5", kBankPassword, false, "存取金额输入有误，必须为纯数字！", 0},
        {" 5", kBankPassword, true, "存取金额输入有误，必须为纯数字！", 0},
        {"5", "", true, "请输入银行密码！", 0},
        {"5", "bank#886", true, "银行密码错误，请重新输入！", 0},
        {"5000", "wrong", true, "银行密码错误，请重新输入！", 0},   // the password is checked before the balance
        {"1001", kBankPassword, true, "存入失败，金币不足，请重新输入！", 0},
        {"501", kBankPassword, false, "取出失败，银行金币不足，请重新输入！", 0},
        {"99999999999999999999", kBankPassword, true, "存入失败，金币不足，请重新输入！", 0},
        {"1000", kBankPassword, true, "", 1000},
        {"500", kBankPassword, false, "", 500},
        {"007", kBankPassword, true, "", 7},
        {"0", kBankPassword, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("amount \"") + c.amount + "\" password \"" + c.password + "\"");
        // Emptied for each case, so that the size checked below counts this press alone.
        socket.sent.clear();
        EXPECT_EQ(press(c.amount, c.password, c.deposit), c.toast);
        // True when a toast is expected, since the first character of "" is its closing zero. A
        // refused input must leave the socket untouched.
        if (*c.toast) {
            EXPECT_TRUE(socket.sent.empty());
            continue;
        }
        ASSERT_EQ(socket.sent.size(), 1u);
        EXPECT_EQ(socket.sent[0].mainCmd, 403);
        EXPECT_EQ(socket.sent[0].subCmd, c.deposit ? 450 : 451);
        ASSERT_EQ(socket.sent[0].bytes.size(), 42u);
        // Starts at -1, a value no case expects, so the case that sends 0 cannot pass on a
        // leftover zero. memcpy is used because the byte vector promises no alignment for a 64-bit
        // read.
        int64_t amount = -1;
        std::memcpy(&amount, socket.sent[0].bytes.data(), sizeof amount);
        EXPECT_EQ(amount, c.sentAmount);
    }
}

TEST_F(CBankLayerTest, packetCarriesTheLowerCaseDigestOfTheTypedPasswordAndTheDialogStaysFilled) {
    ASSERT_EQ(press("250", kBankPassword, true), "");
    ASSERT_EQ(socket.sent.size(), 1u);
    const std::vector<uint8_t>& b = socket.sent[0].bytes;
    ASSERT_EQ(b.size(), 42u);
    // The amount goes out with its low byte first: 250 fits in one byte and the other seven are
    // zero.
    const uint8_t amount[8] = {250, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(b.data(), amount, 8), 0);
    EXPECT_EQ(b[8], 0);
    // The layout by offset: amount in 0 to 7, a zero in 8, the digest in 9 to 40 and its closing
    // zero in 41. The digest is built with an explicit length, so a short one would show up as a
    // mismatch.
    const std::string digest(reinterpret_cast<const char*>(b.data() + 9), 32);
    EXPECT_EQ(digest, CMD5Checksum::DigestToHex(kBankPassword.data(), static_cast<int32_t>(kBankPassword.size())));
    for (char ch : digest) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << digest;
    EXPECT_EQ(b[41], 0);

    // A closed dialog is gone after two ticks, as the close test below shows. Three ticks
    // therefore prove that sending did not start a close.
    tick();
    tick();
    tick();
    EXPECT_EQ(bank->getParent(), scene);
    EXPECT_STREQ(bank->GetAmountBox()->getText(), "250");
    EXPECT_STREQ(bank->GetPasswordBox()->getText(), kBankPassword.c_str());
}

TEST_F(CBankLayerTest, storedDigestInUpperCaseNeverMatches) {
    std::string upper = CMD5Checksum::DigestToHex(kBankPassword.data(), static_cast<int32_t>(kBankPassword.size()));
    // toupper is defined for unsigned char values and EOF, hence the inner cast.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // A digest of digits alone would read the same in both cases and the test would prove nothing,
    // so it must hold at least one letter.
    ASSERT_NE(upper.find_first_of("ABCDEF"), std::string::npos);
    storeDigest(upper);
    // The right password is refused because the digests are compared with case: the computed one
    // is in lower case, the stored one is not.
    EXPECT_EQ(press("5", kBankPassword, true), "银行密码错误，请重新输入！");
    EXPECT_TRUE(socket.sent.empty());
}

TEST_F(CBankLayerTest, amountsPastTheLargestNumberStopThere) {
    // The first value is past the 64-bit range and is capped. The second is exactly the maximum,
    // and the third, one less, shows that the cap does not set in too early.
    EXPECT_EQ(CBankLayer::ReadAmount("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(CBankLayer::ReadAmount("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(CBankLayer::ReadAmount("9223372036854775806"), INT64_MAX - 1);
    EXPECT_EQ(CBankLayer::ReadAmount("0042"), 42);
}

TEST_F(CBankLayerTest, balancesFollowTheRoomUserRecordEveryFrame) {
    tick();
    EXPECT_EQ(bank->GetScoreLabel()->getString(), "当前金币：1000");
    EXPECT_EQ(bank->GetBankLabel()->getString(), "银行金币：500");
    user->score = 250;
    // More than 32 bits can hold, so a label or a read that cut the value down would show another
    // number.
    user->secondScore = 9000000000LL;
    // The record is changed without a word to the dialog. It is the tick that makes it read the
    // balances again.
    tick();
    EXPECT_EQ(bank->GetScoreLabel()->getString(), "当前金币：250");
    EXPECT_EQ(bank->GetBankLabel()->getString(), "银行金币：9000000000");
    // The new balance is the one checked.
    EXPECT_EQ(press("251", kBankPassword, true), "存入失败，金币不足，请重新输入！");
}

// Leaving the room frees every user record while the dialog may still be on the scene for a
// frame: it must neither read the freed record nor send against it.
TEST_F(CBankLayerTest, aRecordFreedByLeavingTheRoomIsNeverRead) {
    // Puts 1000 into the label while the record still exists. The later check needs a last balance
    // that can stay.
    tick();
    ASSERT_TRUE(data->DeleteAllUsers());
    // The fixture's own pointer went stale with the deletion, so it is cleared before anything can
    // use it.
    user = nullptr;
    tick();
    EXPECT_EQ(bank->GetScoreLabel()->getString(), "当前金币：1000") << "the last balance stays";
    // With no record the press ends without a toast, which looks the same as a successful send.
    // The empty socket below is what tells the two apart.
    EXPECT_TRUE(press("1", kBankPassword, true).empty());
    EXPECT_TRUE(press("1", kBankPassword, false).empty());
    EXPECT_TRUE(socket.sent.empty());
    // The same user back in the room: the dialog reads the new record.
    auto* back = new tagRoomUser(tagRoomUser::Zeroed());
    // The id is what links the new record to the dialog. SetUser is not called again, so new
    // balances in the labels mean that the record was looked up by id and not by its old address.
    back->userID = kOwnUserID;
    back->score = 77;
    back->secondScore = 88;
    ASSERT_TRUE(data->InsertUser(back));
    tick();
    EXPECT_EQ(bank->GetScoreLabel()->getString(), "当前金币：77");
    EXPECT_EQ(bank->GetBankLabel()->getString(), "银行金币：88");
    EXPECT_EQ(press("77", kBankPassword, true), "");
    EXPECT_EQ(socket.sent.size(), 1u);
}

TEST_F(CBankLayerTest, buttonsAreWiredAndCloseRemovesTheDialog) {
    bank->GetAmountBox()->setText("1");
    bank->GetPasswordBox()->setText(kBankPassword.c_str());
    // The buttons are tapped as a player would, not through OnWidgetClickA, so this covers their
    // wiring too. Withdraw goes first, so swapped handlers would reverse the 451 and 450 below.
    // The boxes stay filled after a send, so the second tap needs no new input.
    tapNode(bank->GetWithdrawButton());
    tapNode(bank->GetDepositButton());
    ASSERT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(socket.sent[0].subCmd, 451);
    EXPECT_EQ(socket.sent[1].subCmd, 450);
    bank->OnWidgetClickA(nullptr, CBankLayer::kBtnClose);
    // The removal is not checked before two ticks have passed after the click.
    tick();
    tick();
    EXPECT_EQ(countChildren<CBankLayer>(scene), 0);
}

TEST_F(CBankLayerTest, withoutARecordNothingIsSentAndFramesPass) {
    CBankLayer* lone = CBankLayer::create();
    ASSERT_NE(lone, nullptr);
    // This second dialog shares the fixture's socket. Nobody presses a button on the first one
    // here, so a recorded packet could only come from this one.
    lone->SetRoomSink(&socket);
    lone->SetUser(nullptr);
    scene->addChild(lone);
    tick();
    ASSERT_NE(lone->GetAmountBox(), nullptr);
    lone->GetAmountBox()->setText("1");
    lone->GetPasswordBox()->setText(kBankPassword.c_str());
    lone->OnWidgetClickA(nullptr, CBankLayer::kBtnDeposit);
    lone->OnWidgetClickA(nullptr, CBankLayer::kBtnWithdraw);
    tick();
    EXPECT_TRUE(socket.sent.empty());
    // The label has never had a balance to show, so it stays empty instead of showing a zero.
    EXPECT_EQ(lone->GetScoreLabel()->getString(), "");
}

} // namespace
