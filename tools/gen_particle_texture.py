#!/usr/bin/env python3
"""Writes the built-in particle texture as a C++ source holding a PNG.

A 32 x 32 RGBA image, every pixel white, its alpha a soft round spot: about 255 at the centre,
falling smoothly to 0 at a radius of about 15 pixels.
Usage: gen_particle_texture.py OUTPUT.cpp
"""
import math
import sys

sys.dont_write_bytecode = True  # keeps the checkout clean
from gen_stats_glyphs import png_bytes, write_png_source  # noqa: E402

SIDE = 32
RADIUS = 15.5


def spot_alpha():
    centre = SIDE / 2
    rows = []
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            t = max(0.0, min(1.0, 1.0 - d / RADIUS))
            row.append(int(round(255 * t * t * (3 - 2 * t))))
        rows.append(row)
    return rows


def main():
    write_png_source(sys.argv[1], png_bytes(SIDE, spot_alpha()), 'the built-in particle texture',
                     '2d/particles/ParticleTextureImage.h', 'kParticleTexturePng')


if __name__ == '__main__':
    main()
