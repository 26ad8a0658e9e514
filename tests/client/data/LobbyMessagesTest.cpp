// Lobby logon messages: the 101/101 layout, the 101/110 user record with its descriptor chain,
// and the game-list messages with their size rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/data/LobbyMessages.h"
#include "client/support/RoomTestSupport.h"

namespace {

using roomtest::Payload;

// Takes the full width, zero bytes included, so a comparison also checks a field's padding. The
// caller must keep offset + width inside the buffer.
std::string textAt(const std::vector<uint8_t>& b, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset), width);
}

// Reads the lowest byte first. The top byte is cast to unsigned before the shift, because a value
// of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t u32At(const std::vector<uint8_t>& b, size_t offset) {
    return b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | uint32_t(b[offset + 3]) << 24;
}

// The fixed 145 bytes of a user record with recognisable values.
Payload userRecord() {
    Payload p;
    // These fields take 26 bytes, so the 16-byte level block starts at 26 and puts the level
    // itself at offset 38 of the record.
    p.u16(7).u8(2).u8(3).u32(1001).u32(501001).u32(120).u32(33).u32(0xAABBCCDD).u8(9).u8(1);
    Payload level;
    level.u32(0).u32(0).u32(0).u32(17);   // the level is the block's uint32 at offset 12
    p.raw(std::string(level.bytes.begin(), level.bytes.end()));
    p.u8(0x42).u8(0x43).u32(44).u32(48).i64(123456789012LL).zeros(20);
    // Eight 16-bit values go in but the reader keeps six: the third (3) and the last (999) are
    // left out of memberExpiry.
    p.u16(2027).u16(6).u16(3).u16(15).u16(8).u16(30).u16(59).u16(999);   // year .. milliseconds
    // Rising values, 100 to 700 and then 1000 to 4000, make a shifted index visible:
    // dailyRewards[0] must be 100 and memberRewards[3] must be 4000.
    for (uint32_t day = 1; day <= 7; ++day) p.u32(day * 100);
    for (uint32_t order = 1; order <= 4; ++order) p.u32(order * 1000);
    p.u32(5).u8(1);
    return p;
}

TEST(LobbyMessagesTest, logonRequestHasTheFixedLayout) {
    const std::string digest = "e10adc3949ba59abbe56e057f20f883e";
    const std::string machine(40, 'm');
    const std::vector<uint8_t> b = BuildLogonAccounts(0x3000D, "player", digest, machine);
    // 4 + 32 + 33 + 36 + 16 + 4 + 33 = 158, the field widths in the order checked below.
    ASSERT_EQ(b.size(), 158u);
    EXPECT_EQ(u32At(b, 0), 0x3000Du);
    EXPECT_EQ(textAt(b, 4, 32), "player" + std::string(26, '\0'));
    EXPECT_EQ(textAt(b, 36, 33), digest + std::string(1, '\0'));
    EXPECT_EQ(textAt(b, 69, 36), std::string(36, '\0'));
    EXPECT_EQ(textAt(b, 105, 16), "www" + std::string(13, '\0'));
    EXPECT_EQ(u32At(b, 121), 4u);
    // The 40-character machine id is cut to 32 and byte 33 stays zero. The account field differs:
    // it may be filled to its last byte.
    EXPECT_EQ(textAt(b, 125, 33), std::string(32, 'm') + std::string(1, '\0'));

    // A 32-byte account fills its field without a terminator and stops there.
    const std::vector<uint8_t> full = BuildLogonAccounts(0x3000D, std::string(40, 'a'), digest, "id");
    EXPECT_EQ(textAt(full, 4, 32), std::string(32, 'a'));
    // Byte 36 is the first digest character, so neither the 8 surplus account characters nor a
    // terminator ran over into the next field.
    EXPECT_EQ(full[36], 'e');
}

