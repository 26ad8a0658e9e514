#!/usr/bin/env python3
"""Draws the lobby's placeholder art: the sprite sheets the client loads by fixed names.

Writes OUTPUT/platform/imgs/<sheet>.png and <sheet>.plist for the sheets "base" (start-up
screens, loaded at launch), "comm" (shared dialogs and overlays), "login", "plaza", "room",
"head" (faces, six by four cells) and "express" (expressions, ten by six cells). The property
lists are in sprite-sheet format 2 with "textureFileName" in their metadata. Beside them, loose
pictures the client opens by path: "plaza/icon.png", the common game icon.

The art is flat shapes: rounded panels with a darker border, light input boxes, buttons whose
pressed variant is darker and whose disabled variant is grey, ticks in the check boxes, a
progress bar fill. Buttons and plates whose real art carries a caption get it, drawn in the CJK
font through the system's FreeType library; without either the captions are left out and the
shapes stay. The output is the same bytes on every run with the same font and library.
Usage: gen_lobby_art.py OUTPUT_DIR [FONT_FILE]
"""
import colorsys
import ctypes
import ctypes.util
import math
import os
import struct
import sys
import zlib

PAD = 2  # transparent pixels around every frame, so filtering never reaches a neighbour


# --- Drawing ------------------------------------------------------------------------------

