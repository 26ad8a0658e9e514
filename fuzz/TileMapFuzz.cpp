// Fuzz target: TMX tile-map text as maps and scripts hand it in. Every tile array a layer gets
// must hold all width x height words.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/TMXMapInfo.h"
#include "base/AutoreleasePool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(text, "")) {
        uint32_t sum = 0;
        for (ge::TMXLayerInfo* layer : info->getLayers()) {
            if (!layer->tiles) continue;
            const double product = static_cast<double>(layer->layerSize.width) * layer->layerSize.height;
            const size_t words = static_cast<size_t>(product);
            for (size_t i = 0; i < words; ++i) sum += layer->tiles[i];
        }
        static volatile uint32_t sink;
        sink = sum;
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
