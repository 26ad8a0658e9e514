// Sprite and chat helpers: the sheet cells of faces and expressions, the icon names by member
// order, user status and message type, and the splitting of chat text into text and
// expression pieces ("/:" followed by a number 1-55). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tagChatPiece {
    std::string text;            // an expression piece holds its number as decimal digits
    bool isExpression = false;
};

void SplitChatText(const std::string& text, std::vector<tagChatPiece>& pieces);

// A cell of a sheet: origin and size in the sheet's pixels.
struct tagSheetCell {
    float x, y, width, height;
};
// Faces: 6 columns x 4 rows. Expressions: 10 columns x 6 rows.
tagSheetCell GetFaceCell(int index, float sheetWidth, float sheetHeight);
tagSheetCell GetExpressionCell(int index, float sheetWidth, float sheetHeight);

// size is 72, 38 or 32; the colour is order mod 5.
std::string GetMemberIconName(int size, uint32_t memberOrder);
std::string GetUserStatusIconName(uint8_t status);
// index 0-3; "" for any other.
std::string GetMessageTypeIconName(int index);
