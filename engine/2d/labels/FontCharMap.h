// ge::FontCharMap: the font of a character map, an image cut into equal cells holding
// consecutive character codes. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "2d/labels/Font.h"
#include "base/RefPtr.h"

namespace ge {

class Texture2D;

class FontCharMap : public Font {
public:
    // What a character-map property list says: the image (beside the list) and the cells, in
    // points. A missing key reads as 0 or an empty name.
    struct Config {
        std::string textureFile;
        int itemWidth = 0;
        int itemHeight = 0;
        int startChar = 0;
    };
    // The pixel sizes of the list ("textureFilename", "itemWidth", "itemHeight", "firstChar")
    // divided by the content scale factor; a missing or unreadable list gives zero cells.
    static Config readConfig(const std::string& plistFile);

    // From a property list (readConfig). Null when the image cannot be loaded.
    static FontCharMap* create(const std::string& plistFile);
    // Sizes in the texture's points, taken as given. Null when the image cannot be loaded.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    // Never fails.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override;
    // Zeroes: character maps have no kerning.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;

    Texture2D* getTexture() const { return texture; }
    int getMapStartChar() const { return mapStartChar; }
    int getItemWidth() const { return itemWidth; }
    int getItemHeight() const { return itemHeight; }

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    ~FontCharMap() override;

private:
    RefPtr<Texture2D> texture;  // a caller's texture need not be in the cache
    int mapStartChar;
    int itemWidth;
    int itemHeight;
};

} // namespace ge
