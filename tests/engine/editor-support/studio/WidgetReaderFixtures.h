// The four carriers of a widget's options as the reader tests write them: old UI JSON text, a
// 1.x binary options node, editor XML written into an options table, and a node file table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <flatbuffers/flatbuffers.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "engine/editor-support/studio/BinaryFileWriter.h"
#include "studio/BinaryLoader.h"
#include "studio/NodeReaderProtocol.h"

namespace carriers {

// The font file the text-bearing widget tests name in their options.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline rapidjson::Document json(const char* text) {
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError()) << text;
    return doc;
}

// A 1.x document whose root object is the options node; members are scalars unless written as
// objects (a resource: path, sheet, type).
struct BinaryOptions {
    explicit BinaryOptions(std::vector<std::pair<std::string, binfile::Node>> members)
        : image(binfile::write(binfile::object("WidgetOptions", std::move(members))).bytes) {
        EXPECT_TRUE(loader.readBinaryBuffer(image.data(), image.size()));
    }
    const studio::stExpBinaryNode* options() const { return loader.getRootNode(); }

    std::string image;
    studio::BinaryLoader loader;
};

// A 1.x member whose value is text, as every 1.x scalar is.
inline std::pair<std::string, binfile::Node> text(const std::string& key, const std::string& value) {
    return {key, binfile::str(value)};
}
inline std::pair<std::string, binfile::Node> resource(const std::string& key, const std::string& path,
                                                      const std::string& type) {
    return {key, binfile::object("ResourceData", {{"path", binfile::str(path)},
                                                  {"plistFile", binfile::str("")},
                                                  {"resourceType", binfile::num(type)}})};
}

// Options a reader writes for the first element of the XML text, finished and read back.
struct XmlOptions {
    flatbuffers::FlatBufferBuilder fbb;
    tinyxml2::XMLDocument doc;

    template <class T>
    const T* write(studio::NodeReaderProtocol* reader, const char* xml) {
        EXPECT_EQ(tinyxml2::XML_SUCCESS, doc.Parse(xml)) << xml;
        auto table = reader->createOptionsFromXml(doc.FirstChildElement(), &fbb);
        fbb.Finish(flatbuffers::Offset<T>(table.o));
        return flatbuffers::GetRoot<T>(fbb.GetBufferPointer());
    }
};

// A finished table read back from its builder.
template <class T>
const T* finishTable(flatbuffers::FlatBufferBuilder& fbb, flatbuffers::Offset<T> table) {
    fbb.Finish(table);
    return flatbuffers::GetRoot<T>(fbb.GetBufferPointer());
}

} // namespace carriers
