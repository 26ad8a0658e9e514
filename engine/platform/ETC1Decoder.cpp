// The ETC1 block decoder (individual and differential base colours, flip bit, modifier tables)
// and the PKM header. Any thread.
#include "platform/ETC1Decoder.h"

#include <cstring>

namespace ge {

namespace {

// Expands ETC1 blocks of 8 bytes into 4 x 4 pixels and copies them, clipped to the image, into
// RGB888 or RGB565 rows. The image decoder walks the blocks from left to right and top to bottom,
// decodes each into a small RGB buffer and then converts it. In a block, two half-block base
// colours are each shifted by a modifier picked per pixel from this table. The PKM functions only
// read big-endian header fields, and no state is kept between calls.
const int kEtc1Modifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Modifiers can push a channel out of range: 250 + 42 = 292 is stored as 255.
uint8_t etc1Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
int etc1Expand4(int v) { return (v << 4) | v; }
// Repeating the top bits in the low ones makes 31 map to 255 and 0 to 0, where a plain shift would
// stop at 248.
int etc1Expand5(int v) { return (v << 3) | (v >> 2); }

// One 8-byte block into 4 x 4 RGB888 pixels, row-major.
void etc1DecodeBlock(const uint8_t* block, uint8_t out[16][3]) {
    const uint32_t high = (uint32_t(block[0]) << 24) | (uint32_t(block[1]) << 16) | (uint32_t(block[2]) << 8) | block[3];
    const uint32_t low = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) | (uint32_t(block[6]) << 8) | block[7];
    const bool differential = (high & 2) != 0;
    const bool flipped = (high & 1) != 0;
    int base[2][3];
    for (int ch = 0; ch < 3; ++ch) {
        const int byte = block[ch];
        if (differential) {
            // Five bits of base and a signed three-bit delta. Byte 0x86 gives first 16 and delta 6
            // - 8 = -2, so the bases are 16 and 14, expanded to 132 and 115. The mask keeps the
            // sum within five bits.
            const int first = byte >> 3;
            int delta = byte & 7;
            if (delta >= 4) delta -= 8;
            base[0][ch] = etc1Expand5(first);
            base[1][ch] = etc1Expand5((first + delta) & 0x1F);
        } else {
            // One nibble per half: 0xA3 gives 170 for the first and 51 for the second.
            base[0][ch] = etc1Expand4(byte >> 4);
            base[1][ch] = etc1Expand4(byte & 0xF);
        }
    }
    const int table[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Flipped blocks are split into top and bottom halves, others into left and right
            // ones.
            const int sub = flipped ? (y >= 2) : (x >= 2);
            // Pixel indices are stored by column: x 1, y 2 is bit 6. The upper 16 bits hold the
            // high bit of each index and the lower 16 the low bit.
            const int bit = x * 4 + y;
            const int index = (((low >> (bit + 16)) & 1) << 1) | ((low >> bit) & 1);
            const int modifier = kEtc1Modifiers[table[sub]][index];
            for (int ch = 0; ch < 3; ++ch) out[y * 4 + x][ch] = etc1Clamp(base[sub][ch] + modifier);
        }
    }
}

int etc1BE16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

} // namespace

int64_t etc1EncodedDataSize(int width, int height) {
    if (width < 0 || height < 0) return 0;
    // Widened to 64 bits before the 3 is added, so sizes near the int limit do not overflow. 5 x 5
    // pixels need 2 x 2 blocks, 32 bytes; a zero side gives 0.
    return ((int64_t(width) + 3) / 4) * ((int64_t(height) + 3) / 4) * 8;
}

int etc1DecodeImage(const uint8_t* encoded, uint8_t* decoded, int width, int height, int bytesPerPixel,
                    int stride) {
    if (bytesPerPixel != 2 && bytesPerPixel != 3) return -1;
    if (width < 0 || height < 0 || int64_t(stride) < int64_t(width) * bytesPerPixel) return -1;
    // Tested before the pointers, so an empty image succeeds even with null buffers.
    if (width == 0 || height == 0) return 0;
    if (!encoded || !decoded) return -1;
    const int64_t across = (int64_t(width) + 3) / 4, down = (int64_t(height) + 3) / 4;
    const uint8_t* in = encoded;
    uint8_t pixels[16][3];
    for (int64_t by = 0; by < down; ++by) {
        for (int64_t bx = 0; bx < across; ++bx) {
            etc1DecodeBlock(in, pixels);
            in += 8;
            for (int y = 0; y < 4; ++y) {
                const int64_t row = by * 4 + y;
                if (row >= height) break;
                for (int x = 0; x < 4; ++x) {
                    const int64_t column = bx * 4 + x;
                    if (column >= width) break;
                    uint8_t* out = decoded + row * stride + column * bytesPerPixel;
                    const uint8_t* p = pixels[y * 4 + x];
                    if (bytesPerPixel == 3) {
                        std::memcpy(out, p, 3);
                    } else {
                        // Packed as 5-6-5 bits and stored low byte first: pure red is 0xF800,
                        // written as 00 F8.
                        const unsigned v = ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3);
                        out[0] = static_cast<uint8_t>(v);
                        out[1] = static_cast<uint8_t>(v >> 8);
                    }
                }
            }
        }
    }
    return 0;
}

bool etc1PkmIsValid(const uint8_t* header) {
    if (!header || std::memcmp(header, "PKM 10", 6) != 0) return false;
    const int format = etc1BE16(header + 6);
    const int extendedWidth = etc1BE16(header + 8), extendedHeight = etc1BE16(header + 10);
    const int width = etc1BE16(header + 12), height = etc1BE16(header + 14);
    // The extended size may exceed the real one by at most 3, the padding to whole blocks: a width
    // of 5 is accepted with 5 to 8.
    return format == 0 && extendedWidth >= width && extendedWidth - width < 4 && extendedHeight >= height &&
           extendedHeight - height < 4;
}

// Gives the real width, not the padded one. The tag is not checked here, so the value means
// something only after etc1PkmIsValid has accepted the header.
int etc1PkmGetWidth(const uint8_t* header) { return etc1BE16(header + 12); }
int etc1PkmGetHeight(const uint8_t* header) { return etc1BE16(header + 14); }

} // namespace ge
