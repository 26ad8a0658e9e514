// Room protocol messages: size rules of every received message, bounded texts, builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/RoomMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Payloads are put together from small pieces: zeros where the values do not matter, u16 for a
// number with its low byte first, cat to join them. The size table passes such payloads to
// IsRoomMessageValid alone. The reader tests set single bytes at known offsets and look for them
// in the record, and the builder tests check sizes and offsets, reading horn and chat messages
// back through their readers.
Bytes zeros(size_t n) { return Bytes(n, 0); }
Bytes u16(uint16_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8)}; }
Bytes cat(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
// A 14-byte head, the stated text length and 12 zero bytes, then the text. n is what the message
// claims and actual what it holds: chat(3, 2) claims 3 characters in a payload of 16 bytes.
Bytes chat(uint16_t n, size_t actual) { return cat(cat(u16(n), zeros(12)), Bytes(actual, 'a')); }
// A 4-byte head, the number 1 and the stated length, then actual characters.
Bytes sysText(uint16_t n, size_t actual) { return cat(cat(u16(1), u16(n)), Bytes(actual, 'a')); }
// The record size is not used in the result; it only lets a call show its sum, as in counted(3,
// 18, 54) for 3 records of 18 bytes.
Bytes counted(uint16_t n, size_t /*record*/, size_t actual) { return cat(u16(n), zeros(actual)); }

struct SizeCase { uint16_t main, sub; Bytes payload; bool valid; };

TEST(RoomMessages, sizeRulesOfEveryReceivedMessage) {
    // Sizes sit on both sides of a limit where there is one. Some rules set a least size, as
    // 201/111 takes 8 and 200 bytes but not 7; others are exact, as 202/114 takes 8 but neither 7
    // nor 9. Messages with a length or count must also agree with it: chat text may be 128
    // characters but not 129, and 204/140 with a count of 0 is complete at 2 bytes.
    const SizeCase cases[] = {
        {201, 110, {}, true}, {201, 112, zeros(3), true},
        {201, 111, zeros(8), true}, {201, 111, zeros(7), false}, {201, 111, zeros(200), true},
        {202, 110, zeros(169), true}, {202, 110, zeros(168), false},
        {202, 111, zeros(9), true}, {202, 111, zeros(8), false},
        {202, 112, zeros(52), true}, {202, 112, zeros(51), false},
        {202, 113, {}, true},
        {202, 114, zeros(8), true}, {202, 114, zeros(9), false}, {202, 114, zeros(7), false},
        {202, 115, zeros(5), true}, {202, 115, zeros(6), false},
        {202, 120, chat(3, 3), true}, {202, 120, chat(3, 2), false}, {202, 120, chat(3, 4), false},
        {202, 120, chat(128, 128), true}, {202, 120, chat(129, 129), false}, {202, 120, zeros(13), false},
        {202, 121, chat(1, 1), true}, {202, 121, chat(1, 0), false},
        {202, 130, zeros(6), true}, {202, 130, zeros(5), false},
        {202, 132, zeros(26), true}, {202, 132, zeros(25), false},
        {202, 133, zeros(81), true}, {202, 133, zeros(80), false},
        {202, 134, zeros(132), true}, {202, 134, zeros(133), false},
        {203, 130, zeros(31), true}, {203, 130, zeros(30), false},
        {203, 133, counted(2, 20, 40), true}, {203, 133, counted(2, 20, 39), false},
        {204, 140, counted(3, 18, 54), true}, {204, 140, counted(3, 18, 55), false},
        {204, 140, counted(0, 18, 0), true}, {204, 140, zeros(1), false},
        {204, 141, zeros(4), true}, {204, 141, zeros(3), false},
        {204, 142, zeros(19), true}, {204, 142, zeros(18), false},
        {206, 160, sysText(1, 1), true}, {206, 160, sysText(2, 1), false}, {206, 160, sysText(0, 0), false},
        {206, 160, sysText(1, 2), false},
        {207, 170, {}, true}, {207, 170, zeros(18), true}, {207, 170, zeros(17), false},
        {208, 101, zeros(75), true}, {208, 101, zeros(74), false}, {208, 102, {}, true},
        {210, 100, zeros(16), true}, {210, 100, zeros(15), false},
        {210, 101, zeros(2), true}, {210, 102, zeros(3), false},
        {400, 7, zeros(11), true},
        {401, 3, zeros(5), true}, {401, 3, zeros(4), false},
        {401, 100, zeros(2), true}, {401, 100, zeros(1), false},
        {401, 101, zeros(500), true},
        {401, 200, chat(5, 5), true}, {401, 200, chat(5, 6), false},
        {401, 300, sysText(3, 3), true}, {401, 300, sysText(0, 0), false},
        {401, 400, zeros(1), true}, {401, 400, zeros(2), false},
        {402, 500, {}, true}, {402, 500, zeros(44), true}, {402, 500, zeros(23), false},
        {402, 501, zeros(13), true}, {402, 501, zeros(12), false},
        {402, 552, zeros(60), true}, {402, 552, zeros(59), false},
        {402, 553, zeros(126), true}, {402, 553, zeros(127), false},
        {402, 554, zeros(157), true}, {402, 554, zeros(156), false}, {402, 554, zeros(158), false},
        // Not in the catalogue.
        {201, 1, {}, false}, {202, 999, {}, false}, {205, 1, {}, false}, {401, 2, {}, false},
    };
    for (const SizeCase& c : cases) {
        // For an empty payload data() may be null, so the rules must decide from the size of 0
        // alone.
        EXPECT_EQ(IsRoomMessageValid(c.main, c.sub, c.payload.data(), c.payload.size()), c.valid)
            << c.main << "/" << c.sub << " size " << c.payload.size();
    }
}

TEST(RoomMessages, giftNoticeWithGiftIdAboveTenIsRefused) {
    for (uint16_t id : {0, 10, 11, 0xFFFF}) {
        // 13 bytes are enough for this message, so the id at offset 9 alone decides: 10 is still
        // taken, 11 is not.
        Bytes p = zeros(13);
        p[0] = 2;
        std::memcpy(p.data() + 9, &id, 2);
        tagGiftNoticeMsg msg{};
        EXPECT_EQ(ReadGiftNotice(p.data(), p.size(), msg), id <= 10) << id;
    }
}

TEST(RoomMessages, roomConfigurationBeyondTheLimitsIsRefused) {
    struct Case { uint16_t tables, chairs; bool ok; };
    // Both limits are inclusive. The second and third cases each break one limit while the other
    // value is well inside its own.
    for (Case c : {Case{1000, 100, true}, Case{1001, 4, false}, Case{10, 101, false}, Case{0xFFFF, 0xFFFF, false}}) {
        Bytes p = zeros(31);
        std::memcpy(p.data() + 2, &c.tables, 2);
        std::memcpy(p.data() + 4, &c.chairs, 2);
        uint32_t value = 77;
        std::memcpy(p.data() + 6, &value, 4);
        // Filled with 9 beforehand, so a refused configuration can be seen to leave the record as
        // it was.
        tagRoomConfigMsg msg{9, 9, 9};
        EXPECT_EQ(ReadRoomConfig(p.data(), p.size(), msg), c.ok) << c.tables << "x" << c.chairs;
        if (c.ok) {
            EXPECT_EQ(msg.tableCount, c.tables);
            EXPECT_EQ(msg.chairCount, c.chairs);
            EXPECT_EQ(msg.roomValue, 77u);
        } else {
            EXPECT_EQ(msg.tableCount, 9);
        }
    }
}

TEST(RoomMessages, textsAreReadOnlyInsideThePayload) {
    // 201/111 of 20 bytes whose text has no terminator: cut at the payload end.
    Bytes fail = cat(Bytes{5, 0, 0, 0}, Bytes(16, 'x'));
    tagLogonFailure f;
    ASSERT_TRUE(ReadLogonFailure(fail.data(), fail.size(), f));
    EXPECT_EQ(f.errorCode, 5u);
    EXPECT_EQ(f.text, std::string(16, 'x'));
    EXPECT_FALSE(f.hasLockedRoom);   // lock ids only with size >= 136
    // f still holds the 16 characters of the previous read, so the empty text also shows that a
    // reader replaces old text.
    Bytes eight = {1, 0, 0, 0, 'a', 'b', 'c', 'd'};
    ASSERT_TRUE(ReadLogonFailure(eight.data(), eight.size(), f));
    EXPECT_EQ(f.text, "");   // text only when the size exceeds 8
    Bytes locked = zeros(136);
    locked[0] = 5;
    std::memcpy(locked.data() + 4, "busy", 4);
    // The text field runs from 4 to 131, and the two ids follow it directly at 132 and 134, which
    // is why 136 bytes are the least that can hold them.
    locked[132] = 3; locked[134] = 9;
    ASSERT_TRUE(ReadLogonFailure(locked.data(), locked.size(), f));
    EXPECT_EQ(f.text, "busy");
    EXPECT_TRUE(f.hasLockedRoom);
    EXPECT_EQ(f.lockedKindID, 3);
    EXPECT_EQ(f.lockedServerID, 9);
    Bytes full = cat(Bytes{2, 0, 0, 0}, Bytes(200, 'y'));   // text field is 128 bytes
    ASSERT_TRUE(ReadLogonFailure(full.data(), full.size(), f));
    EXPECT_EQ(f.text.size(), 128u);

    std::string room;
    Bytes unterminated(5, 'r');
    ASSERT_TRUE(ReadRoomMessage(unterminated.data(), unterminated.size(), room));
    EXPECT_EQ(room, "rrrrr");
    // No payload at all is a valid message with an empty text, and it must clear the "rrrrr" read
    // before.
    ASSERT_TRUE(ReadRoomMessage(nullptr, 0, room));
    EXPECT_EQ(room, "");

    Bytes c = chat(4, 4);   // text "aaaa" with no zero
    // The sender is at offset 6 and the target at 10. The length is given to memcpy because the
    // bytes contain zeros.
    std::memcpy(c.data() + 6, "\x07\0\0\0\x08\0\0\0", 8);
    tagUserChatMsg m;
    ASSERT_TRUE(ReadUserChat(c.data(), c.size(), m));
    EXPECT_EQ(m.text, "aaaa");
    EXPECT_EQ(m.senderID, 7u);
    EXPECT_EQ(m.targetID, 8u);

    Bytes opt = zeros(26);
    std::memset(opt.data() + 6, 'o', 20);   // runs into the values: read to offset 21 only
    opt[22] = 1; opt[24] = 2;
    tagActiveOptionMsg a;
    ASSERT_TRUE(ReadActiveOption(opt.data(), opt.size(), a));
    // Offsets 6 to 21 make 16 characters. The bytes at 23 and 25 are still 'o' but belong to the
    // values.
    EXPECT_EQ(a.text, std::string(16, 'o'));

    Bytes sys = sysText(3, 3);   // "aaa": its last byte is the terminator
    tagSystemMessage s;
    ASSERT_TRUE(ReadSystemMessage(sys.data(), sys.size(), s));
    EXPECT_EQ(s.flags, 1);
    // The stated length of 3 counts the terminator, and the last byte is dropped for it even when
    // it is not zero.
    EXPECT_EQ(s.text, "aa");

    // The text starts at offset 2 and has no terminator, so only the payload's end stops it.
    Bytes match = cat(zeros(2), Bytes(73, 'm'));
    std::string matchText;
    ASSERT_TRUE(ReadMatchSignUp(match.data(), match.size(), matchText));
    EXPECT_EQ(matchText, std::string(73, 'm'));

    // 157 bytes are 1 for the type, 32 for the name, 4 left at zero here and 120 for the text. A
    // field filled to its last byte must come back whole.
    Bytes horn = zeros(157);
    horn[0] = 2;
    std::memset(horn.data() + 1, 'n', 32);
    std::memset(horn.data() + 37, 't', 120);
    tagHornMsg h;
    ASSERT_TRUE(ReadHorn(horn.data(), horn.size(), h));
    EXPECT_EQ(h.senderName, std::string(32, 'n'));
    EXPECT_EQ(h.text, std::string(120, 't'));
}

TEST(RoomMessages, refusedMessageLeavesTheRecordUntouched) {
    tagUserStatusMsg st{1, 2, 3, 4};
    Bytes shortStatus = zeros(8);
    EXPECT_FALSE(ReadUserStatus(shortStatus.data(), shortStatus.size(), st));
    EXPECT_EQ(st.userID, 1u);
    std::vector<tagTableStatusMsg> list{{1, 1, 1}};
    // Three records of 18 bytes need 54 after the count, so this is one byte short.
    Bytes bad = counted(3, 18, 53);
    EXPECT_FALSE(ReadTableStatusList(bad.data(), bad.size(), list));
    EXPECT_EQ(list.size(), 1u);
    std::vector<tagKindOnlineMsg> online{{1, 1}};
    // Online counts come in 6-byte records, so 7 bytes leave a broken one.
    Bytes odd = zeros(7);
    EXPECT_FALSE(ReadOnlineCounts(odd.data(), odd.size(), online));
    EXPECT_EQ(online.size(), 1u);
}

TEST(RoomMessages, fixedFieldReaders) {
    // Record i starts at 2 + 18 * i, with the locked byte first and the playing byte after it.
    Bytes tables = counted(3, 18, 54);
    tables[2 + 18 * 1] = 1;        // table 1 locked
    tables[2 + 18 * 2 + 1] = 1;    // table 2 playing
    tables[2 + 18 * 0] = 2;        // only 1 means locked
    std::vector<tagTableStatusMsg> list;
    ASSERT_TRUE(ReadTableStatusList(tables.data(), tables.size(), list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].locked, 0);
    EXPECT_EQ(list[1].locked, 1);
    EXPECT_EQ(list[2].playing, 1);
    // No id is written into the payload: the table's number is its place in the list.
    EXPECT_EQ(list[2].tableID, 2);

    // Three records with no count in front, so their number comes from the size, 18 / 6. Each is a
    // two-byte kind and a four-byte count; the last count is 65536 and would read as 0 if only two
    // bytes were taken.
    Bytes online = {5, 0, 10, 0, 0, 0, 6, 0, 20, 0, 0, 0, 7, 0, 0, 0, 1, 0};
    std::vector<tagKindOnlineMsg> counts;
    ASSERT_TRUE(ReadOnlineCounts(online.data(), online.size(), counts));
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1].kindID, 6);
    EXPECT_EQ(counts[1].onlineCount, 20u);
    EXPECT_EQ(counts[2].onlineCount, 65536u);

    Bytes score = zeros(52);
    // Single low bytes at 0, 4 and 8 show where charm, the user id and the score block begin.
    score[0] = 9; score[4] = 3; score[8] = 100;
    tagUserScoreMsg sc;
    ASSERT_TRUE(ReadUserScore(score.data(), score.size(), sc));
    EXPECT_EQ(sc.charm, 9u);
    EXPECT_EQ(sc.userID, 3u);
    EXPECT_EQ(sc.scoreBlock[0], 100);

    Bytes props = zeros(60);
    // Offset 56 is 14 * 4, the last of the 15 four-byte counts.
    props[56] = 4;
    uint32_t pc[15] = {};
    ASSERT_TRUE(ReadPropCounts(props.data(), props.size(), pc));
    EXPECT_EQ(pc[14], 4u);
}

