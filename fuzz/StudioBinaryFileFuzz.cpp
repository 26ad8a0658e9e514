// Fuzz target: studio 1.x binary files. Whatever the loader accepts is walked whole: every
// name, value and type of every record the root reaches.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "studio/BinaryLoader.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

size_t walk(const studio::BinaryLoader& loader, const studio::stExpBinaryNode* node) {
    size_t sum = std::strlen(node->getName(&loader)) + std::strlen(node->getValue(&loader)) +
                 size_t(node->getType(&loader));
    const studio::stExpBinaryNode* children = node->getChildren(&loader);
    for (int i = 0; i < node->getChildCount(); ++i) sum += walk(loader, &children[i]);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string image(reinterpret_cast<const char*>(data), size);
    studio::BinaryLoader loader;
    if (loader.readBinaryBuffer(image.data(), image.size())) sink = walk(loader, loader.getRootNode());
    return 0;
}
