// ge::LabelAtlas: the text written as the atlas cells' quads. Main thread only.
#include "2d/labels/LabelAtlas.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "2d/labels/FontCharMap.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace ge {

// Turns a byte string into textured quads, one per byte, in the batch that the base atlas node
// draws. The create overloads that take a text all end in the texture form of initWithString,
// which sets up the atlas, then the first character, then the text. setString makes room, has
// updateAtlasValues rebuild the quads and sets how many are drawn. updateColor later rewrites only
// the corner colours of quads already laid out. Both writers take their colour from quadColour and
// stop at the atlas's capacity.
LabelAtlas::LabelAtlas() = default;

LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create() { return createAutoreleased(new (std::nothrow) LabelAtlas()); }

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& charMapFile, int width, int height,
                               int startCharMap) {
    return createAutoreleased(new (std::nothrow) LabelAtlas(), [&](LabelAtlas* label) {
        return label->initWithString(string, charMapFile, width, height, startCharMap);
    });
}

LabelAtlas* LabelAtlas::create(const std::string& string, const std::string& configFile) {
    return createAutoreleased(new (std::nothrow) LabelAtlas(),
                              [&](LabelAtlas* label) { return label->initWithString(string, configFile); });
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, int width, int height,
                                int startCharMap) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    return initWithString(string, tex, width, height, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& string, const std::string& configFile) {
    // A missing image or an empty cell fails here rather than leave a label without an atlas.
    const FontCharMap::Config config = FontCharMap::readConfig(configFile);
    return initWithString(string, config.textureFile, config.itemWidth, config.itemHeight, config.startChar);
}

bool LabelAtlas::initWithString(const std::string& string, Texture2D* tex, int width, int height, int startCharMap) {
    // The atlas node refuses a missing texture and an empty cell.
    if (!initWithTexture(tex, width, height, static_cast<int>(string.size()))) return false;
    // Must be set before setString, because updateAtlasValues subtracts it from each byte to find
    // the cell.
    mapStartChar = startCharMap;
    setString(string);
    return true;
}

void LabelAtlas::setString(const std::string& string) {
    // Bytes are counted, not characters: a three-byte UTF-8 character takes three cells.
    const auto length = static_cast<int64_t>(string.size());
    // The atlas only grows: with room for 4 quads, a text of 6 bytes resizes it to 6, and going
    // back to 2 bytes keeps that room.
    if (textureAtlas && length > textureAtlas->getTotalQuads() && length > textureAtlas->getCapacity())
        textureAtlas->resizeCapacity(length);
    // Stored before the rebuild, which reads the member and not the argument.
    text = string;
    updateAtlasValues();
    // Three bytes of 10 by 16 cells give 30 by 16; an empty text has no width but keeps the height
    // of one cell.
    setContentSize(Size(static_cast<float>(length * itemWidth), static_cast<float>(itemHeight)));
    // Quads of an earlier, longer text stay in the atlas, so this count is what hides them: after
    // going from 5 bytes to 3, the last two are not drawn.
    quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    // itemsPerRow divides each cell index below, so zero has to leave here.
    if (itemsPerRow == 0 || !textureAtlas) return;
    Texture2D* tex = textureAtlas->getTexture();
    if (!tex) return;
    const auto textureWide = static_cast<float>(tex->getPixelsWide());
    const auto textureHigh = static_cast<float>(tex->getPixelsHigh());
    if (!(textureWide > 0.0f) || !(textureHigh > 0.0f)) return;
    float cellWide = static_cast<float>(itemWidth);
    float cellHigh = static_cast<float>(itemHeight);
    // Texture coordinates are fractions of a size in pixels, so the cell is scaled to pixels too:
    // at a scale of 2, a 16-unit cell covers 32 pixels. The vertices further down keep the
    // unscaled size.
    if (!ignoreContentScale) {
        const float scale = Director::getInstance()->getContentScaleFactor();
        cellWide *= scale;
        cellHigh *= scale;
    }

    const auto length = static_cast<int64_t>(text.size());
    // A text the atlas could not grow for is cut at its capacity rather than written past it.
    const int64_t written = std::min(length, textureAtlas->getCapacity());
    const Color4B colour = quadColour();
    TexturedQuad* quads = written > 0 ? textureAtlas->getQuads() : nullptr;
    for (int64_t i = 0; i < written; ++i) {
        // The byte is read as unsigned so that values above 127 do not turn negative, and the
        // difference wraps into 0 to 255, which keeps column and row from going below zero. With a
        // first character of 48 and 10 cells per row, 'A' (65) gives 17: column 7, row 1.
        const auto a = static_cast<uint8_t>(static_cast<unsigned char>(text[static_cast<size_t>(i)]) - mapStartChar);
        const int column = a % itemsPerRow;
        const int row = a / itemsPerRow;
        // Column 7 of 16-pixel cells in a texture 160 pixels wide runs from 0.7 to 0.8.
        const float left = static_cast<float>(column) * cellWide / textureWide;
        const float right = left + cellWide / textureWide;
        const float top = static_cast<float>(row) * cellHigh / textureHigh;
        const float bottom = top + cellHigh / textureHigh;

        TexturedQuad& quad = quads[i];
        // Rows count downwards from the texture's top while vertex y grows upwards, so the top
        // corners pair the smaller texture coordinate with y1.
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        const auto x0 = static_cast<float>(i * itemWidth);
        const auto x1 = static_cast<float>(i * itemWidth + itemWidth);
        const auto y1 = static_cast<float>(itemHeight);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.vertices = Vec3(x0, y1, 0);
        quad.tr.vertices = Vec3(x1, y1, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
    }
    if (length > 0) {
        // The quads were written straight through the pointer, so the atlas has to be told that
        // they changed.
        textureAtlas->setDirty(true);
        const int64_t total = textureAtlas->getTotalQuads();
        // The total is only ever raised here: 3 quads in use and 5 written adds 2, while a shorter
        // text leaves it as it was.
        if (written > total) textureAtlas->increaseTotalQuadsWith(written - total);
    }
}

void LabelAtlas::updateColor() {
    if (!textureAtlas) return;
    const Color4B colour = quadColour();
    const int64_t written = std::min(static_cast<int64_t>(text.size()), textureAtlas->getCapacity());
    if (written <= 0) return;
    TexturedQuad* quads = textureAtlas->getQuads();
    for (int64_t i = 0; i < written; ++i) {
        // Works on a copy so that updateQuad receives the existing vertices and texture
        // coordinates with nothing but the colours replaced.
        TexturedQuad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
        textureAtlas->updateQuad(quad, i);
    }
}

Color4B LabelAtlas::quadColour() const {
    Color4B colour(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    // The atlas node's setColor has already multiplied the label's own opacity into the displayed
    // colour; what a cascading parent (or a menu) adds on top is multiplied here, so the label's
    // own and inherited opacity each count once.
    if (opacityModifyRGB && realOpacity > 0 && displayedOpacity != realOpacity) {
        // With an own opacity of 200 and a parent that brings the displayed one to 100, a red of
        // 156 becomes 156 * 100 / 200 = 78. The products are computed as int, so they do not
        // overflow a byte.
        colour.r = static_cast<uint8_t>(colour.r * displayedOpacity / realOpacity);
        colour.g = static_cast<uint8_t>(colour.g * displayedOpacity / realOpacity);
        colour.b = static_cast<uint8_t>(colour.b * displayedOpacity / realOpacity);
    }
    return colour;
}

std::string LabelAtlas::getDescription() const {
    return formatString("<LabelAtlas | Tag = %d, Label = '%s'>", tag, text.c_str());
}

} // namespace ge
