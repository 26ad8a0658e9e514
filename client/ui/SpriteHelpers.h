// Sprite helpers: sprites by frame or file name, face and expression cells cut from their
// sheets, member, user-status and message-type icons and the click animation. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/Color.h"

namespace ge {
class Node;
class Sprite;
} // namespace ge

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

// Adds a sprite sheet (property list and texture) to the sprite-frame cache, which warns naming
// the sheet and what kept its frames out; false when it gave no frames. A sheet the cache
// already holds is not read again.
bool LoadSpriteSheet(const std::string& plist, const std::string& texture);

// The sprite-frame cache entry of that name, else the file, anchored at its top left; null when
// neither exists.
ge::Sprite* CreateSprite(const std::string& name, bool visible = true);
// The same, added to the parent (which may be null: then nothing is added).
ge::Sprite* AddSprite(ge::Node* parent, const std::string& name, bool visible = true);

// Cells of a face sheet (6 x 4).
constexpr int kFaceSheetCells = 24;
// The sheet cell of a stored face id: larger ids wrap round instead of showing no face.
inline int FaceSheetIndex(uint32_t faceID) { return static_cast<int>(faceID % kFaceSheetCells); }
// Face index of a 6 x 4 sheet; null when the sheet does not load or the index is off the sheet.
ge::Sprite* CreateFaceSprite(int index, const std::string& sheet);
ge::Sprite* CreateFaceSprite52(int index);
ge::Sprite* CreateFaceSprite79(int index);
ge::Sprite* CreateFaceSprite123(int index);
ge::Sprite* CreateFaceSprite167(int index);
ge::Sprite* CreateFaceSprite320(int index);

// Expression index of a 10 x 6 sheet; an empty sprite when the sheet does not load or the index
// is off the sheet.
ge::Sprite* CreateExpressionSprite(int index, const std::string& sheet);
ge::Sprite* CreateExpressionSprite100(int index);
ge::Sprite* CreateExpressionSprite44(int index);
ge::Sprite* CreateExpressionSprite30(int index);

// The diamond of the member order, added to the parent.
ge::Sprite* CreateMemberIcon72(ge::Node* parent, uint32_t memberOrder);
ge::Sprite* CreateMemberIcon38(ge::Node* parent, uint32_t memberOrder);
ge::Sprite* CreateMemberIcon32(ge::Node* parent, uint32_t memberOrder);
ge::Sprite* CreateUserStatusIcon(ge::Node* parent, uint8_t status);
// Null for an index outside 0-3.
ge::Sprite* CreateMessageTypeIcon(ge::Node* parent, int index);

// "ani_click0.png" running forever: both click frames 10 times (0.25 s each, the start frame
// restored), then the same backwards.
ge::Sprite* CreateClickAnimation();
