// ge::Texture2D: uploads, conversions, filtering and immediate drawing. Main thread only, apart
// from uploadImage, on a thread whose current context shares the main one's textures.
#include "renderer/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/Configuration.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/FontDefinition.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace ge {

namespace {

// Turns images, rendered text and raw bytes into GL textures, converting pixels on the way, and
// later draws, updates and re-filters them. The routes from memory meet in uploadLevels, which
// checks the input, makes a GL name and fills an Upload; initWithUpload then moves that name into
// a texture and deletes the one it held. uploadImage stops after the first half, so another thread
// can do the costly part and leave the adoption to the main thread. The image and text routes
// share the default format held here.
Texture2D::PixelFormat texture2DDefaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;


// Drops errors left by earlier GL calls so that an upload judges only its own; bounded in
// case a driver keeps answering.
void texture2DDrainGLErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Keeps the top four bits of each channel, red highest and alpha lowest: 255, 128, 0, 255 becomes
// 0xF80F.
inline uint16_t texture2DPack4444(unsigned r, unsigned g, unsigned b, unsigned a) {
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}

// Five bits per colour and one for alpha, which is set from 128 upwards: an alpha of 127 becomes
// fully transparent, 128 fully opaque.
inline uint16_t texture2DPack5551(unsigned r, unsigned g, unsigned b, unsigned a) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Green keeps six bits and the others five, so pure green packs to 63 << 5, which is 0x07E0.
inline uint16_t texture2DPack565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The weights add up to 1000, so white stays 255, and the 500 rounds to the nearest value. Pure
// red gives (76245 + 500) / 1000 = 76.
inline unsigned char texture2DIntensity(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Bytes of one output pixel of the target, 0 when the source has no converter to it.
int texture2DConvertedBytes(Texture2D::PixelFormat source, Texture2D::PixelFormat target) {
    using PF = Texture2D::PixelFormat;
    int bytes = 0;
    switch (target) {
    case PF::RGBA8888: bytes = 4; break;
    case PF::RGB888: bytes = 3; break;
    case PF::RGB565:
    case PF::RGBA4444:
    case PF::RGB5A1:
    case PF::AI88: bytes = 2; break;
    case PF::I8:
    case PF::A8: bytes = 1; break;
    default: return 0;
    }
    // Zero here makes convertPixels hand back its input, so equal formats cost no copy.
    if (target == source) return 0;
    // Alpha only comes from a source that has it.
    if (target == PF::A8 && source != PF::AI88 && source != PF::RGBA8888) return 0;
    return bytes;
}

void texture2DStore16(unsigned char* out, uint16_t v) {
    out[0] = static_cast<unsigned char>(v & 0xFF);  // little-endian, as GL reads packed words
    out[1] = static_cast<unsigned char>(v >> 8);
}

// Writes one output pixel from the source pixel's R, G, B, A (I = intensity).
void texture2DWritePixel(Texture2D::PixelFormat target, unsigned r, unsigned g, unsigned b, unsigned a,
                         unsigned intensity, unsigned char* out) {
    using PF = Texture2D::PixelFormat;
    // The bytes written per target must match what texture2DConvertedBytes reports, because
    // convertPixels sizes its buffer and steps its output pointer by that number. A new target
    // needs a case in both.
    switch (target) {
    case PF::RGBA8888:
        out[0] = static_cast<unsigned char>(r);
        out[1] = static_cast<unsigned char>(g);
        out[2] = static_cast<unsigned char>(b);
        out[3] = static_cast<unsigned char>(a);
        break;
    case PF::RGB888:
        out[0] = static_cast<unsigned char>(r);
        out[1] = static_cast<unsigned char>(g);
        out[2] = static_cast<unsigned char>(b);
        break;
    case PF::RGB565: texture2DStore16(out, texture2DPack565(r, g, b)); break;
    case PF::RGBA4444: texture2DStore16(out, texture2DPack4444(r, g, b, a)); break;
    case PF::RGB5A1: texture2DStore16(out, texture2DPack5551(r, g, b, a)); break;
    case PF::AI88:
        out[0] = static_cast<unsigned char>(intensity);
        out[1] = static_cast<unsigned char>(a);
        break;
    case PF::I8: out[0] = static_cast<unsigned char>(intensity); break;
    case PF::A8: out[0] = static_cast<unsigned char>(a); break;
    default: break;
    }
}

} // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { texture2DDefaultAlphaPixelFormat = format; }

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return texture2DDefaultAlphaPixelFormat; }

