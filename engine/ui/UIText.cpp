// ge::ui::Text: the label renderer's font, text, alignment and effects. Main thread only.
#include "ui/UIText.h"

#include <new>

#include "2d/labels/Label.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make text widgets by class name.
const ObjectFactory::TypeInfo textTypeInfoForFactory("Text", &Text::createInstance);

// Draws a text widget through one Label held as a protected child. Setters that can change the
// label's size pass the value on, measure the label, report that size to
// updateContentSizeWithTextureSize and set labelRendererAdaptDirty; adaptRenderers later fits the
// label and clears the flag. The field type records whether a system font or a TrueType file is in
// use, and both font setters depend on it. The label can be null when its creation fails, so the
// methods check it before use.
constexpr int32_t kTextRendererZ = -1;
constexpr int32_t kTextRendererTag = -1;

// An empty name or a missing FileUtils counts as no file, which makes setFontName treat the name
// as a system font.
bool textFontFileExists(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return files && !name.empty() && files->isFileExist(name);
}
} // namespace

Text* Text::create() {
    auto* text = new (std::nothrow) Text();
    if (!text) return nullptr;
    if (!text->init()) {
        // Not autoreleased yet, so a plain delete is the right way to drop it here. After
        // autorelease below, the caller must retain the widget or add it to a parent to keep it.
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, int fontSize) {
    auto* text = new (std::nothrow) Text();
    if (!text) return nullptr;
    if (!text->init(textContent, fontName, fontSize)) {
        delete text;
        return nullptr;
    }
    text->autorelease();
    return text;
}

Ref* Text::createInstance() { return create(); }

Text::~Text() = default;

bool Text::init() { return Widget::init(); }

bool Text::init(const std::string& textContent, const std::string& name, int size) {
    if (!Widget::init()) return false;
    setString(textContent);
    // The name goes before the size because it settles type, and type picks the branch in
    // setFontSize. With a font file and size 24, the label is first configured at the stored
    // default of 10, then at 24.
    setFontName(name);
    setFontSize(size);
    return true;
}

std::string Text::getDescription() const { return "Label"; }

void Text::initRenderer() {
    labelRenderer = Label::create();
    if (labelRenderer) addProtectedChild(labelRenderer, kTextRendererZ, kTextRendererTag);
}

Node* Text::getVirtualRenderer() { return labelRenderer; }

Size Text::getVirtualRendererSize() const { return labelRenderer ? labelRenderer->getContentSize() : Size::ZERO; }

// [SECTION] Text and font

void Text::setString(const std::string& text) {
    // The text already shown returns early, which spares a new layout and a new fit.
    if (!labelRenderer || text == labelRenderer->getString()) return;
    labelRenderer->setString(text);
    updateContentSizeWithTextureSize(labelRenderer->getContentSize());
    labelRendererAdaptDirty = true;
}

const std::string& Text::getString() const {
    // Gives the returned reference something that outlives the call when there is no label.
    static const std::string noText;
    return labelRenderer ? labelRenderer->getString() : noText;
}

int Text::getStringLength() const { return labelRenderer ? labelRenderer->getStringLength() : 0; }

void Text::setFontName(const std::string& name) {
    if (!labelRenderer) return;
    if (textFontFileExists(name)) {
        // Starts from the label's present config, so settings other than the path and size carry
        // over.
        TTFConfig config = labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = fontSize;
        if (labelRenderer->setTTFConfig(config)) {
            type = Type::TTF;
        } else {
            // The label fell back to its default system font; later sizes must go there too.
            logWarning("Text: '%s' is not a usable TrueType font", name.c_str());
            type = Type::SYSTEM;
        }
    } else {
        labelRenderer->setSystemFontName(name);
        // type still holds the previous kind here, so this test has to run before the assignment
        // below. It is true only when a TrueType font is being left for a system one.
        if (type == Type::TTF) labelRenderer->requestSystemFontRefresh();
        type = Type::SYSTEM;
    }
    // Kept as asked for even when the file was refused, so getFontName and clones see the
    // requested name.
    fontName = name;
    updateContentSizeWithTextureSize(labelRenderer->getContentSize());
    labelRendererAdaptDirty = true;
}

void Text::setFontSize(int size) {
    if (!labelRenderer) return;
    if (type == Type::TTF) {
        TTFConfig config = labelRenderer->getTTFConfig();
        config.fontSize = size;
        labelRenderer->setTTFConfig(config);
    } else {
        labelRenderer->setSystemFontSize(static_cast<float>(size));
    }
    // Stored for later as well: setFontName builds its TrueType config from this value.
    fontSize = size;
    updateContentSizeWithTextureSize(labelRenderer->getContentSize());
    labelRendererAdaptDirty = true;
}

// [SECTION] Text area, alignment and colour

void Text::setTextAreaSize(const Size& size) {
    if (!labelRenderer) return;
    // The casts drop fractions, so a width of 120.8 becomes 120.
    labelRenderer->setDimensions(static_cast<unsigned int>(size.width), static_cast<unsigned int>(size.height));
    // While the widget follows its content's size, the area goes to the label alone and customSize
    // keeps its value.
    if (!ignoreSize) customSize = size;
    updateContentSizeWithTextureSize(labelRenderer->getContentSize());
    labelRendererAdaptDirty = true;
}

const Size& Text::getTextAreaSize() const { return labelRenderer ? labelRenderer->getDimensions() : Size::ZERO; }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    // The label takes both alignments in one call, so the other axis is read back and passed in
    // unchanged.
    if (labelRenderer) labelRenderer->setAlignment(alignment, labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return labelRenderer ? labelRenderer->getHorizontalAlignment() : TextHAlignment::LEFT;
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    if (labelRenderer) labelRenderer->setAlignment(labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return labelRenderer ? labelRenderer->getVerticalAlignment() : TextVAlignment::TOP;
}

void Text::setTextColor(const Color4B& color) {
    if (labelRenderer) labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const { return labelRenderer ? labelRenderer->getTextColor() : Color4B::WHITE; }

// [SECTION] Effects

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    if (labelRenderer) labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    if (labelRenderer) labelRenderer->enableOutline(outlineColor, outlineSize);
}

void Text::enableGlow(const Color4B& glowColor) {
    // type is tested at the time of the call and nothing is remembered: a glow asked for under a
    // system font does not appear when a TrueType font is set later.
    if (labelRenderer && type == Type::TTF) labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect() {
    if (labelRenderer) labelRenderer->disableEffect();
}

// [SECTION] Fitting and press looks

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    labelRendererAdaptDirty = true;
}

void Text::adaptRenderers() {
    // Setters and resizes only raise the flag, so several changes between two calls cost one fit.
    if (!labelRendererAdaptDirty) return;
    labelScaleChangedWithSize();
    labelRendererAdaptDirty = false;
}

void Text::labelScaleChangedWithSize() {
    if (!labelRenderer) return;
    if (ignoreSize) {
        // 0 by 0 clears any area set earlier, so the label takes its own size, drawn unscaled.
        labelRenderer->setDimensions(0, 0);
        labelRenderer->setScale(1.0f);
        normalScaleValueX = normalScaleValueY = 1.0f;
    } else {
        // The label is laid out in the widget's box first and measured only afterwards, because
        // the new dimensions can change its size. Scaling then covers what difference is left.
        labelRenderer->setDimensions(static_cast<unsigned int>(contentSize.width),
                                     static_cast<unsigned int>(contentSize.height));
        const Size textureSize = labelRenderer->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            // Nothing to measure: never divide, and leave the label where it was.
            labelRenderer->setScale(1.0f);
            return;
        }
        // A box of 200 by 50 with a label measuring 100 by 50 gives scales of 2 and 1. They are
        // saved as well as applied, since the press handlers need them to return to the unpressed
        // look.
        normalScaleValueX = contentSize.width / textureSize.width;
        normalScaleValueY = contentSize.height / textureSize.height;
        labelRenderer->setScaleX(normalScaleValueX);
        labelRenderer->setScaleY(normalScaleValueY);
    }
    labelRenderer->setPosition(contentSize.width / 2.0f, contentSize.height / 2.0f);
}

void Text::onPressStateChangedToNormal() {
    if (!touchScaleChangeEnabled || !labelRenderer) return;
    labelRenderer->setScaleX(normalScaleValueX);
    labelRenderer->setScaleY(normalScaleValueY);
}

void Text::onPressStateChangedToPressed() {
    if (!touchScaleChangeEnabled || !labelRenderer) return;
    // The offset is added, not multiplied: with the default 0.5, a scale of 1 becomes 1.5 and a
    // scale of 2 becomes 2.5. Unequal axis scales therefore grow by different proportions.
    labelRenderer->setScaleX(normalScaleValueX + onSelectedScaleOffset);
    labelRenderer->setScaleY(normalScaleValueY + onSelectedScaleOffset);
}

// Disabling leaves the label's scale as it is.
void Text::onPressStateChangedToDisabled() {}

// [SECTION] Cloning

Widget* Text::createCloneInstance() { return create(); }

void Text::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Text*>(widget);
    // A widget of another class, a null pointer or a model without a label copies nothing.
    if (!model || !model->labelRenderer) return;
    setFontName(model->fontName);
    setFontSize(model->fontSize);
    setString(model->getString());
    setTouchScaleChangeEnabled(model->touchScaleChangeEnabled);
    setTextHorizontalAlignment(model->labelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(model->labelRenderer->getVerticalAlignment());
    // The text area can change the content size, so the model's own content size is set after it
    // and has the last word.
    setTextAreaSize(model->labelRenderer->getDimensions());
    setContentSize(model->getContentSize());
}

} // namespace ui
} // namespace ge
