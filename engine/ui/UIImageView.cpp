// ge::ui::ImageView: the image loaded, scaled or stretched by its insets. Main thread only.
#include "ui/UIImageView.h"

#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/ObjectFactory.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// Shows one image through a single Scale9Sprite kept as a protected child. Loading swaps the image
// at once, but fitting it to the widget is put off: loads and size changes set a dirty flag, and
// adaptRenderers does the scaling or stretching and clears it. Until initRenderer has made the
// sprite, loadTexture returns without storing anything.
constexpr int kImageRendererZ = -1;
constexpr int kImageRendererTag = -1;
const ObjectFactory::TypeInfo imageViewTypeInfoForFactory("ImageView", &ImageView::createInstance);
} // namespace

ImageView* ImageView::create() {
    return createAutoreleased(new (std::nothrow) ImageView(), [](ImageView* made) { return made->init(); });
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    return createAutoreleased(new (std::nothrow) ImageView(),
                              [&](ImageView* made) { return made->init(imageFileName, texType); });
}

Ref* ImageView::createInstance() { return create(); }

ImageView::~ImageView() = default;

bool ImageView::init() {
    if (!Widget::init()) return false;
    imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    // Calls Widget::init directly, since loadTexture records the texture kind itself. An empty
    // name still succeeds and leaves a view without an image.
    if (!Widget::init()) return false;
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const { return "ImageView"; }

Node* ImageView::getVirtualRenderer() { return imageRenderer; }

void ImageView::initRenderer() {
    imageRenderer = Scale9Sprite::create();
    if (!imageRenderer) return;
    // Has to agree with the initial false of scale9Enabled: setScale9Enabled returns early on an
    // unchanged flag and would not correct a difference.
    imageRenderer->setScale9Enabled(false);
    addProtectedChild(imageRenderer, kImageRendererZ, kImageRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    // The kind is compared as well as the name, because one name can stand for a file or for a
    // sprite frame; a change of kind alone reloads.
    if (fileName.empty() || (fileName == textureFile && texType == imageTexType) || !imageRenderer) return;
    textureFile = fileName;
    imageTexType = texType;
    // Re-initialising gives the renderer zero insets; the stored ones come back only with the
    // next setCapInsets or nine-slice switch.
    if (texType == TextureResType::LOCAL) {
        imageRenderer->initWithFile(fileName);
    } else if (texType == TextureResType::PLIST) {
        imageRenderer->initWithSpriteFrameName(fileName);
    }
    // Measured before adaptRenderers fits the sprite to the widget; getVirtualRendererSize reports
    // this value.
    imageTextureSize = imageRenderer->getContentSize();
    updateChildrenDisplayedRGBA();
    updateContentSizeWithTextureSize(imageTextureSize);
    imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect) {
    if (scale9Enabled || !imageRenderer) return;
    if (Sprite* sprite = imageRenderer->getSprite()) sprite->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool enabled) {
    if (scale9Enabled == enabled) return;
    scale9Enabled = enabled;
    if (imageRenderer) imageRenderer->setScale9Enabled(enabled);
    adaptIgnoreSizeToScale9(scale9Enabled);
    // Hands over insets that were stored while the mode was off; when switching off, the renderer
    // is not touched.
    setCapInsets(capInsets);
}

void ImageView::setCapInsets(const Rect& insets) {
    capInsets = insets;
    if (scale9Enabled && imageRenderer) imageRenderer->setCapInsets(insets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    if (scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    // Not reached by a dropped request, so prevIgnoreSize keeps its earlier value then.
    prevIgnoreSize = ignore;
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (!imageRendererAdaptDirty) return;
    imageTextureScaleChangedWithSize();
    imageRendererAdaptDirty = false;
}

void ImageView::imageTextureScaleChangedWithSize() {
    if (!imageRenderer) return;
    if (!scale9Enabled) {
        scaleRendererToContentSize(imageRenderer);
        return;
    }
    // With ignoreSize set the preferred size is left alone, but the sprite is centred either way:
    // a 200 by 80 widget puts it at (100, 40).
    if (!ignoreSize) imageRenderer->setPreferredSize(contentSize);
    imageRenderer->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
}

Widget* ImageView::createCloneInstance() { return create(); }

void ImageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ImageView*>(widget);
    if (!model) return;
    prevIgnoreSize = model->prevIgnoreSize;
    setScale9Enabled(model->scale9Enabled);
    // Has to come before the insets are copied: loading resets the renderer's insets to zero, and
    // setCapInsets then puts the model's in place.
    loadTexture(model->textureFile, model->imageTexType);
    setCapInsets(model->capInsets);
}

} // namespace ui
} // namespace ge
