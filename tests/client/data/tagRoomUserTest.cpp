// Room user and table records: filling from the user-enter message, texts, win rate and chairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/data/tagRoomUser.h"

namespace {

// Copies bytes because many offsets are unaligned, such as a uint32 at 2. The template argument
// sets the width written, and at + sizeof(T) must stay inside the vector, as nothing checks it.
template <typename T>
void put(std::vector<uint8_t>& b, size_t at, T v) { std::memcpy(b.data() + at, &v, sizeof(T)); }

// Appends a descriptor: 16-bit data size, 16-bit type, both low byte first, then the data. The
// size leaves out the 4 header bytes, and no terminator is added.
void addDesc(std::vector<uint8_t>& b, uint16_t type, const std::string& data) {
    const auto size = static_cast<uint16_t>(data.size());
    b.insert(b.end(), {uint8_t(size), uint8_t(size >> 8), uint8_t(type), uint8_t(type >> 8)});
    b.insert(b.end(), data.begin(), data.end());
}

// A user-enter record with distinct values in every field read.
std::vector<uint8_t> userEnter() {
    // 169 is the whole fixed part: the last value below is a uint32 at 165. Descriptors are
    // appended after it.
    std::vector<uint8_t> b(169, 0);
    put<uint16_t>(b, 0, 17);            // face
    put<uint32_t>(b, 2, 1001);          // user id
    put<uint32_t>(b, 6, 88001);         // game id
    // Many hex values spell the decimal record offset where they must land: 0x196 goes to offset
    // 196, 0x180 to 180. Single bytes carry the last two digits, so 0x84 belongs at 284.
    put<uint32_t>(b, 10, 0x196);
    put<uint32_t>(b, 14, 0x180);
    put<uint32_t>(b, 18, 345);          // charm
    put<uint32_t>(b, 22, 0x184);
    b[26] = 2; b[27] = 3; b[28] = 0x36;
    put<uint16_t>(b, 29, 7);
    put<uint16_t>(b, 31, 2);
    b[33] = 5;
    // Too large for 32 bits and negative, so a lost upper half or sign would show.
    put<int64_t>(b, 34, -12345678901LL);
    put<int64_t>(b, 42, 9876543210LL);
    put<int64_t>(b, 50, 424242);
    put<uint32_t>(b, 58, 10); put<uint32_t>(b, 62, 11); put<uint32_t>(b, 66, 12); put<uint32_t>(b, 70, 13);
    put<uint32_t>(b, 74, 999);
    put<uint32_t>(b, 78, 0x188);
    put<uint32_t>(b, 82, 0x200);
    // A filler other than zero, so that a read straying into this region shows up in the checks
    // that expect zeros.
    std::memset(b.data() + 86, 0xEE, 60);   // not read
    b[146] = 1;
    put<uint32_t>(b, 147, 0x268);
    put<uint32_t>(b, 151, 41);
    b[155] = 0x76;
    std::memset(b.data() + 156, 0xEE, 4);   // not read
    b[160] = 0x84;
    put<uint32_t>(b, 161, 0x288);
    put<uint32_t>(b, 165, 0x292);
    return b;
}

// Reads by raw offset instead of by member name, which pins the memory layout of the record as
// well as its values. A reordered or resized member fails here.
template <typename T>
T at(const tagRoomUser& u, size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&u) + offset, sizeof(T));
    return v;
}

