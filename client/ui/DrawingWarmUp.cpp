// The warm-up tree: pictures made from bytes, so that it needs no art of its own.
#include "client/ui/DrawingWarmUp.h"

#include <cstdint>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "math/BlendFunc.h"
#include "client/ui/WidgetHelpers.h"
#include "renderer/Texture2D.h"
#include "ui/UILayout.h"

namespace {

constexpr int kSide = 4;

// A picture of kSide x kSide of white at that alpha, premultiplied and blended as the sheets'
// pictures are (fully opaque, it draws with blending off); null when it cannot be made.
ge::Sprite* CreatePlainSprite(uint8_t alpha) {
    uint8_t pixels[kSide * kSide * 4];
    for (int i = 0; i < kSide * kSide; ++i) {
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = alpha;
        pixels[i * 4 + 3] = alpha;
    }
    auto* texture = new ge::Texture2D();
    const bool made = texture->initWithData(pixels, sizeof pixels, ge::Texture2D::PixelFormat::RGBA8888, kSide,
                                            kSide, ge::Size(kSide, kSide));
    ge::Sprite* sprite = made ? ge::Sprite::createWithTexture(texture) : nullptr;
    texture->release();
    if (sprite && alpha < 255) sprite->setBlendFunc(ge::BlendFunc::ALPHA_PREMULTIPLIED);
    return sprite;
}

} // namespace

ge::Node* CreateDrawingWarmUp() {
    ge::Node* root = ge::Node::create();
    if (!root) return nullptr;
    if (ge::Sprite* blended = CreatePlainSprite(128)) {
        blended->setPosition(kSide, kSide);
        root->addChild(blended);
    }
    if (ge::Sprite* opaque = CreatePlainSprite(255)) {
        opaque->setPosition(kSide * 3, kSide);
        root->addChild(opaque);
    }
    if (ge::Label* text = CreateLabel(ge::Size())) {
        text->setString("0");
        text->setPosition(0, kSide * 8);
        root->addChild(text);
    }
    if (ge::ui::Layout* panel = ge::ui::Layout::create()) {
        panel->setContentSize(ge::Size(kSide * 2, kSide * 2));
        panel->setClippingEnabled(true);
        panel->setPosition(ge::Vec2(kSide * 5, 0));
        if (ge::Sprite* inside = CreatePlainSprite(128)) {
            inside->setPosition(kSide, kSide);
            panel->addChild(inside);
        }
        root->addChild(panel);
    }
    return root;
}
