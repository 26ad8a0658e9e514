// Fuzz target: armature XML files, decoded as a synchronous load. Whatever the decoder stores
// is walked whole, then the store is emptied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ArmatureStoreWalk.h"
#include "studio/armature/DataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    studio::DataReaderHelper::DecodeContext context;
    context.fileName = "fuzz/armature.xml";
    context.basePath = "fuzz/";
    studio::DataReaderHelper::getInstance()->addDataFromXmlCache(content, &context);
    armature_fuzz::walkStoreAndEmpty();
    return 0;
}
