// ge::LabelTTF: the wrapper's calls forwarded to its inner label, the size kept stale. Main thread.
#include "2d/labels/LabelTTF.h"

#include <new>

#include "2d/labels/Label.h"
#include "base/Log.h"

namespace ge {

// Wraps a system-font label in a node, forwarding text, font, layout and effect calls to it and
// taking its content size back. Setters that may change the layout do not measure anything: they
// raise contentDirty, and the next visit copies the size once before drawing. getContentSize and
// getBoundingBox cannot wait for that, so they copy on each call and leave the flag as it is. The
// inner label is tested before use; without it, setters forward nothing and getters return
// fallbacks.
LabelTTF::LabelTTF() {
    label = Label::create();
    if (label) {
        label->setAnchorPoint(Vec2::ZERO);
        addChild(label);
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Colour and opacity set on the wrapper reach the text by cascading, since neither is
    // forwarded by a method here.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF* LabelTTF::create() {
    auto* wrapper = new (std::nothrow) LabelTTF();
    if (wrapper) wrapper->autorelease();
    return wrapper;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* wrapper = new (std::nothrow) LabelTTF();
    if (!wrapper) return nullptr;
    // The result is not tested because initWithString returns true on every path, even without an
    // inner label.
    wrapper->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    wrapper->autorelease();
    return wrapper;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition) {
    auto* wrapper = new (std::nothrow) LabelTTF();
    if (!wrapper) return nullptr;
    wrapper->initWithStringAndTextDefinition(text, textDefinition);
    wrapper->autorelease();
    return wrapper;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (label) {
        label->setString(text);
        label->setSystemFontSize(fontSize);
        // Fractions are dropped, so 100.9 becomes 100. Sides of -1 or less have no defined
        // conversion to unsigned.
        label->setDimensions(static_cast<unsigned int>(dimensions.width), static_cast<unsigned int>(dimensions.height));
        label->setAlignment(hAlignment, vAlignment);
        label->setSystemFontName(fontName);
    }
    // Set after the inner label has taken all its values; the size is copied at the next visit or
    // size query.
    contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition) {
    if (label) {
        label->setFontDefinition(textDefinition);
        label->setString(text);
    }
    contentDirty = true;
    return true;
}

// [SECTION] Forwarding

void LabelTTF::setString(const std::string& text) {
    if (label) label->setString(text);
    // Marking instead of measuring lets several changes in one frame share a single copy in visit.
    contentDirty = true;
}

const std::string& LabelTTF::getString() const {
    // A static, because the caller receives a reference that must stay valid after the return.
    static const std::string none;
    return label ? label->getString() : none;
}

void LabelTTF::setBlendFunc(const BlendFunc& blendFunc) {
    if (label) label->setBlendFunc(blendFunc);
}

const BlendFunc& LabelTTF::getBlendFunc() const {
    static const BlendFunc none = BlendFunc::ALPHA_PREMULTIPLIED;
    return label ? label->getBlendFunc() : none;
}

void LabelTTF::setFlippedX(bool flippedX) {
    // The flip is the inner label's scale, so it replaces any horizontal scale set on that label
    // and leaves the wrapper's own scale alone. The size is not marked stale.
    if (label) label->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY) {
    if (label) label->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setFontSize(float fontSize) {
    if (label) label->setSystemFontSize(fontSize);
    contentDirty = true;
}

float LabelTTF::getFontSize() const { return label ? label->getSystemFontSize() : 0.0f; }

void LabelTTF::setFontName(const std::string& fontName) {
    if (label) label->setSystemFontName(fontName);
    contentDirty = true;
}

const std::string& LabelTTF::getFontName() const {
    static const std::string none;
    return label ? label->getSystemFontName() : none;
}

void LabelTTF::setDimensions(const Size& dimensions) {
    if (label) label->setDimensions(static_cast<unsigned int>(dimensions.width), static_cast<unsigned int>(dimensions.height));
    contentDirty = true;
}

// Size::ZERO is a lasting object, so the returned reference stays valid without an inner label.
const Size& LabelTTF::getDimensions() const { return label ? label->getDimensions() : Size::ZERO; }

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    // The inner call takes both alignments, so the one not being changed is read back and passed
    // again; setVerticalAlignment does the reverse.
    if (label) label->setAlignment(alignment, label->getVerticalAlignment());
    contentDirty = true;
}

TextHAlignment LabelTTF::getHorizontalAlignment() const {
    return label ? label->getHorizontalAlignment() : TextHAlignment::LEFT;
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    if (label) label->setAlignment(label->getHorizontalAlignment(), alignment);
    contentDirty = true;
}

TextVAlignment LabelTTF::getVerticalAlignment() const {
    return label ? label->getVerticalAlignment() : TextVAlignment::TOP;
}

void LabelTTF::setTextDefinition(const FontDefinition& textDefinition) {
    if (label) label->setFontDefinition(textDefinition);
    contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition() const {
    // Default-constructed once and shared by all wrappers that have lost their inner label.
    static const FontDefinition none;
    return label ? label->getFontDefinition() : none;
}

// [SECTION] Effects

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool) {
    if (label) {
        // The shadow is black, and its opacity is a fraction from 0 to 1 turned into a byte: 0.5
        // gives 127.5, cut to 127. Values outside that range may not fit the byte. The blur also
        // loses its fraction, so 2.8 becomes 2. The unnamed bool is ignored, as in the other
        // effect methods.
        label->enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(shadowOpacity * 255)), shadowOffset,
                            static_cast<int>(shadowBlur));
    }
    contentDirty = true;
}

void LabelTTF::disableShadow(bool) {
    if (label) label->disableEffect();
    contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool) {
    // The outline is fully opaque, and a size of 1.5 is cut to 1.
    if (label) label->enableOutline(Color4B(strokeColor.r, strokeColor.g, strokeColor.b, 255), static_cast<int>(strokeSize));
    contentDirty = true;
}

void LabelTTF::disableStroke(bool) {
    if (label) label->disableEffect();
    contentDirty = true;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool) {
    // A colour does not alter the text's measurements, so contentDirty is left alone.
    if (label) label->setTextColor(Color4B(tintColor.r, tintColor.g, tintColor.b, 255));
}

// [SECTION] Node overrides

void LabelTTF::refreshContentSize() const {
    // Const so that the size getters can call it, hence the cast. The qualified call goes straight
    // to the base setter, and contentDirty is not cleared here.
    if (label) const_cast<LabelTTF*>(this)->Node::setContentSize(label->getContentSize());
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (contentDirty) {
        // Has to come before Node::visit, so that the node is visited with the size of its current
        // text and not that of the previous one.
        refreshContentSize();
        contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

const Size& LabelTTF::getContentSize() const {
    refreshContentSize();
    return Node::getContentSize();
}

Rect LabelTTF::getBoundingBox() const {
    // Refreshed first because the base computes the box from the node's own size, which may still
    // belong to an earlier text.
    refreshContentSize();
    return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const {
    // Without an inner label this prints an empty font name, a size of zero and an empty text,
    // through the getters' fallbacks.
    return formatString("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>", getFontName().c_str(),
                        static_cast<double>(getFontSize()), getString().c_str());
}

} // namespace ge
