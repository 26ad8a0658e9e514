// ge::ui::TextAtlas: the character-map label renderer and its text. Main thread only.
#include "ui/UITextAtlas.h"

#include <cstdint>
#include <new>

#include "2d/labels/Label.h"
#include "base/Create.h"
#include "base/ObjectFactory.h"

namespace ge {
namespace ui {

namespace {
// Shows text with cells cut from an image, through a Label kept as a protected child. setProperty
// stores the text, image name, cell size and start character and hands them to the label, while
// setString changes the text alone. Both report the label's measured size to the widget and raise
// a flag, and adaptRenderers then rescales the label. A clone is rebuilt from the stored values,
// so they have to stay in step with what the label was given.
constexpr int kTextAtlasRendererZ = -1;
constexpr int kTextAtlasRendererTag = -1;
const ObjectFactory::TypeInfo textAtlasTypeInfoForFactory("TextAtlas", &TextAtlas::createInstance);
} // namespace

TextAtlas* TextAtlas::create() {
    // The nothrow form hands the helper a null pointer instead of throwing when memory runs out.
    return createAutoreleased(new (std::nothrow) TextAtlas(), [](TextAtlas* made) { return made->init(); });
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* widget = create();
    if (widget) widget->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return widget;
}

Ref* TextAtlas::createInstance() { return create(); }

TextAtlas::~TextAtlas() = default;

std::string TextAtlas::getDescription() const { return "TextAtlas"; }

Node* TextAtlas::getVirtualRenderer() { return labelAtlasRenderer; }

Size TextAtlas::getVirtualRendererSize() const {
    return labelAtlasRenderer ? labelAtlasRenderer->getContentSize() : Size::ZERO;
}

void TextAtlas::initRenderer() {
    labelAtlasRenderer = Label::create();
    if (!labelAtlasRenderer) return;
    // With the anchor in its middle, the label is placed and scaled around its own centre.
    labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(labelAtlasRenderer, kTextAtlasRendererZ, kTextAtlasRendererTag);
}

void TextAtlas::setProperty(const std::string& value, const std::string& charMapFile, int width, int height,
                            const std::string& startChar) {
    // Stored before the label is checked, so getString and cloning still have the values when
    // there is no label.
    stringValue = value;
    charMapFileName = charMapFile;
    itemWidth = width;
    itemHeight = height;
    startCharMap = startChar;
    if (!labelAtlasRenderer) return;
    // Maps made for this signed-char reading start above 127 with a negative code.
    const int firstCode = startChar.empty() ? 0 : static_cast<int>(static_cast<int8_t>(startChar[0]));
    // A start of "0" gives 48, a first byte of 200 gives -56, and an empty string gives 0. The map
    // is set before the string so that the size read below is measured with the new cells.
    labelAtlasRenderer->setCharMap(charMapFile, width, height, firstCode);
    labelAtlasRenderer->setString(value);
    updateContentSizeWithTextureSize(labelAtlasRenderer->getContentSize());
    labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::setString(const std::string& value) {
    // Compared with the label's text, not with stringValue. Without a label the call changes
    // nothing.
    if (!labelAtlasRenderer || value == labelAtlasRenderer->getString()) return;
    stringValue = value;
    labelAtlasRenderer->setString(value);
    updateContentSizeWithTextureSize(labelAtlasRenderer->getContentSize());
    labelAtlasRendererAdaptDirty = true;
}

const std::string& TextAtlas::getString() const {
    // The label's text is what is shown, so it wins; the stored copy answers only when there is no
    // label.
    return labelAtlasRenderer ? labelAtlasRenderer->getString() : stringValue;
}

int TextAtlas::getStringLength() const { return labelAtlasRenderer ? labelAtlasRenderer->getStringLength() : 0; }

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    // A new widget size makes the label's scale stale; the fit itself waits for adaptRenderers.
    labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers() {
    if (!labelAtlasRendererAdaptDirty) return;
    scaleRendererToContentSize(labelAtlasRenderer);
    labelAtlasRendererAdaptDirty = false;
}

Widget* TextAtlas::createCloneInstance() { return create(); }

void TextAtlas::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextAtlas*>(widget);
    if (!model) return;
    // One call carries map and text together. It reads the model's stored values rather than its
    // label, so a model without a label can be cloned too.
    setProperty(model->stringValue, model->charMapFileName, model->itemWidth, model->itemHeight, model->startCharMap);
}

} // namespace ui
} // namespace ge