// The result first describes the input, and each early return hands that back. Callers must
// therefore go on with result.format, not with the target they asked for, and keep the input alive
// for as long as they use the result.
Texture2D::ConvertedPixels Texture2D::convertPixels(const unsigned char* data, size_t length, PixelFormat source,
                                                    PixelFormat target) {
    ConvertedPixels result;
    result.format = source;
    result.data = data;
    result.length = length;
    if (target == source || target == PixelFormat::AUTO || !data) return result;

    int inBytes = 0;
    switch (source) {
    case PixelFormat::I8: inBytes = 1; break;
    case PixelFormat::AI88: inBytes = 2; break;
    case PixelFormat::RGB888: inBytes = 3; break;
    case PixelFormat::RGBA8888: inBytes = 4; break;
    default: return result;
    }
    const int outBytes = texture2DConvertedBytes(source, target);
    if (outBytes == 0) return result;

    // The division drops a trailing partial pixel: 10 bytes of RGB888 are 3 pixels, which become
    // 12 bytes of RGBA8888.
    const size_t pixels = length / static_cast<size_t>(inBytes);
    result.storage.resize(pixels * static_cast<size_t>(outBytes));
    unsigned char* out = result.storage.data();
    const unsigned char* in = data;
    for (size_t i = 0; i < pixels; ++i, in += inBytes, out += outBytes) {
        unsigned r, g, b, a, intensity;
        switch (source) {
        case PixelFormat::I8:
            r = g = b = intensity = in[0];
            a = 255;
            break;
        case PixelFormat::AI88:
            r = g = b = intensity = in[0];
            a = in[1];
            break;
        case PixelFormat::RGB888:
            r = in[0];
            g = in[1];
            b = in[2];
            a = 255;
            intensity = texture2DIntensity(r, g, b);
            break;
        // Only RGBA8888 gets here, since the first switch has already returned for sources without
        // a converter.
        default:
            r = in[0];
            g = in[1];
            b = in[2];
            a = in[3];
            intensity = texture2DIntensity(r, g, b);
            break;
        }
        texture2DWritePixel(target, r, g, b, a, intensity, out);
    }
    result.format = target;
    // The pointer survives a move of the result, because a moved vector keeps its buffer. In a
    // copy it would still point into the original's storage, so converted results should be moved,
    // not copied.
    result.data = result.storage.data();
    result.length = result.storage.size();
    return result;
}

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    if (name) GLStateCache::deleteTexture(name);
}

// Zeroing the name keeps the destructor and a later init from deleting it a second time, when GL
// may have given the same number to another texture.
void Texture2D::releaseGLTexture() {
    if (name) GLStateCache::deleteTexture(name);
    name = 0;
}

namespace {

// Whether every texel of a tightly packed level is fully opaque; false for the formats whose
// alpha is not read here (A8, BGRA8888, compressed data) and for a level without data.
bool texture2DLevelIsOpaque(const MipmapLevel& level, Texture2D::PixelFormat format, int width,
                            int height) {
    using PF = Texture2D::PixelFormat;
    const unsigned char* bytes = level.address;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!bytes) return false;
    switch (format) {
    case PF::RGB888:
    case PF::RGB565:
    case PF::I8: return true;
    case PF::RGBA8888:
        // Alpha is the fourth byte of each texel, so the walk starts at 3 and steps by 4, ending
        // at the first texel that is not opaque.
        for (size_t i = 3; i < texels * 4; i += 4)
            if (bytes[i] != 0xFF) return false;
        return true;
    case PF::AI88:
        for (size_t i = 1; i < texels * 2; i += 2)
            if (bytes[i] != 0xFF) return false;
        return true;
    case PF::RGBA4444:
    case PF::RGB5A1: {
        // Alpha sits in the lowest bits of both packed formats, four of them or one, as the
        // packing functions above lay them out.
        const uint16_t alphaBits = format == PF::RGBA4444 ? 0x000F : 0x0001;
        for (size_t i = 0; i < texels; ++i) {
            uint16_t texel;
            // Copied out because the level's bytes need not be aligned for a 16-bit read.
            std::memcpy(&texel, bytes + i * 2, 2);
            if ((texel & alphaBits) != alphaBits) return false;
        }
        return true;
    }
    default: return false;
    }
}

} // namespace

