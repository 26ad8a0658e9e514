"""The colour picker's sheet generator: repeatable bytes, the frame sizes the control's geometry
rests on, and a hue ring whose colours lie where the control reads its hues."""
import colorsys
import math
import os
import plistlib
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import gen_colour_picker_art  # noqa: E402
from test_gen_lobby_art import read_png, rect  # noqa: E402

NAME = "GEControlColourPickerSpriteSheet"


def generate(folder):
    assert gen_colour_picker_art.main(["gen_colour_picker_art.py", folder]) == 0
    return os.path.join(folder, "extensions")


class GenColourPickerArtTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = generate(os.path.join(cls.tmp.name, "a"))
        with open(os.path.join(cls.out, NAME + ".plist"), "rb") as f:
            cls.plist = plistlib.load(f)
        with open(os.path.join(cls.out, NAME + ".png"), "rb") as f:
            cls.width, cls.height, cls.raw = read_png(f.read())

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def pixel(self, frame, x, y):
        """RGBA at (x, y) of the frame, y upwards from its bottom row as the control counts."""
        fx, fy, _, fh = rect(self.plist["frames"][frame]["frame"])
        row = fy + fh - 1 - y
        o = row * (1 + 4 * self.width) + 1 + 4 * (fx + x)
        return tuple(self.raw[o:o + 4])

    def test_same_bytes_on_every_run(self):
        again = generate(os.path.join(self.tmp.name, "b"))
        for ext in (".png", ".plist"):
            with open(os.path.join(self.out, NAME + ext), "rb") as f1, \
                    open(os.path.join(again, NAME + ext), "rb") as f2:
                self.assertEqual(f1.read(), f2.read(), ext)

    def test_every_frame_the_control_asks_for_has_its_size(self):
        self.assertEqual(self.plist["metadata"]["textureFileName"], NAME + ".png")
        self.assertEqual(self.plist["metadata"]["size"], "{%d,%d}" % (self.width, self.height))
        sizes = {
            "menuColourPanelBackground.png": (196, 176),
            "huePickerBackground.png": (160, 160),
            "colourPickerBackground.png": (120, 120),
            "colourPickerOverlay.png": (120, 120),
            "colourPickerShadow.png": (120, 120),
            "colourPicker.png": (16, 16),
        }
        self.assertEqual(set(self.plist["frames"]), set(sizes))
        for name, size in sizes.items():
            self.assertEqual(rect(self.plist["frames"][name]["frame"])[2:], size, name)

    def test_the_ring_shows_each_hue_where_the_control_reads_it(self):
        # Hue 0 at the left, growing anticlockwise; the slider track is 65 from the centre.
        for degrees in (0, 45, 90, 180, 270):
            with self.subTest(hue=degrees):
                angle = math.radians(degrees - 180)
                x, y = int(80 + 69 * math.cos(angle)), int(80 + 69 * math.sin(angle))
                r, g, b, a = self.pixel("huePickerBackground.png", x, y)
                self.assertEqual(a, 255)
                h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                self.assertGreater(s, 0.9)
                self.assertAlmostEqual((h * 360 - degrees + 180) % 360 - 180, 0, delta=4)
        # Inside the ring lies the disc, outside it nothing.
        self.assertEqual(self.pixel("huePickerBackground.png", 80, 80)[3], 0)
        self.assertEqual(self.pixel("huePickerBackground.png", 1, 1)[3], 0)

    def test_the_disc_is_white_for_the_tint_and_the_overlay_darkens_towards_the_bottom(self):
        self.assertEqual(self.pixel("colourPickerBackground.png", 60, 60), (255, 255, 255, 255))
        # The box's upper left corner is the full hue: the overlay lets the tint through.
        self.assertLessEqual(self.pixel("colourPickerOverlay.png", 35, 95)[3], 3)
        # Its lower edge is black whatever the hue.
        self.assertEqual(self.pixel("colourPickerOverlay.png", 60, 30), (0, 0, 0, 255))


if __name__ == "__main__":
    unittest.main()
