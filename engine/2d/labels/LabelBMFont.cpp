// ge::LabelBMFont: the wrapper's calls forwarded to its inner label. Main thread only.
#include "2d/labels/LabelBMFont.h"

#include <new>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/Log.h"

namespace ge {

// Presents one inner label as a plain node: calls are forwarded to the child, and the child's
// content size is copied back to the wrapper. The constructor creates the child and anchors it at
// its origin, so its text starts at the wrapper's own origin. The reference to it is weak, so the
// methods test it before use and getters fall back to an empty value. Text, width, alignment and
// line-break changes copy the size at once, and getContentSize copies it on each read.
LabelBMFont::LabelBMFont() {
    label = Label::create();
    if (label) {
        label->setAnchorPoint(Vec2::ZERO);
        addChild(label);
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Only opacity is set to cascade here; colour reaches the inner label through setColor
    // instead.
    setCascadeOpacityEnabled(true);
}

LabelBMFont* LabelBMFont::create() {
    auto* wrapper = new (std::nothrow) LabelBMFont();
    if (wrapper) wrapper->autorelease();
    return wrapper;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fontFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    return createAutoreleased(new (std::nothrow) LabelBMFont(), [&](LabelBMFont* wrapper) {
        return wrapper->initWithString(text, fontFile, width, alignment, imageOffset);
    });
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& file, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset) {
    if (!label || !label->setBMFontFilePath(file, imageOffset)) {
        logWarning("LabelBMFont: cannot load the font '%s'", file.c_str());
        return false;
    }
    // Remembered so that setFntFile can skip a font with the same name.
    fontFile = file;
    // The fraction is dropped, so 120.7 becomes 120. A width of -1 or less has no defined
    // conversion to unsigned.
    label->setMaxLineWidth(static_cast<unsigned int>(width));
    // The inner call sets both alignments at once, so the vertical one is read back to keep it.
    label->setAlignment(alignment, label->getVerticalAlignment());
    label->setString(text);
    refreshContentSize();
    return true;
}

void LabelBMFont::refreshContentSize() {
    // Without an inner label the wrapper keeps the last size it copied.
    if (label) Node::setContentSize(label->getContentSize());
}

void LabelBMFont::setString(const std::string& text) {
    if (!label) return;
    label->setString(text);
    refreshContentSize();
}

const std::string& LabelBMFont::getString() const {
    // Returned by reference, so the fallback has to outlive the call.
    static const std::string none;
    return label ? label->getString() : none;
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    if (!label) return;
    label->setAlignment(alignment, label->getVerticalAlignment());
    refreshContentSize();
}

void LabelBMFont::setWidth(float width) {
    if (!label) return;
    label->setMaxLineWidth(static_cast<unsigned int>(width));
    refreshContentSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (!label) return;
    label->setLineBreakWithoutSpace(breakWithoutSpace);
    refreshContentSize();
}

void LabelBMFont::setBlendFunc(const BlendFunc& blendFunc) {
    if (label) label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelBMFont::getBlendFunc() const {
    static const BlendFunc none = BlendFunc::ALPHA_PREMULTIPLIED;
    return label ? label->getBlendFunc() : none;
}

Sprite* LabelBMFont::getLetter(int index) { return label ? label->getLetter(index) : nullptr; }

void LabelBMFont::setFntFile(const std::string& file, const Vec2& imageOffset) {
    if (file == fontFile || !label) return;
    fontFile = file;
    label->setBMFontFilePath(file, imageOffset);
}

std::string LabelBMFont::getDescription() const {
    return formatString("<LabelBMFont | Tag = %d, Label = '%s'>", tag, getString().c_str());
}

const Size& LabelBMFont::getContentSize() const {
    // The inner label can be changed directly through getInnerLabel, which the wrapper does not
    // notice, so even this const getter writes the size before reading it.
    const_cast<LabelBMFont*>(this)->refreshContentSize();
    return Node::getContentSize();
}

// getChildByTag(2) therefore answers with getLetter(2); the cast is needed because getLetter is
// not const.
Node* LabelBMFont::getChildByTag(int32_t tag) const { return const_cast<LabelBMFont*>(this)->getLetter(tag); }

Rect LabelBMFont::getBoundingBox() const { return Node::getBoundingBox(); }

void LabelBMFont::setColor(const Color3B& color) {
    if (label) label->setColor(color);
}

void LabelBMFont::setOpacityModifyRGB(bool modify) {
    if (label) label->setOpacityModifyRGB(modify);
    // Also reaches children that were added to the wrapper beside the inner label.
    for (Node* child : children) child->setOpacityModifyRGB(modify);
}

bool LabelBMFont::isOpacityModifyRGB() const { return label && label->isOpacityModifyRGB(); }

} // namespace ge
