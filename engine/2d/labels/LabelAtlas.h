// ge::LabelAtlas: a character-map label: each byte of its text is one cell of an atlas texture,
// counted from a first character, written as one quad of the atlas node's batch. Main thread only.
#pragma once

#include <string>

#include "2d/sprites/AtlasNode.h"
#include "base/Protocols.h"

namespace ge {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label; initWithString gives it its text and texture.
    static LabelAtlas* create();
    // Null when the image does not load or a cell is empty.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    // From a character-map property list; null when its image does not load or its cells are
    // empty (a missing list names no image).
    static LabelAtlas* create(const std::string& text, const std::string& configFile);
    // The bare and the character-map forms under the name scripts create them by.
    static LabelAtlas* _create() { return create(); }
    static LabelAtlas* _create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap) {
        return create(text, charMapFile, itemWidth, itemHeight, startCharMap);
    }

    ~LabelAtlas() override;

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    bool initWithString(const std::string& text, const std::string& configFile);
    // Grows the atlas for a longer text; the content size is one cell per byte.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return text; }
    int getStartCharMap() const { return mapStartChar; }

    // One quad per byte: texture cell from the byte, position from its index.
    void updateAtlasValues() override;
    std::string getDescription() const override;

protected:
    LabelAtlas();

    void updateColor() override;
    // The corners' colour: the displayed colour and opacity, premultiplied once with the flag.
    Color4B quadColour() const;

    std::string text;
    int mapStartChar = 0;
};

} // namespace ge
