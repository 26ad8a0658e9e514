// The PVRTC version 1 decoder: twiddled block order, colours A and B of the four nearest blocks
// upscaled bilinearly to each pixel, blended by the pixel's modulation value. Any thread.
#include "platform/PVRTCDecoder.h"

namespace ge {

namespace {

struct PvrtcColour {
    int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

struct PvrtcBlockGrid {
    const uint8_t* data;
    int blockWidth;  // 4, or 8 in two-bit mode
    int across;
    int down;
};

bool pvrtcIsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

uint32_t pvrtcLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Interleaves y (even bits) and x (odd bits) over the smaller count; the larger coordinate's
// remaining high bits go above.
uint32_t pvrtcTwiddle(uint32_t across, uint32_t down, uint32_t x, uint32_t y) {
    uint32_t minimum = across, rest = y;
    if (down < across) {
        minimum = down;
        rest = x;
    }
    uint32_t twiddled = 0, bit = 1, target = 1, shift = 0;
    while (bit < minimum) {
        if (y & bit) twiddled |= target;
        if (x & bit) twiddled |= target << 1;
        bit <<= 1;
        target <<= 2;
        ++shift;
    }
    return twiddled | ((rest >> shift) << (2 * shift));
}

int pvrtcWrap(int v, int n) { return ((v % n) + n) % n; }

// The block's two words: modulation, then colour.
void pvrtcBlock(const PvrtcBlockGrid& grid, int bx, int by, uint32_t* modulation, uint32_t* colour) {
    bx = pvrtcWrap(bx, grid.across);
    by = pvrtcWrap(by, grid.down);
    const uint8_t* p = grid.data + int64_t(pvrtcTwiddle(grid.across, grid.down, bx, by)) * 8;
    *modulation = pvrtcLE32(p);
    *colour = pvrtcLE32(p + 4);
}

PvrtcColour pvrtcColourA(uint32_t w) {
    if (w & 0x8000) {
        return {int((w >> 10) & 0x1F), int((w >> 5) & 0x1F), int(((w >> 1) & 0xF) << 1 | ((w >> 4) & 1)), 0xF};
    }
    const int r4 = (w >> 8) & 0xF, g4 = (w >> 4) & 0xF, b3 = (w >> 1) & 0x7;
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b3 << 2) | (b3 >> 1), int(((w >> 12) & 0x7) << 1)};
}

PvrtcColour pvrtcColourB(uint32_t w) {
    if (w & 0x80000000u) {
        return {int((w >> 26) & 0x1F), int((w >> 21) & 0x1F), int((w >> 16) & 0x1F), 0xF};
    }
    const int r4 = (w >> 24) & 0xF, g4 = (w >> 20) & 0xF, b4 = (w >> 16) & 0xF;
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b4 << 1) | (b4 >> 3), int(((w >> 28) & 0x7) << 1)};
}

// The raw 2-bit modulation value stored for pixel (x, y) of a block (0-3); in two-bit direct
// mode 0 or 3. Two-bit interpolated mode stores only the pixels with x + y even.
int pvrtcStoredModulation(uint32_t modulation, uint32_t colour, int x, int y, bool twoBit) {
    if (!twoBit) return (modulation >> (2 * (y * 4 + x))) & 3;
    if (!(colour & 1)) return ((modulation >> (y * 8 + x)) & 1) ? 3 : 0;
    // The first stored value's low bit is the mode flag, the centre one's the H/V choice: each
    // takes its own high bit in their place.
    const int index = (y * 8 + x) / 2;
    int value = (modulation >> (2 * index)) & 3;
    if (index == 0 || (index == 10 && (modulation & 1))) value = (value & 2) ? 3 : 0;
    return value;
}

const int kPvrtcWeights[4] = {0, 3, 5, 8};

