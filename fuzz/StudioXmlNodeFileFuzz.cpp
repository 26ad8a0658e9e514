// Fuzz target: the editor's XML node file as the converter reads it. Whatever converts is walked
// whole (sheet lists, every node record, the action with its timelines and frames), and its
// action is read the way the timeline cache reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/AutoreleasePool.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFile_generated.h"
#include "studio/timeline/ActionTimelineCache.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

size_t walk(const studio::NodeTreeRecord* node) {
    size_t sum = node->classname()->size() + node->customClassName()->size();
    for (const studio::NodeTreeRecord* child : *node->children()) sum += walk(child);
    return sum;
}

// The converter reads files by name, so each input goes through one, removed at exit.
struct InputFile {
    std::string path = "/tmp/ge_fuzz_xml_" + std::to_string(getpid()) + ".csd";
    ~InputFile() { std::remove(path.c_str()); }
};

const std::string& inputFile() {
    static const InputFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(inputFile().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    converter->setForSimulator(size % 2 == 0);
    std::unique_ptr<studio::NodeFileConverter::Builder> builder = converter->convertXmlFile(inputFile());
    if (builder) {
        const studio::NodeFileRoot* root = studio::GetNodeFileRoot(builder->GetBufferPointer());
        size_t sum = root->textures()->size() + root->texturesPng()->size();
        if (root->nodeTree()) sum += walk(root->nodeTree());
        if (root->action()) {
            for (const studio::TimelineRecord* timeline : *root->action()->timelines())
                sum += timeline->frameType()->size() + timeline->frames()->size();
        }
        studio::timeline::ActionTimelineCache::getInstance()->createActionFromRecord(root->action());
        sink = sum;
        converter->destroyBuilder(builder);
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
