"""Reads the X server's picture of a window (xwd's dump format) and writes PNG files, with the
standard library only, so the window road needs no image package."""

import struct
import subprocess
import zlib


class Picture:
    """Pixels as rows of (r, g, b) tuples, top row first."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows

    def pixel(self, x, y):
        return self.rows[y][x]

    def region(self, x0, y0, x1, y1):
        """The pixels of the box [x0, x1) x [y0, y1), clipped to the picture."""
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        return [p for row in self.rows[y0:y1] for p in row[x0:x1]]

    def colours(self, x0=0, y0=0, x1=None, y1=None):
        x1 = self.width if x1 is None else x1
        y1 = self.height if y1 is None else y1
        return set(self.region(x0, y0, x1, y1))

    def write_png(self, path):
        raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in self.rows)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
                    + chunk(b"IEND", b""))


def _shift(mask):
    shift = 0
    while mask and not (mask >> shift) & 1:
        shift += 1
    return shift, (mask >> shift) if mask else 0


def parse(data):
    """A Picture from an xwd dump (ZPixmap, 24 or 32 bits a pixel)."""
    if len(data) < 100:
        raise ValueError("xwd dump too short")
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height, byte_order = fields[4], fields[5], fields[7]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported xwd dump (version %d, format %d, %d bits)" % (version, pixmap_format,
                                                                                   bits_per_pixel))
    offset = header_size + 12 * ncolors
    if len(data) < offset + bytes_per_line * height:
        raise ValueError("xwd dump cut short")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [_shift(m) for m in masks]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = []
        for x in range(0, width * step, step):
            v = int.from_bytes(line[x:x + step], order)
            row.append(tuple(((v >> s) & m) * 255 // m if m else 0 for s, m in shifts))
        rows.append(row)
    return Picture(width, height, rows)


def grab(window_id, display):
    """The X server's current picture of the window."""
    dump = subprocess.run(["xwd", "-silent", "-id", str(window_id), "-display", display],
                          check=True, capture_output=True, timeout=30).stdout
    return parse(dump)
