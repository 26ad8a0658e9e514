#!/usr/bin/env python3
"""Draws the colour picker's sprite sheet, which the extension control loads by a fixed name.

Writes OUTPUT/extensions/GEControlColourPickerSpriteSheet.png and .plist (sprite-sheet format 2)
with the panel (196 x 176), the hue ring (160 x 160: hue 0 at the left, growing anticlockwise,
where the control's ring test and slider track lie), the saturation/brightness disc, its overlay
and its shadow (120 x 120, concentric with the ring once placed) and the slider (16 x 16). The
disc is white, so that the control's tint gives it the hue; the overlay over it shows what the
value box picks. The output is the same bytes on every run.
Usage: gen_colour_picker_art.py OUTPUT_DIR
"""
import colorsys
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_lobby_art import Canvas, panel, write_sheet  # noqa: E402

SHEET = "GEControlColourPickerSpriteSheet"
RING = 160
RING_BAND = (59.5, 79.5)  # the control counts a touch between 59 and 80 points from the centre
DISC = 120
# The control's value box inside the disc: 35 points in from its lower-left corner, half the
# disc wide.
BOX_INSET, BOX_SIZE = 35, DISC // 2
SLIDER = 16


def hue_ring():
    def draw(c):
        m = RING / 2

        def fn(x, y):
            # Picture rows run downwards; the control's angles are in GL space, y upwards.
            dx, dy = x - m, m - y
            if not RING_BAND[0] <= math.hypot(dx, dy) <= RING_BAND[1]:
                return None
            h = (math.degrees(math.atan2(dy, dx)) + 180) / 360
            r, g, b = colorsys.hsv_to_rgb(h % 1.0, 1, 1)
            return (int(r * 255), int(g * 255), int(b * 255), 255)
        c.paint(fn)
    return RING, RING, draw


def disc(fill):
    """fill(gl_x, gl_y) gives the colour of a point of the disc (points from its lower left)."""
    def draw(c):
        m = DISC / 2

        def fn(x, y):
            gx, gy = x, DISC - y
            if math.hypot(gx - m, gy - m) > m:
                return None
            return fill(gx, gy)
        c.paint(fn)
    return DISC, DISC, draw


def overlay_colour(x, y):
    """Over a disc tinted with a hue t this gives v * (s * t + (1 - s) * white), the colour the
    box picks at this point (saturation from the left edge, value from the bottom)."""
    s = max(0.0, min(1.0, 1 - (x - BOX_INSET) / BOX_SIZE))
    v = max(0.0, min(1.0, (y - BOX_INSET) / BOX_SIZE))
    alpha = 1 - v * s
    if alpha <= 0:
        return (255, 255, 255, 0)
    white = int(round(255 * v * (1 - s) / alpha))
    return (white, white, white, int(round(255 * alpha)))


def shadow_colour(x, y):
    m = DISC / 2
    edge = max(0.0, (math.hypot(x - m, y - m) - (m - 6)) / 6)
    return (0, 0, 0, int(round(110 * edge)))


def slider():
    def draw(c):
        m = SLIDER / 2
        c.ellipse(m, m, m - 0.5, m - 0.5, (40, 40, 40, 255))
        c.ellipse(m, m, m - 2.5, m - 2.5, (255, 255, 255, 255))
        c.ellipse(m, m, m - 5, m - 5, (255, 255, 255, 0))
    return SLIDER, SLIDER, draw


def frames():
    return [
        ("menuColourPanelBackground.png", panel(196, 176, 14, (236, 232, 226, 255), (96, 92, 88, 255))),
        ("huePickerBackground.png", hue_ring()),
        ("colourPickerBackground.png", disc(lambda x, y: (255, 255, 255, 255))),
        ("colourPickerOverlay.png", disc(overlay_colour)),
        ("colourPickerShadow.png", disc(shadow_colour)),
        ("colourPicker.png", slider()),
    ]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: gen_colour_picker_art.py OUTPUT_DIR\n")
        return 2
    folder = os.path.join(argv[1], "extensions")
    os.makedirs(folder, exist_ok=True)
    write_sheet(folder, SHEET, frames())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