// The pixel's weight of colour B out of 8; punchThrough set for a 4-bit punch-through pixel.
int pvrtcModulationAt(const PvrtcBlockGrid& grid, int px, int py, bool twoBit, bool* punchThrough) {
    *punchThrough = false;
    const int bx = px / grid.blockWidth, by = py / 4;
    const int x = px % grid.blockWidth, y = py % 4;
    uint32_t modulation, colour;
    pvrtcBlock(grid, bx, by, &modulation, &colour);
    const int value = pvrtcStoredModulation(modulation, colour, x, y, twoBit);
    if (!twoBit) {
        if (!(colour & 1)) return kPvrtcWeights[value];
        static const int punch[4] = {0, 4, 4, 8};
        *punchThrough = value == 2;
        return punch[value];
    }
    if (!(colour & 1) || ((x ^ y) & 1) == 0) return kPvrtcWeights[value];
    // Not stored: the average of stored neighbours, which may lie in the next blocks.
    const int width = grid.across * grid.blockWidth, height = grid.down * 4;
    auto stored = [&](int qx, int qy) {
        qx = pvrtcWrap(qx, width);
        qy = pvrtcWrap(qy, height);
        uint32_t m, c;
        pvrtcBlock(grid, qx / grid.blockWidth, qy / 4, &m, &c);
        return kPvrtcWeights[pvrtcStoredModulation(m, c, qx % grid.blockWidth, qy % 4, true)];
    };
    if (!(modulation & 1)) {
        return (stored(px, py - 1) + stored(px, py + 1) + stored(px - 1, py) + stored(px + 1, py) + 2) / 4;
    }
    if (!(modulation & (1u << 20))) return (stored(px - 1, py) + stored(px + 1, py) + 1) / 2;
    return (stored(px, py - 1) + stored(px, py + 1) + 1) / 2;
}

} // namespace

int64_t pvrtcEncodedDataSize(int width, int height, bool twoBitMode) {
    if (width < 1 || height < 1) return 0;
    int64_t across = width / (twoBitMode ? 8 : 4), down = height / 4;
    if (across < 2) across = 2;
    if (down < 2) down = 2;
    return across * down * 8;
}

int pvrtcDecompress(const uint8_t* encoded, int width, int height, uint8_t* decoded, bool twoBitMode) {
    if (!encoded || !decoded || !pvrtcIsPowerOfTwo(width) || !pvrtcIsPowerOfTwo(height)) return 0;
    const int blockWidth = twoBitMode ? 8 : 4;
    PvrtcBlockGrid grid{encoded, blockWidth, width / blockWidth, height / 4};
    if (grid.across < 2) grid.across = 2;
    if (grid.down < 2) grid.down = 2;
    const int area = blockWidth * 4;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // The four blocks whose centres surround the pixel, and its place between them.
            const int gx = px - blockWidth / 2, gy = py - 2;
            const int bx = gx >= 0 ? gx / blockWidth : -((blockWidth - 1 - gx) / blockWidth);
            const int by = gy >= 0 ? gy / 4 : -((3 - gy) / 4);
            const int fx = gx - bx * blockWidth, fy = gy - by * 4;
            uint32_t m[4], c[4];
            pvrtcBlock(grid, bx, by, &m[0], &c[0]);
            pvrtcBlock(grid, bx + 1, by, &m[1], &c[1]);
            pvrtcBlock(grid, bx, by + 1, &m[2], &c[2]);
            pvrtcBlock(grid, bx + 1, by + 1, &m[3], &c[3]);
            const int weight[4] = {(blockWidth - fx) * (4 - fy), fx * (4 - fy), (blockWidth - fx) * fy, fx * fy};
            int a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                const PvrtcColour ca = pvrtcColourA(c[i]), cb = pvrtcColourB(c[i]);
                a[0] += ca.r * weight[i], a[1] += ca.g * weight[i], a[2] += ca.b * weight[i], a[3] += ca.a * weight[i];
                b[0] += cb.r * weight[i], b[1] += cb.g * weight[i], b[2] += cb.b * weight[i], b[3] += cb.a * weight[i];
            }
            // From area x 5-bit colour (area x 4-bit alpha) to 8 bits, as the bits repeat.
            auto colour8 = [area](int v) { return area == 16 ? (v >> 6) + (v >> 1) : (v >> 7) + (v >> 2); };
            auto alpha8 = [area](int v) { return area == 16 ? (v >> 4) + v : (v >> 5) + (v >> 1); };
            bool punchThrough = false;
            const int mod = pvrtcModulationAt(grid, px, py, twoBitMode, &punchThrough);
            uint8_t* out = decoded + (int64_t(py) * width + px) * 4;
            for (int ch = 0; ch < 3; ++ch) {
                out[ch] = static_cast<uint8_t>((colour8(a[ch]) * (8 - mod) + colour8(b[ch]) * mod) / 8);
            }
            out[3] = punchThrough ? 0 : static_cast<uint8_t>((alpha8(a[3]) * (8 - mod) + alpha8(b[3]) * mod) / 8);
        }
    }
    return static_cast<int>((int64_t(width) * height) / 2);
}

} // namespace ge
