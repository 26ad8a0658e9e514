// ge::AtlasNode: the atlas's cells, colour and texture, and its one quad command. Main thread only.
#include "2d/sprites/AtlasNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace ge {

// Draws quads from a texture atlas that the node holds, in a single command. Both ways of
// initialising end in initWithAtlasTexture, which builds the atlas, takes the blend mode from the
// texture and counts the cells. Drawing sends the quads as they stand in the atlas at that moment.
// Colour is kept twice: colorUnmodified is what the caller asked for, while Node holds what is
// shown, scaled by opacity when opacityModifyRGB is set.
AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() = default;

AtlasNode* AtlasNode::create(const std::string& file, int width, int height, int itemsToRender) {
    auto* node = new (std::nothrow) AtlasNode();
    if (node && node->initWithImageFile(file, width, height, itemsToRender)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool AtlasNode::initWithImageFile(const std::string& file, int width, int height, int itemsToRender) {
    Texture2D* tex = Director::getInstance()->getTextureCache()->addImage(file);
    // A null texture is passed on as it is; initWithAtlasTexture refuses it with a warning.
    return initWithAtlasTexture(tex, width, height, itemsToRender);
}

bool AtlasNode::initWithAtlasTexture(Texture2D* tex, int width, int height, int itemsToRender) {
    // A cell of no size would divide by zero when the cells are counted.
    if (!tex || width <= 0 || height <= 0) {
        logWarning("AtlasNode: needs a texture and a cell of at least 1 x 1");
        return false;
    }
    itemWidth = width;
    itemHeight = height;
    colorUnmodified = Color3B(255, 255, 255);
    opacityModifyRGB = true;
    blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    TextureAtlas* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas || !atlas->initWithTexture(tex, std::max(itemsToRender, 0))) {
        logWarning("AtlasNode: no atlas for %d quads", itemsToRender);
        delete atlas;
        return false;
    }
    // The pointer takes over the reference that new created. The steps below reach the texture
    // through getTexture, which asks the atlas, so the atlas has to be stored first.
    textureAtlas = RefPtr<TextureAtlas>::adopt(atlas);

    updateBlendFromTexture();
    opacityModifyRGB = tex->hasPremultipliedAlpha();
    calculateItemsPerRowAndColumn();
    // A negative count is stored as given; draw clamps it to 0.
    quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateItemsPerRowAndColumn() {
    Texture2D* tex = getTexture();
    if (!tex || itemWidth <= 0 || itemHeight <= 0) {
        itemsPerRow = itemsPerColumn = 0;
        return;
    }
    const Size size = ignoreContentScale ? tex->getContentSizeInPixels() : tex->getContentSize();
    // The cast drops partial cells: a texture 100 wide with cells 32 wide gives 100 / 32 = 3.125,
    // so 3 per row.
    itemsPerColumn = static_cast<int>(size.height / static_cast<float>(itemHeight));
    itemsPerRow = static_cast<int>(size.width / static_cast<float>(itemWidth));
}

void AtlasNode::updateBlendFromTexture() {
    Texture2D* tex = getTexture();
    if (tex && tex->hasPremultipliedAlpha()) {
        blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

Texture2D* AtlasNode::getTexture() const {
    return textureAtlas ? textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* tex) {
    if (!textureAtlas) return;
    textureAtlas->setTexture(tex);
    updateBlendFromTexture();
    opacityModifyRGB = tex && tex->hasPremultipliedAlpha();
}

void AtlasNode::setTextureAtlas(TextureAtlas* atlas) {
    textureAtlas = atlas;
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !textureAtlas) return;
    // The count comes from scripts too: never hand the renderer quads the atlas does not have.
    const int64_t count = std::clamp<int64_t>(quadsToDraw, 0, textureAtlas->getCapacity());
    Texture2D* tex = textureAtlas->getTexture();
    quadCommand.init(globalZOrder, tex ? tex->getName() : 0, getGLProgramState(), blendFunc,
                     textureAtlas->getQuads(), count, transform);
    renderer->addCommand(&quadCommand);
}

const Color3B& AtlasNode::getColor() const {
    return opacityModifyRGB ? colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    Color3B shown = color;
    colorUnmodified = color;
    if (opacityModifyRGB) {
        // Integer arithmetic rounds down: red 200 at displayedOpacity 128 is shown as 200 * 128 /
        // 255 = 100, while colorUnmodified keeps 200.
        shown.r = static_cast<uint8_t>(shown.r * displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(shown.g * displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(shown.b * displayedOpacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Scaling starts again from colorUnmodified and not from the shown colour, so repeated fades
    // do not darken it step by step.
    if (opacityModifyRGB) setColor(colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, because getColor picks its source by that flag. Turning
    // scaling off then puts the full colour back into Node.
    const Color3B old = getColor();
    opacityModifyRGB = modify;
    setColor(old);
}

} // namespace ge
