// Sprite and chat helpers. Main thread only.
#include "client/app/SpriteHelpers.h"

#include <cstdlib>

#include "client/app/CommonHelpers.h"

// Splits chat text into ordered text and expression pieces, and turns indexes and codes into sheet
// cells and icon file names. The splitter appends to the caller's vector without clearing it; the
// other functions keep no state and compute their answer from their arguments.
void SplitChatText(const std::string& text, std::vector<tagChatPiece>& pieces) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t mark = text.find("/:", pos);
        if (mark == std::string::npos) {
            pieces.push_back({text.substr(pos), false});
            return;
        }
        const size_t digitsAt = mark + 2;
        const size_t available = text.size() - digitsAt;
        size_t taken = 0;
        int number = 0;
        // The longest number in range wins: "/:12" gives 12, not 1, while "/:123" fails at three
        // digits, gives 12 and leaves "3" as text.
        for (size_t len = 3; len >= 1; --len) {
            if (len > available) {
                continue;
            }
            const std::string candidate = text.substr(digitsAt, len);
            if (!IsNumeric(candidate)) {
                continue;
            }
            const int value = std::atoi(candidate.c_str());
            if (value >= 1 && value <= 55) {
                taken = len;
                number = value;
                break;
            }
        }
        // The text before the mark is pushed even when empty, so "/:5" alone yields an empty text
        // piece and then the expression.
        pieces.push_back({text.substr(pos, mark - pos), false});
        if (taken) {
            // Written from the value, so leading zeros vanish: "/:007" gives "7".
            pieces.push_back({std::to_string(number), true});
            pos = digitsAt + taken;
        } else {
            // Without a valid number the mark stays as text. The scan moves past it, so the loop
            // cannot find the same mark again.
            pieces.push_back({"/:", false});
            pos = digitsAt;
        }
    }
}

// Cells count from 0, row by row: index 8 is column 2, row 1.
tagSheetCell GetFaceCell(int index, float sheetWidth, float sheetHeight) {
    const float w = sheetWidth / 6.0f;
    const float h = sheetHeight * 0.25f;
    return {float(index % 6) * w, float(index / 6) * h, w, h};
}

tagSheetCell GetExpressionCell(int index, float sheetWidth, float sheetHeight) {
    const float w = sheetWidth / 10.0f;
    const float h = sheetHeight / 6.0f;
    return {float(index % 10) * w, float(index / 10) * h, w, h};
}

// Order 7 gives 7 mod 5 = 2, so "diamond_blue_" and the size.
std::string GetMemberIconName(int size, uint32_t memberOrder) {
    static const char* const colours[] = {"null", "red", "blue", "yellow", "purple"};
    return std::string("diamond_") + colours[memberOrder % 5] + "_" + std::to_string(size) + ".png";
}

std::string GetUserStatusIconName(uint8_t status) {
    switch (status) {
    case 2: return "us_sit.png";
    case 3: return "us_ready.png";
    case 4: return "us_lookon.png";
    case 5: return "us_play.png";
    case 6: return "us_offline.png";
    default: return "us_free.png";
    }
}

std::string GetMessageTypeIconName(int index) {
    static const char* const names[] = {"message_type_system.png", "message_type_horn.png",
                                        "message_type_user.png", "message_type_wisper.png"};
    return index >= 0 && index < 4 ? names[index] : "";
}
