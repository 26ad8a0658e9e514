// ge::PixelFormat: the pixel layouts images decode to and textures hold, and one mipmap level
// of pixel data. At the platform's level so that image decoding needs nothing of the renderer;
// Texture2D::PixelFormat names the same type. Plain values; any thread.
#pragma once

#include <cstdint>
#include <map>

namespace ge {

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

// A format's GL upload: internal format, format and type (0xFFFFFFFF where a compressed
// format has none), bits per pixel, whether it is compressed and whether it carries alpha.
struct PixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    int bpp;
    bool compressed;
    bool alpha;
};
using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// The thirteen formats a texture can hold; built once, never changed.
const PixelFormatInfoMap& pixelFormatInfoMap();

// One level of an upload: its bytes and their length. Shared by ge::Image's level table and
// ge::Texture2D's uploads.
struct MipmapLevel {
    unsigned char* address = nullptr;
    int len = 0;
};

} // namespace ge