TEST(tagRoomUser, fillPutsEveryValueAtItsRecordOffset) {
    auto msg = userEnter();
    addDesc(msg, 3, "player");
    addDesc(msg, 9, "nine");
    // An unknown type placed before 301 shows that its data is stepped over and the chain
    // continues.
    addDesc(msg, 77, "skipped");
    addDesc(msg, 301, "three-oh-one");
    // Starts from zero so that the gap bytes checked at the end have a known value.
    tagRoomUser u = tagRoomUser::Zeroed();
    ASSERT_TRUE(u.FillFromUserEnter(msg.data(), msg.size()));
    EXPECT_EQ(at<uint32_t>(u, 0), 1001u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&u) + 4, "player");
    EXPECT_EQ(at<uint8_t>(u, 36), 0x36);
    EXPECT_EQ(at<uint16_t>(u, 38), 17);
    EXPECT_EQ(at<uint8_t>(u, 40), 2);
    EXPECT_EQ(at<uint8_t>(u, 41), 3);
    EXPECT_EQ(at<int64_t>(u, 48), -12345678901LL);
    EXPECT_EQ(at<int64_t>(u, 56), 9876543210LL);
    EXPECT_EQ(at<int64_t>(u, 72), 424242);
    EXPECT_EQ(at<uint32_t>(u, 80), 345u);
    EXPECT_EQ(at<uint32_t>(u, 84), 10u);
    EXPECT_EQ(at<uint32_t>(u, 88), 11u);
    EXPECT_EQ(at<uint32_t>(u, 92), 12u);
    EXPECT_EQ(at<uint32_t>(u, 96), 13u);
    EXPECT_EQ(at<uint32_t>(u, 100), 999u);
    EXPECT_EQ(at<uint32_t>(u, 104), 0u);   // medal: no message sets it
    EXPECT_STREQ(reinterpret_cast<const char*>(&u) + 108, "nine");
    EXPECT_STREQ(reinterpret_cast<const char*>(&u) + 140, "three-oh-one");
    EXPECT_EQ(at<uint16_t>(u, 172), 7);
    EXPECT_EQ(at<uint16_t>(u, 174), 2);
    EXPECT_EQ(at<uint8_t>(u, 176), 5);
    EXPECT_EQ(at<uint32_t>(u, 180), 0x180u);
    EXPECT_EQ(at<uint32_t>(u, 184), 0x184u);
    EXPECT_EQ(at<uint32_t>(u, 188), 0x188u);
    EXPECT_EQ(at<uint32_t>(u, 192), 88001u);
    EXPECT_EQ(at<uint32_t>(u, 196), 0x196u);
    EXPECT_EQ(at<uint32_t>(u, 200), 0x200u);
    // Fifteen uint32 values, offsets 204 to 260, that the message does not fill.
    for (size_t off = 204; off < 264; off += 4) EXPECT_EQ(at<uint32_t>(u, off), 0u);
    EXPECT_EQ(at<uint8_t>(u, 264), 1);
    EXPECT_EQ(at<uint32_t>(u, 268), 0x268u);
    EXPECT_EQ(at<uint32_t>(u, 272), 41u);
    EXPECT_EQ(at<uint8_t>(u, 276), 0x76);
    EXPECT_EQ(at<uint8_t>(u, 284), 0x84);
    EXPECT_EQ(at<uint32_t>(u, 288), 0x288u);
    EXPECT_EQ(at<uint32_t>(u, 292), 0x292u);
    // Gaps stay zero: the bytes of the unread regions never leak in.
    for (size_t off : {37u, 42u, 47u, 64u, 71u, 177u, 179u, 265u, 267u, 277u, 283u, 285u, 287u}) {
        EXPECT_EQ(at<uint8_t>(u, off), 0) << off;
    }
}

TEST(tagRoomUser, nameDescriptorsByLength) {
    struct Case { size_t length; bool stored; };
    // The field has 32 bytes. 31 characters fit with their zero, 32 are cut to 31, and from 33 on
    // the descriptor is skipped and the old name stays.
    for (Case c : {Case{31, true}, Case{32, true}, Case{33, false}, Case{200, false}}) {
        tagRoomUser u = tagRoomUser::Zeroed();
        // An earlier name tells a skipped descriptor apart from one that cleared the field.
        std::strcpy(u.accounts, "old");
        auto msg = userEnter();
        addDesc(msg, 3, std::string(c.length, 'n'));
        ASSERT_TRUE(u.FillFromUserEnter(msg.data(), msg.size()));
        if (c.stored) {
            EXPECT_EQ(std::string(u.accounts), std::string(std::min<size_t>(c.length, 31), 'n')) << c.length;
            EXPECT_EQ(u.accounts[31], 0);
        } else {
            EXPECT_STREQ(u.accounts, "old") << c.length;
        }
    }
}

TEST(tagRoomUser, shortUserEnterLeavesRecordUntouched) {
    auto msg = userEnter();
    tagRoomUser u = tagRoomUser::Zeroed();
    u.userID = 5;
    // The buffer does hold 169 bytes; the stated size alone decides, and 168 is one too few.
    EXPECT_FALSE(u.FillFromUserEnter(msg.data(), 168));
    EXPECT_EQ(u.userID, 5u);
    EXPECT_FALSE(u.FillFromUserEnter(nullptr, 169));
}

TEST(tagRoomUser, chainCutShortKeepsTheDescriptorsThatFit) {
    auto msg = userEnter();
    addDesc(msg, 3, "abc");
    addDesc(msg, 9, "truncated-text");
    // Leaves 10 of the 14 bytes that the header of the second descriptor announces. The text is
    // dropped whole, not stored in part, and the call still returns true.
    msg.resize(msg.size() - 4);
    tagRoomUser u = tagRoomUser::Zeroed();
    ASSERT_TRUE(u.FillFromUserEnter(msg.data(), msg.size()));
    EXPECT_STREQ(u.accounts, "abc");
    EXPECT_STREQ(u.text9, "");
}

TEST(tagRoomUser, winRate) {
    tagRoomUser u = tagRoomUser::Zeroed();
    // With no games counted the rate is 0 rather than a division by zero.
    EXPECT_EQ(u.GetWinRate(), 0.0f);
    u.winCount = 3; u.lostCount = 1; u.drawCount = 0; u.fleeCount = 0;
    // 3 wins out of 3 + 1 games give 0.75.
    EXPECT_FLOAT_EQ(u.GetWinRate(), 0.75f);
    u.winCount = 0; u.fleeCount = 4;
    EXPECT_EQ(u.GetWinRate(), 0.0f);
}

