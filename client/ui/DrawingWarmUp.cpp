// The warm-up tree: pictures made from bytes, so that it needs no art of its own.
#include "client/ui/DrawingWarmUp.h"

#include <cstdint>
#include <vector>

#include "2d/effects/ClippingNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "math/BlendFunc.h"
#include "client/ui/WidgetHelpers.h"
#include "renderer/Texture2D.h"
#include "ui/UILayout.h"

namespace {

constexpr int kSide = 4;

// A texture of width x height of white at that alpha, premultiplied; null when it cannot be
// made. The software rasteriser builds its code apart for sides that are powers of two and
// sides that are not, and the sheets have both kinds: the pictures below come in each.
ge::Texture2D* CreatePlainTexture(uint8_t alpha, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, alpha);
    auto* texture = new ge::Texture2D();
    if (texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, width, height,
                              ge::Size(static_cast<float>(width), static_cast<float>(height))))
        return texture;
    texture->release();
    return nullptr;
}

// A picture blended as the sheets' pictures are (fully opaque, it draws with blending off).
ge::Sprite* CreatePlainSprite(uint8_t alpha, int width = kSide, int height = kSide) {
    ge::Texture2D* texture = CreatePlainTexture(alpha, width, height);
    if (!texture) return nullptr;
    ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
    texture->release();
    if (sprite && alpha < 255) sprite->setBlendFunc(ge::BlendFunc::ALPHA_PREMULTIPLIED);
    return sprite;
}

void Add(ge::Node* parent, ge::Node* child, float x, float y) {
    if (!child) return;
    child->setPosition(x, y);
    parent->addChild(child);
}

// A clipping panel with a picture and text inside (the stencil's own states, and drawing
// through it); its stencil is filled with the blending the draw before it left.
ge::Node* CreateClippedPanel(int pictureWidth, int pictureHeight) {
    ge::ui::Layout* panel = ge::ui::Layout::create();
    if (!panel) return nullptr;
    panel->setContentSize(ge::Size(kSide * 2, kSide * 2));
    panel->setClippingEnabled(true);
    Add(panel, CreatePlainSprite(128, pictureWidth, pictureHeight), kSide, kSide);
    if (ge::Label* text = CreateLabel(ge::Size())) {
        text->setString("0");
        Add(panel, text, kSide, kSide);
    }
    return panel;
}

} // namespace

ge::Node* CreateDrawingWarmUp() {
    ge::Node* root = ge::Node::create();
    if (!root) return nullptr;
    // Translucent and opaque pictures, in the three kinds of sides; an opaque tinted one takes
    // the tinted quads' program.
    Add(root, CreatePlainSprite(128), kSide, kSide);
    Add(root, CreatePlainSprite(128, 5, 3), kSide, kSide * 2);
    Add(root, CreatePlainSprite(128, 4, 3), kSide, kSide * 3);
    Add(root, CreatePlainSprite(255), kSide * 3, kSide);
    Add(root, CreatePlainSprite(255, 5, 3), kSide * 3, kSide * 2);
    if (ge::Sprite* tinted = CreatePlainSprite(255)) {
        tinted->setColor(ge::Color3B(200, 100, 50));
        Add(root, tinted, kSide * 3, kSide * 3);
    }
    // Text in the lobby font, then a panel filled after it.
    if (ge::Label* text = CreateLabel(ge::Size())) {
        text->setString("0");
        Add(root, text, 0, kSide * 8);
    }
    Add(root, CreateClippedPanel(5, 3), kSide * 5, 0);
    // Digits from a picture (a char map's own program), lines drawn by a draw node, then a
    // panel filled after a premultiplied draw.
    if (ge::Texture2D* digits = CreatePlainTexture(128, 10, 5)) {
        ge::Label* number = ge::Label::createWithCharMap(digits, 5, 5, '0');
        digits->release();
        if (number) {
            number->setBlendFunc(ge::BlendFunc::ALPHA_PREMULTIPLIED);
            number->setString("01");
            Add(root, number, 0, kSide * 10);
        }
    }
    if (ge::DrawNode* lines = ge::DrawNode::create()) {
        lines->drawSegment(ge::Vec2(0, 0), ge::Vec2(kSide * 2, 0), 2, ge::Color4F(1, 1, 1, 0.5f));
        Add(root, lines, 0, kSide * 12);
    }
    Add(root, CreateClippedPanel(kSide, kSide), kSide * 8, 0);
    // A clipping node whose stencil is a picture (a switch's mask).
    if (ge::Sprite* mask = CreatePlainSprite(128, 5, 3)) {
        if (ge::ClippingNode* clip = ge::ClippingNode::create(mask)) {
            Add(clip, CreatePlainSprite(128, 5, 3), 0, 0);
            Add(root, clip, kSide * 11, kSide);
        }
    }
    return root;
}
