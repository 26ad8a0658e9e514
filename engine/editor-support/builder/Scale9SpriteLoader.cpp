// The nine-slice sprite loader.
#include "builder/Scale9SpriteLoader.h"

#include "builder/LoaderProperties.h"
#include "ui/UIScale9Sprite.h"

namespace builder {

namespace {

// Creates nine-slice sprites and applies their frame, colour, opacity, size and insets by property
// name. Names that are not taken here go on to NodeLoader. Two names, "blendFunc" and
// "contentSize", are taken but deliberately have no effect, so that the base does not act on them
// either.
ge::ui::Scale9Sprite* scale9Of(ge::Node* node) {
    return dynamic_cast<ge::ui::Scale9Sprite*>(node);
}

} // namespace

Scale9SpriteLoader* Scale9SpriteLoader::create() {
    auto* loader = new Scale9SpriteLoader();
    loader->autorelease();
    return loader;
}

ge::Node* Scale9SpriteLoader::newNode(ge::Node*, GEBReader*) {
    ge::ui::Scale9Sprite* sprite = ge::ui::Scale9Sprite::create();
    // The anchor is set at creation, before the apply methods receive the node, so an anchor read
    // from the document can still replace it.
    if (sprite) sprite->setAnchorPoint(ge::Vec2(0, 0));
    return sprite;
}

void Scale9SpriteLoader::applySpriteFrame(ge::Node* node, ge::Node* parent, const char* name,
                                          ge::SpriteFrame* value, GEBReader* reader) {
    ge::ui::Scale9Sprite* sprite = scale9Of(node);
    if (sprite && std::strcmp(name, "spriteFrame") == 0) {
        // A null frame keeps the current one. The name still counts as handled, so NodeLoader does
        // not see it.
        if (value) sprite->setSpriteFrame(value, ge::Rect(0, 0, 0, 0));
    } else {
        NodeLoader::applySpriteFrame(node, parent, name, value, reader);
    }
}

void Scale9SpriteLoader::applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                                     GEBReader* reader) {
    // The helper gets the plain node, with no cast to a nine-slice sprite; it answers false when
    // it does not take the property.
    if (!applyColorProperty(node, name, value)) NodeLoader::applyColor3(node, parent, name, value, reader);
}

void Scale9SpriteLoader::applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                                   GEBReader* reader) {
    if (!applyOpacityProperty(node, name, value)) NodeLoader::applyByte(node, parent, name, value, reader);
}

void Scale9SpriteLoader::applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name,
                                        const ge::BlendFunc& value, GEBReader* reader) {
    // Accepted: the nine slices keep their own blending.
    if (std::strcmp(name, "blendFunc") != 0) NodeLoader::applyBlendFunc(node, parent, name, value, reader);
}

void Scale9SpriteLoader::applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                                   GEBReader* reader) {
    ge::ui::Scale9Sprite* sprite = scale9Of(node);
    // The empty branch is needed: without it "contentSize" would fall to NodeLoader::applySize and
    // could compete with the preferred size.
    if (sprite && std::strcmp(name, "contentSize") == 0) {
        // The size comes from "preferedSize".
    } else if (sprite && std::strcmp(name, "preferedSize") == 0) {
        sprite->setPreferredSize(value);
    } else {
        NodeLoader::applySize(node, parent, name, value, reader);
    }
}

void Scale9SpriteLoader::applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                    GEBReader* reader) {
    ge::ui::Scale9Sprite* sprite = scale9Of(node);
    // Building the string requires a name that is not null; it is then compared with up to four
    // inset names.
    const std::string property = name;
    if (sprite && property == "insetLeft") {
        sprite->setInsetLeft(value);
    } else if (sprite && property == "insetTop") {
        sprite->setInsetTop(value);
    } else if (sprite && property == "insetRight") {
        sprite->setInsetRight(value);
    } else if (sprite && property == "insetBottom") {
        sprite->setInsetBottom(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

} // namespace builder
