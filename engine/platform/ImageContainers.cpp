// ge::Image readers of the GPU texture containers: PVR (versions 2 and 3), PKM (ETC1), DDS (S3TC)
// and KTX (ATITC). Levels the device can sample stay compressed; the others are decoded in
// software. Every header field that places a read is checked against the bytes present. Any
// thread (they only read capability flags fixed before the first decode).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Configuration.h"
#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/BlockDecoders.h"
#include "platform/ETC1Decoder.h"
#include "platform/Image.h"
#include "platform/PVRTCDecoder.h"

namespace ge {

namespace {

using CPF = PixelFormat;

uint32_t containerLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t containerLE64(const unsigned char* p) {
    return uint64_t(containerLE32(p)) | (uint64_t(containerLE32(p + 4)) << 32);
}

bool containerHasTableRow(CPF format) {
    const PixelFormatInfoMap& table = pixelFormatInfoMap();
    return table.find(format) != table.end();
}

int containerTableBits(CPF format) {
    const PixelFormatInfoMap& table = pixelFormatInfoMap();
    auto row = table.find(format);
    return row == table.end() ? 0 : row->second.bpp;
}

bool containerPowerOfTwo(uint32_t v) { return v > 0 && (v & (v - 1)) == 0; }

bool containerSideAllowed(uint32_t side) { return side >= 1 && side <= uint32_t(Image::kMaxImageSide); }

bool containerIsPvrtc(CPF format) {
    return format == CPF::PVRTC2 || format == CPF::PVRTC2A || format == CPF::PVRTC4 || format == CPF::PVRTC4A;
}

bool containerIsTwoBit(CPF format) { return format == CPF::PVRTC2 || format == CPF::PVRTC2A; }

// Bytes of one PVR level of w x h pixels in the file's format, before the cut to what is left.
int64_t containerPvrLevelSize(CPF fileFormat, int64_t w, int64_t h) {
    if (fileFormat == CPF::ETC) return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    int64_t blockWidth = 1, blockHeight = 1, bits = containerTableBits(fileFormat);
    if (containerIsPvrtc(fileFormat)) {
        blockWidth = containerIsTwoBit(fileFormat) ? 8 : 4;
        blockHeight = 4;
        bits = containerIsTwoBit(fileFormat) ? 2 : 4;
    }
    int64_t across = w / blockWidth, down = h / blockHeight;
    if (across < 2) across = 2;
    if (down < 2) down = 2;
    return across * down * (blockWidth * blockHeight * bits / 8);
}

// The level table being filled: each entry either points into the compressed copy or owns a
// decoded buffer. Until it is handed to the image, a failure frees all of it.
struct ContainerLevels {
    unsigned char* copy = nullptr;  // the file's level data (malloc)
    int64_t copyLength = 0;
    MipmapLevel levels[Image::kMaxMipmapLevels];
    int count = 0;
    bool unpacked = false;

    ~ContainerLevels() {
        std::free(copy);
        if (unpacked) {
            for (int i = 0; i < count; ++i) std::free(levels[i].address);
        }
    }

