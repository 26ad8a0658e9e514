// ZipUtils: inflating zlib and gzip data and unpacking the engine's GEZ containers.
// Inflating keeps no state and runs on any thread; the scrambled-container key is set once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace ge {

class ZipUtils {
public:
    // Inflates a zlib or gzip stream into a malloc block (caller frees) that starts at the hint
    // and doubles as needed. Returns the output length; on failure 0 with *out null. Output
    // larger than getMaxInflateSize, or than maxOutLength when that is above 0, fails the same
    // way: callers that know their expected size bound a single call below the process cap.
    static ssize_t inflateMemoryWithHint(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint, size_t maxOutLength = 0);
    // The same with a first guess of 256 KiB.
    static ssize_t inflateMemory(const unsigned char* in, ssize_t inLength, unsigned char** out,
                                 size_t maxOutLength = 0);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    static bool isGEZBuffer(const unsigned char* buffer, ssize_t length);
    // Unpacks a "GEZ!" or "GEZp" container into a malloc block; returns the uncompressed length
    // or -1. A "GEZp" buffer is unscrambled in place first.
    static int inflateGEZBuffer(unsigned char* buffer, ssize_t length, unsigned char** out);

    // Largest inflate result accepted. Starts from the setting GE_MAX_INFLATE_SIZE (bytes) in the
    // environment, else 256 MiB.
    static size_t getMaxInflateSize();
    static void setMaxInflateSize(size_t bytes);

    // The scrambled-container key (four 32-bit parts) and the 1024-word first block of its key
    // stream. Both come from the settings GE_GEZ_KEY (32 hexadecimal digits, part 0 first) and
    // GE_GEZ_KEY_STREAM (path of a file of 1024 little-endian 32-bit words) unless the
    // application sets them before the first "GEZp" container is read. Later changes have no
    // effect once the key stream has been computed.
    static void setGEZKeyPart(int index, uint32_t value);
    static void setGEZKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3);
    static void setGEZKeyStreamBlock(const uint32_t* words, size_t count);
    // Reads the two settings from the environment; false when either is missing or malformed.
    static bool loadGEZKeyFromSettings();

    static constexpr ssize_t kDefaultInflateHint = 256 * 1024;
    static constexpr size_t kDefaultMaxInflateSize = size_t(256) * 1024 * 1024;
    static constexpr size_t kKeyStreamWords = 1024;
};

} // namespace ge
