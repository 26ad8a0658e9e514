// builder::Scale9SpriteLoader: the loader of "GEScale9Sprite" records; the node starts anchored
// at its corner and takes its size from "preferedSize". Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

class Scale9SpriteLoader : public NodeLoader {
public:
    static Scale9SpriteLoader* create();

protected:
    Scale9SpriteLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                          GEBReader* reader) override;
    void applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                     GEBReader* reader) override;
    void applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                   GEBReader* reader) override;
    void applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name, const ge::BlendFunc& value,
                        GEBReader* reader) override;
    void applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                   GEBReader* reader) override;
    void applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value, GEBReader* reader) override;
};

} // namespace builder
