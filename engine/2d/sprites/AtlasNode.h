// ge::AtlasNode: a node that draws equal cells cut from one texture from its own quad atlas, in
// one quad command; subclasses write the quads. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/QuadCommand.h"

namespace ge {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    // Null when the image does not load or the atlas cannot be made.
    static AtlasNode* create(const std::string& file, int itemWidth, int itemHeight, int itemsToRender);

    ~AtlasNode() override;

    bool initWithImageFile(const std::string& file, int itemWidth, int itemHeight, int itemsToRender);
    // Cells of itemWidth x itemHeight points (pixels with the content scale ignored), an atlas with
    // room for itemsToRender quads; false without a texture, with an empty cell or no atlas.
    virtual bool initWithAtlasTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);
    bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender) {
        return initWithAtlasTexture(texture, itemWidth, itemHeight, itemsToRender);
    }

    // Subclasses fill the atlas's quads here.
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& func) override { blendFunc = func; }
    const BlendFunc& getBlendFunc() const override { return blendFunc; }

    TextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas);
    int64_t getQuadsToDraw() const { return quadsToDraw; }
    void setQuadsToDraw(int64_t count) { quadsToDraw = count; }

    int getItemWidth() const { return itemWidth; }
    int getItemHeight() const { return itemHeight; }
    int getItemsPerRow() const { return itemsPerRow; }
    int getItemsPerColumn() const { return itemsPerColumn; }

    // Counts cells on the texture's pixel size instead of its point size; set before initialising.
    void setIgnoreContentScale(bool ignore) { ignoreContentScale = ignore; }
    bool isIgnoreContentScale() const { return ignoreContentScale; }

    // Queues the first quads-to-draw quads of the atlas (never more than it holds).
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }

protected:
    AtlasNode();

    void updateBlendFromTexture();
    void calculateItemsPerRowAndColumn();

    int itemsPerRow = 0;
    int itemsPerColumn = 0;
    int itemWidth = 0;
    int itemHeight = 0;
    Color3B colorUnmodified{255, 255, 255};
    RefPtr<TextureAtlas> textureAtlas;
    bool opacityModifyRGB = false;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    int64_t quadsToDraw = 0;
    bool ignoreContentScale = false;
    QuadCommand quadCommand;
};

} // namespace ge