TEST(RoomMessages, logonRoomBuilder) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    const std::string machine = "ABCDEFGH-1234-5678-9ABC-DEF012345678";   // 36 characters
    Bytes p = BuildLogonRoom(4242, digest, machine);
    // 12 bytes of numbers, the digest with its zero (33), a four-byte number, then the machine id
    // with its zero (33): 12 + 33 + 4 + 33 = 82.
    ASSERT_EQ(p.size(), 82u);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x0D, 0x00, 0x03, 0x00}));
    EXPECT_EQ(Bytes(p.begin() + 4, p.begin() + 8), zeros(4));
    uint32_t id, four;
    // Copied out rather than read through a pointer, since the number at offset 45 is not aligned.
    std::memcpy(&id, p.data() + 8, 4);
    std::memcpy(&four, p.data() + 45, 4);
    EXPECT_EQ(id, 4242u);
    EXPECT_EQ(four, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 12)), digest);
    EXPECT_EQ(p[44], 0);
    // The machine id has 36 characters and its field holds 32 and a zero, so the last four are
    // cut.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 49)), machine.substr(0, 32));
    EXPECT_EQ(p[81], 0);
}

TEST(RoomMessages, otherBuilders) {
    // One byte and two 33-byte text fields, whatever the length of the texts: 1 + 33 + 33.
    EXPECT_EQ(BuildGameOption(true, "m", "d").size(), 67u);
    Bytes opt = BuildGameOption(true, std::string(40, 'm'), "digest");
    EXPECT_EQ(opt[0], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(opt.data() + 1)), std::string(32, 'm'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(opt.data() + 34)), "digest");

    Bytes gift = BuildPresent(2, 11, 22, 5, 3, "bank");
    // 13 bytes of numbers and a 33-byte text field. Each number is small, so its low byte shows
    // its offset.
    ASSERT_EQ(gift.size(), 46u);
    EXPECT_EQ(gift[0], 2);
    EXPECT_EQ(gift[1], 11);
    EXPECT_EQ(gift[5], 22);
    EXPECT_EQ(gift[9], 5);
    EXPECT_EQ(gift[11], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gift.data() + 13)), "bank");

    // Both texts are too long for their fields, 40 against 32 and 200 against 120. The builder
    // must cut them and keep the fixed size that ReadHorn accepts.
    Bytes horn = BuildHorn(1, std::string(40, 'n'), std::string(200, 't'), 0);
    ASSERT_EQ(horn.size(), 157u);
    EXPECT_EQ(horn[0], 1);
    tagHornMsg back;
    ASSERT_TRUE(ReadHorn(horn.data(), horn.size(), back));
    EXPECT_EQ(back.senderName, std::string(32, 'n'));
    EXPECT_EQ(back.text, std::string(120, 't'));

    struct SitCase { std::string password; size_t size; };
    // The size is 4 bytes for table and chair, one length byte, the password and a zero: "abc"
    // gives 4 + 1 + 3 + 1 = 9. Passwords are cut at 33 characters, so 33 and 50 both give 39.
    for (const SitCase& c : {SitCase{"", 6}, SitCase{"abc", 9}, SitCase{std::string(33, 'p'), 39},
                             SitCase{std::string(50, 'p'), 39}}) {
        Bytes sit = BuildUserSitDown(0xFFFF, 0xFFFF, c.password);
        EXPECT_EQ(sit.size(), c.size) << c.password.size();
        // The length byte counts the zero too, so an empty password has length 1.
        EXPECT_EQ(sit[4], c.size - 5);
        EXPECT_EQ(sit.back(), 0);
        EXPECT_EQ(sit[0], 0xFF);
    }

    Bytes chatMsg = BuildUserChat(1, 2, "hello");
    ASSERT_EQ(chatMsg.size(), 20u);
    // "hello" and its terminator, which makes 14 + 6 = 20 bytes.
    EXPECT_EQ(chatMsg[0], 6);
    EXPECT_TRUE(IsRoomMessageValid(202, 120, chatMsg.data(), chatMsg.size()));
    Bytes longChat = BuildUserChat(1, 2, std::string(300, 'c'));
    EXPECT_EQ(longChat.size(), 14u + 128u);
    tagUserChatMsg parsed;
    ASSERT_TRUE(ReadUserChat(longChat.data(), longChat.size(), parsed));
    // The terminator takes one of the 128 places a chat text may have, so 127 of the 300
    // characters are sent.
    EXPECT_EQ(parsed.text, std::string(127, 'c'));
}

} // namespace
