// Fuzz target: GPU texture container files (PVR, PKM, DDS, KTX) as downloads deliver them. The
// first byte picks the container so every reader sees deep inputs; whatever decodes must have
// levels that lie inside its own buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    // Give the body a header tag so that detection picks the container.
    switch (data[0] % 5) {
    case 0:
        if (bytes.size() >= 52) std::memcpy(bytes.data() + 44, "PVR!", 4);
        break;
    case 1:
        if (bytes.size() >= 4) std::memcpy(bytes.data(), "PVR\x03", 4);
        break;
    case 2:
        if (bytes.size() >= 6) std::memcpy(bytes.data(), "PKM 10", 6);
        break;
    case 3:
        if (bytes.size() >= 3) std::memcpy(bytes.data(), "DDS", 3);
        break;
    default:
        if (bytes.size() >= 4) std::memcpy(bytes.data() + 1, "KTX", 3);
        break;
    }
    if (bytes.empty()) return 0;
    auto* image = new ge::Image();
    if (image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))) {
        // Touch every byte of every level: the sanitizer reports any that lie outside.
        static volatile unsigned sink = 0;
        unsigned sum = 0;
        for (int i = 0; i < image->getNumberOfMipmaps(); ++i) {
            const ge::MipmapLevel& level = image->getMipmaps()[i];
            for (int k = 0; k < level.len; ++k) sum += level.address[k];
        }
        for (ssize_t k = 0; k < image->getDataLen(); ++k) sum += image->getData()[k];
        sink = sink + sum;
    }
    image->release();
    return 0;
}
