// Sprite helpers: frames and files, sheet cells, icons, the click animation. Main thread only.
#include "client/ui/SpriteHelpers.h"

#include <cstdlib>

#include "2d/actions/ActionInterval.h"
#include "2d/actions/Animate.h"
#include "2d/sprites/Animation.h"
#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Value.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include "client/base/CommonHelpers.h"

// Turns picture names and grid indexes into sprites. Names go through CreateSprite, which prefers
// a cached sprite frame to a file; the face and expression functions then narrow the sprite to one
// cell, worked out from the size of the whole sheet. The icon functions build a name from a number
// and hand it to AddSprite. A frame is found by name only once its sheet is in the sprite-frame
// cache, which LoadSpriteSheet sees to; before that the name is tried as a file.
tagSheetCell GetFaceCell(int index, float sheetWidth, float sheetHeight) {
    const float w = sheetWidth / 6.0f;
    const float h = sheetHeight * 0.25f;
    // Cells run left to right, then down: on a 312 x 208 sheet a cell is 52 x 52, so index 8 is
    // column 2, row 1, with its origin at (104, 52). The index is not checked here;
    // CreateFaceSprite does that first.
    return {float(index % 6) * w, float(index / 6) * h, w, h};
}

tagSheetCell GetExpressionCell(int index, float sheetWidth, float sheetHeight) {
    const float w = sheetWidth / 10.0f;
    const float h = sheetHeight / 6.0f;
    // With ten columns the last digit is the column: on a 1000 x 600 sheet index 37 is column 7,
    // row 3, with its origin at (700, 300).
    return {float(index % 10) * w, float(index / 10) * h, w, h};
}

std::string GetMemberIconName(int size, uint32_t memberOrder) {
    static const char* const colours[] = {"null", "red", "blue", "yellow", "purple"};
    // The modulo keeps the lookup inside the five colours: order 7 at size 38 gives 7 % 5 = 2, so
    // "diamond_blue_38.png".
    return std::string("diamond_") + colours[memberOrder % 5] + "_" + std::to_string(size) + ".png";
}

// A status without a case of its own, 0 and 1 included, shows the free icon, so the name is never
// empty.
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

// [SECTION] Sprites

bool LoadSpriteSheet(const std::string& plist, const std::string& texture) {
    ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
    if (cache->isSpriteFramesWithFileLoaded(plist)) return true;
    // The cache names the sheet and what kept its frames out.
    cache->addSpriteFramesWithFile(plist, texture);
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // Success is judged by reading the property list for its frame names and looking them up in
    // the cache. This costs a second read of the list, but only on a load the cache had not
    // already recorded.
    const ge::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(plist));
    const auto frames = sheet.find("frames");
    if (frames == sheet.end() || frames->second.getType() != ge::Value::Type::MAP) return false;
    for (const auto& entry : frames->second.asValueMap()) {
        // One frame found is enough; a list whose frames are all absent from the cache falls
        // through to false.
        if (cache->getSpriteFrameByName(entry.first)) return true;
    }
    return false;
}

ge::Sprite* CreateSprite(const std::string& name, bool visible) {
    ge::Sprite* sprite = nullptr;
    // The cache comes first, so a frame hides a file of the same name. An empty name without a
    // frame skips the file attempt and ends as null.
    if (ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        sprite = ge::Sprite::createWithSpriteFrame(frame);
    } else if (!name.empty()) {
        sprite = ge::Sprite::create(name);
    }
    if (!sprite) return nullptr;
    // The lobby places its sprites by their top left corner.
    sprite->setAnchorPoint(ge::Vec2(0.0f, 1.0f));
    sprite->setVisible(visible);
    return sprite;
}

ge::Sprite* AddSprite(ge::Node* parent, const std::string& name, bool visible) {
    ge::Sprite* sprite = CreateSprite(name, visible);
    if (sprite && parent) parent->addChild(sprite);
    return sprite;
}