// Bad arguments, the budget, compression support and short levels are all refused before a GL name
// exists, so only a failed level upload has one to clean up. out is read as well as written:
// antiAlias must be set on entry and chooses the filters. The other fields are filled only on
// success, and premultiplied is left to the caller.
bool Texture2D::uploadLevels(const MipmapLevel* levels, int levelCount, PixelFormat format, int width, int height,
                             bool mainThread, Upload* out) {
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    if (!levels || levelCount < 1 || row == table.end() || width <= 0 || height <= 0) return false;
    if (mainThread) GLStateCache::noteStateChanged();
    const PixelFormatInfo& info = row->second;
    // What a load uploads counts against its budget: many small files naming big pictures, or
    // many labels each drawing its own, add up.
    size_t uploaded = 0;
    // A negative length counts as nothing; cast directly to size_t it would become a huge number.
    for (int i = 0; i < levelCount; ++i) uploaded += static_cast<size_t>(std::max(0, levels[i].len));
    if (!LoadBudget::admitBytes(uploaded)) return false;

    if (info.compressed) {
        // The configuration is the main thread's; compressed data is uploaded there only.
        if (!mainThread) return false;
        Configuration* conf = Configuration::getInstance();
        // Support for one of the four families is enough to go on. A particular format the driver
        // does not know still fails at glCompressedTexImage2D and is caught by the error check
        // after it.
        if (!conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() && !conf->supportsATITC()) {
            return false;
        }
    }

    // Picks the largest alignment that divides the row, so GL expects no padding between rows: 5
    // RGB888 pixels are 15 bytes and get 1, 6 are 18 bytes and get 2, 8 are 24 bytes and get 8. A
    // chain of levels stays at 1, because its row lengths shrink from level to level and one
    // setting has to serve them all.
    GLint alignment = 1;
    if (levelCount == 1 && !info.compressed) {
        const long long bytesPerRow = static_cast<long long>(width) * info.bpp / 8;
        if (bytesPerRow % 8 == 0) {
            alignment = 8;
        } else if (bytesPerRow % 4 == 0) {
            alignment = 4;
        } else if (bytesPerRow % 2 == 0) {
            alignment = 2;
        }
    }
    // A level shorter than its rows would make GL read past the caller's bytes.
    if (!info.compressed) {
        long long w = width;
        long long h = height;
        for (int i = 0; i < levelCount; ++i) {
            const long long rowBytes = w * info.bpp / 8;
            // Each row but the last is rounded up to the alignment, and the last counts only its
            // own bytes. An 2 x 2 RGBA8888 level needs 8 * 1 + 8 = 16. The arithmetic is in long
            // long so that large dimensions do not overflow an int. A level with a null address is
            // exempt: GL then reserves storage without reading anything.
            const long long needed = (rowBytes + alignment - 1) / alignment * alignment * (h - 1) + rowBytes;
            if (levels[i].address && levels[i].len < needed) {
                logWarning("Texture2D: level %d holds %d bytes, %lld needed", i, levels[i].len, needed);
                return false;
            }
            // Each level is half the one before, rounded down and never below 1: 8 x 2, 4 x 1, 2 x
            // 1, 1 x 1. The upload and opacity loops below must step in the same way.
            w = std::max(w >> 1, 1LL);
            h = std::max(h >> 1, 1LL);
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    GLuint newName = 0;
    glGenTextures(1, &newName);
    // Another thread's context has no state cache of its own: bound directly and let go after.
    if (mainThread) {
        GLStateCache::bindTexture2D(newName);
    } else {
        glBindTexture(GL_TEXTURE_2D, newName);
    }

    const bool several = levelCount > 1;
    // A mipmap filter on a texture with a single level would leave it incomplete, and it would
    // sample as black, so the choice follows the number of levels. For the same reason a chain has
    // to run all the way down to 1 x 1.
    const GLint minFilter = out->antiAlias ? (several ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                           : (several ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, out->antiAlias ? GL_LINEAR : GL_NEAREST);
    // Core GLES 2 samples textures whose sides are not powers of two only with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    texture2DDrainGLErrors();
    int w = width;
    int h = height;
    bool failed = false;
    for (int i = 0; i < levelCount && !failed; ++i) {
        const MipmapLevel& level = levels[i];
        if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info.internalFormat, w, h, 0, level.len, level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info.internalFormat), w, h, 0, info.format, info.type,
                         level.address);
        }
        // Read after each level, so the loop stops at the first one GL refuses. The errors drained
        // before the loop cannot be mistaken for this upload's.
        failed = glGetError() != GL_NO_ERROR;
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    if (!mainThread) glBindTexture(GL_TEXTURE_2D, 0);
    // The name has not reached out yet, so nobody else could delete it. It goes the way it was
    // bound, through the state cache on the main thread and directly elsewhere.
    if (failed) {
        if (mainThread) {
            GLStateCache::deleteTexture(newName);
        } else {
            glDeleteTextures(1, &newName);
        }
        return false;
    }

    out->name = newName;
    out->width = width;
    out->height = height;
    out->format = format;
    out->mipmaps = several;
    // Every level has to be opaque, not just the first, since a texture drawn small samples the
    // lower levels.
    bool opaque = !info.compressed;
    w = width;
    h = height;
    for (int i = 0; i < levelCount && opaque; ++i) {
        opaque = texture2DLevelIsOpaque(levels[i], format, w, h);
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    out->opaque = opaque;
    return true;
}

// The texture's filter choice goes into the upload and comes back through initWithUpload, so
// loading new pixels keeps it. The premultiplied flag stays at the upload's default, false.
bool Texture2D::initWithMipmapLevels(const MipmapLevel* levels, int levelCount, PixelFormat format, int width,
                                     int height) {
    Upload upload;
    upload.antiAlias = antiAliasEnabled;
    if (!uploadLevels(levels, levelCount, format, width, height, true, &upload)) return false;
    return initWithUpload(upload);
}

// Ownership of the name passes to this texture, so one Upload must not be given to two textures:
// both would delete it. The old name goes only once a new one is at hand, so a failed load leaves
// the earlier texture usable.
bool Texture2D::initWithUpload(const Upload& upload) {
    if (!upload.name) return false;
    if (name) GLStateCache::deleteTexture(name);
    name = upload.name;
    contentSize = Size(static_cast<float>(upload.width), static_cast<float>(upload.height));
    pixelsWide = upload.width;
    pixelsHigh = upload.height;
    pixelFormat = upload.format;
    maxS = 1.0f;
    maxT = 1.0f;
    premultipliedAlpha = upload.premultiplied;
    mipmapsPresent = upload.mipmaps;
    opaque = upload.opaque;
    antiAliasEnabled = upload.antiAlias;
    // Each init puts the standard program back, so a custom one has to be set afterwards.
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLength, PixelFormat format, int width, int height,
                             const Size&) {
    // A level's length is an int, and a larger size would not survive the cast below.
    if (dataLength > static_cast<size_t>(INT_MAX)) return false;
    MipmapLevel level;
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.len = static_cast<int>(dataLength);
    return initWithMipmapLevels(&level, 1, format, width, height);
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, texture2DDefaultAlphaPixelFormat); }

bool Texture2D::uploadImageLevels(Image* image, PixelFormat format, int maxTextureSize, bool mainThread, Upload* out) {
    if (!image || !out) return false;
    // Still unknown once asked for: no GL context is current to take the upload.
    if (maxTextureSize <= 0) {
        if (mainThread)
            logWarning("Texture2D: no current GL context for an image of %d x %d", image->getWidth(), image->getHeight());
        return false;
    }
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) {
        if (mainThread)
            logWarning("Texture2D: image of %d x %d is above the maximum texture size %d", image->getWidth(),
                image->getHeight(), maxTextureSize);
        return false;
    }
    const PixelFormat renderFormat = image->getRenderFormat();
    if (format == PixelFormat::NONE || format == PixelFormat::AUTO) format = renderFormat;

    // Several levels and compressed data are the main thread's (uploadLevels says why).
    if (image->getNumberOfMipmaps() > 1) {
        // The levels go up in the image's own format even if another was asked for, because
        // conversion handles only single-level images.
        return mainThread && uploadLevels(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat,
                                          image->getWidth(), image->getHeight(), true, out);
    }

    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(renderFormat);
    if (row == table.end()) return false;
    const bool compressed = row->second.compressed;
    if (compressed && !mainThread) return false;
    ConvertedPixels converted;
    if (compressed) {
        converted.format = renderFormat;
        converted.data = image->getData();
        converted.length = static_cast<size_t>(image->getDataLen());
    } else {
        converted = convertPixels(image->getData(), image->getDataLen(), renderFormat, format);
    }
    if (converted.length > static_cast<size_t>(INT_MAX)) return false;
    MipmapLevel level;
    level.address = const_cast<unsigned char*>(converted.data);
    level.len = static_cast<int>(converted.length);
    // Uses converted.format because the conversion may not have happened: RGB888 asked for as A8
    // has no converter and goes up as RGB888. converted owns the bytes that level points at, so it
    // has to outlive this call.
    if (!uploadLevels(&level, 1, converted.format, image->getWidth(), image->getHeight(), mainThread, out)) {
        return false;
    }
    // Compressed data keeps the texture's own (straight) alpha, as it always has.
    if (!compressed) out->premultiplied = image->hasPremultipliedAlpha();
    return true;
}