    bool copyFrom(const unsigned char* bytes, int64_t length) {
        if (length < 0 || length > Image::kMaxImageBytes) return false;
        copyLength = length;
        copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length > 0 ? length : 1)));
        if (!copy) return false;
        if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
        return true;
    }

    // One zeroed buffer for a decoded chain, in place of the copy.
    bool allocateZeroed(int64_t length) {
        if (length < 0 || length > Image::kMaxImageBytes) return false;
        copy = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(length > 0 ? length : 1), 1));
        copyLength = length;
        return copy != nullptr;
    }

    // A new decoded level of the given bytes (zeroed); null when past the caps.
    unsigned char* addUnpacked(int64_t bytes) {
        if (count >= Image::kMaxMipmapLevels || bytes <= 0 || bytes > Image::kMaxImageBytes) return nullptr;
        auto* buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
        if (!buffer) return nullptr;
        unpacked = true;
        levels[count].address = buffer;
        levels[count].len = static_cast<int>(bytes);
        ++count;
        return buffer;
    }

    void addPacked(int64_t offset, int64_t length) {
        levels[count].address = copy + offset;
        levels[count].len = static_cast<int>(length);
        ++count;
    }

    // Gives the levels to an image's storage: its data is the copy, or level 0's buffer when
    // the levels own decoded buffers (the copy is then freed here). The table owns nothing after.
    void handTo(unsigned char*& data, ssize_t& dataLen, MipmapLevel* mipmaps, int& mipmapCount, bool& unpack) {
        for (int i = 0; i < count; ++i) mipmaps[i] = levels[i];
        mipmapCount = count;
        unpack = unpacked;
        if (unpacked) {
            data = mipmaps[0].address;
            dataLen = mipmaps[0].len;
        } else {
            data = copy;
            dataLen = static_cast<ssize_t>(copyLength);
            copy = nullptr;
        }
        count = 0;
        unpacked = false;
    }
};

// Decoded DDS and KTX chains share one buffer: the sum of every level's w x h x 4 bytes.
int64_t containerChainBytes(int64_t w, int64_t h, int levels, int* filled) {
    int64_t total = 0;
    int i = 0;
    for (; i < levels && (w > 0 || h > 0); ++i) {
        total += (w > 0 ? w : 1) * (h > 0 ? h : 1) * 4;
        w >>= 1;
        h >>= 1;
    }
    *filled = i;
    return total;
}

// A DDS or KTX chain of 4x4-block levels. Kept levels point into the copy of the blocks;
// the others are decoded into one zeroed buffer (left zero for an unknown format).
struct ContainerBlockChain {
    const unsigned char* blocks;
    int64_t blockBytes;
    int64_t blockSize;
    CPF format;  // NONE when the file's format is unknown
    BlockDecodeMode mode;
    void (*decode)(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode);
    bool keep;
    int64_t levelGap;  // bytes after each level (KTX: the next level's image-size word)
    const char* container;  // "DDS" or "KTX", for log lines
    const char* file;       // the image's path, "" for bytes from memory
    uint32_t formatCode;    // the file's format field (DDS four-character code, KTX internal format)
};

// A chain in a format the reader does not know costs its whole decoded size in zeros whatever
// the file holds: it is kept only while a texture could take it and the zeros stay within the
// ceiling that bounds an inflated image.
bool containerZeroChainAllowed(const ContainerBlockChain& chain, int64_t w0, int64_t h0, int64_t decodedBytes) {
    const int maxSide = Configuration::getInstance()->getMaxTextureSize();
    if (maxSide > 0 && (w0 > maxSide || h0 > maxSide)) {
        logWarning("Image: %s of %lld x %lld in an unknown format is past the texture size limit of %d; refused",
                   chain.container, static_cast<long long>(w0), static_cast<long long>(h0), maxSide);
        return false;
    }
    // The zeros cost what a decoded picture of their size does: both ceilings hold.
    const size_t ceiling = std::min<size_t>(ZipUtils::getMaxInflateSize(), size_t(Image::kMaxImageBytes));
    if (static_cast<uint64_t>(decodedBytes) > ceiling) {
        logWarning("Image: %s of %lld x %lld in an unknown format would take %lld bytes, past the ceiling of %zu "
                   "(GE_MAX_INFLATE_SIZE); refused",
                   chain.container, static_cast<long long>(w0), static_cast<long long>(h0),
                   static_cast<long long>(decodedBytes), ceiling);
        return false;
    }
    logWarning("Image: %s is a %s in format 0x%08X, which is not read; its %lld x %lld levels are blank",
               *chain.file ? chain.file : "a picture in memory", chain.container, chain.formatCode,
               static_cast<long long>(w0), static_cast<long long>(h0));
    return true;
}

