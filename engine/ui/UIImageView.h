// ge::ui::ImageView: a widget showing one image, scaled as a whole or, in nine-slice mode,
// stretched through cap insets; its only renderer is a nine-slice sprite. Main thread only.
#pragma once

#include <string>

#include "math/Rect.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

class Scale9Sprite;

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    ~ImageView() override;

    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);

    // An empty name, or the name and kind loaded last, does nothing.
    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Cuts the source sprite's texture rectangle; does nothing in nine-slice mode.
    void setTextureRect(const Rect& rect);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled; }
    // Reach the renderer only in nine-slice mode.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets; }

    // Nine-slice mode always sizes the image by the widget: a request to ignore is dropped.
    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return imageTextureSize; }
    std::string getDescription() const override;

    const std::string& getTextureFile() const { return textureFile; }
    TextureResType getImageTexType() const { return imageTexType; }
    Scale9Sprite* getImageRenderer() const { return imageRenderer; }

    // Public for scripts' new; create() is the usual way in.
    ImageView() = default;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void imageTextureScaleChangedWithSize();

    bool scale9Enabled = false;
    Rect capInsets;
    Scale9Sprite* imageRenderer = nullptr;  // protected child (z -1, tag -1)
    std::string textureFile;
    TextureResType imageTexType = TextureResType::LOCAL;
    Size imageTextureSize;
    bool imageRendererAdaptDirty = true;
};

} // namespace ui
} // namespace ge
