// ge::Device text rendering: UTF-8 text laid out in lines (explicit breaks and word wrap in the
// width), aligned, and rasterised with FreeType into premultiplied RGBA. Main thread only.
#include "platform/Device.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/FileUtils.h"
#include "base/FontDefinition.h"
#include "base/Log.h"
#include "platform/GEAccelerometerDispatcher.h"

namespace ge {

namespace {

// Turns a UTF-8 string into premultiplied RGBA pixels: a font name is resolved to a file and a
// cached FreeType face, the text is decoded and split into measured lines, the bitmap's size
// follows from the lines, and each glyph is blended in. The face is shared between calls, so the
// pixel size has to be set before metrics are read or characters loaded. Layout and drawing both
// take advances from that face at that size and must treat unloadable characters alike, or
// alignment would drift from the measured widths. The settings live in function-local statics and
// hold for the whole process.
std::string& deviceSystemFontPath() {
    static std::string path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return path;
}

// One library and one face per font file for the life of the process.
struct DeviceFontLibrary {
    // Stays null until the first face is asked for; a failed initialisation puts it back to null,
    // so the next request tries again.
    FT_Library library = nullptr;
    // Keyed by the exact path string. Only faces that opened are stored, so a missing file is
    // tried again on the next request. Callers borrow the face and must not release it.
    std::map<std::string, FT_Face> faces;

    // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns and a
    // later FT_Done_Face would touch freed memory.
    ~DeviceFontLibrary() {
        for (auto& entry : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
    }

    // Gives the cached face, or opens face 0 of the file (the first one in a collection). Null
    // means that the library or the file could not be opened.
    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
        faces[path] = face;
        return face;
    }
};

DeviceFontLibrary& deviceFonts() {
    static DeviceFontLibrary fonts;
    return fonts;
}

// Tries the name as given, then with ".ttf" added, so "Arial" can find "Arial.ttf". An empty name,
// or one matching no file, ends at the system font path.
std::string deviceResolveFontFile(const std::string& fontName) {
    if (!fontName.empty()) {
        if (FileUtils* files = FileUtils::getInstance()) {
            for (const std::string& candidate : {fontName, fontName + ".ttf"}) {
                const std::string full = files->fullPathForFilename(candidate);
                if (!full.empty() && files->isFileExist(full)) return full;
            }
        }
    }
    return deviceSystemFontPath();
}

// Decodes UTF-8; malformed bytes become U+FFFD so outside text never stops the layout.
std::vector<uint32_t> deviceDecodeUtf8(const char* text) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The lead byte's high bits tell how many continuation bytes follow, and the mask keeps
        // its payload. For E4 B8 AD, c starts as 4 with extra 2, becomes 0x138 and then 0x4E2D.
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero is no continuation byte, so a sequence cut off by the end of
            // the text stops here and is not read past. The byte that broke a sequence is left
            // unconsumed and is decoded afresh as the next lead byte.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        out.push_back(ok ? c : 0xFFFD);
    }
    return out;
}

// One laid-out line: its code points and the sum of their advances in whole pixels. Alignment
// relies on the width matching the characters.
struct DeviceLine {
    std::vector<uint32_t> chars;
    int width = 0;
};

// Longest bitmap side in pixels, used by the layout to stop early and by the renderer for the
// final size with stroke margins.
constexpr int kDeviceMaxBitmapSide = 16384;

// Advances of one layout, each character loaded once.
class DeviceAdvances {
public:
    explicit DeviceAdvances(FT_Face face) : face(face) {}
    int of(uint32_t c) {
        auto found = known.find(c);
        if (found != known.end()) return found->second;
        // FreeType gives advances in 1/64 pixel, so the shift drops the fraction: 650 becomes 10.
        // A character that fails to load counts as 0, just as the drawing loop skips it without
        // moving on.
        const int advance = FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0 ? 0 : static_cast<int>(face->glyph->advance.x >> 6);
        known.emplace(c, advance);
        return advance;
    }
    int lineWidth(const std::vector<uint32_t>& chars) {
        int w = 0;
        for (uint32_t c : chars) w += of(c);
        return w;
    }

private:
    FT_Face face;
    std::unordered_map<uint32_t, int> known;
};

