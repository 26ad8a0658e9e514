// ge::Device text rendering with FreeType and the system's CJK font: bitmap sizes, alignment
// inside fixed dimensions, wrapping, premultiplied colours and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/Data.h"
#include "base/FontDefinition.h"
#include "platform/Device.h"

namespace {

// Bounding box of the solid pixels that inkOf finds. The huge left and top and the -1 right and
// bottom let std::min and std::max take the first pixel without a special case. A right of -1
// therefore still means that nothing was drawn.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool premultiplied = true;
};

// Scans a tightly packed bitmap of w * h pixels, four bytes each with alpha last. The caller must
// pass the size that came back with the data, because p is indexed without a bounds check.
Ink inkOf(const ge::Data& data, int w, int h) {
    Ink ink;
    const unsigned char* p = data.getBytes();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The size_t cast keeps the product out of int arithmetic. In a 200 wide bitmap, pixel
            // (3, 2) starts at byte (2 * 200 + 3) * 4 = 1612.
            const unsigned char* px = p + (static_cast<size_t>(y) * w + x) * 4;
            // A colour multiplied by its alpha cannot exceed that alpha. This test comes before
            // the threshold below so that faint edge pixels are checked too.
            if (px[0] > px[3] || px[1] > px[3] || px[2] > px[3]) ink.premultiplied = false;
            // Pixels under half coverage are antialiasing fringe and would widen the box.
            if (px[3] < 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// A zero width or height leaves that side free to follow the text. The three fill channels differ
// from one another, so a swapped channel order would fail the colour check, and the blue of 0 lets
// the stroke test tell its own blue apart.
ge::FontDefinition definitionOf(int size, float w = 0, float h = 0) {
    ge::FontDefinition d;
    d.fontName = "not-a-font-file";
    d.fontSize = size;
    d.dimensions = ge::Size(w, h);
    d.fontFillColor = ge::Color3B(255, 128, 0);
    return d;
}

TEST(DeviceText, bitmapFitsTheTextWhenUnconstrained) {
    int w = 0, h = 0;
    // Starts false so that the check below proves the call set it.
    bool premultiplied = false;
    ge::Data data = ge::Device::drawTextToBitmap("Hello", definitionOf(20), 0x33, w, h, premultiplied);
    ASSERT_FALSE(data.isNull());
    EXPECT_TRUE(premultiplied);
    EXPECT_EQ(data.getSize(), static_cast<ssize_t>(w) * h * 4);
    EXPECT_GT(w, 30);
    // The height limits are loose because the font metrics depend on the installed font, yet below
    // 40 still rules out a second line of 20.
    EXPECT_GE(h, 20);
    EXPECT_LT(h, 40);
    const Ink ink = inkOf(data, w, h);
    EXPECT_TRUE(ink.premultiplied);
    EXPECT_GE(ink.right, 0) << "no glyph drawn";
    // A fully covered pixel carries the fill colour.
    const unsigned char* p = data.getBytes();
    bool sawFill = false;
    for (ssize_t i = 0; i < data.getSize(); i += 4) {
        // At alpha 255 premultiplying changes nothing, so the fill must appear exactly as 255,
        // 128, 0. One such pixel is enough, since partly covered ones hold scaled values.
        if (p[i + 3] == 255) sawFill = sawFill || (p[i] == 255 && p[i + 1] == 128 && p[i + 2] == 0);
    }
    EXPECT_TRUE(sawFill);
}

TEST(DeviceText, alignmentPlacesTheTextInsideTheDimensions) {
    // The low hex digit of the code sets the horizontal place and the high digit the vertical: 1
    // is left or top, 2 is right or bottom, 3 is centre. So 0x32 means right and vertically
    // centred. With both flags of an axis false, left or top is expected.
    struct Case {
        int code;
        bool right, centreX, bottom, centreY;
    } cases[] = {
        {0x11, false, false, false, false}, {0x32, true, false, false, true}, {0x23, false, true, true, false},
        {0x33, false, true, false, true},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        bool premultiplied = false;
        ge::Data data = ge::Device::drawTextToBitmap("ab", definitionOf(16, 200, 100), c.code, w, h, premultiplied);
        ASSERT_EQ(w, 200);
        ASSERT_EQ(h, 100);
        const Ink ink = inkOf(data, w, h);
        // Stops here when nothing was drawn, because the midpoints below would be computed from
        // the starting values of Ink.
        ASSERT_GE(ink.right, 0);
        // The middle of the ink stands in for the middle of the text. Glyphs do not fill their
        // line box evenly, hence the tolerance of 12 pixels in the centred cases.
        const int midX = (ink.left + ink.right) / 2;
        const int midY = (ink.top + ink.bottom) / 2;
        if (c.right) {
            EXPECT_GT(ink.right, 180) << std::hex << c.code;
        } else if (c.centreX) {
            EXPECT_NEAR(midX, 100, 12) << std::hex << c.code;
        } else {
            EXPECT_LT(ink.left, 20) << std::hex << c.code;
        }
        if (c.bottom) {
            EXPECT_GT(ink.bottom, 80) << std::hex << c.code;
        } else if (c.centreY) {
            EXPECT_NEAR(midY, 50, 12) << std::hex << c.code;
        } else {
            EXPECT_LT(ink.top, 20) << std::hex << c.code;
        }
    }
}

TEST(DeviceText, longTextWrapsInTheWidthAndNewlinesBreak) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    bool premultiplied = false;
    ge::Device::drawTextToBitmap("word", definitionOf(16), 0x11, w1, h1, premultiplied);
    // Width 60 with height 0 fixes the width and lets the height grow with the wrapped lines.
    ge::Device::drawTextToBitmap("word word word word", definitionOf(16, 60, 0), 0x11, w2, h2, premultiplied);
    ge::Device::drawTextToBitmap("one\ntwo\n中文", definitionOf(16), 0x11, w3, h3, premultiplied);
    EXPECT_EQ(w2, 60);
    // h1 is the height of a single line at the same font size, so three times h1 means at least
    // three lines. The two newlines in the last text must give the same.
    EXPECT_GE(h2, 3 * h1);
    EXPECT_GE(h3, 3 * h1);
}

TEST(DeviceText, badInputGivesEmptyData) {
    int w = 7, h = 7;
    bool premultiplied = false;
    EXPECT_TRUE(ge::Device::drawTextToBitmap(nullptr, definitionOf(16), 0x11, w, h, premultiplied).isNull());
    EXPECT_TRUE(ge::Device::drawTextToBitmap("x", definitionOf(0), 0x11, w, h, premultiplied).isNull());
    // Malformed UTF-8 still renders (replacement characters), it never stops the layout.
    ge::Data odd = ge::Device::drawTextToBitmap("a\xff\xc3", definitionOf(16), 0x11, w, h, premultiplied);
    EXPECT_FALSE(odd.isNull());
    // A font size whose bitmap no GPU could hold is refused.
    EXPECT_TRUE(ge::Device::drawTextToBitmap("wide text", definitionOf(4000), 0x11, w, h, premultiplied).isNull());
}

// A text no bitmap could hold is refused while it is laid out, whatever makes it too large: a
// line too wide, too many lines, characters without advance. A long text in fixed dimensions
// keeps the lines that fit and draws.
TEST(DeviceText, aTextTooLargeForAnyBitmapIsRefusedAndOneInFixedDimensionsKeepsWhatFits) {
    const struct {
        const char* what;
        // The accent text is one letter followed by 40000 copies of U+0301, a combining mark
        // stored as the bytes CC 81. Its width hardly grows, so a limit on line width alone would
        // not stop it.
        std::string text;
        float width, height;
        bool drawn;
    } cases[] = {
        {"one long line", std::string(400000, 'a'), 0, 0, false},
        {"wrapped past the height", [] { std::string t; for (int i = 0; i < 100000; ++i) t += "ab "; return t; }(), 300, 0, false},
        {"new lines past the height", std::string(100000, '\n'), 0, 0, false},
        {"characters without advance", [] { std::string t = "a"; for (int i = 0; i < 40000; ++i) t += "\xcc\x81"; return t; }(), 0, 0, false},
        {"kept to a fixed height", [] { std::string t; for (int i = 0; i < 100000; ++i) t += "ab "; return t; }(), 300, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        bool premultiplied = false;
        const ge::Data data = ge::Device::drawTextToBitmap(c.text.c_str(), definitionOf(16, c.width, c.height), 0x11, w, h,
                                                           premultiplied);
        EXPECT_EQ(data.isNull(), !c.drawn);
        if (c.drawn) {
            EXPECT_EQ(w, 300);
            EXPECT_EQ(h, 100);
            // Ink beyond x = 200 shows that the kept lines were wrapped across the 300 wide box,
            // not cut down to a few letters.
            EXPECT_GT(inkOf(data, w, h).right, 200);
        }
    }
}

TEST(DeviceText, strokeAddsAMarginAndDrawsUnderTheFill) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    bool premultiplied = false;
    ge::FontDefinition plain = definitionOf(20);
    // Copied before the stroke is set, so the two definitions differ in nothing but the stroke.
    ge::FontDefinition stroked = plain;
    stroked.stroke.strokeEnabled = true;
    stroked.stroke.strokeSize = 2.5f;
    stroked.stroke.strokeColor = ge::Color3B(0, 0, 255);
    ge::Device::drawTextToBitmap("H", plain, 0x11, w1, h1, premultiplied);
    ge::Data data = ge::Device::drawTextToBitmap("H", stroked, 0x11, w2, h2, premultiplied);
    // The growth of 6 matches a stroke of 2.5 rounded up to 3 pixels on both sides.
    EXPECT_EQ(w2, w1 + 6);
    EXPECT_EQ(h2, h1 + 6);
    const unsigned char* p = data.getBytes();
    bool sawStroke = false;
    // The fill has no blue, so an opaque pixel with full blue must come from the stroke.
    for (ssize_t i = 0; i < data.getSize(); i += 4) sawStroke = sawStroke || (p[i + 3] == 255 && p[i + 2] == 255);
    EXPECT_TRUE(sawStroke);
}

} // namespace
