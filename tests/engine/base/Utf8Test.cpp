// UTF-8 / UTF-16 conversion, character counts and character classes.
#include <gtest/gtest.h>

#include "base/ConvertUtf.h"
#include "base/Utf8.h"

namespace {

// Feeds hand-written byte sequences to the conversion and classification functions, mostly pairs
// from either side of a limit, and compares the exact output. Results come in two layers: the
// string functions answer true or false and fill an output string, while the cursor functions
// return a code and move the caller's pointers. Most outputs start with old content, because
// whether it is kept, replaced or extended is part of what is checked.
struct IllFormedCase {
    const char* name;
    std::string bytes;
};

TEST(Utf8, illFormedUtf8IsRejectedAndOutputKept) {
    // Decoded by their bits alone, C0 80 would be U+0000, which needs one byte, ED A0 80 would be
    // the surrogate U+D800, and F4 90 80 80 would be U+110000, one above the highest code point.
    const IllFormedCase cases[] = {
        {"overlong NUL", std::string("\xC0\x80", 2)},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"cut three-byte character", "ab\xE4\xB8"},
        {"lone continuation byte", "a\x80"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        // On failure the output stays as it was. Even the valid "ab" before the cut character must
        // not show up in it.
        std::u16string out = u"kept";
        EXPECT_FALSE(ge::utf8ToUtf16(c.bytes, out)) << c.name;
        EXPECT_EQ(out, u"kept") << c.name;
    }
}

TEST(Utf8, utf8ToUtf16ConvertsAllPlanes) {
    // Code points above U+FFFF become a pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits
    // 0x3D give D83D and lower ten bits 0x200 give DE00. The text with an embedded NUL needs its
    // explicit length, and conversion stops at the NUL.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"A", u"A"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"\xF4\x8F\xBF\xBF", std::u16string{char16_t(0xDBFF), char16_t(0xDFFF)}},
        {std::string("a\0b", 3), u"a"},
    };
    for (const auto& c : cases) {
        std::u16string out = u"old";
        EXPECT_TRUE(ge::utf8ToUtf16(c.in, out));
        EXPECT_EQ(out, c.out);
    }
    // An empty input counts as success and clears the old output, unlike a rejected one.
    std::u16string out = u"old";
    EXPECT_TRUE(ge::utf8ToUtf16("", out));
    EXPECT_TRUE(out.empty());
}