bool containerReadBlockChain(ContainerLevels& table, const ContainerBlockChain& chain, int64_t w0, int64_t h0,
                             int levels) {
    int filled = 0;
    const int64_t decodedBytes = containerChainBytes(w0, h0, levels, &filled);
    if (!chain.keep && chain.format == CPF::NONE && !containerZeroChainAllowed(chain, w0, h0, decodedBytes)) return false;
    if (chain.keep) {
        if (!table.copyFrom(chain.blocks, chain.blockBytes)) return false;
    } else {
        if (!table.allocateZeroed(decodedBytes)) return false;
    }
    int64_t w = w0, h = h0, encodedOffset = 0, decodedOffset = 0;
    for (int i = 0; i < filled; ++i) {
        const int64_t lw = w > 0 ? w : 1, lh = h > 0 ? h : 1;
        const int64_t encodedSize = ((lw + 3) / 4) * ((lh + 3) / 4) * chain.blockSize;
        if (chain.keep) {
            if (encodedOffset + encodedSize > chain.blockBytes) return false;
            table.addPacked(encodedOffset, encodedSize);
        } else {
            if (chain.format != CPF::NONE) {
                if (encodedOffset + encodedSize > chain.blockBytes) return false;
                chain.decode(chain.blocks + encodedOffset, table.copy + decodedOffset, int(lw), int(lh), chain.mode);
            }
            table.addPacked(decodedOffset, lw * lh * 4);
            decodedOffset += lw * lh * 4;
        }
        encodedOffset += encodedSize + chain.levelGap;
        w >>= 1;
        h >>= 1;
    }
    return true;
}

// Decodes the PVRTC level of w x h at offset of the copy into a new RGBA8888 level; false when
// the bytes left are too few or a side is not a power of two.
bool containerDecodePvrtcLevel(ContainerLevels& table, CPF fileFormat, int64_t w, int64_t h, int64_t offset) {
    const bool twoBit = containerIsTwoBit(fileFormat);
    if (pvrtcEncodedDataSize(int(w), int(h), twoBit) > table.copyLength - offset) return false;
    if (!containerPowerOfTwo(uint32_t(w)) || !containerPowerOfTwo(uint32_t(h))) return false;
    unsigned char* out = table.addUnpacked(w * h * 4);
    if (!out) return false;
    pvrtcDecompress(table.copy + offset, int(w), int(h), out, twoBit);
    return true;
}

const CPF kPvrV2Types[] = {
    /* 0x10 */ CPF::RGBA4444, CPF::RGB5A1, CPF::RGBA8888, CPF::RGB565, CPF::NONE, CPF::RGB888, CPF::I8,
    /* 0x17 */ CPF::AI88, CPF::PVRTC2A, CPF::PVRTC4A, CPF::BGRA8888, CPF::A8,
};

struct PvrV3Layout {
    unsigned char bytes[8];
    CPF format;
};

const PvrV3Layout kPvrV3Layouts[] = {
    {{'b', 'g', 'r', 'a', 8, 8, 8, 8}, CPF::BGRA8888}, {{'r', 'g', 'b', 'a', 8, 8, 8, 8}, CPF::RGBA8888},
    {{'r', 'g', 'b', 'a', 4, 4, 4, 4}, CPF::RGBA4444}, {{'r', 'g', 'b', 'a', 5, 5, 5, 1}, CPF::RGB5A1},
    {{'r', 'g', 'b', 0, 5, 6, 5, 0}, CPF::RGB565},     {{'r', 'g', 'b', 0, 8, 8, 8, 0}, CPF::RGB888},
    {{'a', 0, 0, 0, 8, 0, 0, 0}, CPF::A8},             {{'l', 0, 0, 0, 8, 0, 0, 0}, CPF::I8},
    {{'l', 'a', 0, 0, 8, 8, 0, 0}, CPF::AI88},
};

