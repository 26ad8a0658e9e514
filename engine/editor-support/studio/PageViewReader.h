// studio::PageViewReader: reads page views (ge::ui::PageView): the layout's properties in every
// carrier (old JSON with the page view's own colour defaults), into a page view table. A
// singleton, main thread only.
#pragma once

#include "studio/LayoutReader.h"

namespace studio {

class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance();
    // The object factory's creator ("PageViewReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased PageView with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "PageView"; }

private:
    PageViewReader() = default;
};

} // namespace studio