// Clearing out first means a failed call leaves name at 0, which initWithUpload refuses. After
// success the caller owns the name until a texture adopts it.
bool Texture2D::uploadImage(Image* image, PixelFormat format, int maxTextureSize, Upload* out) {
    if (!out) return false;
    *out = Upload();
    if (!uploadImageLevels(image, format, maxTextureSize, false, out)) return false;
    // Complete before another context draws it.
    glFinish();
    return true;
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) return false;
    Upload upload;
    upload.antiAlias = antiAliasEnabled;
    // The short-circuit leaves this texture untouched unless the upload succeeded.
    return uploadImageLevels(image, format, Configuration::getInstance()->getMaxTextureSize(), true, &upload) &&
           initWithUpload(upload);
}

bool Texture2D::initWithString(const char* text, const std::string& fontName, float fontSize, const Size& dimensions,
                               TextHAlignment hAlignment, TextVAlignment vAlignment) {
    FontDefinition definition;
    definition.fontName = fontName;
    // The fraction is cut off, not rounded: 17.9 becomes 17.
    definition.fontSize = static_cast<int>(fontSize);
    definition.dimensions = dimensions;
    definition.alignment = hAlignment;
    definition.vertAlignment = vAlignment;
    definition.fontFillColor = Color3B(255, 255, 255);
    definition.shadow.shadowEnabled = false;
    definition.stroke.strokeEnabled = false;
    return initWithString(text, definition);
}