CPF containerPvrV3Format(const unsigned char* field) {
    const uint64_t value = containerLE64(field);
    switch (value) {
    case 0: return CPF::PVRTC2;
    case 1: return CPF::PVRTC2A;
    case 2: return CPF::PVRTC4;
    case 3: return CPF::PVRTC4A;
    case 6: return CPF::ETC;
    default: break;
    }
    if (value < (uint64_t(1) << 32)) return CPF::NONE;
    for (const PvrV3Layout& layout : kPvrV3Layouts) {
        if (std::memcmp(field, layout.bytes, 8) == 0) return layout.format;
    }
    return CPF::NONE;
}

} // namespace

PixelFormat Image::devicePixelFormat(PixelFormat format) {
    Configuration* configuration = Configuration::getInstance();
    if (containerIsPvrtc(format)) return configuration->supportsPVRTC() ? format : CPF::RGBA8888;
    if (format == CPF::ETC) return configuration->supportsETC() ? format : CPF::RGB888;
    return format;
}

bool Image::decodePvr(const unsigned char* bytes, ssize_t length) {
    bool declined = false;
    const bool ok = decodePvrV2(bytes, length, &declined);
    return declined ? decodePvrV3(bytes, length) : ok;
}

bool Image::decodePvrV2(const unsigned char* bytes, ssize_t length, bool* declined) {
    *declined = false;
    if (length < 52 || std::memcmp(bytes + 44, "PVR!", 4) != 0) {
        *declined = true;
        return false;
    }
    Configuration* configuration = Configuration::getInstance();
    premultiplied = getPVRImagesHavePremultipliedAlpha();
    const uint32_t h0 = containerLE32(bytes + 4), w0 = containerLE32(bytes + 8);
    const uint32_t pixelType = containerLE32(bytes + 16) & 0xFF;
    const int64_t headerDataLength = containerLE32(bytes + 20);
    if (!containerSideAllowed(w0) || !containerSideAllowed(h0)) return false;
    if (!configuration->supportsNPOT() && (!containerPowerOfTwo(w0) || !containerPowerOfTwo(h0))) return false;
    if (pixelType < 0x10 || pixelType > 0x1B) return false;
    const CPF fileFormat = kPvrV2Types[pixelType - 0x10];
    if (fileFormat == CPF::NONE) return false;
    const CPF format = devicePixelFormat(fileFormat);
    if (!containerHasTableRow(format)) return false;
    if (fileFormat == CPF::BGRA8888 && !configuration->supportsBGRA8888()) return false;
    const bool software = containerIsPvrtc(fileFormat) && format == CPF::RGBA8888;

    freeStorage();
    ContainerLevels table;
    if (!table.copyFrom(bytes + 52, int64_t(length) - 52)) return false;
    const int64_t end = headerDataLength < table.copyLength ? headerDataLength : table.copyLength;
    int64_t w = w0, h = h0, offset = 0;
    // Levels past the table's 16 entries are left out.
    while (offset < end && table.count < kMaxMipmapLevels) {
        int64_t size = containerPvrLevelSize(fileFormat, w, h);
        if (size > table.copyLength - offset) size = table.copyLength - offset;
        if (software) {
            if (!containerDecodePvrtcLevel(table, fileFormat, w, h, offset)) return false;
        } else {
            table.addPacked(offset, size);
        }
        offset += size;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }
    if (table.count == 0) return false;

    renderFormat = format;
    width = static_cast<int>(w0);
    height = static_cast<int>(h0);
    table.handTo(data, dataLen, mipmaps, numberOfMipmaps, unpack);
    return true;
}