TEST(LobbyMessagesTest, userRecordOfExactly145BytesSetsFixedFieldsAndNoText) {
    Payload p = userRecord();
    ASSERT_EQ(p.size(), 145u);
    tagOwnUserData own{};
    // With no descriptor behind the fixed part, a text set earlier has to survive the read.
    std::strcpy(own.accounts, "kept");
    tagLogonBlock block{};
    ASSERT_TRUE(ReadLogonUserInfo(p.data(), p.size(), own, block));
    EXPECT_EQ(own.faceID, 7);
    EXPECT_EQ(own.gender, 2);
    EXPECT_EQ(own.memberOrder, 3);
    EXPECT_EQ(own.userID, 1001u);
    EXPECT_EQ(own.gameID, 501001u);
    EXPECT_EQ(own.experience, 120u);
    EXPECT_EQ(own.charm, 33u);
    EXPECT_EQ(own.logonValue20, 0xAABBCCDDu);
    EXPECT_EQ(own.profileChoice, 1);
    EXPECT_EQ(own.GetLevel(), 17u);
    EXPECT_EQ(own.gold, 123456789012LL);
    const uint16_t expiry[6] = {2027, 6, 15, 8, 30, 59};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(own.memberExpiry[i], expiry[i]) << i;
    EXPECT_EQ(block.dailyRewards[0], 100u);
    EXPECT_EQ(block.memberRewards[3], 4000u);
    EXPECT_EQ(own.signInCount, 5u);
    EXPECT_EQ(own.signedIn, 1);
    EXPECT_STREQ(own.accounts, "kept");
}

TEST(LobbyMessagesTest, lobbyTextsEndAtTheirNulOrTheMessage) {
    // There is no zero after 'e', so the text from offset 4 can end only by the given size. Size 2
    // cuts "ab" to "a", and an offset at or past the size gives an empty text.
    const char message[] = {1, 'a', 'b', 0, 'c', 'd', 'e'};
    const struct {
        size_t size;
        size_t offset;
        const char* text;
    } cases[] = {{7, 1, "ab"}, {7, 4, "cde"}, {3, 1, "ab"}, {2, 1, "a"}, {1, 1, ""}, {0, 1, ""}, {7, 9, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.offset));
        EXPECT_EQ(ReadLobbyText(message, c.size, c.offset), c.text);
    }
    EXPECT_EQ(ReadLobbyText(nullptr, 7, 1), "");
}

TEST(LobbyMessagesTest, shortUserRecordIsRefusedAndChangesNothing) {
    Payload p = userRecord();
    tagOwnUserData own{};
    own.userID = 9;
    tagLogonBlock block{};
    // One byte short: the last byte, offset 144, holds the signed-in mark. The size is checked
    // before anything is stored, so gold stays 0 although its bytes at 52 to 59 are within the
    // 144.
    EXPECT_FALSE(ReadLogonUserInfo(p.data(), 144, own, block));
    EXPECT_EQ(own.userID, 9u);
    EXPECT_EQ(own.gold, 0);
}

TEST(LobbyMessagesTest, descriptorsFillTheirFieldsBoundedAndTerminated) {
    Payload p = userRecord();
    // Order matters in this chain. Type 11 comes after the skipped types 12 and 77 to show that
    // reading goes on past them; type 0 ends the chain, so the type 9 text behind it is not
    // stored.
    p.descriptor(3, std::string(32, 'x'))          // 32 bytes: 31 characters kept
        .descriptor(12, std::string(21, '1'))       // wider than the 20-byte mobile field: skipped
        .descriptor(4, "digest")
        .descriptor(77, "unknown")
        .descriptor(11, "bank")
        .descriptor(0, "")
        .descriptor(9, "after the end");
    tagOwnUserData own{};
    std::strcpy(own.mobileNumber, "13800000000");
    std::memset(own.passwordDigest, 'z', sizeof(own.passwordDigest) - 1);   // a longer earlier value
    tagLogonBlock block{};
    ASSERT_TRUE(ReadLogonUserInfo(p.data(), p.size(), own, block));
    // One type 3 descriptor fills both the account and the nickname.
    EXPECT_EQ(std::string(own.accounts), std::string(31, 'x'));
    EXPECT_EQ(std::string(own.nickname), std::string(31, 'x'));
    EXPECT_STREQ(own.mobileNumber, "13800000000");
    // No byte of the earlier, longer digest survives behind the new one.
    EXPECT_EQ(std::string(own.passwordDigest, sizeof(own.passwordDigest)),
              "digest" + std::string(sizeof(own.passwordDigest) - 6, '\0'));
    EXPECT_STREQ(own.bankPasswordDigest, "bank");
    EXPECT_STREQ(own.text9, "");
}

