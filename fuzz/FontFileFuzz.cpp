// Fuzz target: TrueType font files as the labels load them. Whatever face FreeType accepts is
// rendered plain, outlined or as a distance field (one of them per input) into a page buffer,
// with its kerning, in turn with a second size of the same file (the two share its face).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/labels/FontFreeType.h"
#include "math/Rect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/ge_font_fuzz_" + std::to_string(getpid()) + ".ttf";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    struct Style {
        bool distanceField;
        int outline;
    };
    static const char16_t kUnits[] = {u'A', u'g', u' ', u'W', 0x4E2D, 0xD83D, 0xFFFF};
    static const std::u16string kText = u"AVWAg o";
    std::vector<unsigned char> page(512 * 512 * 2);
    // One style per input (the input's length picks it): a face opened three times per input
    // made the target too slow to get far.
    static const Style kStyles[] = {Style{false, 0}, Style{false, 1}, Style{true, 0}};
    for (const Style style : {kStyles[size % 3]}) {
        ge::FontFreeType* font =
            ge::FontFreeType::create(path, 14, ge::GlyphCollection::DYNAMIC, nullptr, style.distanceField, style.outline);
        if (!font) continue;
        ge::FontFreeType* other = ge::FontFreeType::create(path, 30, ge::GlyphCollection::DYNAMIC, nullptr);
        font->getFontMaxHeight();
        font->getFontAscender();
        int x = 0;
        for (char16_t unit : kUnits) {
            for (ge::FontFreeType* f : {font, other}) {
                if (!f) continue;
                long width = 0;
                long height = 0;
                ge::Rect rect;
                int advance = 0;
                const unsigned char* pixels = f->getGlyphBitmap(unit, width, height, rect, advance);
                if (pixels) f->renderCharAt(page.data(), 512, 512, x, 400, pixels, width, height);
            }
            x += 100;
        }
        int count = 0;
        font->getHorizontalKerningForTextUTF16(kText, count);
        if (other) {
            other->getHorizontalKerningForTextUTF16(kText, count);
            other->release();
        }
        font->release();
    }
    remove(path.c_str());
    return 0;
}
