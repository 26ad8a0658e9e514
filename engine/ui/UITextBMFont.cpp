// ge::ui::TextBMFont: the bitmap-font label renderer and its text. Main thread only.
#include "ui/UITextBMFont.h"

#include <new>

#include "2d/labels/Label.h"
#include "base/Create.h"
#include "base/ObjectFactory.h"

namespace ge {
namespace ui {

namespace {
// Shows text in a bitmap font through a Label kept as a protected child. Text and font may arrive
// in either order: setString remembers the text and stops there until fntFileHasInit is set, and
// setFntFile sets it and then shows what was remembered. Text that reaches the label updates the
// widget's size and raises the flag that makes adaptRenderers rescale the label.
constexpr int kTextBMFontRendererZ = -1;
constexpr int kTextBMFontRendererTag = -1;
const ObjectFactory::TypeInfo textBMFontTypeInfoForFactory("TextBMFont", &TextBMFont::createInstance);
} // namespace

TextBMFont* TextBMFont::create() {
    return createAutoreleased(new (std::nothrow) TextBMFont(), [](TextBMFont* made) { return made->init(); });
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename) {
    TextBMFont* widget = create();
    if (widget) {
        // With the font in place first, the text goes straight to the label. If the filename is
        // empty, the text is only remembered.
        widget->setFntFile(filename);
        widget->setString(text);
    }
    return widget;
}

Ref* TextBMFont::createInstance() { return create(); }

TextBMFont::~TextBMFont() = default;

std::string TextBMFont::getDescription() const { return "TextBMFont"; }

Node* TextBMFont::getVirtualRenderer() { return labelBMFontRenderer; }

Size TextBMFont::getVirtualRendererSize() const {
    return labelBMFontRenderer ? labelBMFontRenderer->getContentSize() : Size::ZERO;
}

void TextBMFont::initRenderer() {
    labelBMFontRenderer = Label::create();
    if (labelBMFontRenderer) addProtectedChild(labelBMFontRenderer, kTextBMFontRendererZ, kTextBMFontRendererTag);
}

void TextBMFont::setFntFile(const std::string& fileName) {
    if (fileName.empty() || !labelBMFontRenderer) return;
    fntFileName = fileName;
    labelBMFontRenderer->setBMFontFilePath(fileName, Vec2::ZERO);
    // Has to be set before the call below, which otherwise stops after storing the text.
    fntFileHasInit = true;
    // Passes the member by reference to a method that assigns it to itself, which std::string
    // allows.
    setString(stringValue);
}

void TextBMFont::setString(const std::string& value) {
    if (!labelBMFontRenderer || value == labelBMFontRenderer->getString()) return;
    stringValue = value;
    if (!fntFileHasInit) return;
    labelBMFontRenderer->setString(value);
    updateContentSizeWithTextureSize(labelBMFontRenderer->getContentSize());
    labelBMFontRendererAdaptDirty = true;
}

// Asks the label, so text that is still only remembered is not counted.
int TextBMFont::getStringLength() const { return labelBMFontRenderer ? labelBMFontRenderer->getStringLength() : 0; }

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers() {
    // The flag lets text changes and resizes that come together share one rescale.
    if (!labelBMFontRendererAdaptDirty) return;
    scaleRendererToContentSize(labelBMFontRenderer);
    labelBMFontRendererAdaptDirty = false;
}

Widget* TextBMFont::createCloneInstance() { return create(); }

void TextBMFont::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextBMFont*>(widget);
    if (!model) return;
    // A model without a font has an empty name here, which does nothing, so the clone also just
    // remembers the text.
    setFntFile(model->fntFileName);
    setString(model->stringValue);
}

} // namespace ui
} // namespace ge
