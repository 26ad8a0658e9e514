// The menu item loaders.
#include "builder/MenuItemLoader.h"

#include <cstring>

#include "2d/menus/MenuItem.h"

namespace builder {

// Connects menu items to their callbacks and sets their enabled state and images. NodeLoader reads
// each value and resolves the callback's member function; the overrides here match the property
// name, set the value on the item and send other names or other node classes to the base.
// MenuItemImageLoader adds the three frame properties on top of the shared ones.
void MenuItemLoader::applyCallback(ge::Node* node, ge::Node* parent, const char* name, CallbackBinding* value,
                                   GEBReader* reader) {
    auto* item = dynamic_cast<ge::MenuItem*>(node);
    if (item && std::strcmp(name, "block") == 0) {
        if (value) {
            // Target and selector are copied out because the binding belongs to readAndApply and
            // is destroyed once this call returns; the lambda must not capture the binding itself.
            ge::Ref* target = value->target;
            SEL_MenuHandler selector = value->selector;
            item->setCallback([target, selector](ge::Ref* sender) { (target->*selector)(sender); });
        }
    } else {
        NodeLoader::applyCallback(node, parent, name, value, reader);
    }
}

void MenuItemLoader::applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value,
                                  GEBReader* reader) {
    auto* item = dynamic_cast<ge::MenuItem*>(node);
    if (item && std::strcmp(name, "isEnabled") == 0) {
        item->setEnabled(value);
    } else {
        NodeLoader::applyBoolean(node, parent, name, value, reader);
    }
}

MenuItemImageLoader* MenuItemImageLoader::create() {
    auto* loader = new MenuItemImageLoader();
    loader->autorelease();
    return loader;
}

ge::Node* MenuItemImageLoader::newNode(ge::Node*, GEBReader*) {
    return ge::MenuItemImage::create();
}

void MenuItemImageLoader::applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name,
                                           ge::SpriteFrame* value, GEBReader* reader) {
    auto* item = dynamic_cast<ge::MenuItemImage*>(node);
    const std::string property = name;
    if (item && property == "normalSpriteFrame") {
        // readSpriteFrame gives null for an empty frame name. The property still counts as
        // handled, so nothing is logged.
        if (value) item->setNormalSpriteFrame(value);
    } else if (item && property == "selectedSpriteFrame") {
        if (value) item->setSelectedSpriteFrame(value);
    } else if (item && property == "disabledSpriteFrame") {
        if (value) item->setDisabledSpriteFrame(value);
    } else {
        MenuItemLoader::applySpriteFrame(node, parent, name, value, reader);
    }
}

} // namespace builder
