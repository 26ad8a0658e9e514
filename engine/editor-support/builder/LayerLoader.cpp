// The layer loaders.
#include "builder/LayerLoader.h"

#include "2d/node/Layer.h"
#include "2d/node/LayerColor.h"
#include "2d/menus/Menu.h"
#include "builder/LoaderProperties.h"

namespace builder {

namespace {

// Creates the layer and menu nodes and applies the properties that plain layers and gradients add
// to the common ones. Every create function goes through made, so the loaders share one ownership
// rule. An apply override compares the property name with its own names and passes the rest up,
// from the gradient loader through LayerLoader to NodeLoader. The dynamic_cast in each of them
// sends a node of another class the same way up.
template <class Loader>
Loader* made(Loader* loader) {
    // Gives up the creating reference to the pool; a caller that wants to keep the loader must
    // hold a reference of its own.
    loader->autorelease();
    return loader;
}

} // namespace

LayerLoader* LayerLoader::create() { return made(new LayerLoader()); }
LayerColorLoader* LayerColorLoader::create() { return made(new LayerColorLoader()); }
LayerGradientLoader* LayerGradientLoader::create() { return made(new LayerGradientLoader()); }
MenuLoader* MenuLoader::create() { return made(new MenuLoader()); }

ge::Node* LayerLoader::newNode(ge::Node*, GEBReader*) { return ge::Layer::create(); }
ge::Node* LayerColorLoader::newNode(ge::Node*, GEBReader*) { return ge::LayerColor::create(); }
ge::Node* LayerGradientLoader::newNode(ge::Node*, GEBReader*) { return ge::LayerGradient::create(); }

ge::Node* MenuLoader::newNode(ge::Node*, GEBReader*) {
    ge::Menu* menu = ge::Menu::create();
    // Sets the size before any record is applied, so a "contentSize" property in the document can
    // still replace it.
    if (menu) menu->setContentSize(ge::Size(0, 0));
    return menu;
}

// The mouse and keyboard names are taken and dropped here on purpose of the branch order: passed
// on, they would end up in NodeLoader's custom properties, where unknown boolean names are stored.
void LayerLoader::applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) {
    auto* layer = dynamic_cast<ge::Layer*>(node);
    if (layer && std::strcmp(name, "isTouchEnabled") == 0) {
        layer->setTouchEnabled(value);
    } else if (layer && std::strcmp(name, "isAccelerometerEnabled") == 0) {
        layer->setAccelerometerEnabled(value);
    } else if (layer && isOneOf(name, {"isMouseEnabled", "isKeyboardEnabled"})) {
        // Stored by the editor; there is no such switch here.
    } else {
        NodeLoader::applyBoolean(node, parent, name, value, reader);
    }
}

void LayerGradientLoader::applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                                      GEBReader* reader) {
    auto* gradient = dynamic_cast<ge::LayerGradient*>(node);
    if (gradient && std::strcmp(name, "startColor") == 0) {
        gradient->setStartColor(value);
    } else if (gradient && std::strcmp(name, "endColor") == 0) {
        gradient->setEndColor(value);
    } else {
        LayerLoader::applyColor3(node, parent, name, value, reader);
    }
}

void LayerGradientLoader::applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                                    GEBReader* reader) {
    auto* gradient = dynamic_cast<ge::LayerGradient*>(node);
    if (gradient && std::strcmp(name, "startOpacity") == 0) {
        gradient->setStartOpacity(value);
    } else if (gradient && std::strcmp(name, "endOpacity") == 0) {
        gradient->setEndOpacity(value);
    } else {
        LayerLoader::applyByte(node, parent, name, value, reader);
    }
}

void LayerGradientLoader::applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name,
                                         const ge::BlendFunc& value, GEBReader* reader) {
    // The helper claims "blendFunc" by its name alone, even when the cast gives null, so just
    // other names reach the base.
    if (!applyBlendFuncProperty(dynamic_cast<ge::LayerGradient*>(node), name, value)) {
        LayerLoader::applyBlendFunc(node, parent, name, value, reader);
    }
}

void LayerGradientLoader::applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                                     GEBReader* reader) {
    auto* gradient = dynamic_cast<ge::LayerGradient*>(node);
    if (gradient && std::strcmp(name, "vector") == 0) {
        gradient->setVector(value);
    } else {
        LayerLoader::applyPoint(node, parent, name, value, reader);
    }
}

} // namespace builder
