"""The lobby art generator: repeatable bytes, valid PNGs, and frames that lie apart inside
their textures as the property lists say."""
import os
import plistlib
import re
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import gen_lobby_art  # noqa: E402

SHEETS = ["base", "comm", "login", "plaza", "room", "head", "express"]


def generate(folder):
    assert gen_lobby_art.main(["gen_lobby_art.py", folder]) == 0
    return os.path.join(folder, "platform", "imgs")


def read_png(data):
    """(width, height, raw scanlines) after checking the signature and every chunk's CRC."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert (depth, colour) == (8, 6)
    return width, height, zlib.decompress(idat)


def rect(text):
    x, y, w, h = map(int, re.findall(r"-?\d+", text))
    return x, y, w, h


class GenLobbyArtTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = generate(os.path.join(cls.tmp.name, "a"))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_same_bytes_on_every_run(self):
        again = generate(os.path.join(self.tmp.name, "b"))
        for sheet in SHEETS:
            for ext in (".png", ".plist"):
                with open(os.path.join(self.out, sheet + ext), "rb") as f1, \
                        open(os.path.join(again, sheet + ext), "rb") as f2:
                    self.assertEqual(f1.read(), f2.read(), sheet + ext)

    def test_frames_lie_apart_inside_a_texture_of_the_stated_size(self):
        names = set()
        for sheet in SHEETS:
            with open(os.path.join(self.out, sheet + ".plist"), "rb") as f:
                plist = plistlib.load(f)
            with open(os.path.join(self.out, sheet + ".png"), "rb") as f:
                width, height, raw = read_png(f.read())
            meta = plist["metadata"]
            self.assertEqual(meta["format"], 2)
            self.assertEqual(meta["textureFileName"], sheet + ".png")
            self.assertEqual(meta["size"], "{%d,%d}" % (width, height))
            self.assertEqual(len(raw), height * (1 + 4 * width))
            placed = []
            for name, frame in plist["frames"].items():
                self.assertNotIn(name, names, "one name in two sheets")
                names.add(name)
                x, y, w, h = rect(frame["frame"])
                self.assertFalse(frame["rotated"])
                self.assertEqual(frame["sourceSize"], "{%d,%d}" % (w, h))
                self.assertTrue(w > 0 and h > 0 and x >= 0 and y >= 0, name)
                self.assertTrue(x + w <= width and y + h <= height, name)
                for other, (ox, oy, ow, oh) in placed:
                    apart = x + w <= ox or ox + ow <= x or y + h <= oy or oy + oh <= y
                    self.assertTrue(apart, "%s overlaps %s in %s" % (name, other, sheet))
                placed.append((name, (x, y, w, h)))


if __name__ == "__main__":
    unittest.main()
