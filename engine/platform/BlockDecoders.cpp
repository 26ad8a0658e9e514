// The S3TC and ATITC decoders: one block walk, two colour palettes. Any thread.
#include "platform/BlockDecoders.h"

#include <cstring>

namespace ge {

namespace {

// Decodes 4 by 4 pixel blocks into tightly packed RGBA rows. blockWalk reads the blocks in row
// order, has a palette function turn each colour block into four colours, and picks one per pixel
// with a 2-bit index. In the two alpha modes an 8-byte alpha block precedes the colour block and
// its values replace the palette's alpha. The public decoders differ only in the palette function
// they pass, and no state is shared between calls.
struct BlockRGBA {
    uint8_t c[4];
};

uint16_t blockLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t blockLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t blockLE64(const uint8_t* p) { return uint64_t(blockLE32(p)) | (uint64_t(blockLE32(p + 4)) << 32); }

// Repeats the top two bits at the bottom so that the full range is reached: 63 gives 255 and 32
// gives 130.
uint8_t blockExpand6(unsigned g) { return static_cast<uint8_t>((g << 2) | (g >> 4)); }

BlockRGBA blockMix21(const BlockRGBA& a, int wa, const BlockRGBA& b, int wb, uint8_t alpha) {
    BlockRGBA out;
    // The weights add up to 3, and 21/64 stands in for a division by 3, slightly low: two inputs
    // of 248 give 744 * 21 >> 6 = 244.
    for (int i = 0; i < 3; ++i) out.c[i] = static_cast<uint8_t>(((wa * a.c[i] + wb * b.c[i]) * 21) >> 6);
    out.c[3] = alpha;
    return out;
}

// S3TC palette; alpha 255 for colour-only blocks, 0 where an alpha block follows.
void s3tcPalette(const uint8_t* block, bool colourOnly, BlockRGBA palette[4]) {
    const uint16_t w0 = blockLE16(block), w1 = blockLE16(block + 2);
    const uint8_t alpha = colourOnly ? 255 : 0;
    auto expand = [alpha](uint16_t w) {
        BlockRGBA out;
        // Five-bit channels are only shifted, so their maximum is 248, not 255.
        out.c[0] = static_cast<uint8_t>(((w >> 11) & 0x1F) << 3);
        out.c[1] = blockExpand6((w >> 5) & 0x3F);
        out.c[2] = static_cast<uint8_t>((w & 0x1F) << 3);
        out.c[3] = alpha;
        return out;
    };
    palette[0] = expand(w0);
    palette[1] = expand(w1);
    // The order of the two colour words selects the palette. In a colour-only block w0 <= w1 means
    // three colours plus a transparent black at index 3; a block with separate alpha has four
    // colours in either order.
    if (colourOnly && w0 <= w1) {
        for (int i = 0; i < 3; ++i) palette[2].c[i] = static_cast<uint8_t>((palette[0].c[i] + palette[1].c[i]) / 2);
        palette[2].c[3] = alpha;
        palette[3] = BlockRGBA{{0, 0, 0, 0}};
    } else {
        palette[2] = blockMix21(palette[0], 2, palette[1], 1, alpha);
        palette[3] = blockMix21(palette[0], 1, palette[1], 2, alpha);
    }
}

void atitcPalette(const uint8_t* block, bool colourOnly, BlockRGBA palette[4]) {
    const uint16_t w0 = blockLE16(block), w1 = blockLE16(block + 2);
    const uint8_t alpha = colourOnly ? 255 : 0;
    BlockRGBA c0, c1;
    // The channels lie the other way round than in S3TC, with the low five bits going to the first
    // output byte. In w0 bit 15 is the palette switch, so its high field starts at bit 10, against
    // bit 11 in w1.
    c0.c[0] = static_cast<uint8_t>((w0 & 0x1F) << 3);
    c0.c[1] = blockExpand6((w0 >> 4) & 0x3F);
    c0.c[2] = static_cast<uint8_t>(((w0 >> 10) & 0x1F) << 3);
    c0.c[3] = alpha;
    c1.c[0] = static_cast<uint8_t>((w1 & 0x1F) << 3);
    c1.c[1] = blockExpand6((w1 >> 5) & 0x3F);
    c1.c[2] = static_cast<uint8_t>(((w1 >> 11) & 0x1F) << 3);
    c1.c[3] = alpha;
    if (w0 & 0x8000) {
        palette[0] = BlockRGBA{{0, 0, 0, 0}};
        // c0 - c1 / 4, held at 0 where c1 / 4 is the larger.
        for (int i = 0; i < 3; ++i) {
            // Signed arithmetic is needed here: 40 and 200 give 40 - 50 = -10, stored as 0, where
            // a plain cast to a byte would give 246.
            const int v = c0.c[i] - c1.c[i] / 4;
            palette[1].c[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
        }
        palette[1].c[3] = alpha;
        palette[2] = c0;
        palette[3] = c1;
    } else {
        // The end colours sit at indices 0 and 3 with the mixes between them, whereas the S3TC
        // palette has them at 0 and 1.
        palette[0] = c0;
        palette[1] = blockMix21(c0, 2, c1, 1, alpha);
        palette[2] = blockMix21(c0, 1, c1, 2, alpha);
        palette[3] = c1;
    }
}

// The 16 alpha values of an alpha block.
void blockAlpha(uint64_t word, BlockDecodeMode mode, uint8_t alpha[16]) {
    if (mode == BlockDecodeMode::EXPLICIT_ALPHA) {
        // Multiplying by 0x11 doubles the hex digit, so 0xA becomes 0xAA and 0xF becomes 255.
        for (int k = 0; k < 16; ++k) alpha[k] = static_cast<uint8_t>(((word >> (4 * k)) & 0xF) * 0x11);
        return;
    }
    const unsigned a0 = word & 0xFF, a1 = (word >> 8) & 0xFF;
    unsigned table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // With a0 = 210 and a1 = 70 six steps run from 190 down to 90. With the two swapped there are
    // four steps, 98 to 182, and the last two entries are fixed at 0 and 255. Equal ends take the
    // first branch and give eight equal entries.
    if (a0 >= a1) {
        for (unsigned i = 1; i <= 6; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (unsigned i = 1; i <= 4; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // The 3-bit indices fill the 48 bits above the two end values; the last one is read at shift
    // 61.
    for (int k = 0; k < 16; ++k) alpha[k] = static_cast<uint8_t>(table[(word >> (16 + 3 * k)) & 7]);
}

using BlockPaletteFn = void (*)(const uint8_t*, bool, BlockRGBA[4]);

void blockWalk(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode,
               BlockPaletteFn paletteOf) {
    // Buffer sizes are not passed in, so the caller must supply blockDecodeInputSize bytes of
    // input and width * height * 4 bytes of output. A refused call leaves the output untouched.
    if (!encoded || !decoded || width < 1 || height < 1) return;
    if (mode != BlockDecodeMode::COLOR_ONLY && mode != BlockDecodeMode::EXPLICIT_ALPHA &&
        mode != BlockDecodeMode::INTERPOLATED_ALPHA) {
        return;
    }
    const bool colourOnly = mode == BlockDecodeMode::COLOR_ONLY;
    // Rounds up to whole blocks, so a width of 5 takes 2; the 64-bit type keeps the + 3 from
    // overflowing near the int limit.
    const int64_t across = (int64_t(width) + 3) / 4, down = (int64_t(height) + 3) / 4;
    const uint8_t* in = encoded;
    for (int64_t by = 0; by < down; ++by) {
        for (int64_t bx = 0; bx < across; ++bx) {
            uint8_t alpha[16];
            if (!colourOnly) {
                blockAlpha(blockLE64(in), mode, alpha);
                in += 8;
            }
            BlockRGBA palette[4];
            paletteOf(in, colourOnly, palette);
            const uint32_t indices = blockLE32(in + 4);
            in += 8;
            for (int k = 0; k < 16; ++k) {
                const int64_t x = bx * 4 + (k & 3), y = by * 4 + (k >> 2);
                // Edge blocks are stored whole, so pixels beyond the image are skipped while the
                // input still advances by the full block.
                if (x >= width || y >= height) continue;
                uint8_t* out = decoded + (y * width + x) * 4;
                // The lowest two bits belong to the block's top left pixel, and the following
                // pairs go row by row.
                std::memcpy(out, palette[(indices >> (2 * k)) & 3].c, 4);
                if (!colourOnly) out[3] = alpha[k];
            }
        }
    }
}

} // namespace

int64_t blockDecodeInputSize(int width, int height, BlockDecodeMode mode) {
    if (width < 1 || height < 1) return 0;
    // Any mode other than COLOR_ONLY counts as 16 bytes a block: a 5 by 5 image has 4 blocks, thus
    // 32 bytes colour-only and 64 with alpha.
    const int64_t blockBytes = mode == BlockDecodeMode::COLOR_ONLY ? 8 : 16;
    return ((int64_t(width) + 3) / 4) * ((int64_t(height) + 3) / 4) * blockBytes;
}

void s3tcDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode) {
    blockWalk(encoded, decoded, width, height, mode, s3tcPalette);
}

void atitcDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, BlockDecodeMode mode) {
    blockWalk(encoded, decoded, width, height, mode, atitcPalette);
}

} // namespace ge