bool Texture2D::initWithString(const char* text, const FontDefinition& definition) {
    if (!text || !*text) return false;

    int code = 0;
    // Values from scripts may lie outside the enumerations.
    switch (static_cast<int>(definition.vertAlignment)) {
    case 0: code = 0x13; break;
    case 1: code = 0x33; break;
    case 2: code = 0x23; break;
    default: return false;
    }
    // The vertical alignment has chosen the high digit of code, and the horizontal one now lowers
    // the low digit. Vertical 1 starts at 0x33: horizontal 0 gives 0x31, 1 keeps 0x33, and any
    // other value gives 0x32. An unknown vertical value fails, whereas an unknown horizontal one
    // takes that last case.
    const int horizontal = static_cast<int>(definition.alignment);
    if (horizontal == 0) {
        code -= 2;
    } else if (horizontal != 1) {
        code -= 1;
    }

    const float scale = Director::getInstance()->getContentScaleFactor();
    // Works on a copy so that the caller's definition stays in unscaled units. The font size is
    // cut to an integer again after scaling: 15 at a factor of 1.5 becomes 22.
    FontDefinition scaled = definition;
    scaled.fontSize = static_cast<int>(static_cast<float>(scaled.fontSize) * scale);
    scaled.dimensions = Size(definition.dimensions.width * scale, definition.dimensions.height * scale);
    scaled.stroke.strokeSize = definition.stroke.strokeSize * scale;
    // The text bitmap is drawn without a shadow, whatever the definition asks for.
    scaled.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::drawTextToBitmap(text, scaled, code, width, height, premultiplied);
    if (bitmap.isNull() || width <= 0 || height <= 0) return false;

    PixelFormat format = texture2DDefaultAlphaPixelFormat;
    if (format == PixelFormat::AUTO) format = PixelFormat::RGBA8888;
    // If the format is RGBA8888, converted points straight into bitmap, so bitmap must stay alive
    // until the upload below is done.
    ConvertedPixels converted =
        convertPixels(bitmap.getBytes(), static_cast<size_t>(bitmap.getSize()), PixelFormat::RGBA8888, format);
    if (!initWithData(converted.data, converted.length, converted.format, width, height, Size())) return false;
    // Has to follow initWithData, which resets the flag to false on its way through
    // initWithUpload.
    premultipliedAlpha = premultiplied;
    return true;
}

