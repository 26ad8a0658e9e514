// Fuzz target: the studio editor's older UI files and the node-tree JSON file. The input is
// written once and read as an old UI JSON file, as a 1.x binary UI file and as a node-tree JSON
// file; whatever builds is walked whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/Node.h"
#include "PrivateFolder.h"
#include "base/AutoreleasePool.h"
#include "studio/GUIReader.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "ui/UIWidget.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

size_t walk(const ge::Node* node) {
    if (!node) return 0;
    size_t sum = node->getName().size() + static_cast<size_t>(node->getTag());
    for (const ge::Node* child : node->getChildren()) sum += walk(child);
    return sum;
}


std::string write(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = fuzzing::privateFolder() + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    studio::GUIReader* reader = studio::GUIReader::getInstance();
    sink = walk(reader->widgetFromJsonFile(write("ui.json", data, size)));
    sink = walk(reader->widgetFromBinaryFile(write("ui.gsb", data, size)));
    std::string tree = write("tree.ExportJson", data, size);
    sink = walk(ge::StudioLoader::createNode(tree));
    studio::timeline::ActionTimelineCache::getInstance()->removeAction(tree);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
