// ge::extension::ControlButton: a push button with a title label and a nine-slice background,
// each settable per control state, laid out around the current label; zooms while pressed
// and turns touches into control events. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Map.h"
#include "base/RefPtr.h"
#include "extensions/controls/Control.h"
#include "math/Color.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

namespace ui {
class Scale9Sprite;
}
class SpriteFrame;

namespace extension {

class ControlButton : public Control {
public:
    // The tag of the zoom action, so that a new press replaces a running zoom.
    static constexpr int32_t kZoomActionTag = static_cast<int32_t>(0xCCCB0001u);

    // Empty "Helvetica" 12 label on an empty nine-slice sprite; null when init fails.
    static ControlButton* create();
    // Null when the label is null (refused by the initialiser).
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    // Empty "Arial" 30 label.
    static ControlButton* create(ui::Scale9Sprite* sprite);

    ~ControlButton() override;

    // [SECTION] Per-state looks
    // Each getter falls back to the NORMAL entry, then to empty / white / null.
    virtual std::string getTitleForState(State state);
    // An empty title removes the entry, so the state falls back to the normal title.
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    // Null only removes the state's label.
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    // Null only removes the state's background.
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);

    virtual void setMargins(int marginH, int marginV);

    // [SECTION] Initialisers
    // The label must be a node; one without the label protocol gives an empty normal title.
    virtual bool initWithLabelAndBackground(Node* label, ui::Scale9Sprite* backgroundSprite);
    virtual bool initWithBackground(ui::Scale9Sprite* sprite);
    virtual bool initWithTitleFontAndSize(const std::string& title, const std::string& fontName, float fontSize);

    // [SECTION] Fields
    virtual const Color3B& getCurrentTitleColor() const { return currentTitleColor; }
    virtual Node* getTitleLabel() const { return titleLabel; }
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return backgroundSprite; }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return preferredSize; }
    // 0 x 0 turns background adjustment on; any other size turns it off and sizes every
    // background to it.
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return zoomOnTouchDown; }
    virtual void setZoomOnTouchDown(bool zoom) { zoomOnTouchDown = zoom; }
    virtual float getScaleRatio() const { return scaleRatio; }
    virtual void setScaleRatio(float ratio) { scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& point);
    virtual int getVerticalMargin() const { return marginV; }
    virtual int getHorizontalOrigin() const { return marginH; }

    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return adjustBackgroundImage; }
    const std::string& getCurrentTitle() const { return currentTitle; }
    bool isPushed() const { return isPushed_; }

    // [SECTION] Overrides
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

protected:
    ControlButton() = default;

    bool isPushed_ = false;
    bool parentInited = false;
    bool adjustBackgroundImage = false;
    std::string currentTitle;
    Color3B currentTitleColor{255, 255, 255};
    RefPtr<Node> titleLabel;
    RefPtr<ui::Scale9Sprite> backgroundSprite;
    Size preferredSize;
    bool zoomOnTouchDown = false;
    float scaleRatio = 0.0f;
    Vec2 labelAnchorPoint;
    std::unordered_map<int, std::string> titleDispatchTable;
    std::unordered_map<int, Color3B> titleColorDispatchTable;
    Map<int, Node*> titleLabelDispatchTable;
    Map<int, ui::Scale9Sprite*> backgroundSpriteDispatchTable;
    int marginV = 2;
    int marginH = 8;
};

} // namespace extension
} // namespace ge
