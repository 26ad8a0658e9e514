// Fuzz target: script files as the loader reads them (signed and encrypted, or not). The
// decryptor must accept exactly the bodies whose length word fits, and never read or write
// out of bounds; the module-name mapping must take any name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LuaScriptLoader.h"
#include "xxtea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const unsigned char kKey[] = "fuzz-key9";
    size_t plainLength = 0;
    unsigned char* plain = xxteaDecryptScript(data, size, kKey, 9, &plainLength);
    if (plain) {
        const size_t words = (size + 3) / 4;
        if (plainLength + 7 < words * 4 || plainLength + 4 > words * 4 || plain[plainLength] != '\0') abort();
        std::free(plain);
    } else if (plainLength != 0) {
        abort();
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string path = ge::luaScriptModulePath(name);
    if (path.find('.') != std::string::npos) abort();
    ge::luaScriptCandidates(path, name);
    return 0;
}
