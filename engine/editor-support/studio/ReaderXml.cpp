// The XML node file's attribute readers: text to numbers, flags, colours and files.
#include "studio/ReaderXml.h"

#include <cstdlib>
#include <cstring>

#include <tinyxml2.h>

#include "base/NumberUtils.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFile_generated.h"

namespace studio {

// Converts the XML node file's attribute text into flags, numbers and resource references, and
// builds the plain-file records that readers store. The functions keep no state; resourceTypeOf
// alone also depends on the converter's simulator setting.
bool xmlBool(const char* text) { return text && std::strcmp(text, "True") == 0; }

int xmlInt(const char* text) { return text ? std::atoi(text) : 0; }

float xmlFloat(const char* text) { return static_cast<float>(ge::utils::atof(text)); }

XmlResource readXmlResource(const tinyxml2::XMLElement* fileData) {
    XmlResource resource;
    // One walk over the attributes lets hasType tell a Type that is present but empty from one
    // that is absent.
    for (const tinyxml2::XMLAttribute* a = fileData->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(a->Name(), "Path") == 0) {
            resource.path = a->Value();
        } else if (std::strcmp(a->Name(), "Type") == 0) {
            resource.type = a->Value();
            resource.hasType = true;
        } else if (std::strcmp(a->Name(), "Plist") == 0) {
            resource.plist = a->Value();
        }
    }
    return resource;
}

flatbuffers::Offset<ResourceRecord> plainFileFromXml(const tinyxml2::XMLElement* element,
                                                     flatbuffers::FlatBufferBuilder* builder) {
    XmlResource resource;
    // Each pass replaces the whole resource, so a Plist on an earlier child does not carry over to
    // the last one.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData"))
        resource = readXmlResource(child);
    return CreateResourceRecordDirect(*builder, resource.path.c_str(), resource.plist.c_str(), 0);
}

int32_t resourceTypeOf(const std::string& typeText) {
    if (typeText == "Normal" || typeText == "Default") return 0;
    if (typeText == "MarkedSubImage" && NodeFileConverter::getInstance()->isForSimulator()) return 0;
    return 1;
}

std::string withNodeFileExtension(const std::string& path) {
    // Only the last dot counts: "menu.v2.abc" becomes "menu.v2.gsb", and "menu" becomes
    // "menu.gsb".
    size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".gsb";
}

} // namespace studio
