"""The fuzz seed generator: fonts that are whole sfnt files mapping the characters the font
target draws, and packet streams that the test peers' codec reads back message by message."""
import base64
import json
import os
import struct
import sys
import tempfile
import unittest
import zlib
from xml.etree import ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "sim"))
import gen_fuzz_seeds  # noqa: E402
import packet  # noqa: E402


def sfnt_tables(data):
    """{tag: bytes} after checking every table's checksum and the whole file's adjustment."""
    version, count = struct.unpack(">IH", data[:6])
    assert version == 0x00010000
    tables = {}
    for i in range(count):
        tag, checksum, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        body = data[offset:offset + length]
        assert len(body) == length, tag
        if tag == b"head":
            body_for_sum = body[:8] + bytes(4) + body[12:]
        else:
            body_for_sum = body
        assert gen_fuzz_seeds._checksum(body_for_sum) == checksum, tag
        tables[tag.decode("latin-1")] = body
    assert gen_fuzz_seeds._checksum(data) == 0xB1B0AFBA
    return tables


def format4_glyph(cmap, code):
    """The glyph of a character through the (3,1) format 4 subtable, read as a font reader does."""
    _, count = struct.unpack(">HH", cmap[:4])
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if (platform, encoding) != (3, 1):
            continue
        sub = cmap[offset:]
        assert struct.unpack(">H", sub[:2])[0] == 4
        n = struct.unpack(">H", sub[6:8])[0] // 2
        ends = struct.unpack(">%dH" % n, sub[14:14 + 2 * n])
        starts = struct.unpack(">%dH" % n, sub[16 + 2 * n:16 + 4 * n])
        deltas = struct.unpack(">%dH" % n, sub[16 + 4 * n:16 + 6 * n])
        for start, end, delta in zip(starts, ends, deltas):
            if start <= code <= end:
                return (code + delta) & 0xFFFF
        return 0
    raise AssertionError("no (3,1) subtable")


class FuzzSeedsTest(unittest.TestCase):
    def test_everyTargetGetsSeeds(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(gen_fuzz_seeds.main(["gen_fuzz_seeds.py", folder]), 0)
            for target in ("FontFileFuzz", "ClientPacketFuzz", "ClientLobbyMessageFuzz", "ClientRoomMessageFuzz",
                           "TileMapFuzz", "LuaCallSequenceFuzz"):
                names = os.listdir(os.path.join(folder, target))
                self.assertTrue(names, target)

    def test_fontsAreWholeFilesThatMapTheDrawnCharacters(self):
        for name, data in gen_fuzz_seeds.font_seeds().items():
            with self.subTest(font=name):
                tables = sfnt_tables(data)
                for tag in ("cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"):
                    self.assertIn(tag, tables)
                glyphs = struct.unpack(">H", tables["maxp"][4:6])[0]
                long_loca = struct.unpack(">h", tables["head"][50:52])[0] == 1
                loca = (struct.unpack(">%dI" % (glyphs + 1), tables["loca"]) if long_loca else
                        tuple(2 * o for o in struct.unpack(">%dH" % (glyphs + 1), tables["loca"])))
                self.assertEqual(loca[-1], len(tables["glyf"]))
                for char in "AVWg\u4e2d":
                    glyph = format4_glyph(tables["cmap"], ord(char))
                    self.assertTrue(0 < glyph < glyphs, char)
                    self.assertGreater(loca[glyph + 1], loca[glyph], "%s has an outline" % char)

    def test_packetStreamsDecodeIntoTheirMessages(self):
        streams = {"lobby-logon": gen_fuzz_seeds.lobby_messages(), "room": gen_fuzz_seeds.room_messages()}
        seeds = gen_fuzz_seeds.packet_seeds()
        for name, messages in streams.items():
            with self.subTest(stream=name):
                reader = packet.StreamReader(first_limit=packet.MAX_PACKET)
                reader.feed(seeds[name])
                codec = packet.Codec(role="client")
                decoded = []
                while True:
                    one = reader.next_packet()
                    if one is None:
                        break
                    main, sub, payload, _ = codec.decode(one)
                    decoded.append((main, sub, payload))
                self.assertEqual(decoded, messages)

    def test_tileMapsHoldEveryWordOfTheirLayer(self):
        for name, data in gen_fuzz_seeds.tile_map_seeds().items():
            with self.subTest(map=name):
                layer = ElementTree.fromstring(data).find("layer")
                element = layer.find("data")
                words = int(layer.get("width")) * int(layer.get("height"))
                if element.get("encoding") == "base64":
                    raw = base64.b64decode(element.text)
                    if element.get("compression"):
                        raw = zlib.decompress(raw, 47)  # either wrapping
                    self.assertEqual(len(raw), 4 * words)
                elif element.get("encoding") is None:
                    self.assertEqual(len(element.findall("tile")), words)

    def test_modelFilesPickTheirEndingAndHoldTheirSections(self):
        endings = {0: ".c3b", 1: ".c3t", 2: ".obj"}
        for name, data in gen_fuzz_seeds.model3d_seeds().items():
            with self.subTest(model=name):
                self.assertTrue(name.endswith(endings[data[0] % 3]))
                body = data[1:]
                if name.endswith(".c3t"):
                    self.assertIn("version", json.loads(body))
                elif name.endswith(".c3b"):
                    self.assertEqual(body[:4], b"C3B\0")
                    count, at, starts = struct.unpack("<I", body[6:10])[0], 10, []
                    for _ in range(count):
                        size = struct.unpack("<I", body[at:at + 4])[0]
                        kind, offset = struct.unpack("<II", body[at + 4 + size:at + 12 + size])
                        self.assertIn(kind, (2, 3, 16, 34, 36))
                        starts.append(offset)
                        at += 12 + size
                    self.assertEqual(starts[0], at, "the first section follows the table")
                    self.assertEqual(starts, sorted(starts))
                    self.assertLess(starts[-1], len(body))
                else:
                    obj, mtl = body.split(b"\0", 1)
                    self.assertIn(b"mtllib m.mtl", obj)
                    self.assertIn(b"newmtl red", mtl)


if __name__ == "__main__":
    unittest.main()
