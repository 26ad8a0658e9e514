// ge::Texture2D: one GL texture and what was uploaded into it (format, sizes, coordinates,
// premultiplied alpha, mipmaps, the program it is drawn with), the pixel-format table and the
// pixel conversions on the way in. Main thread only (the GL thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/TextAlignment.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/PixelFormat.h"

namespace ge {

class GLProgram;
class Image;
struct FontDefinition;

class Texture2D : public Ref {
public:
    // The platform-level format types, under the names the renderer's callers use.
    using PixelFormat = ge::PixelFormat;
    using PixelFormatInfo = ge::PixelFormatInfo;
    using PixelFormatInfoMap = ge::PixelFormatInfoMap;

    struct TextureParameters {
        uint32_t minFilter;
        uint32_t magFilter;
        uint32_t wrapS;
        uint32_t wrapT;
    };

    // The result of convertPixels: data points at storage when converted, else at the input.
    struct ConvertedPixels {
        PixelFormat format = PixelFormat::NONE;
        const unsigned char* data = nullptr;
        size_t length = 0;
        std::vector<unsigned char> storage;
    };

    // The thirteen formats a texture can hold (ge::pixelFormatInfoMap).
    static const PixelFormatInfoMap& getPixelFormatInfoMap() { return pixelFormatInfoMap(); }
    static const PixelFormatInfoMap& pixelFormatInfoTable() { return getPixelFormatInfoMap(); }

    // The format images and string textures are uploaded in; AUTO until set.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // Converts whole pixels from source to target where a converter exists (sources I8, AI88,
    // RGB888, RGBA8888); anything else comes back unchanged in the source format.
    static ConvertedPixels convertPixels(const unsigned char* data, size_t length, PixelFormat source,
                                         PixelFormat target);

    // What one upload made: a GL name holding the levels, and what a texture records of them.
    struct Upload {
        uint32_t name = 0;
        int width = 0;
        int height = 0;
        PixelFormat format = PixelFormat::NONE;
        bool mipmaps = false;
        bool opaque = false;
        bool premultiplied = false;
        bool antiAlias = true;
    };
    // On a thread with a GL context current that shares the main thread's textures: the image
    // uploaded as initWithImage(image, format) uploads it, given the main thread's maximum
    // texture size, and finished, so that the main thread's context may draw it. False where
    // initWithImage would fail, or would need the main thread (several levels, compressed
    // data); the main thread then makes the texture itself.
    static bool uploadImage(Image* image, PixelFormat format, int maxTextureSize, Upload* out);

    Texture2D();
    ~Texture2D() override;

    // Uploads a chain of levels, level 0 of width x height first.
    bool initWithMipmapLevels(const MipmapLevel* levels, int levelCount, PixelFormat format, int pixelsWide,
                              int pixelsHigh);
    // One level; the content size becomes the pixel size whatever is passed.
    bool initWithData(const void* data, size_t dataLength, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    bool initWithImage(Image* image);
    // Takes over an upload's GL name (uploadImage's, made on another thread).
    bool initWithUpload(const Upload& upload);
    bool initWithImage(Image* image, PixelFormat format);
    // Text rendered by the device into a bitmap.
    bool initWithString(const char* text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::CENTER,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithString(const char* text, const FontDefinition& definition);
    // Replaces a rectangle of level 0; false without a GL name.
    bool updateSubImage(const void* data, int xOffset, int yOffset, int width, int height);

    // Deletes the GL name; every other field stays.
    void releaseGLTexture();

    // Immediate drawing with the texture's program, outside the renderer.
    void drawAtPoint(const Vec2& point);
    void drawInRect(const Rect& rect);

    void setTexParameters(const TextureParameters& parameters);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAliasEnabled() const { return antiAliasEnabled; }
    void generateMipmap();
    bool hasMipmaps() const { return mipmapsPresent; }

    PixelFormat getPixelFormat() const { return pixelFormat; }
    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }
    uint32_t getName() const { return name; }
    float getMaxS() const { return maxS; }
    void setMaxS(float s) { maxS = s; }
    float getMaxT() const { return maxT; }
    void setMaxT(float t) { maxT = t; }
    const Size& getContentSizeInPixels() const { return contentSize; }
    // In points: the pixel content size over the director's content scale factor.
    Size getContentSize() const;
    bool hasPremultipliedAlpha() const { return premultipliedAlpha; }
    // Every texel uploaded by the last init is fully opaque (a format without alpha, or alpha
    // bytes all at their maximum); false for compressed data and after a partial update.
    bool isOpaque() const { return opaque; }
    GLProgram* getGLProgram() const { return shaderProgram; }
    void setGLProgram(GLProgram* program);

    // 0 for NONE, AUTO and formats without a row.
    unsigned int getBitsPerPixelForFormat(PixelFormat format) const;
    unsigned int getBitsPerPixelForFormat() const { return getBitsPerPixelForFormat(pixelFormat); }
    // The format's name for the common formats; null for the others.
    const char* getStringForFormat() const { return stringForFormat(pixelFormat); }
    // The same for any format; named apart so that scripts' getStringForFormat is the instance form.
    static const char* stringForFormat(PixelFormat format);

    virtual std::string getDescription() const;

private:
    // The checks, GL name, parameters and levels of an upload; mainThread binds through the
    // state cache (another thread's context has none). False, with nothing left in GL, on failure.
    static bool uploadLevels(const MipmapLevel* levels, int levelCount, PixelFormat format, int width, int height,
                             bool mainThread, Upload* out);
    // An image's levels in the format (NONE and AUTO: the image's own) through uploadLevels; on
    // the main thread also several levels and compressed data, and the refusals said.
    static bool uploadImageLevels(Image* image, PixelFormat format, int maxTextureSize, bool mainThread, Upload* out);

    PixelFormat pixelFormat = PixelFormat::AUTO;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    uint32_t name = 0;
    float maxS = 0;
    float maxT = 0;
    Size contentSize;
    bool premultipliedAlpha = false;
    bool opaque = false;
    bool mipmapsPresent = false;
    RefPtr<GLProgram> shaderProgram;
    bool antiAliasEnabled = true;
};

} // namespace ge
