// The scroll view loader.
#include "builder/ScrollViewLoader.h"

#include <cstring>

#include "extensions/scroll-view/ScrollView.h"

namespace builder {

namespace {

// Creates scroll views and applies their view size, clipping, bouncing, scale, direction and
// content by property name. The content arrives as a node already built from a sub-document and
// becomes the container. A node that is not a scroll view, or a name not listed here, is left to
// NodeLoader.
ge::extension::ScrollView* scrollViewOf(ge::Node* node) {
    return dynamic_cast<ge::extension::ScrollView*>(node);
}

} // namespace

ScrollViewLoader* ScrollViewLoader::create() {
    auto* loader = new ScrollViewLoader();
    loader->autorelease();
    return loader;
}

ge::Node* ScrollViewLoader::newNode(ge::Node*, GEBReader*) {
    return ge::extension::ScrollView::create();
}

void ScrollViewLoader::applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                                 GEBReader* reader) {
    ge::extension::ScrollView* view = scrollViewOf(node);
    if (view && std::strcmp(name, "contentSize") == 0) {
        // For a scroll view the document's "contentSize" is the size of the visible window, not of
        // the content that scrolls inside it, hence setViewSize.
        view->setViewSize(value);
    } else {
        NodeLoader::applySize(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value,
                                    GEBReader* reader) {
    ge::extension::ScrollView* view = scrollViewOf(node);
    if (view && std::strcmp(name, "clipsToBounds") == 0) {
        view->setClippingToBounds(value);
    } else if (view && std::strcmp(name, "bounces") == 0) {
        view->setBounceable(value);
    } else {
        NodeLoader::applyBoolean(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applySubDocument(ge::Node* node, ge::Node* parent, const char* name, ge::Node* value,
                                        GEBReader* reader) {
    ge::extension::ScrollView* view = scrollViewOf(node);
    if (view && std::strcmp(name, "container") == 0) {
        view->setContainer(value);
        // Comes after setContainer, so that the inset is updated with the new container in place.
        view->updateInset();
    } else {
        NodeLoader::applySubDocument(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                  GEBReader* reader) {
    ge::extension::ScrollView* view = scrollViewOf(node);
    if (view && std::strcmp(name, "scale") == 0) {
        // The document gives one number, which goes to the single-argument setScale.
        view->setScale(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

void ScrollViewLoader::applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value,
                                        GEBReader* reader) {
    ge::extension::ScrollView* view = scrollViewOf(node);
    // The accepted numbers run from -1 to 2. A value of 3 is dropped without reaching NodeLoader,
    // because the name has already been claimed.
    if (view && std::strcmp(name, "direction") == 0) {
        // A file's number outside the known directions changes nothing.
        if (value >= -1 && value <= 2) view->setDirection(static_cast<ge::extension::ScrollView::Direction>(value));
    } else {
        NodeLoader::applyEnumeration(node, parent, name, value, reader);
    }
}

} // namespace builder
