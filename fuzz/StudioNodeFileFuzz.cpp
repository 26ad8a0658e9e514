// Fuzz target: studio node files (".gsb"). Whatever the verifier accepts is read whole: the
// sheet lists, every node record and the common options of the plain nodes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

// A float's bits: a file's NaN or 1e30 has no size_t value.
size_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

size_t walk(const studio::NodeTreeRecord* node) {
    size_t sum = node->classname()->size();
    if (node->customClassName()) sum += node->customClassName()->size();
    if (node->classname()->str() == "Node") {
        const auto* o = reinterpret_cast<const studio::NodeOptionsRecord*>(node->options()->data());
        sum += o->name()->size() + bitsOf(o->position()->x()) + o->color()->a() + bitsOf(o->size()->width());
    }
    for (const studio::NodeTreeRecord* child : *node->children()) sum += walk(child);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy with the alignment a file read into memory has.
    std::vector<uint64_t> aligned((size + 7) / 8);
    if (size) std::memcpy(aligned.data(), data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    if (!studio::NodeFileVerifier::verify(bytes, size)) return 0;
    const studio::NodeFileRoot* root = studio::GetNodeFileRoot(bytes);
    size_t sum = 0;
    for (const flatbuffers::String* sheet : *root->textures()) sum += sheet->size();
    sum += walk(root->nodeTree());
    sink = sum;
    return 0;
}
