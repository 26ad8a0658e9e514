// Chat text splitting and the icon names and sheet cells of the sprite helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/SpriteHelpers.h"

namespace {

// Flattens the pieces into plain strings that a table can compare, with "#" in front of an
// expression number. The mark is only added here; the piece itself holds the bare number.
std::vector<std::string> split(const std::string& text) {
    std::vector<tagChatPiece> pieces;
    SplitChatText(text, pieces);
    std::vector<std::string> out;
    for (auto& p : pieces) out.push_back((p.isExpression ? "#" : "") + p.text);
    return out;
}

TEST(SplitChatText, piecesOfText) {
    struct Case { std::string text; std::vector<std::string> pieces; };
    // Each marker "/:" is preceded by a text piece, even an empty one. Digits are taken only while
    // the number stays at 55 or below, so "/:56" gives 5 and leaves "6" as text. A number that
    // comes to zero is no expression, and the marker then stays as a piece of its own. Empty input
    // gives no pieces.
    const Case cases[] = {
        {"hi/:12x/:0", {"hi", "#12", "x", "/:", "0"}},
        {"/:99", {"", "#9", "9"}},
        {"/:055", {"", "#55"}},
        {"/:55", {"", "#55"}},
        {"/:56", {"", "#5", "6"}},
        {"plain", {"plain"}},
        {"", {}},
        {"/:", {"", "/:"}},
        {"a/:", {"a", "/:"}},
        {"/:1/:2", {"", "#1", "", "#2"}},
        {"/:000", {"", "/:", "000"}},
        {"/:x1", {"", "/:", "x1"}},
        {"end/:7", {"end", "#7"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text), c.pieces) << c.text;
}

TEST(SpriteHelpers, iconNames) {
    // A status outside the known ones falls back to the same icon as status 0.
    EXPECT_EQ(GetUserStatusIconName(7), "us_free.png");
    EXPECT_EQ(GetUserStatusIconName(0), "us_free.png");
    EXPECT_EQ(GetUserStatusIconName(2), "us_sit.png");
    EXPECT_EQ(GetUserStatusIconName(3), "us_ready.png");
    EXPECT_EQ(GetUserStatusIconName(4), "us_lookon.png");
    EXPECT_EQ(GetUserStatusIconName(5), "us_play.png");
    EXPECT_EQ(GetUserStatusIconName(6), "us_offline.png");
    EXPECT_EQ(GetMemberIconName(72, 7), "diamond_blue_72.png");
    EXPECT_EQ(GetMemberIconName(72, 0), "diamond_null_72.png");
    EXPECT_EQ(GetMemberIconName(38, 1), "diamond_red_38.png");
    EXPECT_EQ(GetMemberIconName(32, 9), "diamond_purple_32.png");
    EXPECT_EQ(GetMemberIconName(72, 3), "diamond_yellow_72.png");
    EXPECT_EQ(GetMessageTypeIconName(0), "message_type_system.png");
    EXPECT_EQ(GetMessageTypeIconName(3), "message_type_wisper.png");
    // One past the last known type gives an empty name and no fallback icon.
    EXPECT_EQ(GetMessageTypeIconName(4), "");
}

TEST(SpriteHelpers, sheetCells) {
    // Cells count from 0 along the rows: 7 % 6 = 1 and 7 / 6 = 1, so column 1, row 1 starts at
    // (100, 100).
    tagSheetCell face = GetFaceCell(7, 600, 400);   // 6 x 4 cells of 100 x 100
    EXPECT_FLOAT_EQ(face.x, 100);
    EXPECT_FLOAT_EQ(face.y, 100);
    EXPECT_FLOAT_EQ(face.width, 100);
    EXPECT_FLOAT_EQ(face.height, 100);
    // 23 % 10 = 3 and 23 / 10 = 2, so x = 3 * 44 = 132 and y = 2 * 44 = 88.
    tagSheetCell ex = GetExpressionCell(23, 440, 264);   // 10 x 6 cells of 44 x 44
    EXPECT_FLOAT_EQ(ex.x, 132);
    EXPECT_FLOAT_EQ(ex.y, 88);
    EXPECT_FLOAT_EQ(ex.width, 44);
    EXPECT_FLOAT_EQ(ex.height, 44);
}

} // namespace
