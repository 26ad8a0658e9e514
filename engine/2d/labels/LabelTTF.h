// ge::LabelTTF: the older system-font label interface kept on top of ge::Label: a plain node
// whose only child is one inner Label. Changes mark the wrapper's content size stale; a visit,
// getContentSize or getBoundingBox brings it up to date. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/FontDefinition.h"
#include "base/Protocols.h"
#include "base/TextAlignment.h"
#include "math/Size.h"

namespace ge {

class Label;

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    LabelTTF();
    // A wrapper with an empty inner label.
    static LabelTTF* create();
    // Never null but for want of memory: a system font always draws.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition);

    // Always true.
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // Mirror the inner label: the scale becomes -1 or 1, it does not toggle.
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setFontSize(float fontSize);
    float getFontSize() const;
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const;
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const;
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const;
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const;
    void setTextDefinition(const FontDefinition& textDefinition);
    const FontDefinition& getTextDefinition() const;

    // A black shadow; opacity 0 to 1. The update flags are kept for old callers and ignored.
    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool updateTexture = true);
    // Both clear every effect of the inner label, stroke and shadow alike.
    void disableShadow(bool updateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool updateTexture = true);
    void disableStroke(bool updateTexture = true);
    // Leaves the content size as it is.
    void setFontFillColor(const Color3B& tintColor, bool updateTexture = true);

    Label* getInnerLabel() const { return label; }

    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:

    void refreshContentSize() const;

    WeakRef<Label> label;  // the only child; null once someone removes and frees it
    bool contentDirty = false;
};

} // namespace ge
