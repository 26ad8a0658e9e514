// ge::ui::Text: the widget form of a text label, drawn by a ge::Label held as its renderer,
// with a system font or a TrueType file, a text area, alignment and an optional grow while
// pressed. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/TextAlignment.h"
#include "math/Color.h"
#include "math/Size.h"
#include "ui/UIWidget.h"

namespace ge {

class Label;

namespace ui {

class Text : public Widget {
public:
    enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

    static Text* create();
    // Null when initialisation fails.
    static Text* create(const std::string& textContent, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    ~Text() override;

    virtual bool init(const std::string& textContent, const std::string& fontName, int fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const;
    // Characters the label lays out.
    int getStringLength() const;

    // An existing file is taken as a TrueType font at the stored size; anything else is a
    // system font name.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName; }
    void setFontSize(int size);
    int getFontSize() const { return fontSize; }
    Type getType() const { return type; }

    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;

    // Forwarded to the label; a glow only for a TrueType font.
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    void enableGlow(const Color4B& glowColor);
    void disableEffect();

    void setTouchScaleChangeEnabled(bool enabled) { touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return touchScaleChangeEnabled; }

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // Public for scripts' new; create() is the usual way in.
    Text() = default;

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Fits the label to the content size (or lets it take its own size when ignoring it).
    void labelScaleChangedWithSize();

    bool touchScaleChangeEnabled = false;
    float normalScaleValueX = 1.0f;
    float normalScaleValueY = 1.0f;
    std::string fontName = "Thonburi";
    int32_t fontSize = 10;
    float onSelectedScaleOffset = 0.5f;
    Label* labelRenderer = nullptr;  // a protected child
    bool labelRendererAdaptDirty = true;
    Type type = Type::SYSTEM;
};

} // namespace ui
} // namespace ge
