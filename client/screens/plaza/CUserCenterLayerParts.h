// Building blocks shared by the user centre's pages: placed sprites, labels and panels, and the
// own user record. Internal to CUserCenterLayer's sources. Main thread only.
#pragma once

#include <cstring>
#include <string>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace usercenter {

const ge::Color4B kLightText = kLobbyCream;
const ge::Color4B kDarkText = kLobbyDarkBrown;

inline tagOwnUserData* OwnUser() {
    CPlazaData* data = CPlazaData::GetInstance();
    return data ? &data->GetOwnUser() : nullptr;
}

// A zero-terminated field of the record, bounded by its size.
inline std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// GB2312 text of the lobby as UTF-8, copied out of the converter's shared buffer.
inline std::string LobbyText(const std::string& gb2312) { return GBK2UTF8(gb2312.c_str()); }

inline ge::Sprite* PlaceSprite(ge::Node* parent, const std::string& name, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::Sprite* sprite = AddSprite(parent, name);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    return sprite;
}

// A panel that only holds other nodes: its touches go to them.
inline ge::ui::Layout* PlaceHolder(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    if (!layout) return nullptr;
    layout->setTouchEnabled(false);
    layout->setAnchorPoint(anchor);
    layout->setPosition(at);
    return layout;
}

inline ge::Label* PlaceLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Vec2& anchor,
                             const ge::Vec2& at, const ge::Color4B& colour, const std::string& text) {
    ge::Label* label = AddLabel(parent, size, true, fontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setTextColor(colour);
    label->setString(text);
    return label;
}

// A nine-slice picture of the size, anchored and placed.
inline ge::ui::Scale9Sprite* PlaceScale9(ge::Node* parent, const std::string& name, const ge::Rect& insets,
                                         const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::ui::Scale9Sprite* picture = AddScale9Sprite(parent, insets, name);
    if (!picture) return nullptr;
    picture->setContentSize(size);
    picture->setAnchorPoint(anchor);
    picture->setPosition(at);
    return picture;
}

} // namespace usercenter
