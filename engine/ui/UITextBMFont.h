// ge::ui::TextBMFont: a text widget drawn in a bitmap font (.fnt) by a ge::Label renderer;
// until a font file is set it only remembers its text. Main thread only.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace ge {

class Label;

namespace ui {

class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    static Ref* createInstance();
    ~TextBMFont() override;

    // An empty name does nothing; a new font shows the remembered text.
    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return fntFileName; }
    // The text the label already shows does nothing, even after a font change.
    void setString(const std::string& value);
    const std::string& getString() const { return stringValue; }
    int getStringLength() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;

    Label* getLabelRenderer() const { return labelBMFontRenderer; }

    // Public for scripts' new; create() is the usual way in.
    TextBMFont() = default;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* labelBMFontRenderer = nullptr;  // protected child (z -1, tag -1)
    bool fntFileHasInit = false;
    std::string fntFileName;
    std::string stringValue;
    bool labelBMFontRendererAdaptDirty = true;
};

} // namespace ui
} // namespace ge