TEST(Utf8, appendUtf8EncodesEachLengthAtItsBounds) {
    // The cases sit on both sides of each change of length: 7F/80, 7FF/800 and FFFF/10000. For
    // 0x80 the upper bits give 2, hence C2, and the lower six give 0, hence 80.
    const struct {
        char32_t codePoint;
        std::string bytes;
    } cases[] = {
        {0x41, "A"}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
        {0x4E2D, "\xE4\xB8\xAD"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // The leading "x" shows that bytes are appended and the text already there is kept.
        std::string out = "x";
        ge::appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << uint32_t(c.codePoint);
    }
}

TEST(Utf8, utf16ToUtf8HandlesByteOrderMarks) {
    std::string out;
    // A leading FEFF is dropped from the output. Read as FFFE it means that the units are
    // byte-swapped, so 0x4100 below stands for 0x0041.
    EXPECT_TRUE(ge::utf16ToUtf8(std::u16string{0xFEFF, 0x0041}, out));
    EXPECT_EQ(out, "A");
    out.clear();
    EXPECT_TRUE(ge::utf16ToUtf8(std::u16string{0xFFFE, 0x4100}, out));
    EXPECT_EQ(out, "A");
    // The output still holds "A" from the call before, so the exact match shows that it is
    // replaced and not extended.
    EXPECT_TRUE(ge::utf16ToUtf8(std::u16string{0xD83D, 0xDE00, 0x4E2D}, out));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80\xE4\xB8\xAD");
    EXPECT_TRUE(ge::utf16ToUtf8(std::u16string{0x07FF, 0x0080}, out));
    EXPECT_EQ(out, "\xDF\xBF\xC2\x80");
}

TEST(Utf8, utf16ToUtf8RejectsBrokenSurrogatesWithEmptyOutput) {
    // A high surrogate at the end, a low one with no high before it, a high one followed by a
    // letter, and a high one followed by another high. Here a failure empties the output, whereas
    // utf8ToUtf16 keeps it.
    const std::u16string cases[] = {
        {0xD800},
        {0xDC00, 0x0041},
        {0x0041, 0xD800, 0x0041},
        {0xD800, 0xD800},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_FALSE(ge::utf16ToUtf8(c, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Utf8, coreConversionsReportCodesAndLeaveCursorAtOffendingCharacter) {
    const std::string text = "ab\xE4\xB8";
    const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* start = src;
    char16_t buffer[8];
    char16_t* target = buffer;
    // A character cut off by the end of the input is reported as exhausted, not as illegal. Both
    // cursors stop after "ab", at offset 2, so a caller could continue from there with more bytes.
    EXPECT_EQ(ge::convertUtf8ToUtf16(&src, start + text.size(), &target, buffer + 8), ge::SOURCE_EXHAUSTED);
    EXPECT_EQ(src - start, 2);
    EXPECT_EQ(target - buffer, 2);

    const std::string wide = "\xF0\x9F\x98\x80";
    src = reinterpret_cast<const uint8_t*>(wide.data());
    target = buffer;
    // The end pointer is computed before the call moves src. The character needs two units and
    // there is room for one, so nothing is written and no half pair is left behind.
    EXPECT_EQ(ge::convertUtf8ToUtf16(&src, src + 4, &target, buffer + 1), ge::TARGET_EXHAUSTED);
    EXPECT_EQ(target, buffer);

    char32_t units[2];
    char32_t* t32 = units;
    src = reinterpret_cast<const uint8_t*>(wide.data());
    // The same four bytes fit into a single 32-bit unit.
    EXPECT_EQ(ge::convertUtf8ToUtf32(&src, src + 4, &t32, units + 2), ge::CONVERSION_OK);
    EXPECT_EQ(units[0], U'\U0001F600');

    const char16_t lone[] = {0x41, 0xDC00};
    const char16_t* s16 = lone;
    uint8_t bytes[8];
    uint8_t* t8 = bytes;
    // The "A" is consumed and the source cursor stops on the lone low surrogate at index 1.
    EXPECT_EQ(ge::convertUtf16ToUtf8(&s16, lone + 2, &t8, bytes + 8), ge::SOURCE_ILLEGAL);
    EXPECT_EQ(s16, lone + 1);
}

TEST(Utf8, legalityFollowsTheWellFormedTable) {
    // Neighbours around each limit: E0 9F BF would be U+07FF, which fits in two bytes, while E0 A0
    // 80 is U+0800. ED 9F BF is U+D7FF, the last code point before the surrogates, and F0 8F BF BF
    // would be U+FFFF. In the last case the third byte is not a continuation byte.
    struct Case {
        std::string bytes;
        bool legal;
    } cases[] = {
        {"\x7F", true},        {"\xC2\x80", true},         {"\xC1\xBF", false},
        {"\xE0\xA0\x80", true}, {"\xE0\x9F\xBF", false},   {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false}, {"\xF0\x90\x80\x80", true}, {"\xF0\x8F\xBF\xBF", false},
        {"\xF4\x8F\xBF\xBF", true}, {"\xF5\x80\x80\x80", false}, {"\xE4\xB8\x41", false},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(ge::isLegalUtf8Sequence(p, static_cast<int>(c.bytes.size())), c.legal) << c.bytes;
        // The string check takes its cursor by address, so it gets a copy and p stays at the
        // start.
        const uint8_t* cursor = p;
        EXPECT_EQ(ge::isLegalUtf8String(&cursor, p + c.bytes.size()), c.legal) << c.bytes;
    }
}

TEST(Utf8, convertUtf8ToWideByWidth) {
    const std::string text = "a\xE4\xB8\xAD";
    char buffer[64];
    char* cursor = buffer;
    // The text has two characters. With width 1 they take 1 + 3 bytes, with width 2 two units of 2
    // bytes, with width 4 two units of 4 bytes, which gives advances of 4, 4 and 8.
    EXPECT_TRUE(ge::convertUtf8ToWide(1, text, cursor));
    EXPECT_EQ(cursor - buffer, 4);
    // The call moved the cursor past its output, so it is put back before the next width.
    cursor = buffer;
    EXPECT_TRUE(ge::convertUtf8ToWide(2, text, cursor));
    EXPECT_EQ(cursor - buffer, 4);
    cursor = buffer;
    EXPECT_TRUE(ge::convertUtf8ToWide(4, text, cursor));
    EXPECT_EQ(cursor - buffer, 8);
    cursor = buffer;
    EXPECT_FALSE(ge::convertUtf8ToWide(1, "\xC0\x80", cursor));
    // Width 3 is refused although the text is well formed.
    EXPECT_FALSE(ge::convertUtf8ToWide(3, text, cursor));
}

TEST(Utf8, characterCount) {
    EXPECT_EQ(ge::getUtf8CharacterCount("\xE4\xB8\xAD\xE6\x96\x87"), 2);
    // One bad character makes the whole count 0. The complete character before it is not counted.
    EXPECT_EQ(ge::getUtf8CharacterCount("\xE4\xB8\xAD\xE6\x96"), 0);
    EXPECT_EQ(ge::getUtf8CharacterCount(""), 0);
    EXPECT_EQ(ge::getUtf8CharacterCount("a\xF0\x9F\x98\x80z"), 3);
    // Counting stops at the NUL, so the FF behind it is not looked at and does not turn the result
    // into 0.
    EXPECT_EQ(ge::getUtf8CharacterCount(std::string("ab\0\xFF", 4)), 2);
    EXPECT_EQ(ge::getUtf8CharacterCount("\xED\xA0\x80"), 0);
}

TEST(Utf8, characterClasses) {
    const char16_t spaces[] = {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                               0x202F, 0x205F, 0x3000};
    for (char16_t c : spaces) EXPECT_TRUE(ge::isUnicodeWhitespace(c)) << int(c);
    // Several of these lie just outside an accepted value: 08 and 0E around 09 to 0D, 200B after
    // 200A, and 3001 after 3000.
    const char16_t notSpaces[] = {0x08, 0x0E, 0x200B, 0x41, 0x3001, 0xFEFF};
    for (char16_t c : notSpaces) EXPECT_FALSE(ge::isUnicodeWhitespace(c)) << int(c);

    const char16_t cjk[] = {0x2E80, 0x2FDF, 0x2FF0, 0x3042, 0x4E2D, 0x9FBF, 0xAC00, 0xD7AF, 0xF900, 0xFE30, 0xFE4F};
    for (char16_t c : cjk) EXPECT_TRUE(ge::isCjkCharacter(c)) << int(c);
    // Most of these are the first value past an accepted one, such as 2FE0 after 2FDF, 9FC0 after
    // 9FBF, D7B0 after D7AF and FE50 after FE4F.
    const char16_t notCjk[] = {0x2E7F, 0x2FE0, 0x9FC0, 0xD7B0, 0xFB00, 0xFE50, 0x41};
    for (char16_t c : notCjk) EXPECT_FALSE(ge::isCjkCharacter(c)) << int(c);
}

TEST(Utf8, trimAndLastIndexOverUnitLists) {
    // The wide space U+3000 is trimmed just like the ASCII one.
    std::vector<char16_t> text = {u'a', u' ', 0x3000};
    ge::trimTrailingWhitespace(text);
    EXPECT_EQ(text, std::vector<char16_t>{u'a'});
    std::vector<char16_t> empty;
    ge::trimTrailingWhitespace(empty);
    EXPECT_TRUE(empty.empty());
    // Only the end is trimmed. The leading and the inner space stay, so the size is still 4.
    std::vector<char16_t> inner = {u' ', u'b', u' ', u'c'};
    ge::trimTrailingWhitespace(inner);
    EXPECT_EQ(inner.size(), 4u);

    // Searches from the end and gives an index, not a count: the three spaces are passed over and
    // "b" is at 1. When nothing differs from the given unit, or the list is empty, the answer is
    // -1.
    EXPECT_EQ(ge::lastIndexNotEqualTo({u'a', u'b', u' ', u' ', u' '}, u' '), 1);
    EXPECT_EQ(ge::lastIndexNotEqualTo({u' ', u' '}, u' '), -1);
    EXPECT_EQ(ge::lastIndexNotEqualTo({}, u' '), -1);
    EXPECT_EQ(ge::lastIndexNotEqualTo({u'x'}, u' '), 0);
}

} // namespace