namespace {

// Shows one cell of the sheet the sprite holds, counted from the sheet's own rectangle so that a
// sheet packed into a larger image works.
void spriteHelpersShowCell(ge::Sprite* sprite, const tagSheetCell& cell) {
    const ge::Rect& sheet = sprite->getTextureRect();
    // The new rectangle is computed in full before the sprite changes, because sheet is a
    // reference and may point at the sprite's own rectangle. A sheet at (100, 40) and a cell at
    // (104, 52) give an origin of (204, 92).
    const ge::Rect rect(sheet.origin.x + cell.x, sheet.origin.y + cell.y, cell.width, cell.height);
    // Passing the cell's size as the untrimmed size makes the sprite measure one cell instead of
    // the whole sheet.
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

} // namespace

ge::Sprite* CreateFaceSprite(int index, const std::string& sheet) {
    // Stored face ids can be larger than the sheet and should go through FaceSheetIndex first,
    // which turns 25 into 1.
    if (index < 0 || index >= kFaceSheetCells) {
        ge::logWarning("CreateFaceSprite: face %d is not on the sheet", index);
        return nullptr;
    }
    ge::Sprite* sprite = CreateSprite(sheet, true);
    if (!sprite) return nullptr;
    // Read before the cut, while the content size is still that of the whole sheet.
    const ge::Size size = sprite->getContentSize();
    spriteHelpersShowCell(sprite, GetFaceCell(index, size.width, size.height));
    return sprite;
}

ge::Sprite* CreateFaceSprite52(int index) { return CreateFaceSprite(index, "head_52.png"); }
ge::Sprite* CreateFaceSprite79(int index) { return CreateFaceSprite(index, "head_79.png"); }
ge::Sprite* CreateFaceSprite123(int index) { return CreateFaceSprite(index, "head_123.png"); }
ge::Sprite* CreateFaceSprite167(int index) { return CreateFaceSprite(index, "head_167.png"); }
ge::Sprite* CreateFaceSprite320(int index) { return CreateFaceSprite(index, "head_320.png"); }

ge::Sprite* CreateExpressionSprite(int index, const std::string& sheet) {
    ge::Sprite* sprite = index >= 0 && index < 10 * 6 ? CreateSprite(sheet, true) : nullptr;
    if (!sprite) {
        // The range is tested again to tell the two causes apart: a bad index is logged here, a
        // sheet that did not load is not.
        if (index < 0 || index >= 10 * 6) ge::logWarning("CreateExpressionSprite: expression %d is not on the sheet", index);
        sprite = ge::Sprite::create();
        if (sprite) sprite->setVisible(true);
        return sprite;
    }
    const ge::Size size = sprite->getContentSize();
    spriteHelpersShowCell(sprite, GetExpressionCell(index, size.width, size.height));
    return sprite;
}

ge::Sprite* CreateExpressionSprite100(int index) { return CreateExpressionSprite(index, "express100.png"); }
ge::Sprite* CreateExpressionSprite44(int index) { return CreateExpressionSprite(index, "express44.png"); }
ge::Sprite* CreateExpressionSprite30(int index) { return CreateExpressionSprite(index, "express30.png"); }

ge::Sprite* CreateMemberIcon72(ge::Node* parent, uint32_t memberOrder) {
    return AddSprite(parent, GetMemberIconName(72, memberOrder), true);
}
ge::Sprite* CreateMemberIcon38(ge::Node* parent, uint32_t memberOrder) {
    return AddSprite(parent, GetMemberIconName(38, memberOrder), true);
}
ge::Sprite* CreateMemberIcon32(ge::Node* parent, uint32_t memberOrder) {
    return AddSprite(parent, GetMemberIconName(32, memberOrder), true);
}

ge::Sprite* CreateUserStatusIcon(ge::Node* parent, uint8_t status) {
    return AddSprite(parent, GetUserStatusIconName(status), true);
}

ge::Sprite* CreateMessageTypeIcon(ge::Node* parent, int index) {
    const std::string name = GetMessageTypeIconName(index);
    // An unknown index stops here, before the parent is touched.
    return name.empty() ? nullptr : AddSprite(parent, name, true);
}

namespace {

// The frame of that name from the cache, else the whole image of that file.
ge::SpriteFrame* spriteHelpersFrame(const std::string& name) {
    if (ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(name);
    if (!texture) return nullptr;
    return ge::SpriteFrame::createWithTexture(texture, ge::Rect(ge::Vec2(), texture->getContentSize()));
}

} // namespace

ge::Sprite* CreateClickAnimation() {
    ge::Sprite* sprite = CreateSprite("ani_click0.png", true);
    if (!sprite) return nullptr;
    ge::Animation* animation = ge::Animation::create();
    // From here on a failure returns the still first picture, so the caller loses only the
    // movement.
    if (!animation) return sprite;
    for (const char* name : {"ani_click0.png", "ani_click1.png"}) {
        if (ge::SpriteFrame* frame = spriteHelpersFrame(name)) animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(0.25f);
    // Two frames of 0.25 s make a pass of 0.5 s, and ten passes take 5 s; with the backward half a
    // full cycle lasts 10 s.
    animation->setLoops(10);
    animation->setRestoreOriginalFrame(true);
    ge::Animate* animate = ge::Animate::create(animation);
    ge::Animate* backwards = animate ? animate->reverse() : nullptr;
    // The sequence needs both halves, so neither is started without the other.
    if (!animate || !backwards) return sprite;
    sprite->runAction(ge::RepeatForever::create(ge::Sequence::createWithTwoActions(animate, backwards)));
    return sprite;
}