// Greedy wrap: a line that would pass maxWidth breaks after its last space, else before the
// character that does not fit (text without spaces, such as Chinese). Lines past keptLines (0:
// all) are dropped unread. False as soon as the text could fit no bitmap (a line wider, or more
// lines taller, than a bitmap's side), so a text too large to draw costs only what fits.
bool deviceLayout(FT_Face face, const std::vector<uint32_t>& text, int maxWidth, int lineHeight, size_t keptLines,
                  std::vector<DeviceLine>* out) {
    DeviceAdvances advances(face);
    std::vector<DeviceLine>& lines = *out;
    lines.assign(1, DeviceLine());
    // With a line height of 20 this allows 16384 / 20 = 819 lines.
    const size_t maxLines = static_cast<size_t>(kDeviceMaxBitmapSide / std::max(1, lineHeight));
    // Refuses the line once keptLines are stored, and the callers then end the layout. A
    // successful push may move the vector's storage, so references to earlier lines must not be
    // used afterwards.
    const auto addLine = [&](DeviceLine line) {
        if (keptLines > 0 && lines.size() >= keptLines) return false;
        lines.push_back(std::move(line));
        return true;
    };
    for (uint32_t c : text) {
        if (c == '\n') {
            if (!addLine(DeviceLine())) return true;
        } else {
            DeviceLine& line = lines.back();
            const int advance = advances.of(c);
            // A character goes on an empty line even when it is wider than maxWidth; otherwise the
            // wrap would produce empty lines without ever placing it.
            if (maxWidth > 0 && !line.chars.empty() && line.width + advance > maxWidth) {
                DeviceLine next;
                auto space = std::find(line.chars.rbegin(), line.chars.rend(), uint32_t(' '));
                // A space that does not fit is itself the break: it is dropped and the next line
                // starts empty, so no earlier word has to move.
                if (space != line.chars.rend() && c != ' ') {
                    // For "ab cd" when "e" does not fit, the space is at index 2 and cut is 3:
                    // "cd" moves to the next line, "e" joins it, and the old line shrinks to "ab".
                    const size_t cut = static_cast<size_t>(line.chars.rend() - space);  // index after the space
                    next.chars.assign(line.chars.begin() + static_cast<long>(cut), line.chars.end());
                    line.chars.resize(cut - 1);  // the space itself ends the line
                }
                if (c != ' ') next.chars.push_back(c);
                // Both lines changed their characters, so both widths are summed again from the
                // cached advances.
                line.width = advances.lineWidth(line.chars);
                next.width = advances.lineWidth(next.chars);
                if (!addLine(std::move(next))) return true;
            } else {
                line.chars.push_back(c);
                line.width += advance;
            }
        }
        // Fetched again because a break may have added a line and moved the storage.
        const DeviceLine& last = lines.back();
        // Characters without advance count as a pixel each: no line holds more than a side's worth.
        if (last.width > kDeviceMaxBitmapSide || last.chars.size() > static_cast<size_t>(kDeviceMaxBitmapSide) ||
            lines.size() > maxLines)
            return false;
    }
    return true;
}

// Source-over of one coverage value in a premultiplied colour.
void deviceBlend(unsigned char* px, unsigned coverage, unsigned r, unsigned g, unsigned b) {
    if (coverage == 0) return;
    const unsigned inv = 255 - coverage;
    px[0] = static_cast<unsigned char>((r * coverage + px[0] * inv + 127) / 255);
    px[1] = static_cast<unsigned char>((g * coverage + px[1] * inv + 127) / 255);
    px[2] = static_cast<unsigned char>((b * coverage + px[2] * inv + 127) / 255);
    px[3] = static_cast<unsigned char>((255 * coverage + px[3] * inv + 127) / 255);
}

// Blends an 8-bit coverage bitmap with its top-left corner at (left, top). Pixels outside the
// target are skipped, since glyphs may reach past their advance box or the bitmap's edges.
void deviceBlit(const FT_Bitmap& bitmap, int left, int top, int width, int height, unsigned char* pixels,
                unsigned r, unsigned g, unsigned b) {
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= height) continue;
        // Rows are pitch bytes apart, which can differ from the width because of padding.
        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + static_cast<int>(col);
            if (x < 0 || x >= width) continue;
            deviceBlend(pixels + (static_cast<size_t>(y) * width + x) * 4, src[col], r, g, b);
        }
    }
}

