// Fuzz target: TMX tile-map text as maps and scripts hand it in. Every tile array a layer gets
// must hold all width x height words.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/tilemaps/TMXMapInfo.h"
#include "base/AutoreleasePool.h"

namespace {

// Keeps the reads from being optimised away.
volatile uint32_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(text, "")) {
        uint32_t sum = 0;
        for (ge::TMXLayerInfo* layer : info->getLayers()) {
            if (!layer->tiles) continue;
            const size_t words = ge::layerWords(layer->layerSize);
            for (size_t i = 0; i < words; ++i) sum += layer->tiles[i];
        }
        sink = sum;
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
