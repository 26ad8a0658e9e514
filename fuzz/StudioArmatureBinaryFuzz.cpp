// Fuzz target: armature files in the studio 1.x binary form, decoded as a synchronous load
// (sprite sheets off, so no GL is needed). Whatever the decoder stores is walked whole, then
// the store is emptied.
#include <cstddef>
#include <cstdint>

#include "ArmatureStoreWalk.h"
#include "studio/armature/DataReaderHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    studio::DataReaderHelper::DecodeContext context;
    context.fileName = "fuzz/armature.gsb";
    context.basePath = "fuzz/";
    studio::DataReaderHelper::getInstance()->addDataFromBinaryCache(reinterpret_cast<const char*>(data), size,
                                                                    &context);
    armature_fuzz::walkStoreAndEmpty();
    return 0;
}
