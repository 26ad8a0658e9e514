// ge::FontCharMap: the cells of a character map as atlas letters. Main thread only.
#include "2d/labels/FontCharMap.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "2d/labels/FontAtlas.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Value.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// The points-to-pixels factor. It falls back to 1 when there is no director or its factor is not
// positive, so the callers can divide by it freely.
float fontCharMapContentScale() {
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

// Null when there is no director, no texture cache or an empty path; both file-based create
// functions turn that null into a null font.
Texture2D* fontCharMapLoadImage(const std::string& path) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    return cache && !path.empty() ? cache->addImage(path) : nullptr;
}

int fontCharMapInt(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

} // namespace

// Resolves the list to a full path, takes its folder as the image's folder, then reads the cells.
// Without a FileUtils instance the default Config comes back, with an empty image name and zero
// cells.
FontCharMap::Config FontCharMap::readConfig(const std::string& plistFile) {
    Config config;
    FileUtils* files = FileUtils::getInstance();
    if (!files) return config;
    const std::string path = files->fullPathForFilename(plistFile);
    const size_t slash = path.rfind('/');
    // For "fonts/digits.plist" the last slash is at 5, so the folder is "fonts/", slash included,
    // and the image name can be appended directly.
    const std::string folder = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);

    // The image name comes from the list, which may come with a downloaded package: it is only
    // ever opened as an image.
    const ValueMap dict = files->getValueMapFromFile(path);
    auto name = dict.find("textureFilename");
    config.textureFile = folder + (name == dict.end() ? std::string() : name->second.asString());
    // Pixels become whole points, rounded down: at scale 2 an itemWidth of 33 gives 16.5 and is
    // kept as 16, while -8 gives -4 and is raised to 0.
    const float scale = fontCharMapContentScale();
    // Negative sizes from the file read as empty cells rather than wrap around.
    config.itemWidth = static_cast<int>(std::max(0.0f, fontCharMapInt(dict, "itemWidth") / scale));
    config.itemHeight = static_cast<int>(std::max(0.0f, fontCharMapInt(dict, "itemHeight") / scale));
    // A character code, not a length, so it is not divided by the scale.
    config.startChar = fontCharMapInt(dict, "firstChar");
    return config;
}

// The sizes are already in points when they leave readConfig, so they go on to the texture
// overload without further scaling.
FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const Config config = readConfig(plistFile);
    Texture2D* texture = fontCharMapLoadImage(config.textureFile);
    if (!texture) return nullptr;
    return create(texture, config.itemWidth, config.itemHeight, config.startChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    Texture2D* texture = fontCharMapLoadImage(charMapFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

// The font comes back autoreleased: a caller that wants it past the current pool must retain it or
// build its atlas. A null texture is accepted here and leads to an atlas without letters or pages.
FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

FontCharMap::FontCharMap(Texture2D* tex, int width, int height, int startCharMap)
    : texture(tex), mapStartChar(startCharMap), itemWidth(width), itemHeight(height) {}

FontCharMap::~FontCharMap() = default;

// One zero per UTF-16 unit, from the value-initialising parentheses. Null means either an empty
// text or a failed allocation; outNumLetters tells them apart, being 0 only for the empty text.
std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    return std::unique_ptr<int[]>(new (std::nothrow) int[text.size()]());
}

// Walks the image cell by cell and registers one letter for each, then adds the image as the
// atlas's page. The caller owns the returned reference.
FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;
    atlas->setCommonLineHeight(static_cast<float>(itemHeight));

    // A cell of 0 or less points holds nothing; such a map simply has no letters.
    if (texture && itemWidth > 0 && itemHeight > 0) {
        const Size& size = texture->getContentSize();
        // Only whole cells count: an image 100 points wide with cells of 16 has 6 columns, and the
        // last 4 points are ignored.
        const int rows = static_cast<int>(size.height / itemHeight);
        const int columns = static_cast<int>(size.width / itemWidth);
        FontLetterDefinition letter;
        letter.offsetX = 0;
        letter.offsetY = 0;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.width = static_cast<float>(itemWidth);
        letter.height = static_cast<float>(itemHeight);
        // The advance is in pixels while width, height, U and V are in points: a 16-point cell at
        // scale 2 advances by 32.
        letter.xAdvance = static_cast<int>(itemWidth * fontCharMapContentScale());
        letter.clipBottom = 0;
        // Counted unsigned: a first character near the int range wraps as the 16-bit codes do.
        uint32_t charId = static_cast<uint32_t>(mapStartChar);
        // Codes run left to right, then down. With 16 columns and a first character of 32, the
        // cell at row 1, column 2 gets 32 + 16 + 2 = 50, the digit 2. The same letter object is
        // refilled for each cell; only its code and position change.
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                letter.letterCharUTF16 = static_cast<unsigned short>(charId & 0xffff);
                letter.U = static_cast<float>(itemWidth * col);
                letter.V = static_cast<float>(itemHeight * row);
                atlas->addLetterDefinition(letter);
                ++charId;
            }
        }
    }
    // Slot 0 must match the textureID given to the letters above. The page is added even when the
    // cell size left the map without letters.
    if (texture) atlas->addTexture(texture, 0);
    return atlas;
}

} // namespace ge
