// ge::ui::Slider: the horizontal slider widget: a bar, a progress image growing from the left
// with the value, and a ball (normal, pressed, disabled) that a touch picks up and drags. The
// value is a whole percent, 0 to 100. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/UIWidget.h"

namespace ge {

class Sprite;

namespace ui {

class Scale9Sprite;

class Slider : public Widget {
public:
    enum class EventType : int32_t { ON_PERCENTAGE_CHANGED = 0 };
    using ccSliderCallback = std::function<void(Ref*, EventType)>;

    static Slider* create();
    static Ref* createInstance();
    ~Slider() override;

    // Empty names are ignored.
    void loadBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                              TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return capInsetsBarRenderer; }
    // The names are spelled so in the scripts' and editor files' interface.
    void setCapInsetProgressBarRebderer(const Rect& capInsets);
    const Rect& getCapInsetsProgressBarRebderer() const { return capInsetsProgressBarRenderer; }

    // Clamped to 0..100; sends no event.
    void setPercent(int percent);
    int getPercent() const { return percent; }

    void addEventListener(const ccSliderCallback& callback) { eventCallback = callback; }

    // [SECTION] Widget overrides
    std::string getDescription() const override;
    bool init() override;
    // Only the ball's normal image picks the slider up, wherever the ball is.
    bool hitTest(const Vec2& worldPoint) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    // Replaces the widget's: no highlight change, no propagation, no moved event.
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // The renderers, for inspection.
    Scale9Sprite* getBarRenderer() const { return barRenderer; }
    Scale9Sprite* getProgressBarRenderer() const { return progressBarRenderer; }
    Node* getBallRenderer() const { return slidBallRenderer; }
    Sprite* getBallNormalRenderer() const { return slidBallNormalRenderer; }
    Sprite* getBallPressedRenderer() const { return slidBallPressedRenderer; }
    Sprite* getBallDisabledRenderer() const { return slidBallDisabledRenderer; }
    float getBarLength() const { return barLength; }

    // Public for scripts' new; create() is the usual way in.
    Slider();

protected:
    void onSizeChanged() override;
    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    // The percent a node-space x stands for, before clamping.
    int getPercentWithBallPos(float px) const;
    void percentChangedEvent();

    Scale9Sprite* barRenderer = nullptr;          // protected child
    Scale9Sprite* progressBarRenderer = nullptr;  // protected child
    Size progressBarTextureSize;
    Sprite* slidBallNormalRenderer = nullptr;     // children of the ball holder
    Sprite* slidBallPressedRenderer = nullptr;
    Sprite* slidBallDisabledRenderer = nullptr;
    Node* slidBallRenderer = nullptr;             // protected child
    float barLength = 0.0f;
    int percent = 0;
    bool scale9Enabled = false;
    std::string textureFile;
    std::string progressBarTextureFile;
    std::string slidBallNormalTextureFile;
    std::string slidBallPressedTextureFile;
    std::string slidBallDisabledTextureFile;
    Rect capInsetsBarRenderer;
    Rect capInsetsProgressBarRenderer;
    ccSliderCallback eventCallback;
    TextureResType barTexType = TextureResType::LOCAL;
    TextureResType progressBarTexType = TextureResType::LOCAL;
    TextureResType ballNTexType = TextureResType::LOCAL;
    TextureResType ballPTexType = TextureResType::LOCAL;
    TextureResType ballDTexType = TextureResType::LOCAL;
    bool barRendererAdaptDirty = true;
    bool progressBarRendererDirty = true;
};

} // namespace ui
} // namespace ge
