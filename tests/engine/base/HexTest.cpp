// Hexadecimal digits: encoding in either case, digit values and digit-only texts.
#include <gtest/gtest.h>

#include <string>

#include "base/Hex.h"

namespace {

using ge::HexCase;

TEST(Hex, encodesEachByteHighNibbleFirst) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    EXPECT_EQ(ge::hexEncode(bytes, sizeof bytes), "000fa5ff10");
    EXPECT_EQ(ge::hexEncode(bytes, sizeof bytes, HexCase::Upper), "000FA5FF10");
    EXPECT_EQ(ge::hexEncode(bytes, 0), "");
    // A null pointer gives an empty text even with a nonzero count.
    EXPECT_EQ(ge::hexEncode(nullptr, 3), "");
    // Only the low four bits count: 0x1b gives the digit for 0xb.
    EXPECT_EQ(ge::hexDigit(0x1b), 'b');
    EXPECT_EQ(ge::hexDigit(10, HexCase::Upper), 'A');
}

TEST(Hex, digitValuesOfBothCasesAndNothingElse) {
    // The refused characters include the direct neighbours of the digit ranges, such as '/' and
    // ':' around 0 to 9, '@' and 'G' around A to F, and '`' and 'g' around a to f, where an
    // off-by-one bound would show.
    const struct Case {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                 {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}, {' ', -1}};
    for (const Case& c : cases) EXPECT_EQ(ge::hexDigitValue(c.c), c.value) << c.c;
}

TEST(Hex, textOfOneCaseFromAPosition) {
    // Characters before the start position are not looked at, so "wx12ab" holds from 2 but not
    // from 0. An empty text holds because nothing in it breaks the rule.
    const struct Case {
        std::string text;
        HexCase letters;
        size_t from;
        bool holds;
    } cases[] = {
        {"0123abcdef", HexCase::Lower, 0, true},  {"0123ABCDEF", HexCase::Lower, 0, false},
        {"0123ABCDEF", HexCase::Upper, 0, true},  {"wx12ab", HexCase::Lower, 2, true},
        {"wx12ab", HexCase::Lower, 0, false},     {"12 ab", HexCase::Lower, 0, false},
        {"", HexCase::Lower, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ge::isHexText(c.text, c.letters, c.from), c.holds) << c.text;
}

} // namespace
