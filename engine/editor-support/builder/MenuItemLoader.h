// The loaders of menu item records: the shared menu item properties, and "GEMenuItemImage".
// Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

// Makes no node itself; its subclasses do.
class MenuItemLoader : public NodeLoader {
protected:
    MenuItemLoader() = default;
    void applyCallback(ge::Node* node, ge::Node* parent, const char* name, CallbackBinding* value,
                       GEBReader* reader) override;
    void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) override;
};

class MenuItemImageLoader : public MenuItemLoader {
public:
    static MenuItemImageLoader* create();

protected:
    MenuItemImageLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    // Null frames leave the item's frames as they were.
    void applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name, ge::SpriteFrame* value,
                          GEBReader* reader) override;
};

} // namespace builder
