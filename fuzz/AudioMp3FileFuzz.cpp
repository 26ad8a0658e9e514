// Fuzz target: MP3 files as both audio engines and the simple engine's effects read them.
#include <cstddef>
#include <cstdint>

#include "SoundFileDecode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    soundfuzz::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    soundfuzz::decode("fuzz.mp3", data, size);
    return 0;
}
