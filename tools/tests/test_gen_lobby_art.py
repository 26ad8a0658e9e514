"""The lobby art generator: repeatable bytes, valid PNGs, frames that lie apart inside
their textures as the property lists say, and captions that only the font adds."""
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

    @unittest.skipUnless(os.path.exists(gen_lobby_art.FONT_FILE), "no CJK font here")
    def test_captions_come_from_the_font_and_their_absence_only_drops_them(self):
        folder = os.path.join(self.tmp.name, "nofont")
        saved = gen_lobby_art.FONT_FILE
        try:
            self.assertEqual(gen_lobby_art.main(["gen_lobby_art.py", folder, os.path.join(folder, "missing.ttf")]), 0)
        finally:
            gen_lobby_art.FONT_FILE, gen_lobby_art.FONT = saved, None
        bare = os.path.join(folder, "platform", "imgs")
        for sheet in SHEETS:
            with open(os.path.join(self.out, sheet + ".plist"), "rb") as f1, \
                    open(os.path.join(bare, sheet + ".plist"), "rb") as f2:
                self.assertEqual(f1.read(), f2.read(), "the same frames in the same places")
        # The room's captioned buttons lose their text; the uncaptioned head sheet is unchanged.
        with open(os.path.join(self.out, "room.png"), "rb") as f1, open(os.path.join(bare, "room.png"), "rb") as f2:
            self.assertNotEqual(read_png(f1.read())[2], read_png(f2.read())[2])
        with open(os.path.join(self.out, "head.png"), "rb") as f1, open(os.path.join(bare, "head.png"), "rb") as f2:
            self.assertEqual(f1.read(), f2.read())

    @unittest.skipUnless(os.path.exists(gen_lobby_art.FONT_FILE), "no CJK font here")
    def test_controls_whose_meaning_was_only_a_shape_carry_their_words(self):
        """The login check boxes, the user centre's radio choices, the feedback tabs, the referral
        buttons and the member privilege tiles: each frame changes when the font is taken away."""
        names = ["loginbox.png", "usercenter/userinfobg.png", "suggest/btn_question_nor.png",
                 "suggest/btn_answer_nor.png", "usercenter/btn_wytuiguang_nor.png", "usercenter/btn_spreadsum.png",
                 "usercenter/btn_spreaddetail.png", "usercenter/vip_right.png",
                 "usercenter/vip_right_title.png"] + ["usercenter/vip_tequan%d.png" % i for i in range(1, 10)]

        def drawn():
            frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
            out = {}
            for name in names:
                w, h, draw = frames[name]
                canvas = gen_lobby_art.Canvas(w, h)
                draw(canvas)
                out[name] = bytes(canvas.px)
            return out
        with_font = drawn()
        saved = gen_lobby_art.FONT_FILE
        try:
            gen_lobby_art.FONT_FILE, gen_lobby_art.FONT = os.path.join(self.tmp.name, "missing.ttf"), None
            without = drawn()
        finally:
            gen_lobby_art.FONT_FILE, gen_lobby_art.FONT = saved, None
        for name in names:
            self.assertNotEqual(with_font[name], without[name], "%s has no words" % name)

    def test_panels_and_dialogs_hide_what_lies_under_them(self):
        """The player card, the information box, the user centre's and the match's panels and the
        ranking list: opaque inside their frame, so no text under them shows through."""
        frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
        for name in ("prop/propbg.png", "showinfo/bg.png", "usercenter/userinfobg.png", "matchregister/infobg.png",
                     "fill3.png"):
            with self.subTest(frame=name):
                w, h, draw = frames[name]
                canvas = gen_lobby_art.Canvas(w, h)
                draw(canvas)
                inside = [canvas.px[(y * w + x) * 4 + 3] for y in range(h // 4, 3 * h // 4, max(1, h // 16))
                          for x in range(w // 4, 3 * w // 4, max(1, w // 16))]
                self.assertEqual(min(inside), 255)

    def test_the_user_centres_panel_frames_the_name_and_title_it_carries(self):
        """Centred on its 450 x 298 panel, whose 26-point nickname hangs from the panel's top edge
        and whose title hangs from 25 above its foot: the picture reaches 26 beyond either end."""
        frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
        w, h, _ = frames["usercenter/userinfobg.png"]
        self.assertEqual(w, 450)
        self.assertGreaterEqual(h, 298 + 2 * 26)

    def test_texts_placed_at_a_panels_edge_stand_on_one_colour(self):
        """The shop's price (letters 6 to 30 above the card's foot, across its middle) lies on the
        card's dark plate; the match details' first heading (its letters 4 to 26 below the panel's
        top, from x 87) on the title strip, with no frame line across it."""
        frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
        cases = (("shop/itembg.png", lambda w, h: [(x, h - y) for y in range(6, 31) for x in range(w // 3, 2 * w // 3)]),
                 ("matchregister/infobg.png", lambda w, h: [(x, y) for y in range(4, 27) for x in range(87, 300)]))
        for name, area in cases:
            with self.subTest(frame=name):
                w, h, draw = frames[name]
                canvas = gen_lobby_art.Canvas(w, h)
                draw(canvas)
                colours = {bytes(canvas.px[(y * w + x) * 4:(y * w + x) * 4 + 4]) for x, y in area(w, h)}
                self.assertEqual(len(colours), 1, colours)

    def test_the_tap_cue_leaves_the_sign_in_cards_caption_readable(self):
        """The cue stands centred at (92, 141) on a 99-wide card whose 16-point caption of four
        letters hangs centred from (49.5, 164): in the 80 x 80 frame the caption's end takes the
        columns left of 30 and the rows above 35, where nothing of the ring may lie."""
        frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
        for name in ("ani_click0.png", "ani_click1.png"):
            with self.subTest(frame=name):
                w, h, draw = frames[name]
                canvas = gen_lobby_art.Canvas(w, h)
                draw(canvas)
                corner = [canvas.px[(y * w + x) * 4 + 3] for y in range(35 * h // 80) for x in range(30 * w // 80)]
                self.assertEqual(max(corner), 0)
                self.assertGreater(sum(1 for a in canvas.px[3::4] if a), 0)

    def test_the_get_code_button_shows_its_countdown_on_a_face_without_a_caption(self):
        """The button is disabled while its title counts down: that face is the bare button."""
        frames = dict(frame for sheet in gen_lobby_art.sheets().values() for frame in sheet)
        def pixels(art):
            w, h, draw = art
            canvas = gen_lobby_art.Canvas(w, h)
            draw(canvas)
            return bytes(canvas.px)
        bare = pixels(gen_lobby_art.button(150, 64, gen_lobby_art.BLUE, "disabled"))
        self.assertEqual(pixels(frames["btn_check1_disabled.png"]), bare)
        self.assertNotEqual(pixels(frames["btn_check1_nor.png"]),
                            pixels(gen_lobby_art.button(150, 64, gen_lobby_art.BLUE, "nor")), "the caption")


if __name__ == "__main__":
    unittest.main()