class Canvas:
    """RGBA pixels, top row first. Shapes overwrite what is under them (no blending)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(w * h * 4)

    def span(self, x0, x1, y, rgba):
        x0, x1 = max(0, int(x0)), min(self.w, int(x1))
        if x1 <= x0 or y < 0 or y >= self.h:
            return
        o = (y * self.w + x0) * 4
        self.px[o:o + (x1 - x0) * 4] = bytes(rgba) * (x1 - x0)

    def rect(self, x, y, w, h, rgba):
        for j in range(max(0, y), min(self.h, y + h)):
            self.span(x, x + w, j, rgba)

    def round_rect(self, x, y, w, h, r, colour):
        """colour: an RGBA tuple, or a function of the row's place from 0 (top) to 1 (bottom)."""
        r = max(0, min(r, w // 2, h // 2))
        for j in range(h):
            if j < r:
                dy = r - j - 0.5
            elif j >= h - r:
                dy = j - (h - r) + 0.5
            else:
                dy = 0.0
            inset = r - math.sqrt(max(0.0, r * r - dy * dy)) if dy > 0 else 0.0
            inset = int(round(inset))
            c = colour(j / max(1, h - 1)) if callable(colour) else colour
            self.span(x + inset, x + w - inset, y + j, c)

    def ellipse(self, cx, cy, rx, ry, rgba):
        for j in range(int(cy - ry), int(math.ceil(cy + ry)) + 1):
            t = (j + 0.5 - cy) / ry
            if abs(t) > 1:
                continue
            half = rx * math.sqrt(1 - t * t)
            self.span(int(round(cx - half)), int(round(cx + half)), j, rgba)

    def paint(self, fn, box=None):
        """Per-pixel painter for small icons: fn(x + 0.5, y + 0.5) gives a colour or None."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            row = y * self.w
            for x in range(max(0, x0), min(self.w, x1)):
                c = fn(x + 0.5, y + 0.5)
                if c is not None:
                    o = (row + x) * 4
                    self.px[o:o + 4] = bytes(c)

    def blend(self, x, y, rgba, coverage):
        """rgba over the pixel at coverage / 255 of its alpha."""
        if x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        o = (y * self.w + x) * 4
        a = rgba[3] * coverage / (255.0 * 255.0)
        da = self.px[o + 3] / 255.0
        out = a + da * (1 - a)
        if out <= 0:
            return
        for k in range(3):
            self.px[o + k] = int(round((rgba[k] * a + self.px[o + k] * da * (1 - a)) / out))
        self.px[o + 3] = int(round(out * 255))

    def blit(self, src, x, y):
        for j in range(src.h):
            d = ((y + j) * self.w + x) * 4
            s = j * src.w * 4
            self.px[d:d + src.w * 4] = src.px[s:s + src.w * 4]


# --- Text ---------------------------------------------------------------------------------

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


class _FTGeneric(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class _FTVector(ctypes.Structure):
    _fields_ = [("x", ctypes.c_long), ("y", ctypes.c_long)]


class _FTBitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte), ("palette", ctypes.c_void_p)]


class _FTGlyphSlot(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", _FTGeneric), ("metrics", ctypes.c_long * 8),
                ("linearHoriAdvance", ctypes.c_long), ("linearVertAdvance", ctypes.c_long),
                ("advance", _FTVector), ("format", ctypes.c_int), ("bitmap", _FTBitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class _FTFace(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long), ("face_flags", ctypes.c_long),
                ("style_flags", ctypes.c_long), ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.c_void_p), ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.c_void_p),
                ("generic", _FTGeneric), ("bbox", ctypes.c_long * 4), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short), ("height", ctypes.c_short),
                ("max_advance_width", ctypes.c_short), ("max_advance_height", ctypes.c_short),
                ("underline_position", ctypes.c_short), ("underline_thickness", ctypes.c_short),
                ("glyph", ctypes.POINTER(_FTGlyphSlot))]


class Font:
    """Grey-level glyphs of one font file through FreeType; usable is False when either is missing."""
    FT_LOAD_RENDER = 4

    def __init__(self, path):
        self.usable, self.cache = False, {}
        try:
            self.ft = ctypes.CDLL(ctypes.util.find_library("freetype") or "libfreetype.so.6")
            self.library, self.face = ctypes.c_void_p(), ctypes.POINTER(_FTFace)()
            if self.ft.FT_Init_FreeType(ctypes.byref(self.library)) != 0:
                return
            if not os.path.exists(path) or \
                    self.ft.FT_New_Face(self.library, path.encode("utf-8"), 0, ctypes.byref(self.face)) != 0:
                return
        except OSError:
            return
        self.usable = True

    def glyph(self, ch, px):
        """(advance, left, top, width, rows, coverage bytes) of one character at px pixels."""
        key = (ch, px)
        if key not in self.cache:
            self.ft.FT_Set_Pixel_Sizes(self.face, 0, px)
            if self.ft.FT_Load_Char(self.face, ord(ch), self.FT_LOAD_RENDER) != 0:
                self.cache[key] = (px // 2, 0, 0, 0, 0, b"")
            else:
                g = self.face.contents.glyph.contents
                b = g.bitmap
                rows = bytearray()
                for y in range(b.rows):
                    rows += bytes(b.buffer[y * b.pitch + x] for x in range(b.width))
                self.cache[key] = (g.advance.x >> 6, g.bitmap_left, g.bitmap_top, b.width, b.rows, bytes(rows))
        return self.cache[key]


FONT = None


def font():
    global FONT
    if FONT is None:
        FONT = Font(FONT_FILE)
    return FONT


def text_width(text, px):
    f = font()
    return sum(f.glyph(ch, px)[0] for ch in text) if f.usable else 0


def draw_text(c, text, px, colour, x, cy, align="centre"):
    """text with its middle on row cy; x is its centre, or its left or right end by align."""
    f = font()
    if not f.usable:
        return
    width = text_width(text, px)
    pen = x - width / 2 if align == "centre" else (x - width if align == "right" else x)
    pen = int(round(pen))
    baseline = int(round(cy + px * 0.36))
    for ch in text:
        advance, left, top, w, rows, cover = f.glyph(ch, px)
        for j in range(rows):
            for i in range(w):
                a = cover[j * w + i]
                if a:
                    c.blend(pen + left + i, baseline - top + j, colour, a)
        pen += advance


def text_mark(text, px=None, colour=None):
    """A caption as a button's icon: centred, light with a dark shadow."""
    def mark(c, w, h):
        size = px or max(12, min(28, int(h * 0.42)))
        while size > 10 and text_width(text, size) > w - 16:
            size -= 1
        draw_text(c, text, size, (40, 24, 14, 150), w / 2 + 1, h / 2 + 2)
        draw_text(c, text, size, colour or WHITE, w / 2, h / 2)
    return mark


def with_text(frame, text, px, colour, x, y, align="centre"):
    """A frame of (w, h, draw) with a caption drawn over it."""
    return with_texts(frame, [(text, px, colour, x, y, align)])


def with_texts(frame, texts):
    """A frame of (w, h, draw) with captions (text, px, colour, x, y, align) drawn over it."""
    w, h, draw = frame

    def all_of_them(c):
        draw(c)
        for text, px, colour, x, y, align in texts:
            draw_text(c, text, px, colour, x, y, align)
    return w, h, all_of_them


def shade(c, f, alpha=None):
    r, g, b = (max(0, min(255, int(round(v * f)))) for v in c[:3])
    return (r, g, b, c[3] if alpha is None and len(c) > 3 else (255 if alpha is None else alpha))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def hue(h, s=0.55, v=0.85):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (int(r * 255), int(g * 255), int(b * 255), 255)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polyline_fn(points, width, rgba):
    def fn(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            if seg_dist(x, y, ax, ay, bx, by) <= width / 2:
                return rgba
        return None
    return fn


# --- Frame kinds --------------------------------------------------------------------------

def panel(w, h, r, fill, border, bw=3, gradient=0.0):
    """A rounded panel: border colour outside, fill inside, optionally lighter at the top."""
    def draw(c):
        c.round_rect(0, 0, w, h, r, border)
        top = shade(fill, 1 + gradient)
        c.round_rect(bw, bw, w - 2 * bw, h - 2 * bw, max(0, r - bw),
                     (lambda t: mix(top, fill, t)) if gradient else fill)
    return w, h, draw


def button(w, h, base, state, icon=None):
    """state: "nor", "press" (darker) or "disabled" (grey)."""
    if state == "disabled":
        base = (150, 150, 150, 255)
    elif state == "press":
        base = shade(base, 0.72)
    r = h // 4

    def draw(c):
        c.round_rect(0, 0, w, h, r, shade(base, 0.5))
        top, bottom = shade(base, 1.2), shade(base, 0.9)
        c.round_rect(3, 3, w - 6, h - 6, r - 3, lambda t: mix(top, bottom, t))
        # A gloss band across the upper part, so a button reads as raised.
        c.round_rect(r, 6, w - 2 * r, max(2, h // 5), max(1, h // 10), shade(base, 1.35))
        if icon:
            icon(c, w, h)
    return w, h, draw


def round_button(s, base, state, mark):
    if state == "press":
        base = shade(base, 0.72)

    def draw(c):
        m = s / 2
        c.ellipse(m, m, m - 0.5, m - 0.5, shade(base, 0.5))
        c.ellipse(m, m, m - 3.5, m - 3.5, base)
        mark(c, s)
    return s, s, draw


def cross_mark(colour=(255, 255, 255, 255)):
    def mark(c, s):
        a, b = 0.32 * s, 0.68 * s
        c.paint(polyline_fn([(a, a), (b, b)], 0.12 * s, colour))
        c.paint(polyline_fn([(a, b), (b, a)], 0.12 * s, colour))
    return mark


def triangle_fn(a, b, c, rgba):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def fn(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        inside = (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
        return rgba if inside else None
    return fn


def refresh_mark(c, s):
    """A ring open between 300 and 360 degrees with an arrow head at its open end."""
    m, r, t = s / 2, 0.27 * s, 0.09 * s
    white = (255, 255, 255, 255)

    def ring(x, y):
        ang = math.degrees(math.atan2(y - m, x - m)) % 360
        return white if abs(math.hypot(x - m, y - m) - r) <= t / 2 and ang < 300 else None
    c.paint(ring)
    a = math.radians(300)
    px, py = m + r * math.cos(a), m + r * math.sin(a)
    nx, ny = math.cos(a), math.sin(a)      # outwards
    tx, ty = -math.sin(a), math.cos(a)     # along the ring, towards the gap
    k = 0.15 * s
    c.paint(triangle_fn((px + nx * k, py + ny * k), (px - nx * k, py - ny * k), (px + tx * k, py + ty * k), white))


def check_box(s, fill, state):
    """state: "bg" (empty box), "selected" (pressed background) or "tick"."""
    def draw(c):
        if state == "tick":
            green = (40, 175, 60, 255)
            pts = [(0.2 * s, 0.52 * s), (0.42 * s, 0.74 * s), (0.82 * s, 0.24 * s)]
            c.paint(polyline_fn(pts, 0.2 * s, (20, 90, 30, 255)))
            c.paint(polyline_fn(pts, 0.12 * s, green))
            return
        f = fill if state == "bg" else shade(fill, 0.82)
        c.round_rect(0, 0, s, s, s // 6, (120, 81, 55, 255))
        c.round_rect(3, 3, s - 6, s - 6, max(1, s // 6 - 3), f)
    return s, s, draw


def spinner(s):
    m = s / 2

    def fn(x, y):
        d = math.hypot(x - m, y - m)
        if not 0.28 * s <= d <= 0.47 * s:
            return None
        # Brighter towards one end of the ring, so its turning shows.
        ang = (math.degrees(math.atan2(y - m, x - m)) + 90) % 360
        return mix((90, 60, 40, 90), (255, 200, 90, 255), ang / 360)
    return s, s, lambda c: c.paint(fn)


def triangle_down(c, w, h, colour):
    def fn(x, y):
        top, bottom = 0.36 * h, 0.66 * h
        if not top <= y <= bottom:
            return None
        half = 0.22 * w * (bottom - y) / (bottom - top)
        return colour if abs(x - w / 2) <= half else None
    c.paint(fn)


def dots(c, w, h, n, colour):
    for i in range(n):
        c.ellipse(w / 2 + (i - (n - 1) / 2) * h * 0.9, h / 2, h * 0.22, h * 0.22, colour)


def caption(w, h, tint, text=""):
    """A title strip with its caption; without one, a plain plate for a label over it."""
    def draw(c):
        c.round_rect(0, 0, w, h, h // 2, shade(tint, 0.55, 200))
        c.round_rect(2, 2, w - 4, h - 4, h // 2 - 2, shade(tint, 1.0, 200))
        if text:
            text_mark(text, int(h * 0.55), (255, 250, 235, 255))(c, w, h)
    return w, h, draw


def logo(w, h):
    def draw(c):
        c.round_rect(0, 0, w, h, h // 5, (120, 60, 20, 255))
        top, bottom = (255, 214, 110, 255), (230, 140, 40, 255)
        c.round_rect(5, 5, w - 10, h - 10, h // 5 - 5, lambda t: mix(top, bottom, t))
        # Four discs standing for the card suits.
        for i, col in enumerate([(200, 40, 40, 255), (40, 40, 40, 255), (200, 40, 40, 255), (40, 40, 40, 255)]):
            cx = w * (0.2 + 0.2 * i)
            c.ellipse(cx, h / 2, h * 0.2, h * 0.2, (255, 248, 230, 255))
            c.ellipse(cx, h / 2, h * 0.13, h * 0.13, col)
    return w, h, draw


def background(w, h):
    def draw(c):
        top, bottom = (52, 70, 130, 255), (16, 22, 52, 255)
        for j in range(h):
            c.span(0, w, j, mix(top, bottom, j / (h - 1)))
        # A lighter floor band across the lower third.
        floor_top, floor_bottom = (70, 48, 34, 255), (40, 26, 18, 255)
        for j in range(int(h * 0.7), h):
            c.span(0, w, j, mix(floor_top, floor_bottom, (j - h * 0.7) / (h * 0.3)))
        for i in range(7):
            c.ellipse(w * (0.08 + 0.14 * i), h * 0.18 + (i % 3) * h * 0.05, 5, 5, (255, 240, 200, 255))
    return w, h, draw


def progress(w, h, fill, border):
    def draw(c):
        c.round_rect(0, 0, w, h, h // 2, border)
        top, bottom = shade(fill, 1.25), shade(fill, 0.85)
        c.round_rect(2, 2, w - 4, h - 4, h // 2 - 2, lambda t: mix(top, bottom, t))
    return w, h, draw


def horn(w, h):
    gold = (250, 190, 60, 255)

    def fn(x, y):
        u, v = x / w, y / h
        if 0.18 <= u <= 0.38 and 0.36 <= v <= 0.64:
            return gold
        if 0.38 <= u <= 0.72 and abs(v - 0.5) <= 0.14 + (u - 0.38) * 0.95:
            return gold
        if 0.78 <= u <= 0.86 and abs(v - 0.5) <= 0.3:
            return (255, 230, 150, 255)
        return None

    def draw(c):
        c.round_rect(0, 0, w, h, h // 3, (110, 50, 20, 220))
        c.paint(fn)
    return w, h, draw


def diamond(s, colour):
    def fn(x, y):
        d = abs(x - s / 2) / (0.42 * s) + abs(y - s / 2) / (0.48 * s)
        if d <= 0.78:
            return shade(colour, 1.25)
        if d <= 1:
            return shade(colour, 0.7)
        return None
    return s, s, lambda c: c.paint(fn)


def status_icon(s, colour):
    def draw(c):
        c.ellipse(s / 2, s / 2, s / 2 - 0.5, s / 2 - 0.5, shade(colour, 0.55))
        c.ellipse(s / 2, s / 2, s / 2 - 3, s / 2 - 3, colour)
        c.ellipse(s / 2, s * 0.42, s * 0.14, s * 0.14, (255, 255, 255, 255))
    return s, s, draw


def click_ring(s, radius):
    """A tap cue: a ring in the frame's lower left, so that the frame centred near a card's top
    right corner rings a point of the card under its caption and leaves the caption readable."""
    def fn(x, y):
        d = math.hypot(x - 0.3 * s, y - 0.7 * s)
        return (255, 236, 150, 230) if abs(d - radius * s) <= 0.06 * s else None
    return s, s, lambda c: c.paint(fn)


def arrow_left(c, w, h):
    c.paint(polyline_fn([(0.6 * w, 0.25 * h), (0.36 * w, 0.5 * h), (0.6 * w, 0.75 * h)], 0.12 * h,
                        (255, 255, 255, 255)))


WHITE = (255, 255, 255, 255)


def icon_paint(c, w, h, fn):
    """Paints fn over the centred h x h square only, where the icons are."""
    c.paint(fn, (int(w / 2 - h / 2), 0, int(math.ceil(w / 2 + h / 2)), h))


def icon_lines(c, w, h, *lines):
    for points in lines:
        icon_paint(c, w, h, polyline_fn([(w / 2 + dx * h, dy * h) for dx, dy in points], 0.12 * h, WHITE))


def icon_arrow_right(c, w, h):
    icon_lines(c, w, h, [(-0.28, 0.5), (0.24, 0.5)], [(0.0, 0.26), (0.26, 0.5), (0.0, 0.74)])


def icon_person(c, w, h):
    c.ellipse(w / 2, h * 0.36, h * 0.13, h * 0.13, WHITE)

    def shoulders(x, y):
        u, v = (x - w / 2) / (0.26 * h), (y - 0.76 * h) / (0.18 * h)
        return WHITE if u * u + v * v <= 1 and y <= 0.78 * h else None
    icon_paint(c, w, h, shoulders)


def icon_plus(c, w, h):
    icon_lines(c, w, h, [(-0.24, 0.5), (0.24, 0.5)], [(0.0, 0.26), (0.0, 0.74)])


def icon_tick(c, w, h):
    icon_lines(c, w, h, [(-0.24, 0.52), (-0.06, 0.7), (0.26, 0.3)])


def icon_cross(c, w, h):
    icon_lines(c, w, h, [(-0.2, 0.3), (0.2, 0.7)], [(-0.2, 0.7), (0.2, 0.3)])


def icon_minus(c, w, h):
    icon_lines(c, w, h, [(-0.24, 0.5), (0.24, 0.5)])


def line_mark(*lines):
    """A round button's mark: white strokes, points in units of the button's size."""
    def mark(c, s):
        for points in lines:
            c.paint(polyline_fn([(x * s, y * s) for x, y in points], 0.08 * s, WHITE))
    return mark


def chest(w, h, opened):
    """The sign-in chest: a box with a band, its lid raised when opened."""
    def draw(c):
        body, band = (150, 90, 40, 255), (240, 200, 60, 255)
        base_top, base_h = int(h * 0.45), int(h * 0.5)
        c.round_rect(4, base_top, w - 8, base_h, 8, shade(body, 0.6))
        c.round_rect(8, base_top + 4, w - 16, base_h - 8, 6, body)
        lid_top = int(h * (0.05 if opened else 0.2))
        c.round_rect(4, lid_top, w - 8, int(h * 0.28), 10, shade(body, 0.8))
        c.rect(w // 2 - 6, lid_top, 12, int(h * 0.95) - lid_top, band)
        if opened:
            c.ellipse(w / 2, h * 0.42, w * 0.2, h * 0.08, (255, 230, 90, 255))
    return w, h, draw


def game_icon(s):
    """The common game icon, a card table the kind's name is written over."""
    def draw(c):
        c.round_rect(0, 0, s, s, s // 6, (40, 90, 50, 255))
        c.round_rect(6, 6, s - 12, s - 12, s // 6 - 6, lambda t: mix((70, 160, 90, 255), (30, 100, 50, 255), t))
        for i in range(3):
            c.round_rect(int(s * (0.22 + 0.2 * i)), int(s * 0.18), int(s * 0.16), int(s * 0.24), 4,
                         (255, 248, 230, 255))
    return s, s, draw


def face_sheet(cell):
    """Six by four faces of cell x cell pixels: a coloured tile, hair, face, eyes and mouth."""
    w, h = 6 * cell, 4 * cell

    def draw(c):
        s = cell
        for i in range(24):
            x, y = (i % 6) * s, (i // 6) * s
            tile = hue(i / 24.0, 0.35, 0.9)
            c.round_rect(x + 1, y + 1, s - 2, s - 2, s // 8, shade(tile, 0.6))
            c.round_rect(x + 3, y + 3, s - 6, s - 6, max(1, s // 8 - 2), tile)
            hair = hue(0.02 + (i * 7 % 24) / 240.0, 0.7, 0.3 + 0.35 * (i % 3) / 2)
            c.ellipse(x + s / 2, y + s * 0.47, s * 0.36, s * 0.36, hair)
            c.ellipse(x + s / 2, y + s * 0.55, s * 0.29, s * 0.3, (250, 214, 176, 255))
            eye = max(1.0, s * 0.045)
            c.ellipse(x + s * 0.4, y + s * 0.52, eye, eye * 1.3, (50, 35, 30, 255))
            c.ellipse(x + s * 0.6, y + s * 0.52, eye, eye * 1.3, (50, 35, 30, 255))
            mw = int(s * (0.1 + 0.02 * (i % 4)))
            c.rect(int(x + s / 2 - mw / 2), int(y + s * 0.68), max(1, mw), max(1, int(s * 0.035)),
                   (170, 60, 60, 255))
    return w, h, draw


def expression_sheet(cell):
    """Ten by six expressions of cell x cell pixels; the last five cells stay empty."""
    w, h = 10 * cell, 6 * cell

    def draw(c):
        s = cell
        for i in range(55):
            x, y = (i % 10) * s, (i // 10) * s
            base = hue(0.1 + 0.05 * math.sin(i), 0.75, 1.0)
            c.ellipse(x + s / 2, y + s / 2, s * 0.44, s * 0.44, (190, 110, 20, 255))
            c.ellipse(x + s / 2, y + s / 2, s * 0.39, s * 0.39, base)
            eye = max(1.0, s * 0.05)
            c.ellipse(x + s * 0.36, y + s * 0.4, eye, eye * (1 + (i % 3) * 0.4), (60, 35, 10, 255))
            c.ellipse(x + s * 0.64, y + s * 0.4, eye, eye * (1 + (i % 3) * 0.4), (60, 35, 10, 255))
            mw, mh = s * (0.12 + 0.03 * (i % 5)), s * (0.04 + 0.03 * (i % 4))
            c.ellipse(x + s / 2, y + s * 0.66, mw, mh, (150, 40, 30, 255))
    return w, h, draw


def day_card(w, h, claimable):
    """A sign-in day card: a warm one to claim, a pale one otherwise."""
    fill = (255, 214, 120, 255) if claimable else (236, 224, 204, 255)
    border = (200, 120, 40, 255) if claimable else (170, 150, 120, 255)
    return panel(w, h, 12, fill, border, bw=3, gradient=0.2)


def tick(w, h, colour):
    """A done mark: one thick tick."""
    def draw(c):
        c.paint(polyline_fn([(w * 0.12, h * 0.5), (w * 0.4, h * 0.85), (w * 0.9, h * 0.15)], 0.16 * h, colour))
    return w, h, draw


# Seven segments (a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle).
DIGIT_SEGMENTS = ["abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"]


def digit_strip(cw, ch, colour):
    """The digits 0 to 9 side by side in cells of cw x ch: the sign-in amounts' character map."""
    def draw(c):
        t = max(2, cw // 6)
        for n, segments in enumerate(DIGIT_SEGMENTS):
            x0, top, mid, bottom = n * cw + 3, 2, ch // 2 - t // 2, ch - 2 - t
            wide = cw - 6
            bars = {"a": (x0, top, wide, t), "g": (x0, mid, wide, t), "d": (x0, bottom, wide, t),
                    "f": (x0, top, t, mid - top + t), "b": (x0 + wide - t, top, t, mid - top + t),
                    "e": (x0, mid, t, bottom - mid + t), "c": (x0 + wide - t, mid, t, bottom - mid + t)}
            for seg in segments:
                c.rect(*bars[seg], colour)
    return 10 * cw, ch, draw


# --- The information screens (rankings, news, activities, mail, rules, feedback, settings) ------

def trophy(s, colour):
    def draw(c):
        c.ellipse(s / 2, s * 0.4, s * 0.34, s * 0.32, shade(colour, 0.6))
        c.ellipse(s / 2, s * 0.4, s * 0.28, s * 0.26, colour)
        c.rect(int(s * 0.44), int(s * 0.66), int(s * 0.12), int(s * 0.14), shade(colour, 0.7))
        c.round_rect(int(s * 0.28), int(s * 0.8), int(s * 0.44), int(s * 0.14), 3, shade(colour, 0.6))
    return s, s, draw


def face_ring(s, colour):
    """A frame over a face: only its border is drawn, the middle stays clear."""
    def draw(c):
        c.rect(0, 0, s, 3, colour)
        c.rect(0, s - 3, s, 3, colour)
        c.rect(0, 0, 3, s, colour)
        c.rect(s - 3, 0, 3, s, colour)
    return s, s, draw


def envelope(w, h, fill, opened):
    def draw(c):
        c.round_rect(0, 0, w, h, 6, shade(fill, 0.55))
        c.round_rect(3, 3, w - 6, h - 6, 4, fill)
        flap = [(0.12, 0.2), (0.5, 0.58), (0.88, 0.2)] if not opened else [(0.12, 0.45), (0.5, 0.1), (0.88, 0.45)]
        c.paint(polyline_fn([(x * w, y * h) for x, y in flap], 2.5, (255, 255, 255, 255)))
    return w, h, draw


def switch_part(w, h, fill):
    def draw(c):
        c.round_rect(0, 0, w, h, h // 2, shade(fill, 0.6))
        c.round_rect(2, 2, w - 4, h - 4, h // 2 - 2, fill)
    return w, h, draw


def switch_side(w, h, fill, cap_left):
    """One side of a switch, w = the mask's width less half the thumb: rounded at the switch's
    end, and at the end that meets the thumb only the half disc the thumb covers, so that
    neither half of the thumb is cut off and no sliver shows beside it at either end."""
    r = h / 2.0
    edge = shade(fill, 0.6)

    def fn(x, y):
        # The switch's own end: a cap of radius r; the thumb's end: the thumb's half disc.
        end_x, thumb_x = (r, w) if cap_left else (w - r, 0)
        if (x < end_x) == cap_left:
            d = math.hypot(x - end_x, y - r)
        elif (x > w - r) if cap_left else (x < r):
            d = math.hypot(x - thumb_x, y - r)
        else:
            d = abs(y - r)
        if d > r:
            return None
        return edge if d > r - 2 else fill
    return w, h, lambda c: c.paint(fn)


def setting_backdrop(w, h):
    """The switches' area of the settings dialog: a faint wash, since the dialog draws each row
    (its caption on a strip) from the client's switch records."""
    return w, h, lambda c: c.round_rect(0, 0, w, h, 16, shade(CREAM, 1.0, 40))


def information_frames():
    frames = [
        ("fill_top3.png", panel(82, 58, 16, (244, 184, 96, 255), (150, 90, 40, 255), bw=3)),
        ("fill_bottom3.png", panel(82, 20, 6, (251, 234, 208, 255), (150, 90, 40, 255), bw=3)),
        ("fill3.png", panel(42, 38, 12, DARK_PANEL, GOLD, bw=2)),
        ("fill6.png", face_ring(79, GOLD)),
        ("listbg1.png", panel(22, 22, 8, DARK_PANEL, GOLD, bw=2)),
        ("btn_details_nor.png", button(140, 56, ORANGE, "nor", icon_arrow_right)),
        ("btn_details_press.png", button(140, 56, ORANGE, "press", icon_arrow_right)),
        ("rank/listline.png", (10, 4, lambda c: c.rect(0, 1, 10, 2, (150, 110, 70, 255)))),
        ("news/title_news.png", caption(200, 44, (230, 170, 70, 255), "新闻公告")),
        ("activity/title_activity.png", caption(200, 44, (230, 170, 70, 255), "精彩活动")),
        ("activity/timeline.png", panel(465, 51, 20, (90, 56, 30, 230), GOLD, bw=2)),
        ("gameintro/title_gameintro.png", caption(200, 44, (230, 170, 70, 255), "游戏介绍")),
        ("gameintro/introbg.png", panel(193, 263, 24, (250, 226, 190, 255), (150, 90, 40, 255), bw=4)),
        ("suggest/title_suggest.png", caption(200, 44, (230, 170, 70, 255), "意见反馈")),
        ("mail/listbg.png", panel(42, 42, 14, DARK_PANEL, GOLD, bw=2)),
        ("mail/mailflag_open.png", envelope(64, 46, SLATE, True)),
        ("mail/mailflag_unopen.png", envelope(64, 46, RED, False)),
        ("setitem.png", setting_backdrop(357, 303)),
        # The switch: the mask also shows beside the thumb, so it has the thumb's rim colour.
        ("switch1_bg.png", switch_part(120, 44, shade(CREAM, 0.6))),
        ("switch1_off.png", switch_side(98, 44, GREEN, True)),
        ("switch1_on.png", switch_side(98, 44, SLATE, False)),
        ("switch1_btn.png", (44, 44, lambda c: (c.ellipse(22, 22, 22, 22, shade(CREAM, 0.6)),
                                                 c.ellipse(22, 22, 19.5, 19.5, CREAM)))),
    ]
    for rank, colour in enumerate(((150, 150, 150, 255), (240, 200, 40, 255), (200, 200, 210, 255),
                                   (200, 120, 60, 255))):
        frames.append(("rank/trophy%d.png" % rank, trophy(64, colour)))
    for name, w, h, colour, icon in (("rank/btn_topscore", 150, 56, ORANGE, text_mark("财富榜")),
                                     ("rank/btn_charm", 150, 56, RED, text_mark("魅力榜")),
                                     ("suggest/btn_question", 180, 60, ORANGE, text_mark("我要提问")),
                                     ("suggest/btn_answer", 180, 60, BLUE, text_mark("查看回复")),
                                     ("suggest/btn_submit", 200, 64, GREEN, icon_tick),
                                     ("btn_gameintroduce", 200, 64, BLUE, text_mark("游戏介绍")),
                                     ("btn_suggest", 200, 64, ORANGE, text_mark("意见反馈")),
                                     ("btn_accounswitch", 200, 64, RED, text_mark("切换帐号"))):
        for state in ("nor", "press"):
            frames.append(("%s_%s.png" % (name, state), button(w, h, colour, state, icon)))
    return frames


# --- The sheets ---------------------------------------------------------------------------

CREAM = (255, 244, 224, 255)
BROWN = (120, 81, 55, 255)
DARK_PANEL = (70, 42, 24, 255)   # panels and dialogs are opaque: nothing under them shows through
GOLD = (200, 150, 90, 255)
GREEN = (60, 170, 70, 255)
ORANGE = (240, 150, 44, 255)
BLUE = (62, 134, 216, 255)
RED = (210, 60, 50, 255)
SLATE = (110, 125, 145, 255)


def user_centre_frames():
    """The user centre's tabs, profile card, member rights and referral list (in the plaza sheet)."""
    frames = []
    for name, colour, text in (("info", BLUE, "个人信息"), ("vip", (150, 80, 200, 255), "会员特权"),
                               ("spread", GREEN, "推广员")):
        frames.append(("usercenter/btn_%s_nor.png" % name, button(150, 56, colour, "nor", text_mark(text))))
        frames.append(("usercenter/btn_%s_press.png" % name, button(150, 56, colour, "press", text_mark(text))))
    for name, colour, icon in (("bang", BLUE, text_mark("绑定手机")), ("modifyinsure", ORANGE, text_mark("修改银行密码")),
                               ("wytuiguang", GREEN, text_mark("我要推广")), ("lingqu", ORANGE, text_mark("领取"))):
        size = (96, 36) if name == "lingqu" else (200, 64)
        frames.append(("usercenter/btn_%s_nor.png" % name, button(size[0], size[1], colour, "nor", icon)))
        frames.append(("usercenter/btn_%s_press.png" % name, button(size[0], size[1], colour, "press", icon)))
    frames += [
        ("usercenter/btn_spreadsum.png", button(150, 56, BLUE, "nor", text_mark("推广汇总"))),
        ("usercenter/btn_spreaddetail.png", button(150, 56, BLUE, "nor", text_mark("推广明细"))),
        ("usercenter/modify_head.png", panel(108, 26, 10, (30, 18, 10, 200), GOLD, bw=2)),
        # Centred on the 450 x 298 panel and 31 taller at either end, so the nickname at the
        # panel's top edge and the title below its foot stand inside the frame. The radio groups'
        # texts: each choice right of its button (18 wide either side of x), the row's name left
        # of the first; gender on row 112 (values 1, 2, 0), the gift password on 196.
        ("usercenter/userinfobg.png", with_texts(panel(450, 360, 20, DARK_PANEL, GOLD, bw=3), [
            ("性别", 20, GOLD, 88, 112, "right"), ("男", 20, CREAM, 134, 112, "left"),
            ("女", 20, CREAM, 248, 112, "left"), ("保密", 20, CREAM, 358, 112, "left"),
            ("赠送密码", 20, GOLD, 88, 196, "right"), ("开启", 20, CREAM, 134, 196, "left"),
            ("关闭", 20, CREAM, 248, 196, "left")])),
        ("usercenter/confirm_head.png", check_box(40, GREEN, "tick")),
        # The ranks along the bar where the flag marks the player's (orders 4 to 1 from the left),
        # each with its diamond and name.
        ("usercenter/vip_right.png", vip_ranks(498, 76)),
        ("usercenter/vip_right_flag.png", diamond(40, (255, 220, 60, 255))),
        ("usercenter/vip_right_title.png", with_texts(panel(100, 300, 16, (150, 80, 200, 255), GOLD, bw=3), [
            (ch, 32, WHITE, 50, 75 + 50 * i, "centre") for i, ch in enumerate("会员特权")])),
        ("usercenter/spread_list_head.png", panel(872, 40, 10, (244, 184, 96, 255), (150, 90, 40, 255), bw=2)),
        ("labelbg2.png", panel(10, 10, 3, (40, 24, 14, 200), (150, 110, 70, 235), bw=1)),
        ("fill4.png", panel(40, 38, 12, (251, 234, 208, 255), (150, 90, 40, 255), bw=3)),
        ("fill7.png", panel(44, 44, 14, (60, 170, 70, 90), GREEN, bw=4)),
        ("fill8.png", panel(56, 56, 18, (70, 42, 24, 200), GOLD, bw=3)),
        ("radiobox1_nor.png", check_box(36, CREAM, "bg")),
        ("radiobox1_selected.png", check_box(36, GREEN, "selected")),
    ]
    privileges = ("尊贵标识", "专属头像", "每日礼包", "签到加倍", "金币加成", "喇叭折扣", "优先入座", "专属客服", "生日礼物")
    for i, name in enumerate(privileges, 1):
        tile = panel(112, 146, 16, hue(i / 9.0, 0.5, 0.8), GOLD, bw=3)
        shadow = (40, 24, 14, 150)
        frames.append(("usercenter/vip_tequan%d.png" % i, with_texts(tile, [
            (name[:2], 22, shadow, 57, 60, "centre"), (name[:2], 22, WHITE, 56, 58, "centre"),
            (name[2:], 22, shadow, 57, 90, "centre"), (name[2:], 22, WHITE, 56, 88, "centre")])))
    return frames


def match_info_panel(w, h, strip=64):
    """The match details' left panel: a title strip along its top (the start time's heading and
    time), the frame below it."""
    body = panel(w, h - strip, 20, (96, 56, 30, 255), GOLD, bw=3, gradient=0.2)[2]

    def draw(c):
        c.round_rect(0, 0, w, strip + 20, 20, (70, 40, 20, 255))
        sub = Canvas(w, h - strip)
        body(sub)
        for j in range(h - strip):
            row = (j * w) * 4
            for i in range(w):
                a = sub.px[row + i * 4 + 3]
                if a:
                    c.blend(i, strip + j, tuple(sub.px[row + i * 4:row + i * 4 + 3]) + (255,), a)
    return w, h, draw


def vip_ranks(w, h):
    """The member ranks' bar: red, blue, yellow and purple diamonds named, at the flag's places."""
    ranks = ((398, RED, "红钻"), (302, BLUE, "蓝钻"), (207, (240, 200, 40, 255), "黄钻"),
             (111, (150, 80, 200, 255), "紫钻"))
    base = progress(w, h, (120, 70, 36, 255), GOLD)[2]

    def draw(c):
        base(c)
        for x, colour, name in ranks:
            s = 22
            mark = diamond(s, colour)[2]
            sub = Canvas(s, s)
            mark(sub)
            for j in range(s):
                for i in range(s):
                    px = sub.px[(j * s + i) * 4:(j * s + i) * 4 + 4]
                    if px[3]:
                        c.blend(x - s // 2 + i, 30 - s // 2 + j, tuple(px[:3]) + (255,), px[3])
            draw_text(c, name, 16, CREAM, x, 58)
    return w, h, draw


def price_card(w, h):
    """A price card with a dark plate along its foot, under the light price text (whose letters
    stand 6 to 30 above the card's foot)."""
    def draw(c):
        panel(w, h, 18, CREAM, GOLD, bw=3, gradient=0.2)[2](c)
        c.round_rect(6, h - 38, w - 12, 35, 14, (120, 70, 36, 255))
    return w, h, draw


def shop_frames():
    """The shop's tabs, price cards and record rows (in the plaza sheet)."""
    frames = []
    for name, colour, text in (("gold", ORANGE, "金币"), ("vip", (150, 80, 200, 255), "会员"),
                               ("record", BLUE, "充值记录")):
        frames.append(("shop/btn_%s_nor.png" % name, button(150, 56, colour, "nor", text_mark(text))))
        frames.append(("shop/btn_%s_press.png" % name, button(150, 56, colour, "press", text_mark(text))))
    frames += [
        ("shop/btn_vip_privi_nor.png", button(170, 50, (150, 80, 200, 255), "nor", text_mark("会员特权"))),
        ("shop/btn_vip_privi_press.png", button(170, 50, (150, 80, 200, 255), "press", text_mark("会员特权"))),
        ("shop/itembg.png", price_card(266, 157)),
        ("shop/goldflag.png", panel(96, 96, 48, (250, 200, 60, 255), shade((250, 200, 60, 255), 0.6), bw=4)),
        ("fill2.png", panel(64, 60, 20, (251, 234, 208, 255), (150, 90, 40, 255), bw=3)),
    ]
    return frames


def sheets():
    """Sheet name -> list of (frame name, (width, height, draw))."""
    base = [
        ("bg1.png", background(960, 640)),
        ("logo.png", logo(380, 220)),
        ("loadoptions.png", caption(300, 32, (90, 140, 210, 255), "正在读取配置")),
        ("loadres.png", caption(300, 32, (80, 170, 100, 255), "正在加载资源")),
        ("loadversion.png", caption(300, 32, (150, 100, 200, 255), "正在检查更新")),
        ("fillbg.png", progress(624, 30, (50, 34, 24, 255), (20, 12, 8, 255))),
        ("fill.png", progress(616, 22, (250, 180, 40, 255), (170, 100, 20, 255))),
    ]
    comm = [
        ("fill1.png", panel(42, 42, 14, (40, 24, 14, 220), (150, 110, 70, 235), bw=2)),
        ("wait_action1.png", spinner(48)),
        ("fill_top2.png", panel(42, 42, 14, (244, 184, 96, 255), (150, 90, 40, 255), bw=3)),
        ("fill_bottom2.png", panel(42, 32, 12, (251, 234, 208, 255), (150, 90, 40, 255), bw=3)),
        ("showinfo/bg.png", panel(82, 82, 24, DARK_PANEL, GOLD, bw=4)),
        ("bt_close1_nor.png", round_button(64, RED, "nor", cross_mark())),
        ("bt_close1_press.png", round_button(64, RED, "press", cross_mark())),
        ("bt_close2_nor.png", round_button(40, RED, "nor", cross_mark())),
        ("bt_close2_press.png", round_button(40, RED, "press", cross_mark())),
        ("bt_refresh1_nor.png", round_button(64, BLUE, "nor", refresh_mark)),
        ("top_bg1.png", panel(960, 68, 0, (96, 56, 30, 255), (220, 170, 90, 255), bw=3, gradient=0.3)),
        ("top_center1.png", panel(400, 68, 20, (140, 84, 40, 255), (220, 170, 90, 255), bw=3, gradient=0.3)),
        ("top_left1.png", panel(93, 85, 16, (120, 70, 36, 255), (220, 170, 90, 255), bw=3)),
        ("btn_back1_nor.png", button(70, 60, ORANGE, "nor", arrow_left)),
        ("btn_back1_press.png", button(70, 60, ORANGE, "press", arrow_left)),
        ("btn_check1_nor.png", button(150, 64, BLUE, "nor", text_mark("获取验证码"))),
        ("btn_check1_press.png", button(150, 64, BLUE, "press", text_mark("获取验证码"))),
        # Disabled while the countdown is its title: no caption under the number.
        ("btn_check1_disabled.png", button(150, 64, BLUE, "disabled")),
    ]
    for kind, colour, icon in (("yes", GREEN, icon_tick), ("no", RED, icon_cross), ("cancel", SLATE, icon_minus)):
        comm.append(("popup/btn_%s0.png" % kind, button(180, 64, colour, "nor", icon)))
        comm.append(("popup/btn_%s1.png" % kind, button(180, 64, colour, "press", icon)))

    login = [
        ("login_logo.png", logo(400, 140)),
        # The two check boxes' captions, right of the boxes (centred at x 148 and 304, 146 up).
        ("loginbox.png", with_texts(panel(730, 339, 26, DARK_PANEL, GOLD, bw=4),
                                    [("记住密码", 22, CREAM, 174, 193, "left"), ("自动登录", 22, CREAM, 330, 193, "left")])),
        ("noticeflag.png", horn(72, 52)),
        ("broadcast.png", panel(680, 42, 21, (30, 18, 10, 170), (200, 150, 90, 200), bw=2)),
        ("inputbox1_nor.png", panel(300, 54, 10, CREAM, (176, 128, 80, 255), bw=2)),
        ("inputbox5.png", panel(252, 54, 10, CREAM, (176, 128, 80, 255), bw=2)),
        ("dropbtn1.png", (40, 40, lambda c: (c.round_rect(0, 0, 40, 40, 8, (176, 128, 80, 255)),
                                             c.round_rect(2, 2, 36, 36, 6, (250, 226, 190, 255)),
                                             triangle_down(c, 40, 40, BROWN)))),
        ("dropbg1.png", panel(24, 24, 8, CREAM, (176, 128, 80, 255), bw=2)),
        ("dropline1.png", (40, 2, lambda c: c.rect(0, 0, 40, 2, (200, 170, 130, 255)))),
        ("checkbox0.png", check_box(36, CREAM, "bg")),
        ("checkbox1.png", check_box(36, CREAM, "selected")),
        ("checkbox2.png", check_box(36, CREAM, "tick")),
        ("checkbox1_nor.png", check_box(30, CREAM, "bg")),
        ("checkbox1_selected.png", check_box(30, CREAM, "selected")),
        ("checkbox1_cross.png", check_box(30, CREAM, "tick")),
        ("btn_login_nor.png", button(260, 76, GREEN, "nor", icon_arrow_right)),
        ("btn_login_press.png", button(260, 76, GREEN, "press", icon_arrow_right)),
        ("btn_login_disabled.png", button(260, 76, GREEN, "disabled", icon_arrow_right)),
        ("btn_visitor_nor.png", button(220, 76, ORANGE, "nor", icon_person)),
        ("btn_visitor_press.png", button(220, 76, ORANGE, "press", icon_person)),
        ("btn_register_nor.png", button(220, 76, BLUE, "nor", icon_plus)),
        ("btn_register_press.png", button(220, 76, BLUE, "press", icon_plus)),
        ("title_register.png", caption(220, 44, (230, 170, 70, 255), "注册帐号")),
        ("btn_registersubmit_nor.png", button(260, 76, ORANGE, "nor", icon_tick)),
        ("btn_registersubmit_press.png", button(260, 76, ORANGE, "press", icon_tick)),
        ("title_findpwd.png", caption(220, 44, (230, 170, 70, 255), "找回密码")),
        ("btn_findpwd_nor.png", button(260, 76, GREEN, "nor", icon_tick)),
        ("btn_findpwd_press.png", button(260, 76, GREEN, "press", icon_tick)),
        ("bang/title_bang.png", caption(220, 44, (230, 170, 70, 255), "绑定手机")),
        ("bang/btn_bangconfirm_nor.png", button(260, 76, BLUE, "nor", icon_tick)),
        ("bang/btn_bangconfirm_press.png", button(260, 76, BLUE, "press", icon_tick)),
        ("insurepass/title_insurepass.png", caption(240, 44, (230, 170, 70, 255), "银行密码")),
        ("insurepass/btn_modifysub_nor.png", button(260, 76, ORANGE, "nor", icon_tick)),
        ("insurepass/btn_modifysub_press.png", button(260, 76, ORANGE, "press", icon_tick)),
    ]
    diamond_colours = (("null", (150, 150, 150, 255)), ("red", RED), ("blue", BLUE),
                       ("yellow", (240, 200, 40, 255)), ("purple", (150, 80, 200, 255)))
    plaza = [("ani_click0.png", click_ring(80, 0.12)), ("ani_click1.png", click_ring(80, 0.2))]
    for size in (72, 38, 32):
        for colour_name, colour in diamond_colours:
            plaza.append(("diamond_%s_%d.png" % (colour_name, size), diamond(size, colour)))
    plaza_buttons = (
        ("btn_share", 64, GREEN, line_mark([(0.3, 0.5), (0.68, 0.3)], [(0.3, 0.5), (0.68, 0.7)])),
        ("btn_mail", 64, BLUE, line_mark([(0.28, 0.34), (0.72, 0.34), (0.72, 0.66), (0.28, 0.66), (0.28, 0.34)],
                                         [(0.28, 0.34), (0.5, 0.52), (0.72, 0.34)])),
        ("btn_set", 64, SLATE, line_mark([(0.5, 0.26), (0.5, 0.74)], [(0.26, 0.5), (0.74, 0.5)],
                                         [(0.33, 0.33), (0.67, 0.67)], [(0.33, 0.67), (0.67, 0.33)])),
        ("icon_store", 104, ORANGE, line_mark([(0.3, 0.4), (0.7, 0.4), (0.65, 0.72), (0.35, 0.72), (0.3, 0.4)],
                                              [(0.4, 0.4), (0.5, 0.26), (0.6, 0.4)])),
        ("icon_activity", 104, RED, line_mark([(0.5, 0.25), (0.58, 0.45), (0.76, 0.45), (0.62, 0.58), (0.68, 0.76),
                                               (0.5, 0.65), (0.32, 0.76), (0.38, 0.58), (0.24, 0.45), (0.42, 0.45),
                                               (0.5, 0.25)])),
        ("icon_rank", 104, BLUE, line_mark([(0.32, 0.74), (0.32, 0.5)], [(0.5, 0.74), (0.5, 0.28)],
                                           [(0.68, 0.74), (0.68, 0.42)])),
    )
    for name, size, colour, mark in plaza_buttons:
        for state in ("nor", "press"):
            plaza.append(("%s_%s.png" % (name, state), round_button(size, colour, state, mark)))
    plaza += [
        ("title_tovrenal.png", caption(260, 48, (230, 170, 70, 255), "游戏大厅")),
        ("labelbg1.png", panel(42, 29, 12, (40, 24, 14, 200), (150, 110, 70, 235), bw=2)),
        ("bottom1.png", panel(24, 63, 0, (96, 56, 30, 255), (220, 170, 90, 255), bw=3, gradient=0.3)),
        ("btn_chestbox_nor.png", chest(96, 88, False)),
        ("btn_chestbox_press.png", chest(96, 88, True)),
        ("gametypebg.png", panel(106, 42, 14, RED, shade(RED, 0.5), bw=2)),
        ("loginreward/title.png", caption(260, 48, (230, 120, 50, 255), "每日签到")),
        ("loginreward/get.png", day_card(95, 166, True)),
        ("loginreward/got.png", day_card(95, 166, False)),
        ("loginreward/arrow.png", tick(44, 34, GREEN)),
        ("loginreward/explainbg.png", panel(42, 42, 8, (255, 246, 230, 255), (200, 150, 90, 255), bw=2)),
    ]
    for name, colour, text in (("xufei", ORANGE, "续费会员"), ("jrvip", RED, "加入会员"), ("bang", BLUE, "绑定手机")):
        for state in ("nor", "press"):
            plaza.append(("loginreward/btn_%s_%s.png" % (name, state), button(180, 60, colour, state, text_mark(text))))
    plaza += information_frames()
    room = [
        ("us_free.png", status_icon(28, (150, 150, 150, 255))),
        ("us_sit.png", status_icon(28, BLUE)),
        ("us_ready.png", status_icon(28, GREEN)),
        ("us_lookon.png", status_icon(28, (150, 80, 200, 255))),
        ("us_play.png", status_icon(28, ORANGE)),
        ("us_offline.png", status_icon(28, (80, 80, 80, 255))),
        # A row's text starts 35 points right of its tag's left edge: the tags end before it.
        ("message_type_system.png", panel(32, 28, 8, RED, shade(RED, 0.5), bw=2)),
        ("message_type_horn.png", panel(32, 28, 8, ORANGE, shade(ORANGE, 0.5), bw=2)),
        ("message_type_user.png", panel(32, 28, 8, BLUE, shade(BLUE, 0.5), bw=2)),
        ("message_type_wisper.png", panel(32, 28, 8, (150, 80, 200, 255), (75, 40, 100, 255), bw=2)),
        ("room.png", panel(372, 151, 26, (120, 70, 36, 255), GOLD, bw=4, gradient=0.25)),
    ]
    plaza += user_centre_frames()
    plaza += shop_frames()
    room += [
        ("bank/btn_save_nor.png", button(170, 64, GREEN, "nor", text_mark("存入"))),
        ("bank/btn_save_press.png", button(170, 64, GREEN, "press", text_mark("存入"))),
        ("bank/btn_get_nor.png", button(170, 64, ORANGE, "nor", text_mark("取出"))),
        ("bank/btn_get_press.png", button(170, 64, ORANGE, "press", text_mark("取出"))),
    ]
    room += room_screen_frames()
    head = [("head_%d.png" % s, face_sheet(s)) for s in (320, 167, 123, 79, 52)]
    express = [("express%d.png" % s, expression_sheet(s)) for s in (100, 44, 30)]
    return {"base": base, "comm": comm, "login": login, "plaza": plaza, "room": room,
            "head": head, "express": express}


def flower(s, petal):
    """A gift: five round petals of the colour around a yellow heart, on a light tile."""
    def draw(c):
        c.round_rect(0, 0, s, s, s // 6, (250, 236, 214, 255))
        for k in range(5):
            a = 2 * math.pi * k / 5
            c.ellipse(s / 2 + math.cos(a) * s * 0.2, s / 2 + math.sin(a) * s * 0.2, s * 0.16, s * 0.16, petal)
        c.ellipse(s / 2, s / 2, s * 0.12, s * 0.12, (250, 210, 60, 255))
    return s, s, draw


def head_frame(s):
    """A ring that frames the 123-point face."""
    def fn(x, y):
        d = math.hypot(x - s / 2, y - s / 2)
        return (200, 150, 90, 255) if s / 2 - 6 <= d <= s / 2 else None
    return s, s, lambda c: c.paint(fn)


def give_table(w, h):
    """The gift dialog's table: a caption left of each of its five values."""
    def draw(c):
        panel(w, h, 12, (251, 234, 208, 255), (176, 128, 80, 255), bw=2)[2](c)
        for i, text in enumerate(("赠送对象：", "对方魅力：", "银行金币：", "赠送总价：", "增加魅力：")):
            cy = (21, 61, 97, 137, 176)[i]
            draw_text(c, text, 20, BROWN, 112, cy, "right")
    return w, h, draw


def room_screen_frames():
    """The room screen, its loudspeaker, chat and gift dialogs and the player card."""
    frames = [
        # A plain plate: the room's name is drawn over it.
        ("title_room.png", caption(200, 52, (230, 170, 70, 255))),
        ("goldcoin.png", (30, 30, lambda c: (c.ellipse(15, 15, 14.5, 14.5, (170, 110, 20, 255)),
                                             c.ellipse(15, 15, 11, 11, (250, 200, 60, 255))))),
        ("userlist.png", panel(474, 186, 18, DARK_PANEL, GOLD, bw=3)),
        # Light enough for the chat rows' dark brown text; as high as the chat list it holds (its top
        # at 186) and its border, so every row the list shows lies on the panel and a drag anywhere
        # on it scrolls the list.
        ("userchatlist.png", panel(474, 192, 18, (251, 234, 208, 255), (176, 128, 80, 255), bw=3)),
        ("userdetail.png", panel(393, 323, 20, (96, 56, 30, 235), GOLD, bw=3, gradient=0.2)),
        ("inputbox3.png", panel(60, 42, 10, CREAM, (176, 128, 80, 255), bw=2)),
        ("listitem1.png", panel(24, 24, 0, (250, 234, 206, 255), (250, 234, 206, 255), bw=0)),
        ("listitem2.png", panel(24, 24, 0, (240, 220, 186, 255), (240, 220, 186, 255), bw=0)),
        ("listitemline.png", (24, 2, lambda c: c.rect(0, 0, 24, 2, (200, 170, 130, 255)))),
        ("listbg.png", panel(42, 42, 14, (251, 234, 208, 255), (176, 128, 80, 255), bw=2)),
        ("recordlabel.png", caption(120, 36, (200, 120, 60, 255), "聊天记录")),
        ("horn/expressbg.png", panel(42, 42, 14, (251, 234, 208, 255), (176, 128, 80, 255), bw=2)),
        ("horn/inputbox.png", panel(42, 42, 14, CREAM, (176, 128, 80, 255), bw=2)),
        ("inputbox1_press.png", panel(300, 54, 10, (255, 252, 240, 255), (200, 140, 60, 255), bw=2)),
        ("inputbox1_disabled.png", panel(300, 54, 10, (220, 220, 220, 255), (150, 150, 150, 255), bw=2)),
        ("prop/table.png", give_table(501, 196)),
        ("prop/propbg.png", panel(463, 346, 26, DARK_PANEL, GOLD, bw=4)),
        ("prop/headbg.png", head_frame(123)),
        ("prop/flower_default.png", flower(80, (230, 90, 130, 255))),
        # The first heading stands at the panel's very top: a title strip there carries it, with
        # the frame's line under the strip rather than across the heading.
        ("matchregister/infobg.png", match_info_panel(445, 261)),
        ("matchregister/divline1.png", (700, 4, lambda c: c.rect(0, 0, 700, 4, (220, 170, 90, 255)))),
    ]
    for gift, petal in ((2, RED), (5, (120, 200, 240, 255)), (8, (140, 120, 60, 255)),
                        (9, (170, 80, 50, 255)), (10, (60, 60, 60, 255))):
        frames.append(("prop/flower%d.png" % gift, flower(80, petal)))
    buttons = (
        ("btn_coinbuy", 40, 36, GREEN, icon_plus), ("btn_horns", 200, 40, ORANGE, text_mark("喇叭")),
        ("btn_chat", 200, 40, BLUE, text_mark("聊天")), ("btn_search", 90, 50, BLUE, text_mark("搜索")),
        ("btn_peiwan", 110, 60, GREEN, text_mark("陪玩")), ("btn_give", 110, 60, RED, text_mark("赠送")),
        ("btn_bank", 180, 80, SLATE, text_mark("银行")), ("btn_start", 180, 80, GREEN, text_mark("快速开始")),
        ("btn_saying", 110, 44, ORANGE, text_mark("常用语")), ("btn_express", 110, 44, BLUE, text_mark("表情")),
        ("horn/btn_send", 150, 56, GREEN, icon_tick), ("chat/btn_horn", 140, 64, ORANGE, text_mark("喇叭")),
        ("chat/btn_send", 140, 64, GREEN, icon_tick), ("prop/btn_present", 150, 56, RED, icon_tick),
        ("btn_startmatch", 220, 80, GREEN, icon_arrow_right), ("matchregister/btn_apply", 220, 80, ORANGE, icon_tick),
    )
    for name, w, h, colour, icon in buttons:
        for state in ("nor", "press"):
            frames.append(("%s_%s.png" % (name, state), button(w, h, colour, state, icon)))
    return frames


# --- Packing and writing ------------------------------------------------------------------

def pack(frames):
    """Shelves of frames, tallest first; returns ({name: (x, y, w, h)}, width, height)."""
    width = max(1024, max(f[1][0] for f in frames) + 2 * PAD)
    order = sorted(frames, key=lambda f: (-f[1][1], -f[1][0], f[0]))
    places, x, y, shelf, used = {}, PAD, PAD, 0, 0
    for name, (w, h, _) in order:
        if x + w + PAD > width:
            x, y, shelf = PAD, y + shelf + PAD, 0
        places[name] = (x, y, w, h)
        x += w + PAD
        shelf = max(shelf, h)
        used = max(used, x)
    return places, used, y + shelf + PAD


def png_bytes(canvas):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    stride = canvas.w * 4
    view = memoryview(canvas.px)
    raw = b"".join(b"\x00" + view[j * stride:(j + 1) * stride] for j in range(canvas.h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def plist_text(places, width, height, texture):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "    <key>frames</key>", "    <dict>"]
    for name in sorted(places):
        x, y, w, h = places[name]
        out += ["        <key>%s</key>" % xml_text(name), "        <dict>",
                "            <key>frame</key>", "            <string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "            <key>offset</key>", "            <string>{0,0}</string>",
                "            <key>rotated</key>", "            <false/>",
                "            <key>sourceColorRect</key>", "            <string>{{0,0},{%d,%d}}</string>" % (w, h),
                "            <key>sourceSize</key>", "            <string>{%d,%d}</string>" % (w, h),
                "        </dict>"]
    out += ["    </dict>", "    <key>metadata</key>", "    <dict>",
            "        <key>format</key>", "        <integer>2</integer>",
            "        <key>realTextureFileName</key>", "        <string>%s</string>" % texture,
            "        <key>size</key>", "        <string>{%d,%d}</string>" % (width, height),
            "        <key>textureFileName</key>", "        <string>%s</string>" % texture,
            "    </dict>", "</dict>", "</plist>", ""]
    return "\n".join(out)


# The sign-in amounts' character cells, and the rank numbers'.
NUM_CELL = (16, 21)
RANK_NUM_CELL = (24, 32)


def char_map_plist(texture, cell, first):
    """A character-map property list: its texture, cell size and first character."""
    return "\n".join(['<?xml version="1.0" encoding="UTF-8"?>',
                      '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
                      '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
                      '<plist version="1.0">', "<dict>",
                      "    <key>version</key>", "    <integer>1</integer>",
                      "    <key>textureFilename</key>", "    <string>%s</string>" % texture,
                      "    <key>itemWidth</key>", "    <integer>%d</integer>" % cell[0],
                      "    <key>itemHeight</key>", "    <integer>%d</integer>" % cell[1],
                      "    <key>firstChar</key>", "    <integer>%d</integer>" % ord(first),
                      "</dict>", "</plist>", ""])


def write_file(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def write_sheet(folder, name, frames):
    names = [f[0] for f in frames]
    if len(set(names)) != len(names):
        raise SystemExit("gen_lobby_art: a frame name appears twice in sheet %s" % name)
    places, width, height = pack(frames)
    sheet = Canvas(width, height)
    for frame_name, (w, h, draw) in frames:
        art = Canvas(w, h)
        draw(art)
        x, y, _, _ = places[frame_name]
        sheet.blit(art, x, y)
    write_file(os.path.join(folder, name + ".png"), png_bytes(sheet))
    write_file(os.path.join(folder, name + ".plist"),
                     plist_text(places, width, height, name + ".png").encode("utf-8"))


def named_game_icon(name, s=180):
    """A game's own icon as an update publishes it: the common icon with its kind's name on it, as
    the plaza writes the name over the common icon of a game that has none of its own."""
    size = 30
    while size > 12 and text_width(name, size) > s - 24:
        size -= 1
    return with_texts(game_icon(s), [(name, size, (20, 40, 24, 200), s / 2 + 1, s * 0.72 + 2, "centre"),
                                     (name, size, WHITE, s / 2, s * 0.72, "centre")])


def main(argv):
    global FONT_FILE, FONT
    if len(argv) >= 2 and argv[1] == "--game-icon":
        if len(argv) not in (4, 5):
            sys.stderr.write("usage: gen_lobby_art.py --game-icon OUTPUT_PNG NAME [FONT_FILE]\n")
            return 2
        if len(argv) == 5:
            FONT_FILE, FONT = argv[4], None
        w, h, draw = named_game_icon(argv[3])
        art = Canvas(w, h)
        draw(art)
        write_file(argv[2], png_bytes(art))
        return 0
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: gen_lobby_art.py OUTPUT_DIR [FONT_FILE]\n       "
                         "gen_lobby_art.py --game-icon OUTPUT_PNG NAME [FONT_FILE]\n")
        return 2
    if len(argv) == 3:
        FONT_FILE, FONT = argv[2], None
    if not font().usable:
        sys.stderr.write("gen_lobby_art: no FreeType or no font at %s: the art has no captions\n" % FONT_FILE)
    folder = os.path.join(argv[1], "platform", "imgs")
    os.makedirs(folder, exist_ok=True)
    all_names = {}
    for name, frames in sheets().items():
        for frame_name, _ in frames:
            if frame_name in all_names:
                # The first sheet loaded would win: a second copy is a mistake here.
                raise SystemExit("gen_lobby_art: %s is in both %s and %s" % (frame_name, all_names[frame_name], name))
            all_names[frame_name] = name
        write_sheet(folder, name, frames)
    # Loose files, looked up by path rather than as frames.
    for path, (w, h, draw) in (("plaza/icon.png", game_icon(180)),
                               ("loginreward/num.png", digit_strip(NUM_CELL[0], NUM_CELL[1], (255, 200, 40, 255))),
                               ("rank/num.png", digit_strip(RANK_NUM_CELL[0], RANK_NUM_CELL[1], CREAM))):
        art = Canvas(w, h)
        draw(art)
        os.makedirs(os.path.dirname(os.path.join(folder, path)), exist_ok=True)
        write_file(os.path.join(folder, path), png_bytes(art))
    write_file(os.path.join(folder, "loginreward", "num.plist"), char_map_plist("num.png", NUM_CELL, "0").encode("utf-8"))
    write_file(os.path.join(folder, "rank", "num.plist"), char_map_plist("num.png", RANK_NUM_CELL, "0").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
