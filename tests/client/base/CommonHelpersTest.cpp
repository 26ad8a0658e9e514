// Text conversion, string helpers, the clock, identifiers and input checks.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "client/base/CommonHelpers.h"
#include "platform/host/RunLoop.h"

namespace {

const char kGbGame[] = "\xD3\xCE\xCF\xB7";        // "游戏" in GB2312
const char kUtf8Game[] = "\xE6\xB8\xB8\xE6\x88\x8F"; // "游戏" in UTF-8

bool isValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

TEST(CommonHelpers, gb2312ServerTextBecomesUtf8) {
    EXPECT_STREQ(GBK2UTF8(kGbGame), kUtf8Game);
    EXPECT_STREQ(GBK2UTF8("abc 123"), "abc 123");
    EXPECT_STREQ(GBK2UTF8(""), "");
}

TEST(CommonHelpers, utf8RoundTripsThroughGb2312) {
    std::string gb = UTF82GBK(kUtf8Game);
    EXPECT_EQ(gb, kGbGame);
    EXPECT_STREQ(GBK2UTF8(gb.c_str()), kUtf8Game);
    const char* mixed = "\xE6\x88\x91\xE7\x9A\x84ID: a1 \xE9\x87\x91\xE5\xB8\x81";   // "我的ID: a1 金币"
    std::string back = GBK2UTF8(std::string(UTF82GBK(mixed)).c_str());
    EXPECT_EQ(back, mixed);
}

TEST(CommonHelpers, failedConversionReturnsInputUnchanged) {
    // UTF-8 "游戏" is no valid GB2312 (0x88 cannot lead), so it comes back as it was.
    EXPECT_STREQ(GBK2UTF8(kUtf8Game), kUtf8Game);
    // A character outside GB2312 fails the same way.
    const char* emoji = "x\xF0\x9F\x98\x80";
    EXPECT_STREQ(UTF82GBK(emoji), emoji);
}

// A fixed field filled to the brim ends mid-character: the half character goes, the rest shows.
TEST(CommonHelpers, aHalfCharacterAtTheEndIsDroppedBeforeConverting) {
    EXPECT_STREQ(GBK2UTF8("ab\xD3"), "ab");
    std::string sixteen;
    for (int i = 0; i < 8; ++i) sixteen += kGbGame;            // 16 characters, 32 bytes
    const std::string cut = sixteen.substr(0, 31);             // as a 32-byte field keeps them
    std::string fifteen;
    for (int i = 0; i < 7; ++i) fifteen += kUtf8Game;
    fifteen += std::string(kUtf8Game).substr(0, 3);
    EXPECT_EQ(std::string(GBK2UTF8(cut.c_str())), fifteen);
    EXPECT_EQ(GBK2UTF8Text(cut), fifteen);
    // UTF-8 cut inside its last character converts without it.
    const std::string utf8 = std::string(kUtf8Game) + "\xE6\xB8";
    EXPECT_EQ(std::string(UTF82GBK(utf8.c_str())), kGbGame);
}

TEST(CommonHelpers, longResultIsCutAtCharacterBoundary) {
    // 400 GB2312 characters (800 bytes) become 1200 bytes of UTF-8.
    std::string gb;
    for (int i = 0; i < 200; ++i) gb += kGbGame;
    std::string utf8 = GBK2UTF8(gb.c_str());
    EXPECT_LE(utf8.size(), 1023u);
    EXPECT_EQ(utf8.size(), 1023u);   // 341 whole three-byte characters
    EXPECT_TRUE(isValidUtf8(utf8));

    // One ASCII byte in front shifts the boundary: 1 + 340 * 3 = 1021 bytes.
    std::string shifted = "a" + gb;
    utf8 = GBK2UTF8(shifted.c_str());
    EXPECT_EQ(utf8.size(), 1021u);
    EXPECT_TRUE(isValidUtf8(utf8));

    char small[8];
    EXPECT_STREQ(GBK2UTF8Buf(kGbGame, small, sizeof(small)), "\xE6\xB8\xB8\xE6\x88\x8F");
    char tiny[6];
    EXPECT_STREQ(GBK2UTF8Buf(kGbGame, tiny, sizeof(tiny)), "\xE6\xB8\xB8");
    char gbBuf[4];
    EXPECT_STREQ(UTF82GBKBuf(kUtf8Game, gbBuf, sizeof(gbBuf)), "\xD3\xCE");
}

TEST(CommonHelpers, replyTextsOfAnyLengthConvertWholeOrStayAsTheyAre) {
    std::string gb;
    std::string utf8;
    for (int i = 0; i < 700; ++i) {
        gb += kGbGame;
        utf8 += kUtf8Game;
    }
    struct Case { std::string in, out; };
    const Case cases[] = {
        {gb, utf8},                              // 2,800 bytes in, 4,200 out: nothing cut
        {utf8, utf8},                            // not GB2312: unchanged, whatever its length
        {"ab\xD3", "ab"},                        // a half character at the end: dropped
        {"", ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(GBK2UTF8Text(c.in), c.out) << c.in.size() << " bytes";
}

TEST(CommonHelpers, typedTextGoesOutAsWholeGb2312Characters) {
    // "你丂好": 丂 is not in GB2312. It goes out as "?", and a cut lands between characters.
    const std::string typed = "\xE4\xBD\xA0\xE4\xB8\x82\xE5\xA5\xBD";
    struct Case {
        std::string utf8;
        size_t cut;
        std::string sent;
    } cases[] = {
        {typed, 127, "\xC4\xE3?\xBA\xC3"},
        {typed, 4, "\xC4\xE3?"},
        {typed, 2, "\xC4\xE3"},
        {"a\xF0\x9F\x98\x80" "b", 127, "a?b"},            // a character outside the plane
        {"a\xE4\xBD" "b\xFF", 127, "a?b?"},                 // a sequence cut short, a byte that leads nothing
        {"\xE6\xB8\xB8", 1, ""},                         // no half of a character
        {"", 127, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CutGB2312Text(TypedTextToGB2312(c.utf8), c.cut), c.sent) << c.utf8 << " cut at " << c.cut;
    }
    // Longer than the conversion buffers.
    std::string many;
    for (int i = 0; i < 1000; ++i) many += kUtf8Game;
    const std::string gb = TypedTextToGB2312(many);
    ASSERT_EQ(gb.size(), 4000u);
    EXPECT_EQ(gb.substr(0, 4), kGbGame);
}

TEST(CommonHelpers, replaceAllTable) {
    struct Case { const char* text; const char* from; const char* to; const char* expected; };
    const Case cases[] = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"aaa", "a", "aa", "aaaaaa"},   // inserted text is not searched again
        {"abcabc", "bc", "", "aa"},
        {"unchanged", "", "x", "unchanged"},
        {"", "a", "b", ""},
        {"xyz", "q", "r", "xyz"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

TEST(CommonHelpers, stringToLowerTouchesOnlyAsciiLetters) {
    std::string s = "AbC-Z\xE6\xB8\xB8";
    StringToLower(s);
    EXPECT_EQ(s, "abc-z\xE6\xB8\xB8");
}

TEST(CommonHelpers, subStringByCharsCountsUtf8Characters) {
    struct Case { const char* text; int count; const char* out; int taken; };
    const Case cases[] = {
        {"hello", 3, "hel", 3},
        {"hi", 5, "hi", 2},
        {"\xE6\xB8\xB8\xE6\x88\x8F" "ab", 3, "\xE6\xB8\xB8\xE6\x88\x8F" "a", 3},
        {"caf\xC3\xA9!", 4, "caf\xC3\xA9", 4},                // two-byte é stays whole
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80", 1},        // four-byte emoji stays whole
        {"ab\xE6\xB8", 5, "ab", 2},                             // cut-short sequence not taken
        {"", 2, "", 0},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(SubStringByChars(out, c.count, c.text), c.taken) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(CommonHelpers, tickMillisCombinesSecondsAndMicroseconds) {
    EXPECT_EQ(TickMillisFrom(10, 999999), 10999u);
    EXPECT_EQ(TickMillisFrom(0, 0), 0u);
    // Cut to 32 bits: 2^32 ms wraps to 0.
    EXPECT_EQ(TickMillisFrom(4294967, 296000), 0u);
    uint32_t a = GetWallMillis();
    uint32_t b = GetWallMillis();
    EXPECT_LE(b - a, 1000u);
}

TEST(CommonHelpers, tickMillisCountTheHostsClockVirtualOneIncluded) {
    const host::ClockMode previous = host::RunLoop::main().mode();
    host::RunLoop::resetMain(host::ClockMode::Virtual);
    EXPECT_EQ(GetTickMillis(), 0u);
    host::RunLoop::main().advance(2.5);
    EXPECT_EQ(GetTickMillis(), 2500u);
    host::RunLoop::resetMain(previous);
}

TEST(CommonHelpers, localDateTimeIsPlausible) {
    tagDateTime dt = GetLocalDateTime();
    EXPECT_GE(dt.year, 2020);
    EXPECT_GE(dt.month, 1);
    EXPECT_LE(dt.month, 12);
    EXPECT_EQ(dt.dayOfWeek, 0);
    EXPECT_EQ(dt.milliseconds, 0);
}

TEST(CommonHelpers, randomGuidsDifferAndLeaveRandUntouched) {
    srand(77);
    int first = rand();
    srand(77);
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        tagRandomGuid g{};
        CreateRandomGuid(g);
        seen.insert(std::string(reinterpret_cast<const char*>(&g), sizeof(g)));
    }
    EXPECT_EQ(seen.size(), 50u);
    // The shared C generator was neither reseeded nor advanced.
    EXPECT_EQ(GetRandom(), first);
}

TEST(CommonHelpers, errnoAndWebsite) {
    SetErrno(42);
    EXPECT_EQ(GetErrno(), 42);
    SetErrno(0);
    EXPECT_EQ(GetWebsiteID(), 1);
    EXPECT_EQ(OpenFile("/nonexistent/dir/file", "rb"), nullptr);
}

TEST(CommonHelpers, passwordCheckTable) {
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {"abcd1234", true},  {"1234abcd", true},      {"A1b2C3d4E5f6G7h", true},
        {"12345678", false}, {"abcdefgh", false},     {"abc1234", false},
        {"abcd12345678901", true}, {"abcd123456789012", false},
        {"abcd 1234", false}, {"abcd_1234", false},   {"abcd1234\xE6\xB8\xB8", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidPassword(c.text), c.ok) << c.text;
}

TEST(CommonHelpers, mobileNumberCheckTable) {
    struct Case { const char* text; bool ok; };
    const Case cases[] = {
        {"13812345678", true}, {"23812345678", false}, {"1381234567", false},
        {"138123456789", false}, {"13812345678x", false}, {"1381234567a", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMobileNumber(c.text), c.ok) << c.text;
}

TEST(CommonHelpers, numericBlankAndKindChecks) {
    EXPECT_TRUE(IsNumeric("0123"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("12a"));
    EXPECT_TRUE(IsBlankString(""));
    EXPECT_TRUE(IsBlankString(" \t\n"));
    EXPECT_TRUE(IsBlankString(kUtf8Game));   // Chinese only counts as not visible
    EXPECT_TRUE(IsBlankString("\x7F"));
    EXPECT_FALSE(IsBlankString(" a "));
    EXPECT_FALSE(IsBlankString("~"));
    EXPECT_TRUE(IsKindVisible(4));
    EXPECT_TRUE(IsKindVisible(0xFFFFFFFF));
    EXPECT_FALSE(IsKindVisible(3));
}

} // namespace
