// Fuzz target: movies as the movie player reads them (files of the resource tree, downloads):
// demuxed and decoded by the host's movie decoder, pictures converted and sound resampled.
#include <cstddef>
#include <cstdint>

#include "platform/host/MovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::MovieDecoder::decodeMemory(data, size, 16);
    return 0;
}
