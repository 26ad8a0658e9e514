// ge::LabelAtlas: a character-map label: each character of its text is one cell of an atlas
// texture, counted from a first character. The drawing comes with the atlas subsystem.
// Main thread only.
#pragma once

#include <string>

#include "2d/AtlasNode.h"

namespace ge {

class LabelAtlas : public AtlasNode {
public:
    // An empty label; initWithString gives it its text and texture.
    static LabelAtlas* create();

    ~LabelAtlas() override;

    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    // The content size follows the text: one cell per character.
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return text; }
    int getStartCharMap() const { return mapStartChar; }

    std::string getDescription() const override;

protected:
    LabelAtlas();

    std::string text;
    int mapStartChar = 0;
};

} // namespace ge