bool Image::decodePvrV3(const unsigned char* bytes, ssize_t length) {
    static const unsigned char version[4] = {0x50, 0x56, 0x52, 0x03};
    if (length < 52 || std::memcmp(bytes, version, 4) != 0) return false;
    Configuration* configuration = Configuration::getInstance();
    const CPF fileFormat = containerPvrV3Format(bytes + 8);
    if (fileFormat == CPF::NONE) return false;
    if (fileFormat == CPF::BGRA8888 && !configuration->supportsBGRA8888()) return false;
    const CPF format = devicePixelFormat(fileFormat);
    if (!containerHasTableRow(format)) return false;
    const uint32_t flags = containerLE32(bytes + 4);
    const uint32_t h0 = containerLE32(bytes + 24), w0 = containerLE32(bytes + 28);
    const uint32_t mipmapCount = containerLE32(bytes + 44);
    const int64_t metadataLength = containerLE32(bytes + 48);
    if (!containerSideAllowed(w0) || !containerSideAllowed(h0)) return false;
    if (52 + metadataLength > int64_t(length)) return false;
    if (flags & 0x02) premultiplied = true;

    freeStorage();
    ContainerLevels table;
    const int64_t start = 52 + metadataLength;
    if (!table.copyFrom(bytes + start, int64_t(length) - start)) return false;
    // A count of 0 still has the one level; more than the table holds are left out.
    const int levels = mipmapCount == 0 ? 1 : (mipmapCount > uint32_t(kMaxMipmapLevels) ? kMaxMipmapLevels : int(mipmapCount));
    const bool pvrtcSoftware = containerIsPvrtc(fileFormat) && format == CPF::RGBA8888;
    const bool etcSoftware = fileFormat == CPF::ETC && format == CPF::RGB888;
    int64_t w = w0, h = h0, offset = 0;
    for (int i = 0; i < levels; ++i) {
        int64_t size = containerPvrLevelSize(fileFormat, w, h);
        const int64_t left = table.copyLength - offset;
        if (pvrtcSoftware) {
            if (!containerDecodePvrtcLevel(table, fileFormat, w, h, offset)) return false;
        } else if (etcSoftware) {
            if (size > left) return false;
            unsigned char* out = table.addUnpacked(w * h * 3);
            if (!out) return false;
            if (etc1DecodeImage(table.copy + offset, out, int(w), int(h), 3, int(w * 3)) != 0) return false;
        } else {
            if (size > left) size = left;
            table.addPacked(offset, size);
        }
        offset += size;
        w = w > 1 ? w >> 1 : 1;
        h = h > 1 ? h >> 1 : 1;
    }

    renderFormat = format;
    width = static_cast<int>(w0);
    height = static_cast<int>(h0);
    table.handTo(data, dataLen, mipmaps, numberOfMipmaps, unpack);
    return true;
}

bool Image::decodePkm(const unsigned char* bytes, ssize_t length) {
    if (length < kETC1PkmHeaderSize || !etc1PkmIsValid(bytes)) return false;
    const int w = etc1PkmGetWidth(bytes), h = etc1PkmGetHeight(bytes);
    if (w == 0 || h == 0) return false;
    // ETC blocks could go to GL only through a table row the texture does not have.
    if (Configuration::getInstance()->supportsETC()) return false;
    if (kETC1PkmHeaderSize + etc1EncodedDataSize(w, h) > int64_t(length)) return false;
    if (!allocatePixels(w, h, int64_t(w) * h * 3)) return false;
    renderFormat = CPF::RGB888;
    if (etc1DecodeImage(bytes + kETC1PkmHeaderSize, data, w, h, 3, w * 3) != 0) {
        freeStorage();
        return false;
    }
    return true;
}

