// ge::ui::TextAtlas: a text widget drawn from a character-map image (fixed-size cells, one per
// character code from a first character on) by a ge::Label renderer. Main thread only.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace ge {

class Label;

namespace ui {

class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();
    ~TextAtlas() override;

    // Configures the renderer in one step and always applies the string. The first byte of
    // startCharMap is the code of the first cell, read as a signed byte.
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    // The text the label already shows does nothing.
    void setString(const std::string& value);
    const std::string& getString() const;
    int getStringLength() const;

    void adaptRenderers() override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;

    Label* getLabelRenderer() const { return labelAtlasRenderer; }
    const std::string& getCharMapFile() const { return charMapFileName; }
    int getItemWidth() const { return itemWidth; }
    int getItemHeight() const { return itemHeight; }
    const std::string& getStartCharMap() const { return startCharMap; }

    // Public for scripts' new; create() is the usual way in.
    TextAtlas() = default;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* labelAtlasRenderer = nullptr;  // protected child (z -1, tag -1)
    std::string stringValue;
    std::string charMapFileName;
    int itemWidth = 0;
    int itemHeight = 0;
    std::string startCharMap;
    bool labelAtlasRendererAdaptDirty = true;
};

} // namespace ui
} // namespace ge