TEST(tagRoomUser, scoreBlockAndResets) {
    // 44 bytes are three 64-bit values (24) plus five 32-bit ones (20). SetUserScore takes no
    // size, so the caller must supply the full block.
    std::vector<uint8_t> block(44, 0);
    put<int64_t>(block, 0, 100); put<int64_t>(block, 8, 200); put<int64_t>(block, 16, 300);
    put<uint32_t>(block, 24, 1); put<uint32_t>(block, 28, 2); put<uint32_t>(block, 32, 3);
    put<uint32_t>(block, 36, 4); put<uint32_t>(block, 40, 5);
    tagRoomUser u = tagRoomUser::Zeroed();
    u.SetUserScore(block.data());
    EXPECT_EQ(u.score, 100); EXPECT_EQ(u.gold, 200); EXPECT_EQ(u.secondScore, 300);
    EXPECT_EQ(u.winCount, 1u); EXPECT_EQ(u.lostCount, 2u); EXPECT_EQ(u.drawCount, 3u);
    EXPECT_EQ(u.fleeCount, 4u); EXPECT_EQ(u.experience, 5u);
    std::strcpy(u.accounts, "a"); std::strcpy(u.text9, "b"); std::strcpy(u.text301, "c");
    u.propCounts[14] = 9;
    u.ClearTexts();
    EXPECT_STREQ(u.accounts, ""); EXPECT_STREQ(u.text9, ""); EXPECT_STREQ(u.text301, "");
    // ClearTexts empties the three texts and leaves the counters alone.
    EXPECT_EQ(u.propCounts[14], 9u);
    u.ResetUser();
    // ResetUser does clear the counters but keeps the score, so it is not a full wipe of the
    // record.
    EXPECT_EQ(u.propCounts[14], 0u);
    EXPECT_EQ(u.score, 100);
    // The argument order is table, chair, status; three different values catch a swap.
    u.SetUserStatus(3, 1, 2);
    EXPECT_EQ(u.GetTableID(), 3); EXPECT_EQ(u.GetChairID(), 1); EXPECT_EQ(u.GetUserStatus(), 2);
}

TEST(tagRoomTable, freeChairs) {
    tagRoomTable t;
    EXPECT_EQ(t.GetTableID(), kInvalidTableID);
    t.SetChairCount(4);
    // The lowest free chair is returned, so an empty table gives 0.
    EXPECT_EQ(t.GetFreeChair(), 0);
    // User ids 100 to 103 are nonzero on purpose, since a chair without a user reads as 0.
    for (uint16_t c = 0; c < 4; ++c) t.SetChairUser(c, 100 + c);
    EXPECT_EQ(t.GetFreeChair(), kInvalidChairID);
    t.ClearChairUser(2);
    EXPECT_EQ(t.GetFreeChair(), 2);
    EXPECT_TRUE(t.IsChairUsed(1));
    EXPECT_FALSE(t.IsChairUsed(2));
    tagRoomTable none;
    EXPECT_EQ(none.GetFreeChair(), kInvalidChairID);   // no chairs at all
}

TEST(tagRoomTable, chairsBeyondTheTableAreIgnored) {
    tagRoomTable t;
    t.SetChairCount(2);
    // With two chairs the valid indices are 0 and 1, so 2 is the first one outside. Writes there
    // change nothing and do not grow the table, and reads give user 0.
    t.SetChairUser(2, 7);
    t.SetChairUser(0xFFFF, 7);
    t.ClearChairUser(9);
    EXPECT_EQ(t.GetChairCount(), 2);
    EXPECT_EQ(t.GetChairUserID(2), 0u);
    EXPECT_FALSE(t.IsChairUsed(0xFFFF));
    EXPECT_EQ(t.GetFreeChair(), 0);
}

TEST(tagRoomTable, resizeKeepsUsersOnRemainingChairs) {
    tagRoomTable t;
    t.SetChairCount(4);
    t.SetChairUser(1, 11);
    t.SetChairUser(3, 33);
    // Shrinking to 2 drops chair 3 together with user 33. Growing to 6 afterwards brings the chair
    // back empty, while chair 1 keeps user 11 throughout.
    t.ResizeChairs(2);
    EXPECT_EQ(t.GetChairCount(), 2);
    EXPECT_EQ(t.GetChairUserID(1), 11u);
    t.ResizeChairs(6);
    EXPECT_EQ(t.GetChairCount(), 6);
    EXPECT_EQ(t.GetChairUserID(1), 11u);
    EXPECT_EQ(t.GetChairUserID(3), 0u);
    t.SetChairCount(1);   // appends
    // 6 + 1 = 7: SetChairCount adds to the chairs present, so it gives an exact count only on a
    // table without chairs. ResizeChairs is the call that sets the total.
    EXPECT_EQ(t.GetChairCount(), 7);
}

} // namespace
