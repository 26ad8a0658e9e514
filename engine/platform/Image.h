// ge::Image: the bytes of an image file turned into pixels (or compressed levels) for a texture,
// and pixels written back out as PNG or JPEG. Decoding runs on the texture cache's loader thread
// as well as the main thread; each call keeps its own library state. Saving is main thread only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "platform/PixelFormat.h"

namespace ge {

class Image : public Ref {
public:
    enum class Format : int {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    static constexpr int kMaxMipmapLevels = 16;
    // Sizes from headers are refused above these before anything is allocated.
    static constexpr int kMaxImageSide = 16384;
    static constexpr int64_t kMaxImageBytes = int64_t(256) * 1024 * 1024;
    // A progressive JPEG needs about ten scans; more only cost a pass over the picture each.
    static constexpr int kMaxJpegScans = 200;

    // False until set: PVR version 2 files hold straight colours.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Main thread: resolves the path through the file utilities, then reads and decodes it.
    bool initWithImageFile(const std::string& path);
    // Any thread: the path is used as it is.
    bool initWithFullPath(const std::string& fullPath);
    // Unwraps GEZ or gzip data, detects the format and decodes. False on any failure.
    bool initWithImageData(const unsigned char* data, ssize_t length);
    // RGBA8888 pixels, width x height x 4 bytes of them; false when length is shorter.
    bool initWithRawData(const unsigned char* data, ssize_t length, int width, int height,
                         int bitsPerComponent, bool premultiplied = false);

    // PNG when the lower-cased name contains ".png", else JPEG. The real result of the encoder
    // and of the atomic write.
    bool saveToFile(const std::string& filename, bool isToRGB = true);

    unsigned char* getData() const { return data; }
    ssize_t getDataLen() const { return dataLen; }
    Format getFileType() const { return fileType; }
    PixelFormat getRenderFormat() const { return renderFormat; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getNumberOfMipmaps() const { return numberOfMipmaps; }
    const MipmapLevel* getMipmaps() const { return mipmaps; }
    bool hasPremultipliedAlpha() const { return premultiplied; }
    const std::string& getFilePath() const { return filePath; }

    // From the render format's row of the pixel-format table; 0/false for formats without one.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

protected:
    bool decodePng(const unsigned char* bytes, ssize_t length);
    bool decodeJpeg(const unsigned char* bytes, ssize_t length);
    bool decodeTiff(const unsigned char* bytes, ssize_t length);
    bool decodeWebp(const unsigned char* bytes, ssize_t length);
    bool decodeTga(const unsigned char* bytes, ssize_t length);
    // The GPU containers: PVR tries version 2 and, when that declines, version 3.
    bool decodePvr(const unsigned char* bytes, ssize_t length);
    bool decodePvrV2(const unsigned char* bytes, ssize_t length, bool* declined);
    bool decodePvrV3(const unsigned char* bytes, ssize_t length);
    bool decodePkm(const unsigned char* bytes, ssize_t length);
    bool decodeDds(const unsigned char* bytes, ssize_t length);
    bool decodeKtx(const unsigned char* bytes, ssize_t length);
    // PVRTC and ETC as they are where the device samples them, else RGBA8888 and RGB888.
    static PixelFormat devicePixelFormat(PixelFormat format);
    static Format detectFormat(const unsigned char* bytes, ssize_t length);
    // Frees the pixels or the unpacked levels and empties the level table.
    void freeStorage();
    // Sets width, height and a zeroed buffer of the given length; false for sizes past the caps.
    bool allocatePixels(int64_t w, int64_t h, int64_t bytes);

    // Owned (malloc); when levels are unpacked, level 0's buffer.
    unsigned char* data = nullptr;
    ssize_t dataLen = 0;
    int width = 0;
    int height = 0;
    bool unpack = false;
    Format fileType = Format::UNKNOWN;
    PixelFormat renderFormat = PixelFormat::NONE;
    MipmapLevel mipmaps[kMaxMipmapLevels];
    int numberOfMipmaps = 0;
    bool premultiplied = true;
    std::string filePath;
};

} // namespace ge
