// ge::LabelBMFont: the older bitmap-font label interface kept on top of ge::Label: a plain node
// whose only child is one inner Label, with the wrapper's content size following the inner
// one's. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Protocols.h"
#include "base/TextAlignment.h"
#include "math/Vec2.h"

namespace ge {

class Label;
class Sprite;

class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
public:
    LabelBMFont();
    // A wrapper with an empty inner label.
    static LabelBMFont* create();
    // Null when the font cannot be loaded.
    static LabelBMFont* create(const std::string& text, const std::string& fontFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    // False, and nothing else changed, when the font cannot be loaded.
    bool initWithString(const std::string& text, const std::string& fontFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    void setString(const std::string& text) override;
    const std::string& getString() const override;
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;
    // The inner label's letter sprite at that index.
    virtual Sprite* getLetter(int index);

    // Loads the font only when the name differs; the content size catches up at the next
    // getContentSize or text change.
    void setFntFile(const std::string& fontFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return fontFile; }
    Label* getInnerLabel() const { return label; }

    std::string getDescription() const override;
    // Takes the inner label's size first.
    const Size& getContentSize() const override;
    // A tag is read as a letter index: the letter sprite, not a child with that tag.
    Node* getChildByTag(int32_t tag) const override;
    // The node's, on the content size as it stands.
    Rect getBoundingBox() const override;
    // The inner label's colour; the wrapper's own stays.
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override;

protected:

    void refreshContentSize();

    std::string fontFile;
    WeakRef<Label> label;  // the only child; null once someone removes and frees it
};

} // namespace ge
