// studio::NodeFileConverter: turns the editor's XML node file into a node file buffer in memory,
// for the simulator entries of the node-tree loader and the timeline cache. Walks the node tree,
// the animation and its timelines itself; each node's reader writes that node's options. Also
// holds the simulator flag and the list of sprite sheets the readers add while they write.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace studio {

struct ActionRecord;
struct BoolFrameRecord;
struct ColorFrameRecord;
struct FrameRecord;
struct IntFrameRecord;
struct NodeTreeRecord;
struct PointFrameRecord;
struct ProjectNodeOptionsRecord;
struct StringFrameRecord;
struct TextureFrameRecord;
struct TimelineRecord;

class NodeFileConverter {
public:
    using Builder = flatbuffers::FlatBufferBuilder;

    // Made on first use (registering the readers), never destroyed.
    static NodeFileConverter* getInstance();

    // The builder holding the finished buffer (root NodeFileRoot), or null for a file that cannot
    // be read or parsed or that has no content element. The caller reads the buffer while it
    // builds from it, then hands the builder to destroyBuilder.
    std::unique_ptr<Builder> convertXmlFile(const std::string& fileName);
    void destroyBuilder(std::unique_ptr<Builder>& builder);

    // The reader's class name for an older editor's one ("Panel" is "Layout"); others unchanged.
    static std::string readerTypeName(const std::string& className);

    // Set by the simulator entries, never cleared: "MarkedSubImage" then counts as a plain file.
    void setForSimulator(bool on) { forSimulator = on; }
    bool isForSimulator() const { return forSimulator; }

    // Sprite-sheet property lists (strings in the conversion's builder), in the order added;
    // a sheet may appear several times.
    void addTexture(flatbuffers::Offset<flatbuffers::String> plist) { textures.push_back(plist); }
    const std::vector<flatbuffers::Offset<flatbuffers::String>>& getTextures() const { return textures; }
    void clearTextures() { textures.clear(); }

private:
    NodeFileConverter();

    // Each writes one table of the node file for an element into the current builder.
    flatbuffers::Offset<NodeTreeRecord> writeNodeTree(const tinyxml2::XMLElement* element,
                                                      const std::string& classType);
    flatbuffers::Offset<flatbuffers::Table> writeNodeOptions(const tinyxml2::XMLElement* element,
                                                             const std::string& className);
    flatbuffers::Offset<ProjectNodeOptionsRecord> writeProjectNodeOptions(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<ActionRecord> writeAction(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<TimelineRecord> writeTimeline(const tinyxml2::XMLElement* element);
    // The one frame of a timeline's kind; null for a kind the node file cannot carry.
    flatbuffers::Offset<FrameRecord> writeFrame(const tinyxml2::XMLElement* element, const std::string& frameType);
    flatbuffers::Offset<BoolFrameRecord> writeBoolFrame(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<IntFrameRecord> writeIntFrame(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<PointFrameRecord> writePointFrame(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<StringFrameRecord> writeStringFrame(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<ColorFrameRecord> writeColorFrame(const tinyxml2::XMLElement* element);
    flatbuffers::Offset<TextureFrameRecord> writeTextureFrame(const tinyxml2::XMLElement* element);

    std::vector<flatbuffers::Offset<flatbuffers::String>> textures;
    bool forSimulator = false;
    Builder* builder = nullptr; // the conversion in progress; owned by convertXmlFile's result
};

} // namespace studio
