// The loaders of layer records: "GELayer", "GELayerColor", "GELayerGradient" and "GEMenu".
// Main thread only.
#pragma once

#include "2d/node/LayerColor.h"
#include "builder/LoaderProperties.h"
#include "builder/NodeLoader.h"

namespace builder {

// Declares loaders that create layers, coloured layers, gradients and menus. LayerLoader handles
// the input switches, and the other three build on it, so they inherit those switches and
// NodeLoader's common properties. Each subclass replaces newNode to choose the node's class, and
// overrides apply operations where its node has properties of its own.
class LayerLoader : public NodeLoader {
public:
    static LayerLoader* create();

protected:
    LayerLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) override;
};

class LayerColorLoader : public ColoredNodeLoader<LayerLoader, ge::LayerColor> {
public:
    static LayerColorLoader* create();

protected:
    LayerColorLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
};

// Derives from LayerLoader directly, without the ColoredNodeLoader layer: its colours and
// opacities come as start and end pairs, and it handles "blendFunc" itself.
class LayerGradientLoader : public LayerLoader {
public:
    static LayerGradientLoader* create();

protected:
    LayerGradientLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                     GEBReader* reader) override;
    void applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                   GEBReader* reader) override;
    void applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name, const ge::BlendFunc& value,
                        GEBReader* reader) override;
    void applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                    GEBReader* reader) override;
};

// A menu starts with no size of its own.
class MenuLoader : public LayerLoader {
public:
    static MenuLoader* create();

protected:
    MenuLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
};

} // namespace builder
