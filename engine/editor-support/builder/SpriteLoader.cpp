// The sprite loader.
#include "builder/SpriteLoader.h"

#include "2d/sprites/Sprite.h"
#include "builder/LoaderProperties.h"

namespace builder {

// Creates sprites and applies their frame and flipping; other names, or a node that is not a
// sprite, go to NodeLoader. Colour handling is not written here, as the class derives from
// ColoredNodeLoader.
SpriteLoader* SpriteLoader::create() {
    auto* loader = new SpriteLoader();
    loader->autorelease();
    return loader;
}

ge::Node* SpriteLoader::newNode(ge::Node*, GEBReader*) {
    return ge::Sprite::create();
}

void SpriteLoader::applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                                    GEBReader* reader) {
    auto* sprite = dynamic_cast<ge::Sprite*>(node);
    if (sprite && std::strcmp(name, "displayFrame") == 0) {
        // A null frame is still taken as handled, so it does not go on to NodeLoader.
        if (value) sprite->setSpriteFrame(value);
    } else {
        NodeLoader::applySpriteFrame(node, parent, name, value, reader);
    }
}

void SpriteLoader::applyFlip(ge::Node* node, ge::Node* parent, const char* name, const BoolPair& value,
                             GEBReader* reader) {
    auto* sprite = dynamic_cast<ge::Sprite*>(node);
    if (sprite && std::strcmp(name, "flip") == 0) {
        // Element 0 flips along x, element 1 along y.
        sprite->setFlippedX(value[0]);
        sprite->setFlippedY(value[1]);
    } else {
        NodeLoader::applyFlip(node, parent, name, value, reader);
    }
}

} // namespace builder
