// Fuzz target: the studio editor's older UI files and the node-tree JSON file. The input is
// written once and read as an old UI JSON file, as a 1.x binary UI file and as a node-tree JSON
// file; whatever builds is walked whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "2d/node/Node.h"
#include "NodeWalk.h"
#include "PrivateFolder.h"
#include "base/AutoreleasePool.h"
#include "studio/GUIReader.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "ui/UIWidget.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    studio::GUIReader* reader = studio::GUIReader::getInstance();
    sink = fuzzing::walkNodes(reader->widgetFromJsonFile(fuzzing::writePrivateFile("ui.json", data, size)));
    sink = fuzzing::walkNodes(reader->widgetFromBinaryFile(fuzzing::writePrivateFile("ui.gsb", data, size)));
    std::string tree = fuzzing::writePrivateFile("tree.ExportJson", data, size);
    sink = fuzzing::walkNodes(ge::StudioLoader::createNode(tree));
    studio::timeline::ActionTimelineCache::getInstance()->removeAction(tree);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
