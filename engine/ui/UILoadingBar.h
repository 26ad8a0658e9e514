// ge::ui::LoadingBar: a progress bar: one image shown from its left (or, mirrored, its right)
// end up to a percentage of its length; normal mode cuts the image's texture rectangle,
// nine-slice mode shrinks the renderer's preferred width. Main thread only.
#pragma once

#include <string>

#include "math/Rect.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

class Scale9Sprite;

class LoadingBar : public Widget {
public:
    // Plain ints: scripts and editor files pass them so; other values are stored and place nothing.
    enum Direction : int { LEFT = 0, RIGHT = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureName, float percentage = 0.0f);
    static Ref* createInstance();
    ~LoadingBar() override;

    void setDirection(int direction);
    int getDirection() const { return direction; }
    // An empty name does nothing; the name already loaded is loaded again.
    void loadTexture(const std::string& texture, TextureResType texType = TextureResType::LOCAL);
    // Clamped to [0, 100], not a number ignored; before the bar has a length the value is only
    // stored.
    void setPercent(float percent);
    float getPercent() const { return percent; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override { return barRendererTextureSize; }
    Node* getVirtualRenderer() override;
    std::string getDescription() const override;

    float getTotalLength() const { return totalLength; }
    const std::string& getTextureFile() const { return textureFile; }
    TextureResType getRenderBarTexType() const { return renderBarTexType; }
    Scale9Sprite* getBarRenderer() const { return barRenderer; }

    // Public for scripts' new; create() is the usual way in.
    LoadingBar() = default;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void barRendererScaleChangedWithSize();
    void setScale9Scale();
    void applyMirror(bool flipped);

    int direction = LEFT;
    float percent = 100.0f;
    float totalLength = 0.0f;
    Scale9Sprite* barRenderer = nullptr;  // protected child (z -1, tag -1)
    TextureResType renderBarTexType = TextureResType::LOCAL;
    Size barRendererTextureSize;
    bool scale9Enabled = false;
    Rect capInsets;
    std::string textureFile;
    bool barRendererAdaptDirty = true;
};

} // namespace ui
} // namespace ge
