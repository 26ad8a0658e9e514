// builder::ScrollViewLoader: the loader of "GEScrollView" records, whose content is a
// sub-document. Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

// Extends NodeLoader with the properties of a scroll view; what an override does not recognise
// goes back to the base. The "container" sub-document is attached through applySubDocument, while
// the other overrides set plain values on the view.
class ScrollViewLoader : public NodeLoader {
public:
    static ScrollViewLoader* create();

protected:
    ScrollViewLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    // Sets the view size from "contentSize"; the container's own size is not touched here.
    void applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                   GEBReader* reader) override;
    void applyBoolean(ge::Node* node, ge::Node* parent, const char* name, bool value, GEBReader* reader) override;
    void applySubDocument(ge::Node* node, ge::Node* parent, const char* name, ge::Node* value,
                          GEBReader* reader) override;
    void applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value, GEBReader* reader) override;
    void applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader) override;
};

} // namespace builder