// Upper bound for requested dimensions and stroke size, tested while they are still floating
// point.
constexpr float kDeviceMaxTextSide = 32767.0f;

size_t& deviceTextByteLimit() {
    // 64 MiB by default. A bitmap of exactly this size still passes: 4096 x 4096 x 4 is 67108864
    // bytes.
    static size_t limit = 64u << 20;
    return limit;
}

Device::DrawTextHook& deviceDrawTextHook() {
    static Device::DrawTextHook hook;
    return hook;
}

} // namespace

void Device::setTextBitmapByteLimit(size_t bytes) { deviceTextByteLimit() = bytes; }

size_t Device::getTextBitmapByteLimit() { return deviceTextByteLimit(); }

void Device::setDrawTextHook(DrawTextHook hook) { deviceDrawTextHook() = std::move(hook); }

// Takes effect at the next lookup. A face already opened from the former path stays cached under
// that path.
void Device::setSystemFontPath(const std::string& path) { deviceSystemFontPath() = path; }

const std::string& Device::getSystemFontPath() { return deviceSystemFontPath(); }

Data Device::drawTextToBitmap(const char* text, const FontDefinition& definition, int alignmentCode, int& width,
                              int& height, bool& premultiplied) {
    // A set hook replaces everything below, argument checks included, so it receives null text or
    // a zero font size as the caller passed them.
    if (deviceDrawTextHook()) return deviceDrawTextHook()(text, definition, alignmentCode, width, height, premultiplied);
    Data result;
    if (!text || definition.fontSize <= 0) return result;
    FT_Face face = deviceFonts().face(deviceResolveFontFile(definition.fontName));
    // A named file that FreeType cannot open falls back to the system font; only when that fails
    // too is the text given up.
    if (!face) {
        face = deviceFonts().face(deviceSystemFontPath());
        if (!face) {
            logWarning("Device: no font for \"%s\"", definition.fontName.c_str());
            return result;
        }
    }
    // Done on every call, since an earlier text may have left the shared face at another size. The
    // metrics and advances below depend on it.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(definition.fontSize)) != 0) return result;

    // Sides travel in 16-bit fields: larger (or not numbers) are refused before any cast.
    if (!(definition.dimensions.width <= kDeviceMaxTextSide) || !(definition.dimensions.height <= kDeviceMaxTextSide)) {
        logWarning("Device: text dimensions %g x %g are too large", definition.dimensions.width, definition.dimensions.height);
        return result;
    }
    // Zero stands for no constraint, so fractions below 1 and negative values leave that side
    // free.
    const int constraintW = definition.dimensions.width >= 1 ? static_cast<int>(definition.dimensions.width) : 0;
    const int constraintH = definition.dimensions.height >= 1 ? static_cast<int>(definition.dimensions.height) : 0;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = std::max(1, static_cast<int>(face->size->metrics.height >> 6));
    // Lines below a fixed height are dropped; the first one always stays.
    const size_t fit = constraintH > 0 ? std::max<size_t>(1, static_cast<size_t>(constraintH / lineHeight)) : 0;
    std::vector<DeviceLine> lines;
    if (!deviceLayout(face, deviceDecodeUtf8(text), constraintW, lineHeight, fit, &lines)) {
        logWarning("Device: a text of %zu bytes is too large for a text bitmap (at most %d x %d)", std::strlen(text),
                   kDeviceMaxBitmapSide, kDeviceMaxBitmapSide);
        return result;
    }
    int textW = 0;
    for (const DeviceLine& line : lines) textW = std::max(textW, line.width);
    const int textH = lineHeight * static_cast<int>(lines.size());
    // Empty text still gets a bitmap one pixel wide and one line high, so the buffer is never of
    // zero size.
    if (textW <= 0) textW = 1;

    // For 0x32 the vertical code is 3 and the horizontal code 2: centred in height, right-aligned.
    const int vertical = (alignmentCode >> 4) & 0x0F;
    const int horizontal = alignmentCode & 0x0F;
    int start = 0;
    // In a height of 100, text 40 high starts at 60 for the bottom and at 30 for the centre. Text
    // as tall as the box, or taller, starts at the top.
    if (constraintH > textH && vertical != 1) {
        start = constraintH - textH;
        if (vertical == 3) start /= 2;
    }
    // The box grows to the text and does not cut it: one character wider than the constraint, or a
    // first line taller than it, widens or heightens the bitmap.
    int w = (constraintW > textW) ? constraintW : textW;
    int h = (constraintH > textH) ? constraintH : textH;
    int margin = 0;
    if (definition.stroke.strokeEnabled && !(definition.stroke.strokeSize <= kDeviceMaxTextSide)) return result;
    if (definition.stroke.strokeEnabled && definition.stroke.strokeSize > 0) {
        // Rounded up and added on all four sides so that the outline has room: a stroke of 1.5
        // gives a margin of 2.
        margin = static_cast<int>(std::ceil(definition.stroke.strokeSize));
    }
    w += 2 * margin;
    h += 2 * margin;
    // A bitmap the GPU could never hold is refused rather than allocated.
    if (w > kDeviceMaxBitmapSide || h > kDeviceMaxBitmapSide || static_cast<size_t>(w) * static_cast<size_t>(h) * 4 > deviceTextByteLimit()) {
        logWarning("Device: text bitmap of %d x %d is too large", w, h);
        return result;
    }

    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4, 0);
    const FontDefinition& d = definition;
    FT_Stroker stroker = nullptr;
    if (margin > 0 && FT_Stroker_New(deviceFonts().library, &stroker) == 0) {
        // The radius is in 1/64 pixel, so a stroke of 1.5 is passed as 96.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(d.stroke.strokeSize * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    // The stroke goes under the fill, as the text is drawn stroke first.
    for (int pass = stroker ? 0 : 1; pass < 2; ++pass) {
        const Color3B colour = pass == 0 ? d.stroke.strokeColor : d.fontFillColor;
        for (size_t i = 0; i < lines.size(); ++i) {
            const DeviceLine& line = lines[i];
            // The width inside the margins is at least that of the widest line, so the alignment
            // offsets below are not negative.
            const int innerW = w - 2 * margin;
            int x = margin;
            if (horizontal == 2) {
                x += innerW - line.width;
            } else if (horizontal == 3) {
                x += (innerW - line.width) / 2;
            }
            const int baseline = margin + start + static_cast<int>(i) * lineHeight + ascender;
            for (uint32_t c : line.chars) {
                if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
                // Read from the unstroked glyph in both passes, which puts each outline and its
                // fill at the same position.
                const int advance = static_cast<int>(face->glyph->advance.x >> 6);
                FT_Glyph glyph = nullptr;
                if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
                    // Replaces the glyph with its outer border and frees the former one. The
                    // border's inside is filled as well, and the fill pass then paints over it.
                    if (pass == 0) FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
                    // On success the outline glyph is freed and the pointer holds the bitmap
                    // glyph; on failure it still holds the outline. One FT_Done_Glyph below
                    // therefore suits both cases.
                    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        auto* bmp = reinterpret_cast<FT_BitmapGlyph>(glyph);
                        // The glyph's top is measured upwards from the baseline while rows count
                        // downwards, hence the subtraction.
                        deviceBlit(bmp->bitmap, x + bmp->left, baseline - bmp->top, w, h, pixels.data(), colour.r,
                                   colour.g, colour.b);
                    }
                    FT_Done_Glyph(glyph);
                }
                x += advance;
            }
        }
    }
    if (stroker) FT_Stroker_Done(stroker);

    // The output parameters are written only here, so a refused text leaves the caller's width,
    // height and flag as they were.
    result.copy(pixels.data(), static_cast<ssize_t>(pixels.size()));
    width = w;
    height = h;
    premultiplied = true;
    return result;
}

void Device::setAccelerometerEnabled(bool enabled) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(enabled);
}

void Device::setAccelerometerInterval(float seconds) {
    GEAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(seconds);
}

} // namespace ge