TEST(LobbyMessagesTest, truncatedDescriptorEndsTheChain) {
    Payload p = userRecord();
    // The last header announces 50 bytes of type 11 but 5 follow. Nothing of it is stored, the
    // earlier type 4 text is kept, and the read still succeeds.
    p.descriptor(4, "abc").u16(50).u16(11).raw("short");
    tagOwnUserData own{};
    tagLogonBlock block{};
    ASSERT_TRUE(ReadLogonUserInfo(p.data(), p.size(), own, block));
    EXPECT_STREQ(own.passwordDigest, "abc");
    EXPECT_STREQ(own.bankPasswordDigest, "");
}

// Googletest builds a new fixture object for each test, so the list starts empty and no records
// carry over between tests.
class LobbyServerListTest : public ::testing::Test {
protected:
    static tagGameKind kind(uint16_t id, uint32_t flags) {
        tagGameKind k{};
        k.kindID = id;
        k.typeID = 1;
        k.flags = flags;
        std::strcpy(k.scriptDir, "demo");
        return k;
    }
    static tagGameServer server(uint16_t id, uint16_t kindID) {
        tagGameServer s{};
        s.serverID = id;
        s.kindID = kindID;
        return s;
    }
    // Uses the record's memory image as message bytes, so T must be trivially copyable and have
    // the same layout as the message record.
    template <typename T>
    static std::string bytesOf(const T& record) {
        return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
    }
    bool apply(uint16_t sub, const std::string& bytes) {
        return ApplyServerListMessage(sub, bytes.data(), bytes.size(), list);
    }
    CServerListData list;
};

TEST_F(LobbyServerListTest, wholeRecordsAreInsertedInOrder) {
    tagGameType type{};
    type.typeID = 1;
    EXPECT_TRUE(apply(120, bytesOf(type)));
    // Two records back to back in one message. Kinds go in before the servers that refer to them,
    // because a server of an unknown kind is dropped.
    EXPECT_TRUE(apply(121, bytesOf(kind(1, 4)) + bytesOf(kind(2, 4))));
    EXPECT_TRUE(apply(123, bytesOf(server(10, 1)) + bytesOf(server(11, 2))));
    EXPECT_TRUE(apply(124, ""));
    EXPECT_NE(list.SearchGameType(1), nullptr);
    EXPECT_NE(list.SearchGameServer(10), nullptr);
    EXPECT_NE(list.SearchGameServer(11), nullptr);
}

TEST_F(LobbyServerListTest, sizeRulesAndHiddenKinds) {
    // 37 bytes under sub 120: not a whole record, nothing inserted.
    tagGameType type{};
    type.typeID = 3;
    // The size is checked for the message as a whole: the complete record at the front is not
    // inserted either.
    EXPECT_FALSE(apply(120, bytesOf(type) + "x"));
    EXPECT_EQ(list.SearchGameType(3), nullptr);
    // A kind without bit 2 is dropped, and so is its server; a server of an unknown kind too.
    EXPECT_TRUE(apply(121, bytesOf(kind(5, 0))));
    EXPECT_FALSE(list.IsGameKindExist(5));
    // The result is true although both servers are dropped, so it reports an acceptable size and
    // not that something was stored. CServerListData itself would keep a server of unknown kind;
    // this filter belongs to the message path.
    EXPECT_TRUE(apply(123, bytesOf(server(50, 5)) + bytesOf(server(51, 99))));
    EXPECT_EQ(list.SearchGameServer(50), nullptr);
    EXPECT_EQ(list.SearchGameServer(51), nullptr);
    // Empty messages insert nothing; subs outside 120-124 are ignored.
    EXPECT_TRUE(apply(122, ""));
    EXPECT_TRUE(apply(125, "anything"));
    // 57 bytes do not make up whole server records, so this fails, unlike the unknown sub above,
    // which is ignored with a true result.
    EXPECT_FALSE(apply(123, std::string(57, '\0')));
}

} // namespace