// No conversion happens here: data must already be in the texture's current pixelFormat, which can
// differ from the format requested when it was loaded.
bool Texture2D::updateSubImage(const void* data, int xOffset, int yOffset, int width, int height) {
    if (!name) return false;
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(pixelFormat);
    if (row == table.end() || row->second.compressed) return false;
    GLStateCache::noteStateChanged();
    GLStateCache::bindTexture2D(name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, width, height, row->second.format, row->second.type, data);
    // The new bytes are not scanned, so from here on false means only that opacity is no longer
    // known.
    opaque = false;
    return true;
}

void Texture2D::drawAtPoint(const Vec2& point) {
    // One unit per texel of the used part: a texture 100 wide with maxS at 0.5 is drawn 50 wide.
    drawInRect(Rect(point.x, point.y, pixelsWide * maxS, pixelsHigh * maxT));
}

void Texture2D::drawInRect(const Rect& rect) {
    if (!shaderProgram) return;
    const float left = rect.origin.x;
    const float bottom = rect.origin.y;
    const float right = left + rect.size.width;
    const float top = bottom + rect.size.height;
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    // The first row of uploaded data lies at t = 0 and belongs at the top of the picture, so the
    // bottom corners take maxT and the top ones 0. The order matches vertices, corner by corner.
    const GLfloat coordinates[] = {0.0f, maxT, maxS, maxT, 0.0f, 0.0f, maxS, 0.0f};

    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosition |
                                      GLStateCache::kVertexAttribFlagTexCoord);
    shaderProgram->use();
    shaderProgram->setUniformsForBuiltins();
    GLStateCache::bindTexture2D(name);
    // Both arrays are read from this function's stack, which needs the buffer unbound and the draw
    // issued before returning.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The four values are passed to GL as they are. antiAliasEnabled is not updated, so the two
// setters below still compare against the last choice made through them or an upload.
void Texture2D::setTexParameters(const TextureParameters& parameters) {
    if (!name) return;
    GLStateCache::noteStateChanged();
    GLStateCache::bindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(parameters.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(parameters.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(parameters.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(parameters.wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    if (antiAliasEnabled) return;
    // Recorded even without a GL name, so that the next init hands the choice to its upload.
    antiAliasEnabled = true;
    if (!name) return;
    GLStateCache::noteStateChanged();
    GLStateCache::bindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapsPresent ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters() {
    if (!antiAliasEnabled) return;
    antiAliasEnabled = false;
    if (!name) return;
    GLStateCache::noteStateChanged();
    GLStateCache::bindTexture2D(name);
    // With mipmaps the filter still picks the nearest level, and only the blending between texels
    // is given up.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapsPresent ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void Texture2D::generateMipmap() {
    if (!name) return;
    GLStateCache::bindTexture2D(name);
    GLStateCache::noteStateChanged();
    glGenerateMipmap(GL_TEXTURE_2D);
    // The minification filter is left alone, so the new levels are not used until a filter that
    // reads mipmaps is set. The flag makes the two setters above choose such a filter the next
    // time they change something.
    mipmapsPresent = true;
}

Size Texture2D::getContentSize() const {
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Written as a negation so that NaN is caught along with zero and negative factors; the size
    // then comes back in pixels. Otherwise 200 pixels at a factor of 2 are 100 points.
    if (!(scale > 0.0f)) return contentSize;
    return Size(contentSize.width / scale, contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    shaderProgram = program;
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) const {
    const auto& table = getPixelFormatInfoMap();
    auto row = table.find(format);
    return row == table.end() ? 0u : static_cast<unsigned int>(row->second.bpp);
}

// Callers that print the result must test it first, since BGRA8888, NONE and AUTO all give null.
const char* Texture2D::stringForFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888: return "RGBA8888";
    case PixelFormat::RGB888: return "RGB888";
    case PixelFormat::RGB565: return "RGB565";
    case PixelFormat::A8: return "A8";
    case PixelFormat::I8: return "I8";
    case PixelFormat::AI88: return "AI88";
    case PixelFormat::RGBA4444: return "RGBA4444";
    case PixelFormat::RGB5A1: return "RGB5A1";
    case PixelFormat::PVRTC4: return "PVRTC4";
    case PixelFormat::PVRTC2: return "PVRTC2";
    default: return nullptr;
    }
}

std::string Texture2D::getDescription() const {
    // The casts match the %ld conversions, because variadic arguments are not converted to fit the
    // format string.
    return formatString("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", name,
                        static_cast<long>(pixelsWide), static_cast<long>(pixelsHigh), maxS, maxT);
}

} // namespace ge
