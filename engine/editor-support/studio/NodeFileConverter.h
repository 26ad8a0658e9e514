// studio::NodeFileConverter: turns the editor's XML node file into a node file buffer in memory.
// So far it holds what the readers' XML side shares with it: the simulator flag and the list of
// sprite sheets the readers add while they write options. Main thread only.
#pragma once

#include <vector>

#include <flatbuffers/flatbuffers.h>

namespace studio {

class NodeFileConverter {
public:
    // Made on first use, never destroyed.
    static NodeFileConverter* getInstance();

    // Set by the simulator entries, never cleared: "MarkedSubImage" then counts as a plain file.
    void setForSimulator(bool on) { forSimulator = on; }
    bool isForSimulator() const { return forSimulator; }

    // Sprite-sheet property lists (strings in the conversion's builder), in the order added;
    // a sheet may appear several times.
    void addTexture(flatbuffers::Offset<flatbuffers::String> plist) { textures.push_back(plist); }
    const std::vector<flatbuffers::Offset<flatbuffers::String>>& getTextures() const { return textures; }
    void clearTextures() { textures.clear(); }

private:
    NodeFileConverter() = default;

    std::vector<flatbuffers::Offset<flatbuffers::String>> textures;
    bool forSimulator = false;
};

} // namespace studio
