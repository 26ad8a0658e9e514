// studio::PageViewReader: page views: the layout's properties, then the pages.
#include "studio/PageViewReader.h"

#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "ui/UIPageView.h"

namespace studio {

// Handles page views by borrowing the layout reading and applying steps, adding only the page
// view's own record type and widget. Both the XML side and the creation side hand the real work to
// those shared helpers.
GE_STUDIO_READER_INSTANCE(PageViewReader)

flatbuffers::Offset<flatbuffers::Table> PageViewReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    XmlLayout x = readXmlLayout(element, builder);
    return asTableOffset(CreatePageViewOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(x.widgetOptions.o), x.backGroundImageData, x.clipAble,
        &x.bgColor, &x.bgStartColor, &x.bgEndColor, x.colorType, x.bgColorOpacity, &x.colorVector, &x.capInsets,
        &x.scale9Size, x.scale9Enabled));
}

void PageViewReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* page = dynamic_cast<ge::ui::PageView*>(node);
    // The table was written as a PageViewOptionsRecord but is read through the layout type, so the
    // fields the layout helpers use must keep the same slots and types in both.
    const auto* options = tableAs<LayoutOptionsRecord>(table);
    if (!page || !options) return;
    applyLayoutHead(page, options);
    applyLayoutTail(page, options);
}

ge::Node* PageViewReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::PageView* page = ge::ui::PageView::create();
    applyFlatBuffersOptions(page, options);
    return page;
}

} // namespace studio