bool Image::decodeDds(const unsigned char* bytes, ssize_t length) {
    if (length < 128) return false;
    const uint32_t h0 = containerLE32(bytes + 12), w0 = containerLE32(bytes + 16);
    const uint32_t mipmapCount = containerLE32(bytes + 28);
    const unsigned char* code = bytes + 84;
    if (w0 > uint32_t(kMaxImageSide) || h0 > uint32_t(kMaxImageSide)) return false;
    const int levels = mipmapCount <= 1 ? 1 : (mipmapCount > uint32_t(kMaxMipmapLevels) ? kMaxMipmapLevels : int(mipmapCount));
    const bool dxt1 = std::memcmp(code, "DXT1", 4) == 0, dxt3 = std::memcmp(code, "DXT3", 4) == 0,
               dxt5 = std::memcmp(code, "DXT5", 4) == 0;
    const int64_t blockSize = dxt1 ? 8 : 16;
    const BlockDecodeMode mode = dxt1 ? BlockDecodeMode::COLOR_ONLY
                                      : (dxt3 ? BlockDecodeMode::EXPLICIT_ALPHA : BlockDecodeMode::INTERPOLATED_ALPHA);
    const CPF compressedFormat = dxt1 ? CPF::DXT1 : (dxt3 ? CPF::DXT3 : (dxt5 ? CPF::DXT5 : CPF::NONE));
    // Kept compressed only where the texture could take the blocks; otherwise decoded.
    const bool keep = Configuration::getInstance()->supportsS3TC() && containerHasTableRow(compressedFormat);
    const unsigned char* blocks = bytes + 128;
    const int64_t blockBytes = int64_t(length) - 128;

    freeStorage();
    ContainerLevels table;
    if (!containerReadBlockChain(table, {blocks, blockBytes, blockSize, compressedFormat, mode, s3tcDecode, keep, 0, "DDS",
                                         filePath.c_str(), containerLE32(code)},
                                 w0, h0, levels)) {
        return false;
    }

    renderFormat = keep ? compressedFormat : CPF::RGBA8888;
    width = static_cast<int>(w0);
    height = static_cast<int>(h0);
    table.handTo(data, dataLen, mipmaps, numberOfMipmaps, unpack);
    return true;
}

bool Image::decodeKtx(const unsigned char* bytes, ssize_t length) {
    if (length < 64) return false;
    const uint32_t internalFormat = containerLE32(bytes + 28);
    const uint32_t w0 = containerLE32(bytes + 36), h0 = containerLE32(bytes + 40);
    const uint32_t levelCount = containerLE32(bytes + 56);
    const int64_t keyValueLength = containerLE32(bytes + 60);
    const int64_t start = 64 + keyValueLength + 4;
    if (start > int64_t(length)) return false;
    if (w0 > uint32_t(kMaxImageSide) || h0 > uint32_t(kMaxImageSide)) return false;
    const int levels = levelCount > uint32_t(kMaxMipmapLevels) ? kMaxMipmapLevels : int(levelCount);
    int64_t blockSize = 0;
    CPF compressedFormat = CPF::NONE;
    BlockDecodeMode mode = BlockDecodeMode::COLOR_ONLY;
    switch (internalFormat) {
    case 0x8C92: blockSize = 8, compressedFormat = CPF::ATC_RGB, mode = BlockDecodeMode::COLOR_ONLY; break;
    case 0x8C93:
        blockSize = 16, compressedFormat = CPF::ATC_EXPLICIT_ALPHA, mode = BlockDecodeMode::EXPLICIT_ALPHA;
        break;
    case 0x87EE:
        blockSize = 16, compressedFormat = CPF::ATC_INTERPOLATED_ALPHA, mode = BlockDecodeMode::INTERPOLATED_ALPHA;
        break;
    default: break;
    }
    const bool keep = Configuration::getInstance()->supportsATITC() && containerHasTableRow(compressedFormat);
    const unsigned char* blocks = bytes + start;
    const int64_t blockBytes = int64_t(length) - start;

    freeStorage();
    ContainerLevels table;
    if (!containerReadBlockChain(table, {blocks, blockBytes, blockSize, compressedFormat, mode, atitcDecode, keep, 4, "KTX",
                                         filePath.c_str(), internalFormat},
                                 w0, h0, levels)) {
        return false;
    }

    renderFormat = keep ? compressedFormat : CPF::RGBA8888;
    width = static_cast<int>(w0);
    height = static_cast<int>(h0);
    table.handTo(data, dataLen, mipmaps, numberOfMipmaps, unpack);
    return true;
}

} // namespace ge
