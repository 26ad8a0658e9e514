// How the studio readers read the editor's XML node file: attribute text to numbers and flags,
// and the resource reference of a "FileData" element. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

struct ResourceRecord;

// True only for the exact text "True".
bool xmlBool(const char* text);
// The C library's leading-prefix conversions; text that is no number reads 0.
int xmlInt(const char* text);
float xmlFloat(const char* text);

// The "Path", "Type" and "Plist" attributes of a "FileData" element, empty when absent.
struct XmlResource {
    std::string path;
    std::string plist;
    std::string type;
    bool hasType = false;
};
XmlResource readXmlResource(const tinyxml2::XMLElement* fileData);

// The last "FileData" child of element as a plain file: its "Type" is not read.
flatbuffers::Offset<ResourceRecord> plainFileFromXml(const tinyxml2::XMLElement* element,
                                                     flatbuffers::FlatBufferBuilder* builder);

// "Normal" and "Default" are plain files (0), "MarkedSubImage" too while the converter works
// for the simulator; any other text names a sprite frame (1).
int32_t resourceTypeOf(const std::string& typeText);

// The path with its extension (the text after the last ".") replaced by ".gsb", or ".gsb"
// appended when it has none.
std::string withNodeFileExtension(const std::string& path);

} // namespace studio
