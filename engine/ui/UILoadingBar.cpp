// ge::ui::LoadingBar: the bar's image cut or shrunk to its percentage. Main thread only.
#include "ui/UILoadingBar.h"

#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// Shows one image from its left or right end up to a percentage. barRendererScaleChangedWithSize
// works out the total length from the content or texture width and scales and places the renderer.
// setPercent uses that length as its gate, then cuts the texture rectangle or, in nine-slice mode,
// sets the preferred width. A size change only sets barRendererAdaptDirty, and adaptRenderers does
// the work later. Until the length is above zero, a percentage is stored without touching the
// image.
constexpr int kLoadingBarRendererZ = -1;
constexpr int kLoadingBarRendererTag = -1;
const ObjectFactory::TypeInfo loadingBarTypeInfoForFactory("LoadingBar", &LoadingBar::createInstance);
} // namespace

LoadingBar* LoadingBar::create() {
    auto* bar = new (std::nothrow) LoadingBar();
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage) {
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(textureName, TextureResType::LOCAL);
        bar->setPercent(percentage);
    }
    return bar;
}

Ref* LoadingBar::createInstance() { return create(); }

LoadingBar::~LoadingBar() = default;

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

Node* LoadingBar::getVirtualRenderer() { return barRenderer; }

void LoadingBar::initRenderer() {
    barRenderer = Scale9Sprite::create();
    if (!barRenderer) return;
    barRenderer->setScale9Enabled(false);
    addProtectedChild(barRenderer, kLoadingBarRendererZ, kLoadingBarRendererTag);
    // The anchor sits on the left edge at mid height, so a change of width leaves that end of the
    // bar in place.
    barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::applyMirror(bool flipped) {
    // Nine-slice mode is not mirrored; there the direction shows only in the anchor and the
    // position.
    if (scale9Enabled || !barRenderer) return;
    if (Sprite* sprite = barRenderer->getSprite()) sprite->setFlippedX(flipped);
}

void LoadingBar::setDirection(int value) {
    if (direction == value) return;
    // Stored before the renderer is checked, so a direction set without a renderer is still
    // reported by getDirection.
    direction = value;
    if (!barRenderer) return;
    const float halfHeight = contentSize.height / 2;
    if (direction == LEFT) {
        barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        barRenderer->setPosition(Vec2(0.0f, halfHeight));
        applyMirror(false);
    } else if (direction == RIGHT) {
        barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        barRenderer->setPosition(Vec2(totalLength, halfHeight));
        applyMirror(true);
    }
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType texType) {
    if (texture.empty() || !barRenderer) return;
    renderBarTexType = texType;
    textureFile = texture;
    if (texType == TextureResType::LOCAL) {
        barRenderer->initWithFile(texture);
    } else if (texType == TextureResType::PLIST) {
        barRenderer->initWithSpriteFrameName(texture);
    }
    // Taken while the image is whole, so setPercent works from the full width each time and
    // successive cuts do not add up.
    barRendererTextureSize = barRenderer->getContentSize();

    if (direction == LEFT) {
        barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        applyMirror(false);
    } else if (direction == RIGHT) {
        barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        applyMirror(true);
    }
    barRenderer->setCapInsets(capInsets);
    updateChildrenDisplayedRGBA();
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(barRendererTextureSize);
    // The content size is updated after the arrangement above, so the flag has adaptRenderers
    // arrange again with the size that results.
    barRendererAdaptDirty = true;
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (scale9Enabled == enabled) return;
    scale9Enabled = enabled;
    if (barRenderer) barRenderer->setScale9Enabled(enabled);
    adaptIgnoreSizeToScale9(scale9Enabled);
    setCapInsets(capInsets);
    setPercent(percent);
}

void LoadingBar::setCapInsets(const Rect& insets) {
    capInsets = insets;
    if (scale9Enabled && barRenderer) barRenderer->setCapInsets(insets);
}

void LoadingBar::setPercent(float value) {
    // Not a number has no place within 0 to 100: the bar stays as it is.
    if (std::isnan(value)) return;
    if (value > 100.0f) value = 100.0f;
    if (value < 0.0f) value = 0.0f;
    // Clamping comes before this test, so 150 on a bar already at 100 changes nothing.
    if (value == percent) return;
    percent = value;
    if (totalLength <= 0.0f || !barRenderer) return;
    if (scale9Enabled) {
        setScale9Scale();
        return;
    }
    if (Sprite* sprite = barRenderer->getSprite()) {
        // The rectangle keeps its origin: the image is cut, not squeezed.
        Rect rect = sprite->getTextureRect();
        // A texture 200 wide at 25 percent gives a rectangle 50 wide; the height is kept.
        rect.size.width = barRendererTextureSize.width * (percent / 100.0f);
        sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
    }
}

void LoadingBar::setScale9Scale() {
    if (!barRenderer) return;
    // A length of 300 at 40 percent gives a preferred width of 120.
    barRenderer->setPreferredSize(Size(percent / 100.0f * totalLength, contentSize.height));
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
    // Nine-slice mode always sizes the bar by its content size.
    if (scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    prevIgnoreSize = ignore;
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
    if (!barRendererAdaptDirty) return;
    barRendererScaleChangedWithSize();
    barRendererAdaptDirty = false;
}

void LoadingBar::barRendererScaleChangedWithSize() {
    if (!barRenderer) return;
    const Size size = contentSize;
    // Here only the length follows the content width; the renderer's scale is left alone.
    if (unifySize) {
        totalLength = size.width;
    } else if (ignoreSize) {
        if (!scale9Enabled) {
            totalLength = barRendererTextureSize.width;
            barRenderer->setScale(1.0f);
        }
    } else {
        totalLength = size.width;
        if (scale9Enabled) {
            setScale9Scale();
        } else {
            const Size textureSize = barRendererTextureSize;
            // An image without width or height would mean dividing by zero below, so the scale
            // falls back to 1 and the position is not touched.
            if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
                barRenderer->setScale(1.0f);
                return;
            }
            // A 200 by 20 texture in a 300 by 40 bar is scaled by 1.5 across and 2 up.
            barRenderer->setScaleX(size.width / textureSize.width);
            barRenderer->setScaleY(size.height / textureSize.height);
        }
    }
    if (direction == LEFT) {
        barRenderer->setPosition(Vec2(0.0f, size.height * 0.5f));
    } else if (direction == RIGHT) {
        // The right anchor stands at the end of the length, so a shorter bar stays attached to the
        // right end.
        barRenderer->setPosition(Vec2(totalLength, size.height * 0.5f));
    }
}

Widget* LoadingBar::createCloneInstance() { return create(); }

void LoadingBar::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<LoadingBar*>(widget);
    if (!model) return;
    prevIgnoreSize = model->prevIgnoreSize;
    setScale9Enabled(model->scale9Enabled);
    // Loading must come before the percentage and the direction: it sets the total length, without
    // which setPercent leaves the image uncut and a right-hand bar would be placed at 0.
    loadTexture(model->textureFile, model->renderBarTexType);
    setCapInsets(model->capInsets);
    setPercent(model->percent);
    setDirection(model->direction);
}

} // namespace ui
} // namespace ge
