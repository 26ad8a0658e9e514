// studio::CheckBoxReader: check-box images, selected state and enabled look from the carriers.
#include "studio/CheckBoxReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UICheckBox.h"

namespace studio {

namespace {

// The five images, in the order every carrier loads them.
using CheckBoxLoad = void (*)(ge::ui::CheckBox*, const std::string&, ge::ui::Widget::TextureResType);
// One row ties an image's names in the carriers to the call that loads it, so the readers can loop
// instead of repeating five branches. The loaders capture nothing, which is what lets a lambda
// convert to the plain function pointer.
struct CheckBoxImage {
    const char* key;     // old JSON and 1.x
    const char* element; // editor XML
    CheckBoxLoad load;
};
// The row order is a contract: createOptionsFromXml passes its records by index, and
// applyFlatBuffersOptions lists the record's fields in the same order. Index 2, for example, is
// frontCrossData, NodeNormalFileData and the front cross loader. A new or moved row needs both
// places changed, along with their literal 5s.
const CheckBoxImage kCheckBoxImages[] = {
    {"backGroundBoxData", "NormalBackFileData",
     [](ge::ui::CheckBox* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadTextureBackGround(file, type);
     }},
    {"backGroundBoxSelectedData", "PressedBackFileData",
     [](ge::ui::CheckBox* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadTextureBackGroundSelected(file, type);
     }},
    {"frontCrossData", "NodeNormalFileData",
     [](ge::ui::CheckBox* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadTextureFrontCross(file, type);
     }},
    {"backGroundBoxDisabledData", "DisableBackFileData",
     [](ge::ui::CheckBox* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadTextureBackGroundDisabled(file, type);
     }},
    {"frontCrossDisabledData", "NodeDisableFileData",
     [](ge::ui::CheckBox* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadTextureFrontCrossDisabled(file, type);
     }},
};

} // namespace

GE_STUDIO_READER_INSTANCE(CheckBoxReader)

int CheckBoxReader::getResourceType(const std::string& typeText) {
    // The match is exact and respects case, so "normal" and an empty text both give 1.
    return typeText == "Normal" || typeText == "Default" || typeText == "MarkedSubImage" ? 0 : 1;
}

void CheckBoxReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                        const std::string& filePrefix) {
    auto* box = dynamic_cast<ge::ui::CheckBox*>(widget);
    if (!box) return;
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    // Each of the five images goes through its loader, whether or not the document has the key.
    for (const CheckBoxImage& image : kCheckBoxImages) {
        Resource r = jsonResource(options, image.key, filePrefix);
        image.load(box, r.file, r.type);
    }
    WidgetReader::readJsonColorProperties(widget, options);
}

void CheckBoxReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                          const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* box = dynamic_cast<ge::ui::CheckBox*>(widget);
    if (!box) return;
    // The shared properties are gathered during the walk and take effect at
    // applyPendingProperties, so the reset has to come before the first member.
    resetPendingProperties(widget);
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // Returns from the lambda only; the walk goes on with the next member.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        for (const CheckBoxImage& image : kCheckBoxImages) {
            // Only images named in the document are loaded here, in the document's order and not
            // the table's.
            if (key != image.key) continue;
            Resource r = binaryResource(loader, member, filePrefix);
            image.load(box, r.file, r.type);
        }
    });
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> CheckBoxReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    // Finished before the check box's own table is begun, as FlatBuffers tables cannot be built
    // one inside another.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // An element that gives neither attribute is unselected and enabled.
    bool selectedState = false, displayState = true;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "CheckedState") selectedState = xmlBool(a->Value());
        else if (name == "DisplayState") displayState = xmlBool(a->Value());
    }
    // Slots follow kCheckBoxImages; one whose element is missing keeps its default and is still
    // written below.
    XmlImage images[5];
    // Goes through the virtual getResourceType, so a subclass can change how "Type" texts are
    // mapped for all five images.
    auto typeOf = [this](const std::string& text) { return getResourceType(text); };
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Children may come in any order, since the name picks the slot. If an element is
        // repeated, the later one wins.
        for (size_t i = 0; i < 5; ++i)
            if (std::string(child->Name()) == kCheckBoxImages[i].element)
                images[i] = readXmlImage(child, builder, typeOf);
    }
    flatbuffers::Offset<ResourceRecord> records[5];
    // All five records must exist before the options table is started.
    for (size_t i = 0; i < 5; ++i) records[i] = writeResource(builder, images[i]);
    return asTableOffset(CreateCheckBoxOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                     records[0], records[1], records[2], records[3], records[4],
                                                     selectedState, displayState));
}

void CheckBoxReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* box = dynamic_cast<ge::ui::CheckBox*>(node);
    const auto* options = tableAs<CheckBoxOptionsRecord>(table);
    // Leaves the node unchanged if it is no check box or there is no table.
    if (!box || !options) return;
    // Listed in the order of kCheckBoxImages, which the loop below relies on to pair each record
    // with its loader.
    const ResourceRecord* records[] = {options->backGroundBoxData(), options->backGroundBoxSelectedData(),
                                       options->frontCrossData(), options->backGroundBoxDisabledData(),
                                       options->frontCrossDisabledData()};
    for (size_t i = 0; i < 5; ++i) {
        Resource r = resourceOf(records[i]);
        kCheckBoxImages[i].load(box, r.file, r.type);
    }
    box->setSelected(options->selectedState());
    // The one displayState flag sets both the look and whether the box takes part as enabled.
    box->setBright(options->displayState());
    box->setEnabled(options->displayState());
    // The shared widget options come last, after the images and states.
    WidgetReader::getInstance()->applyFlatBuffersOptions(box, asTable(options->widgetOptions()));
}

ge::Node* CheckBoxReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::CheckBox* box = ge::ui::CheckBox::create();
    // A null box passes through: the cast inside gives null, and the method returns null.
    applyFlatBuffersOptions(box, options);
    return box;
}

} // namespace studio
