// ge::ui::Button: the push button widget: normal, pressed and disabled looks on nine-slice
// sprites fitted lazily to the button's size, a zoom while pressed, and a title label on top.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/UIWidget.h"

namespace ge {

class Label;
struct Color3B;

namespace ui {

class Scale9Sprite;

class Button : public Widget {
public:
    // How the title draws: a system font by name, or a TrueType file.
    enum class FontType : int32_t { SYSTEM = 0, TTF = 1 };

    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    ~Button() override;

    // Empty names and the already loaded name and type are ignored.
    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // Insets wider or taller than the loaded image lose that direction.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return capInsetsDisabled; }

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled; }

    void setPressedActionEnabled(bool enabled) { pressedActionEnabled = enabled; }
    void setZoomScale(float scale) { zoomScale = scale; }
    float getZoomScale() const { return zoomScale; }

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const;
    // The size is kept in whole points.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(fontSize); }
    // A name the file utilities find is a TrueType file; anything else a system font.
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return fontName; }
    FontType getTitleFontType() const { return fontType; }
    Label* getTitleRenderer() const { return titleRenderer; }

    Scale9Sprite* getRendererNormal() const { return buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return buttonDisabledRenderer; }

    // The larger of the title's and the normal image's extent in each direction.
    virtual Size getNormalSize() const;

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage = "",
                      const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);

    std::string getDescription() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // Public for scripts' new; create() is the usual way in.
    Button();

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // After the title changed.
    void updateContentSize();
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    // Shows exactly the given looks.
    void showLooks(bool normal, bool pressed, bool disabled);

    Scale9Sprite* buttonNormalRenderer = nullptr;   // protected child
    Scale9Sprite* buttonClickedRenderer = nullptr;  // protected child
    Scale9Sprite* buttonDisabledRenderer = nullptr; // protected child
    Label* titleRenderer = nullptr;                 // protected child
    float zoomScale = 0.1f;
    std::string normalFileName;
    std::string clickedFileName;
    std::string disabledFileName;
    bool scale9Enabled = false;
    Rect capInsetsNormal;
    Rect capInsetsPressed;
    Rect capInsetsDisabled;
    TextureResType normalTexType = TextureResType::LOCAL;
    TextureResType pressedTexType = TextureResType::LOCAL;
    TextureResType disabledTexType = TextureResType::LOCAL;
    Size normalTextureSize;
    Size pressedTextureSize;
    Size disabledTextureSize;
    bool pressedActionEnabled = false;
    float normalTextureScaleXInSize = 1.0f;
    float normalTextureScaleYInSize = 1.0f;
    float pressedTextureScaleXInSize = 1.0f;
    float pressedTextureScaleYInSize = 1.0f;
    bool normalTextureLoaded = false;
    bool pressedTextureLoaded = false;
    bool normalTextureAdaptDirty = true;
    bool pressedTextureAdaptDirty = true;
    bool disabledTextureAdaptDirty = true;
    // Records of the last setTitleFontName / setTitleFontSize; a new title draws in the
    // label's own defaults until one of them is called.
    std::string fontName = "Thonburi";
    int32_t fontSize = 10;
    FontType fontType = FontType::SYSTEM;
};

} // namespace ui
} // namespace ge
