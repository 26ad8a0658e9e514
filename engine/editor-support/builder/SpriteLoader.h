// builder::SpriteLoader: the loader of "GESprite" records. Main thread only.
#pragma once

#include "2d/sprites/Sprite.h"
#include "builder/LoaderProperties.h"
#include "builder/NodeLoader.h"

namespace builder {

class SpriteLoader : public ColoredNodeLoader<NodeLoader, ge::Sprite> {
public:
    static SpriteLoader* create();

protected:
    SpriteLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    // A null frame leaves the sprite's frame as it was.
    void applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                          GEBReader* reader) override;
    void applyFlip(ge::Node* node, ge::Node* parent, const char* name, const BoolPair& value,
                   GEBReader* reader) override;
};

} // namespace builder
