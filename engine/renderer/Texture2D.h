// ge::Texture2D: a texture and its pixel formats. For now its size and format as made from an
// image; the GL upload and drawing come with the texture subsystem. Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {

class Image;

// One level of an upload: its bytes and their length. Shared with ge::Image's level table.
struct MipmapLevel {
    unsigned char* address = nullptr;
    int len = 0;
};

class Texture2D : public Ref {
public:
    enum class PixelFormat : int {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        ETC = 14,
        DXT1 = 15,
        DXT3 = 16,
        DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
    };

    // The format images and string textures are uploaded in; AUTO until set.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    Texture2D() = default;
    ~Texture2D() override = default;

    // Takes the image's size, in the default alpha pixel format; false for an empty image.
    bool initWithImage(Image* image);

    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }
    PixelFormat getPixelFormat() const { return pixelFormat; }
    uint32_t getName() const { return name; }
    unsigned int getBitsPerPixel() const;

private:
    int pixelsWide = 0;
    int pixelsHigh = 0;
    PixelFormat pixelFormat = PixelFormat::NONE;
    uint32_t name = 0;  // GL texture name once uploaded
};

} // namespace ge
