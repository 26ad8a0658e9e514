// Text forms of points, sizes and rectangles.
#include <gtest/gtest.h>

#include "math/TextForms.h"

namespace {

// Parses points, sizes and rectangles from braced text and checks that malformed text gives the
// zero value instead of a partly filled one. Points and sizes share one table, since both parsers
// must accept and reject the same strings: "{3,}" gives 0, 0 and not 3, 0.
TEST(TextForms, pointAndSizeFromBracedPairs) {
    // Digits past the seventh decimal are cut, not rounded: 0.123456789 must read as 0.1234567.
    // The full value would be about twelve float steps away, and EXPECT_FLOAT_EQ allows four.
    const struct {
        const char* text;
        float x, y;
    } cases[] = {
        {"{3,4}", 3, 4},
        {"{ 3 , 4 }", 3, 4},
        {"{-1.5,2.25}", -1.5f, 2.25f},
        {"{0.123456789,1}", 0.1234567f, 1},
        {"{3}", 0, 0},
        {"{3,4,5}", 0, 0},
        {"{,4}", 0, 0},
        {"{3,}", 0, 0},
        {"3,4", 0, 0},
        {"", 0, 0},
        {"{}", 0, 0},
        {"{{3,4}", 0, 0},
        {"}3,4{", 0, 0},
    };
    for (const auto& c : cases) {
        const ge::Vec2 p = ge::pointFromString(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(p.y, c.y) << '"' << c.text << '"';
        const ge::Size s = ge::sizeFromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.x) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(s.height, c.y) << '"' << c.text << '"';
    }
}

TEST(TextForms, rectFromNestedPairsOrZero) {
    // One bad pair, a missing comma or an unbalanced brace makes the whole rectangle zero, even if
    // the other pair could be read.
    const struct {
        const char* text;
        ge::Rect expected;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{ {1, 2} , {3 ,4} }", {1, 2, 3, 4}},
        {"{{-1.5,0},{10,0.25}}", {-1.5f, 0, 10, 0.25f}},
        {"{{1,2},{3,4}", ge::Rect::ZERO},
        {"{1,2,3,4}", ge::Rect::ZERO},
        {"{{1,2}{3,4}}", ge::Rect::ZERO},
        {"{{1},{3,4}}", ge::Rect::ZERO},
        {"{{1,2},{3}}", ge::Rect::ZERO},
        {"", ge::Rect::ZERO},
        {"}}}{", ge::Rect::ZERO},
    };
    for (const auto& c : cases) {
        const ge::Rect r = ge::rectFromString(c.text);
        EXPECT_TRUE(r.equals(c.expected)) << '"' << c.text << "\" -> " << r.origin.x << "," << r.origin.y
                                          << "," << r.size.width << "," << r.size.height;
    }
}

} // namespace
