// Fuzz target: FLAC files as both audio engines and the simple engine's effects read them.
#include <cstddef>
#include <cstdint>

#include "SoundFileDecode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    soundfuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    soundfuzz::decode("fuzz.flac", data, size);
    return 0;
}
