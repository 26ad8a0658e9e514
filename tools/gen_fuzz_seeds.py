#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: OUTPUT/<target>/<seed> for each target below.

Seeds are well-formed inputs, so that the fuzzers start inside the decoders instead of at their
input checks: small TrueType fonts built here (outlines, composite glyphs, hinting bytecode,
kerning, two cmap formats), server packet streams scrambled with the test peers' own codec, the
lobby and room records the test peers send, TMX tile maps with layer data in every encoding, the
maps and particle property lists of the tile-map and particle tests, a studio timeline JSON file, an editor XML node file and a studio scene file.
Standard library only.
"""

import base64
import gzip
import json
import os
import plistlib
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "sim"))

import call_sequence_seeds  # noqa: E402
import packet  # noqa: E402  (test peers' codec, written from the protocol)
import protocol  # noqa: E402


# == TrueType fonts ==========================================================================

def _checksum(data):
    data = data + bytes(-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def _sfnt(tables):
    """An sfnt file from {tag: bytes}, tables in tag order, with checksums and the adjustment."""
    tags = sorted(tables)
    count = len(tags)
    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">IHHHH", 0x00010000, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = len(header) + 16 * count
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag.encode("latin-1"), _checksum(data), offset + len(body), len(data))
        body += data + bytes(-len(data) % 4)
    font = bytearray(header + directory + body)
    if "head" in tables:
        head_at = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index("head")])
        struct.pack_into(">I", font, head_at + 8, (0xB1B0AFBA - _checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def _simple_glyph(contours, instructions=b""):
    """contours: lists of (x, y, on_curve). Coordinates written as full 16-bit deltas."""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", len(instructions)) + instructions
    out += bytes(1 if p[2] else 0 for p in points)
    for axis in (0, 1):
        last = 0
        for p in points:
            out += struct.pack(">h", p[axis] - last)
            last = p[axis]
    return out


def _composite_glyph(parts, box):
    """parts: (glyph index, dx, dy, scale or None); the last part ends the list."""
    out = struct.pack(">hhhhh", -1, *box)
    for i, (glyph, dx, dy, scale) in enumerate(parts):
        flags = 0x0001 | 0x0002 | (0x0020 if i + 1 < len(parts) else 0) | (0x0008 if scale else 0)
        out += struct.pack(">HHhh", flags, glyph, dx, dy)
        if scale:
            out += struct.pack(">h", int(scale * 16384))
    return out


def _cmap(mapping, with_format12):
    """A (3,1) format 4 subtable, and a (3,10) format 12 one when asked."""
    codes = sorted(c for c in mapping if c <= 0xFFFF)
    segments = [(c, c, (mapping[c] - c) & 0xFFFF) for c in codes] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    power = 1
    while power * 2 <= n:
        power *= 2
    body = struct.pack(">HHH", n * 2, power * 2, power.bit_length() - 1) + struct.pack(">H", n * 2 - power * 2)
    body += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    body += b"".join(struct.pack(">H", s[0]) for s in segments)
    body += b"".join(struct.pack(">H", s[2]) for s in segments)
    body += bytes(2 * n)
    format4 = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    subtables = [((3, 1), format4)]
    if with_format12:
        groups = sorted(mapping.items())
        format12 = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
        format12 += b"".join(struct.pack(">III", c, c, g) for c, g in groups)
        subtables.append(((3, 10), format12))
    out = struct.pack(">HH", 0, len(subtables))
    offset = 4 + 8 * len(subtables)
    data = b""
    for (platform, encoding), table in subtables:
        out += struct.pack(">HHI", platform, encoding, offset + len(data))
        data += table
    return out + data


def _name(family):
    records, strings = b"", b""
    names = [(1, family), (2, "Regular"), (4, family + " Regular"), (6, family.replace(" ", "") + "-Regular")]
    for name_id, text in names:
        raw = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(raw), len(strings))
        strings += raw
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def _kern(pairs):
    n = len(pairs)
    power = 1
    while power * 2 <= n:
        power *= 2
    sub = struct.pack(">HHHH", n, power * 6, power.bit_length() - 1, n * 6 - power * 6)
    sub += b"".join(struct.pack(">HHh", left, right, value) for (left, right), value in sorted(pairs.items()))
    return struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 6 + len(sub), 0x0001) + sub


def _os2():
    """Version 1: weight, width, metrics and the code page bits."""
    out = struct.pack(">HhHHh", 1, 500, 400, 5, 0)
    out += struct.pack(">hhhhhhhhhh", 650, 600, 0, 75, 650, 600, 0, 350, 50, 250)
    out += struct.pack(">h", 0) + bytes(10) + struct.pack(">IIII", 1, 0, 0, 0) + b"GEFZ"
    out += struct.pack(">HHHhhhHH", 0x40, 0x20, 0x4E2D, 800, -200, 90, 900, 250)
    out += struct.pack(">II", 0x00040001, 0)
    assert len(out) == 86, len(out)
    return out


# Glyph instructions: round point 0 on both axes, then interpolate the untouched points.
_HINTS = bytes([0x01, 0xB0, 0x00, 0x2F, 0x31, 0x00, 0xB0, 0x00, 0x2F, 0x30])
# Function 0 sets the x axis; the glyph calls it before its own hints.
_FPGM = bytes([0xB0, 0x00, 0x2C, 0x01, 0x2D])
_CALL0 = bytes([0xB0, 0x00, 0x2B])
# Writes control value 0 in pixels.
_PREP = bytes([0xB1, 0x00, 0x40, 0x44])


def font(long_loca=False, hinted=False, kerning=True, os2=True, format12=False, short_metrics=False):
    box = [[(50, 0, 1), (450, 0, 1), (450, 700, 1), (50, 700, 1)], [(100, 50, 1), (100, 650, 1), (400, 650, 1), (400, 50, 1)]]
    a = [[(20, 0, 1), (300, 700, 1), (580, 0, 1)], [(200, 150, 1), (300, 400, 1), (400, 150, 1)]]
    v = [[(20, 700, 1), (300, 0, 1), (580, 700, 1), (480, 700, 1), (300, 200, 1), (120, 700, 1)]]
    g = [[(300, 500, 1), (500, 500, 0), (500, 250, 1), (500, 0, 0), (300, 0, 1), (100, 0, 0), (100, 250, 1),
          (100, 500, 0)], [(500, 250, 1), (500, -150, 0), (250, -200, 1), (80, -200, 0), (60, -100, 1)]]
    zhong = [[(450, 800, 1), (550, 800, 1), (550, -100, 1), (450, -100, 1)], [(100, 600, 1), (900, 600, 1), (900, 200, 1), (100, 200, 1)]]
    hints = (_CALL0 + _HINTS) if hinted else b""
    glyphs = [
        _simple_glyph(box, hints),                       # 0 .notdef
        b"",                                             # 1 space
        _simple_glyph(a, hints),                         # 2 A
        _simple_glyph(v, hints),                         # 3 V
        _simple_glyph(g, hints),                         # 4 g
        _composite_glyph([(3, 0, 0, None), (3, 400, 0, 0.75)], (20, 0, 1000, 700)),   # 5 W
        _simple_glyph(zhong, hints),                     # 6 U+4E2D
        _simple_glyph([[(0, 0, 1), (600, 0, 1), (300, 600, 1)]]),                    # 7 U+1F600
    ]
    advances = [500, 250, 600, 600, 600, 1000, 1000, 600]
    mapping = {0x20: 1, 0x41: 2, 0x56: 3, 0x67: 4, 0x57: 5, 0x4E2D: 6}
    if format12:
        mapping[0x1F600] = 7
    glyf, loca = b"", [0]
    for data in glyphs:
        glyf += data + bytes(-len(data) % 4)
        loca.append(len(glyf))
    loca_bytes = (struct.pack(">%dI" % len(loca), *loca) if long_loca else
                  struct.pack(">%dH" % len(loca), *(o // 2 for o in loca)))
    metrics = len(glyphs) - 2 if short_metrics else len(glyphs)
    hmtx = b"".join(struct.pack(">Hh", advances[i], 0) for i in range(metrics))
    hmtx += b"".join(struct.pack(">h", 0) for _ in range(len(glyphs) - metrics))
    tables = {
        "head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                            0, -200, 1000, 800, 0, 8, 2, 1 if long_loca else 0, 0),
        "hhea": struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 90, 1000, 0, 0, 1000, 1, 0, 0,
                            0, 0, 0, 0, 0, metrics),
        "maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(glyphs), 16, 2, 12, 2, 2, 0, 0,
                            1 if hinted else 0, 0, 8 if hinted else 0, len(hints), 2, 1),
        "cmap": _cmap(mapping, format12),
        "glyf": glyf,
        "loca": loca_bytes,
        "hmtx": hmtx,
        "name": _name("Fuzz Seed"),
        "post": struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    if kerning:
        tables["kern"] = _kern({(2, 3): -80, (3, 2): -80, (2, 4): -20, (5, 2): -60})
    if os2:
        tables["OS/2"] = _os2()
    if hinted:
        tables["fpgm"] = _FPGM
        tables["prep"] = _PREP
        tables["cvt "] = struct.pack(">hh", 0, 50)
    return _sfnt(tables)


def font_seeds():
    return {
        "plain.ttf": font(),
        "hinted.ttf": font(hinted=True),
        "long-loca.ttf": font(long_loca=True, kerning=False, os2=False),
        "format12.ttf": font(format12=True, short_metrics=True),
    }


# == Server records ==========================================================================

def lobby_messages():
    """(main, sub, payload) of a lobby logon: the user record, the game list, the end."""
    kinds = [{"kind_id": 10, "folder": "demo", "name": "斗地主"}, {"kind_id": 11, "folder": "chess", "flags": 0}]
    return [
        (101, 110, protocol.user_record(face_id=145, accounts="player1", password="0" * 32, text9="t9",
                                        bank_password="1" * 32, mobile="13800000000", text301="vip", level=7)),
        (102, 120, protocol.records(protocol.game_type, [{"type_id": 1}, {"type_id": 2, "name": "休闲"}])),
        (102, 121, protocol.records(protocol.game_kind, kinds)),
        (102, 122, protocol.records(protocol.game_node, [{"node_id": 3, "kind_id": 10}])),
        (102, 123, protocol.records(protocol.game_server, [{"server_id": 7, "kind_id": 10, "node_id": 3, "port": 9000},
                                                           {"server_id": 8, "kind_id": 11}])),
        (102, 124, b""),
        (101, 112, b""),
    ]


def room_messages():
    """(main, sub, payload) of what a game server sends inside a room."""
    out = []
    for name, args in [
        ("roomLogonFailure", {"code": 5, "text": "房间已锁定", "kind_id": 10, "server_id": 7}),
        ("tableInfo", {"table_count": 20, "chairs": 4}),
        ("userEnter", {"face_id": 169, "accounts": "player2", "text9": "t9", "text301": "vip",
                       "extra_descriptors": [(77, "00ff")]}),
        ("userStatus", {}), ("userScore", {"gold": 1000, "win": 3}), ("roomMessage", {"text": "欢迎"}),
        ("userValue", {"value": 9}), ("memberOrder", {"order": 2}), ("chat", {"text": "你好 /:12", "sender": 5}),
        ("whisper", {"text": "hi", "target": 1001}), ("invitation", {"table_id": 3, "inviter": 9}),
        ("activeOption", {"text": "option", "first": 1, "second": 2}),
        ("tableStatus", {"tables": [(0, 1), (1, 0), (1, 1)]}), ("tableOne", {"table_id": 2, "playing": 1}),
        ("systemMessage", {"flags": 0x0041, "text": "系统消息"}), ("kindOnline", {"kinds": [(10, 300), (11, 7)]}),
        ("matchSignUp", {"text": "报名成功"}), ("gameChat", {"text": "game"}),
        ("gameSystemMessage", {"text": "over"}), ("giftList", {"gifts": [{"gift_id": 1}, {"gift_id": 2}]}),
        ("giftNotice", {"gift_id": 3, "count": 2}), ("propCounts", {"counts": [1, 2, 3]}),
        ("propList", {"props": [{"prop_id": 4}]}), ("loudspeaker", {"name": "player2", "text": "喇叭"}),
    ]:
        out.append(protocol.build(name, args))
    return out


def packet_stream(messages):
    """The messages scrambled one after another, as one server connection sends them."""
    codec = packet.Codec(role="server")
    return b"".join(codec.encode(main, sub, payload) for main, sub, payload in messages)


def packet_seeds():
    chain = packet.descriptors([(3, b""), (9, "文本".encode("gb2312")), (301, b"abc"), (12, b"1" * 11)])
    return {
        "lobby-logon": packet_stream(lobby_messages()),
        "room": packet_stream(room_messages()),
        "descriptor-chain": packet_stream([(202, 110, chain), (101, 110, chain)]),
        "empty-packets": packet_stream([(0, 1, b""), (101, 112, b""), (201, 112, b"")]),
    }


def framed(main, sub, payload):
    return struct.pack("<HHH", main, sub, len(payload)) + payload


def lobby_seeds():
    messages = lobby_messages()
    return {
        "logon": b"".join(framed(*m) for m in messages),
        "user-record": framed(*messages[0]),
        "kinds-before-types": b"".join(framed(*m) for m in (messages[2], messages[1], messages[4])),
    }


def room_seeds():
    return {"%d-%d-%02d" % (main, sub, i): struct.pack("<HH", main, sub) + payload
            for i, (main, sub, payload) in enumerate(room_messages())}


# == TMX tile maps =============================================================================

def tile_map(data_element, width=3, height=2):
    """A map of one tileset, one layer around the data element and one object group."""
    return ('<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="%d" height="%d" '
            'tilewidth="32" tileheight="32"><properties><property name="p" value="1"/></properties>'
            '<tileset firstgid="1" name="t" tilewidth="32" tileheight="32" spacing="2" margin="1">'
            '<image source="t.png" width="104" height="104"/><tile id="0"><properties>'
            '<property name="kind" value="wall"/></properties></tile></tileset>'
            '<layer name="L" width="%d" height="%d" opacity="0.5">%s</layer>'
            '<objectgroup name="G" x="1" y="1"><object name="o" x="32" y="64" width="16" height="16">'
            '<polygon points="0,0 32,0 32,32"/></object></objectgroup></map>'
            % (width, height, width, height, data_element)).encode()


def tile_map_seeds():
    words = struct.pack("<6I", 1, 2, 0x80000003, 4, 0, 6)
    b64 = lambda raw: base64.b64encode(raw).decode()
    return {
        "plain": tile_map("<data>%s</data>" % "".join('<tile gid="%d"/>' % g for g in (1, 2, 3, 4, 0, 6))),
        "base64": tile_map('<data encoding="base64">%s</data>' % b64(words)),
        "zlib": tile_map('<data encoding="base64" compression="zlib">%s</data>' % b64(zlib.compress(words))),
        "gzip": tile_map('<data encoding="base64" compression="gzip">%s</data>'
                         % b64(gzip.compress(words, mtime=0))),
        "csv": tile_map('<data encoding="csv">1,2,3,4,0,6</data>'),
    }


def _tmx_test_map(orientation, width, height, words, tile=4, extra_tilesets="", properties="", layers=""):
    """A map as the tile-map tests build it: the test tileset (4 x 2 tiles of 4 pixels, margin
    and spacing 1, image tiles.png) and one layer "L" of uncompressed base64 words."""
    data = base64.b64encode(struct.pack("<%dI" % len(words), *words)).decode()
    props = "<properties>%s</properties>" % properties if properties else ""
    return ('<?xml version="1.0"?><map version="1.0" orientation="%s" width="%d" height="%d" tilewidth="%d" '
            'tileheight="%d"><tileset firstgid="1" name="t1" tilewidth="4" tileheight="4" margin="1" spacing="1">'
            '<image source="tiles.png" width="21" height="11"/></tileset>%s'
            '<layer name="L" width="%d" height="%d">%s<data encoding="base64">%s</data></layer>%s</map>'
            % (orientation, width, height, tile, tile, extra_tilesets, width, height, props, data, layers)).encode()


def tile_map_node_seeds():
    """Maps of the tile-map node tests: every orientation, flipped and turned tiles, the vertex-Z
    and alpha-test properties, two tilesets, compressed data, an invisible layer and objects."""
    H, V, D = 0x80000000, 0x40000000, 0x20000000
    vertexz = '<property name="ge_vertexz" value="automatic"/><property name="ge_alpha_func" value="0.5"/>'
    second = ('<tileset firstgid="9" name="t9" tilewidth="8" tileheight="8" margin="1" spacing="1">'
              '<image source="tiles.png" width="21" height="11"/></tileset>')
    packed = base64.b64encode(zlib.compress(struct.pack("<16I", *range(1, 17)))).decode()
    more_layers = ('<layer name="hidden" width="4" height="4" visible="0"><data encoding="base64" '
                   'compression="zlib">%s</data></layer><layer name="Z" width="4" height="4" opacity="0.5" x="1" '
                   'y="1"><data encoding="base64" compression="gzip">%s</data></layer>'
                   '<objectgroup name="G"><object name="o" x="4" y="8" width="4" height="4"/></objectgroup>'
                   % (packed, base64.b64encode(gzip.compress(struct.pack("<16I", *range(16)), mtime=0)).decode()))
    return {
        "orthogonal": _tmx_test_map("orthogonal", 4, 4, list(range(1, 9)) * 2),
        "isometric": _tmx_test_map("isometric", 4, 4, [1, 2, 3, 4] * 4, properties=vertexz),
        "hexagonal": _tmx_test_map("hexagonal", 4, 4, [5, 0, 6, 0] * 4),
        "staggered": _tmx_test_map("staggered", 4, 4, [7, 8, 0, 1] * 4, properties=vertexz),
        "flips": _tmx_test_map("orthogonal", 4, 2, [1 | H, 2 | V, 3 | D, 4 | H | D, 5 | V | D, 6 | H | V, 7, 8]),
        "two-tilesets": _tmx_test_map("orthogonal", 4, 2, [1, 9, 10, 12, 0, 3, 11, 2], extra_tilesets=second),
        "layers": _tmx_test_map("orthogonal", 4, 4, list(range(16)), layers=more_layers),
        "wide": _tmx_test_map("orthogonal", 200, 2, [1, 2, 3, 4] * 100),
        "spellings": _tmx_test_map("orthogonal", 4, 4, list(range(1, 17)), extra_tilesets="".join(
            '<tileset firstgid="%d" name="s%d" tilewidth="4" tileheight="4" margin="1" spacing="1">'
            '<image source="%stiles.png" width="21" height="11"/></tileset>' % (9 + 8 * i, i, "./" * i + "/" * (i % 3))
            for i in range(24))),
    }


def _plist(entries):
    """An XML property list of one dictionary; values are int, float, str or bool."""
    body = []
    for key, value in entries.items():
        if isinstance(value, bool):
            item = "<true/>" if value else "<false/>"
        elif isinstance(value, int):
            item = "<integer>%d</integer>" % value
        elif isinstance(value, float):
            item = "<real>%r</real>" % value
        else:
            item = "<string>%s</string>" % value
        body.append("<key>%s</key>%s" % (key, item))
    return ('<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>%s</dict></plist>'
            % "".join(body)).encode()


def _tiny_png():
    """A 2 x 2 RGBA PNG."""
    raw = b"".join(b"\x00" + bytes([255, 128, 0, 255]) * 2 for _ in range(2))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def particle_seeds():
    """Particle property lists as the particle tests load them: gravity and radius mode, the
    designer readings, a texture file and an embedded texture."""
    colours = {"startColorRed": 1.0, "startColorGreen": 0.5, "startColorBlue": 0.25, "startColorAlpha": 1.0,
               "finishColorRed": 0.0, "finishColorAlpha": 0.5, "startColorVarianceAlpha": 0.5}
    gravity = dict(colours, maxParticles=50, particleLifespan=2.0, particleLifespanVariance=0.5, duration=-1.0,
                   emitterType=0, gravityx=3.0, gravityy=-9.5, speed=40.0, speedVariance=10.0, angle=90.0,
                   angleVariance=30.0, radialAcceleration=-5.0, tangentialAcceleration=2.0, startParticleSize=8.0,
                   finishParticleSize=-1.0, rotationStart=10.0, rotationEndVariance=90.0, rotationIsDir=True,
                   sourcePositionx=32.0, sourcePositiony=32.0, sourcePositionVariancex=8.0,
                   textureFileName="fire.png", blendFuncSource=770, blendFuncDestination=1)
    radius = dict(colours, configName="designer", maxParticles=30, particleLifespan=1.5, duration=2.0,
                  emitterType=1, maxRadius=12.7, maxRadiusVariance=2.0, minRadius=3.9, minRadiusVariance=1.0,
                  rotatePerSecond=180.0, rotatePerSecondVariance=45.0, blendFuncSource=770.9,
                  startParticleSize=4.0, finishParticleSize=12.0, finishParticleSizeVariance=2.0,
                  textureFileName="images/fire.png", yCoordFlipped=-1)
    embedded = dict(gravity, textureFileName="",
                    textureImageData=base64.b64encode(gzip.compress(_tiny_png(), mtime=0)).decode())
    return {"gravity.plist": _plist(gravity), "radius.plist": _plist(radius), "embedded.plist": _plist(embedded),
            "short-lived.plist": _plist(dict(gravity, maxParticles=700, particleLifespan=0.05, duration=0.1))}


def property_list_seeds():
    """Property lists of each form, and binary ones whose arrays share their objects: an array
    named 40 times whose items are one string named 40 times (1,600 copies as built)."""
    word = "x" * 1000
    inner = [word] * 40
    sheet = {"frames": {"a": {"frame": "{{0,0},{2,2}}", "rotated": False}}, "metadata": {"format": 2}}
    return {
        "sheet.xml": plistlib.dumps(sheet),
        "sheet.bin": plistlib.dumps(sheet, fmt=plistlib.FMT_BINARY),
        "shared.bin": plistlib.dumps({"frames": [inner] * 40}, fmt=plistlib.FMT_BINARY),
        "text.plist": b'{ frames = { a = { frame = "{{0,0},{2,2}}"; }; }; list = (1, 2, "three"); }',
    }


# == Studio timelines and editor node files ===================================================

def timeline_seeds():
    frames = lambda *items: ",".join(items)
    action = ('{"action": {"duration": 30, "speed": 1.0, "timelines": ['
              '{"frameType": "PositionFrame", "actionTag": 2, "frames": [%s]},'
              '{"frameType": "EventFrame", "actionTag": 2, "frames": [%s]},'
              '{"frameType": "ColorFrame", "actionTag": 3, "frames": [%s]}]}}'
              % (frames('{"frameIndex": 0, "x": 1, "y": 2, "tween": true}', '{"frameIndex": 10, "x": 5}'),
                 frames('{"frameIndex": 0, "value": "a"}', '{"frameIndex": 4, "value": "b"}'),
                 frames('{"frameIndex": 2, "alpha": 10, "red": 300}')))
    return {"json": action.encode()}


def xml_node_file_seeds():
    animation = ('<Animation Duration="20" Speed="1.0">'
                 '<Timeline ActionTag="2" FrameType="VisibleFrame">'
                 '<BoolFrame FrameIndex="0" Tween="True" Value="True"/></Timeline>'
                 '<Timeline ActionTag="2" FrameType="ColorFrame">'
                 '<ColorFrame FrameIndex="1" Alpha="9"><Color R="1" G="2" B="3"/></ColorFrame></Timeline>'
                 '<Timeline ActionTag="2" FrameType="TextureFrame"><TextureFrame FrameIndex="2">'
                 '<TextureFile Path="a.png" Type="PlistSubImage" Plist="a.plist"/></TextureFrame></Timeline>'
                 '</Animation>')
    tree = ('<ObjectData Name="root" ctype="GameNodeObjectData"><Size X="10" Y="10"/><Children>'
            '<AbstractNodeData Name="s" ActionTag="2" ctype="SpriteObjectData">'
            '<FileData Type="Normal" Path="s.png"/></AbstractNodeData>'
            '<AbstractNodeData Name="p" ctype="ProjectNodeObjectData"><FileData Path="inner.csd"/></AbstractNodeData>'
            '<AbstractNodeData Name="n"><Position X="1" Y="2"/><Children/></AbstractNodeData>'
            '</Children></ObjectData>')
    game_file = lambda body: ('<GameFile><Content ctype="GameProjectContent"><Content>%s</Content></Content>'  # noqa: E731
                              '</GameFile>' % body).encode()
    # Nodes whose custom class names a reader of another family, each kind of node twice.
    widget = "".join('<AbstractNodeData Name="w%d" CustomClassName="%s" ctype="%sObjectData">'
                     '<FileData Type="Normal" Path="s.png"/></AbstractNodeData>' % (i, custom, kind)
                     for i, (kind, custom) in enumerate([("Sprite", "Widget"), ("Text", "Widget"),
                                                         ("Panel", "Widget"), ("Button", "Sprite"),
                                                         ("Sprite", "Widget"), ("Text", "Button")]))
    widgets = '<ObjectData Name="root" ctype="GameNodeObjectData"><Children>%s</Children></ObjectData>' % widget
    # The file embedding itself by other spellings (D leads back to its folder), each twice.
    embed = "".join('<AbstractNodeData Name="p%d" ctype="ProjectNodeObjectData"><FileData Path="%s"/>'
                    '</AbstractNodeData>' % (i, path)
                    for i, path in enumerate(["self.csd", "D/self.csd", "D//self.csd", "./self.csd",
                                              "D/./self.csd", "D/D/self.csd"] * 2))
    embeds = '<ObjectData Name="root" ctype="GameNodeObjectData"><Children>%s</Children></ObjectData>' % embed
    # Plain nodes nested deeper than any tree a studio writes.
    deep = ('<ObjectData Name="root" ctype="GameNodeObjectData">'
            + '<Children><AbstractNodeData Name="n">' * 300 + '</AbstractNodeData></Children>' * 300
            + '</ObjectData>')
    return {"scene": game_file(animation + tree), "custom-widget": game_file(widgets),
            "embeds-itself-spelt-otherwise": game_file(embeds), "deep": game_file(deep)}


# == Studio node files (FlatBuffers) ============================================================

class _FlatBuffer:
    """A FlatBuffers buffer written front to back: each table's vtable just before it, what a
    table refers to after it. A table is {field id: (kind, value)} with kinds "i" int32, "b" ubyte
    or bool, "f" float, "s" string, "t" table, "vs" vector of strings, "vt" vector of tables,
    "P" two floats, "Q" four floats, "C" four bytes."""

    _inline = {"i": (4, 4), "b": (1, 1), "f": (4, 4), "s": (4, 4), "t": (4, 4), "vs": (4, 4), "vt": (4, 4),
               "P": (8, 4), "Q": (16, 4), "C": (4, 1)}

    def __init__(self, root):
        self.buf = bytearray(4)
        # A table given as the same dict again is written once and shared, as FlatBuffers allows,
        # wherever the reference can point forward to it.
        self.written = {}
        struct.pack_into("<I", self.buf, 0, self._table(root))

    def _align(self, n):
        self.buf += b"\x00" * (-len(self.buf) % n)

    def _table(self, fields):
        layout, size = {}, 4
        for fid in sorted(fields):
            width, align = self._inline[fields[fid][0]]
            size += -size % align
            layout[fid] = size
            size += width
        size += -size % 4
        self._align(2)
        slots = (max(fields) + 1) if fields else 0
        # The table starts 4-aligned right after its vtable.
        vtable = struct.pack("<HH", 4 + 2 * slots, size) + b"".join(
            struct.pack("<H", layout.get(i, 0)) for i in range(slots))
        pad = -(len(self.buf) + len(vtable)) % 4
        self.buf += b"\x00" * pad
        vtable_at = len(self.buf)
        self.buf += vtable
        at = len(self.buf)
        self.buf += struct.pack("<i", at - vtable_at) + b"\x00" * (size - 4)
        later = []
        for fid, (kind, value) in fields.items():
            where = at + layout[fid]
            if kind == "i":
                struct.pack_into("<i", self.buf, where, value)
            elif kind == "b":
                struct.pack_into("<B", self.buf, where, int(value))
            elif kind == "f":
                struct.pack_into("<f", self.buf, where, value)
            elif kind == "P":
                struct.pack_into("<2f", self.buf, where, *value)
            elif kind == "Q":
                struct.pack_into("<4f", self.buf, where, *value)
            elif kind == "C":
                struct.pack_into("<4B", self.buf, where, *value)
            else:
                later.append((where, kind, value))
        for where, kind, value in later:
            struct.pack_into("<I", self.buf, where, self._object(kind, value, where) - where)
        return at

    def _object(self, kind, value, where):
        if kind == "t" and self.written.get(id(value), -1) > where:
            return self.written[id(value)]
        if kind == "s":
            self._align(4)
            at = len(self.buf)
            self.buf += struct.pack("<I", len(value.encode())) + value.encode() + b"\x00"
            return at
        if kind == "t":
            at = self._table(value)
            self.written[id(value)] = at
            return at
        self._align(4)
        at = len(self.buf)
        self.buf += struct.pack("<I", len(value)) + b"\x00" * (4 * len(value))
        for i, item in enumerate(value):
            slot = at + 4 + 4 * i
            struct.pack_into("<I", self.buf, slot, self._object("s" if kind == "vs" else "t", item, slot) - slot)
        return at


def _gsb_options(name, tag=0, action_tag=0, callback=None):
    options = {0: ("s", name), 1: ("i", action_tag), 2: ("P", (0, 0)), 6: ("i", tag), 7: ("P", (3, 4)),
               8: ("P", (1, 1)), 9: ("P", (0.5, 0.5)), 10: ("C", (255, 200, 100, 50)), 11: ("P", (20, 10))}
    if callback:
        options[18], options[19] = ("s", "Click"), ("s", callback)
    return options


def _gsb_resource(path, plist="", kind=0):
    return {0: ("s", path), 1: ("s", plist), 2: ("i", kind)}


def _gsb_node(classname, options, children=(), custom=None):
    record = {0: ("s", classname), 1: ("vt", list(children)), 2: ("t", {0: ("t", options)})}
    if custom is not None:
        record[3] = ("s", custom)
    return record


def _gsb_file(tree, textures=(), action=None):
    root = {0: ("vs", list(textures)), 1: ("vs", []), 2: ("t", tree)}
    if action:
        root[3] = ("t", action)
    return bytes(_FlatBuffer(root).buf)


def node_file_seeds():
    """Node files with a node of each reader family: sprite, button, text, loading bar, layout
    with a child, sound holder, an embedded file (the input itself, for the loader target), a
    custom class, and an action with position and event timelines; and a chain of nested nodes
    deeper than the verifier takes."""
    widget = lambda name, tag: _gsb_options(name, tag, callback="onTap")  # noqa: E731
    children = [
        _gsb_node("Sprite", {0: ("t", _gsb_options("hero", 1, 2)), 1: ("t", _gsb_resource("hero.png"))}),
        _gsb_node("Button", {0: ("t", widget("ok", 2)), 1: ("t", _gsb_resource("n.png")),
                             2: ("t", _gsb_resource("p.png")), 3: ("t", _gsb_resource("d.png")),
                             4: ("t", _gsb_resource("")), 5: ("s", "OK"), 6: ("s", "Arial"), 7: ("i", 12),
                             8: ("C", (255, 0, 0, 0)), 9: ("Q", (1, 1, 2, 2)), 10: ("P", (30, 10)),
                             11: ("b", 1)}),
        _gsb_node("Text", {0: ("t", widget("caption", 3)), 1: ("t", _gsb_resource("")), 2: ("s", "Arial"),
                           3: ("i", 14), 4: ("s", "hello")}),
        _gsb_node("LoadingBar", {0: ("t", widget("bar", 4)), 1: ("t", _gsb_resource("bar.png")), 2: ("i", 40)}),
        _gsb_node("Panel", {0: ("t", widget("panel", 5)), 3: ("C", (255, 10, 20, 30)), 6: ("i", 1)},
                  [_gsb_node("Node", _gsb_options("inner", 6))]),
        _gsb_node("SimpleAudio", {0: ("t", _gsb_options("sound", 7)), 1: ("s", "s"), 3: ("b", 1), 4: ("i", 50),
                                  5: ("t", _gsb_resource("boom.wav"))}),
        _gsb_node("ProjectNode", {0: ("t", _gsb_options("again", 8)), 1: ("s", "self.gsb")}),
        _gsb_node("Node", _gsb_options("custom", 9, 12345), custom="Button"),
    ]
    point = lambda index, x: {5: ("t", {0: ("i", index), 2: ("P", (x, 0))})}  # noqa: E731
    event = lambda index, text: {3: ("t", {0: ("i", index), 2: ("s", text)})}  # noqa: E731
    action = {0: ("i", 20), 1: ("f", 1.0), 2: ("vt", [
        {0: ("s", "PositionFrame"), 1: ("i", 2), 2: ("vt", [point(0, 1), point(10, 5)])},
        {0: ("s", "EventFrame"), 1: ("i", 2), 2: ("vt", [event(0, "go"), event(5, "stop")])}])}
    scene = _gsb_file(_gsb_node("Node", _gsb_options("root"), children), ["sheet.plist"], action)
    deep = _gsb_node("Node", _gsb_options("leaf"))
    sys.setrecursionlimit(max(sys.getrecursionlimit(), 20000))  # the writer recurses per level
    for level in range(600):
        deep = _gsb_node("Node", _gsb_options("n"), [deep])
    # One leaf named 30 times by one node named 30 times: 931 nodes from a few hundred bytes.
    leaf = _gsb_node("Text", {0: ("t", _gsb_options("t", 1)), 2: ("s", "Arial"), 3: ("i", 14), 4: ("s", "x")})
    middle = _gsb_node("Node", _gsb_options("m"), [leaf] * 30)
    shared = _gsb_file(_gsb_node("Node", _gsb_options("root"), [middle] * 30))
    # One particle list and one map, each named by eight nodes.
    things = [_gsb_node("Particle", {0: ("t", _gsb_options("p")), 1: ("t", _gsb_resource("fire.plist"))}),
              _gsb_node("GameMap", {0: ("t", _gsb_options("g")), 1: ("t", _gsb_resource("map.tmx"))})]
    repeated = _gsb_file(_gsb_node("Node", _gsb_options("root"), [things[0]] * 8 + [things[1]] * 8))
    return {"scene.gsb": scene, "plain.gsb": _gsb_file(_gsb_node("Node", _gsb_options("only"))),
            "deep.gsb": _gsb_file(deep), "shared.gsb": shared, "repeated.gsb": repeated}


# == Older UI files and node-tree JSON files ===================================================

def ui_file_seeds():
    """An old UI file of each era (class readers from 0.2.5.0, the older setters before it), the
    newer one also as a 1.x binary file, plain and packed, and a node-tree JSON file with
    widgets, a nested file, components and an action."""
    children = [{"classname": "Button", "options": {"name": "b", "positionType": 1, "positionPercentX": 0.2}},
                {"classname": "Panel", "options": {"colorType": 2, "backGroundScale9Enable": True}},
                {"classname": "TextField", "options": {"maxLengthEnable": True, "passwordEnable": True}}]
    newer = {"version": "0.3.0.0", "designWidth": 480, "designHeight": 0, "textures": ["ui.plist"],
             "widgetTree": {"classname": "PageView", "options": {"anchorPointX": 0.5}, "children": [
                 {"classname": "ListView", "options": {"gravity": 2}, "children": children},
                 {"classname": "Layout", "options": {"customProperty": "{}"}, "children": children}]},
             "animation": {"actionlist": []}}
    older = {"version": "0.2.4.9", "widgetTree": {"classname": "DragPanel", "options": {"clipAble": True},
             "children": [{"classname": "LabelAtlas", "options": {"stringValue": "1", "charMapFile": "m.png",
                                                                  "itemWidth": 8, "itemHeight": 8,
                                                                  "startCharMap": "0"}},
                          {"classname": "TextButton", "options": {"useMergedTexture": True, "normal": "n"}}]}}
    tree = {"engineVersion": "2.1", "textures": ["a.plist"], "texturesPng": ["a.png"],
            "nodeTree": {"classname": "Node", "options": {"visible": True, "components": [
                {"componentType": "ComAudio", "componentName": "m"}]}, "children": [
                {"classname": "Button", "options": {"classname": "Button", "width": 10, "anchorPointX": 0.5},
                 "children": [{"classname": "Text", "options": {"classname": "Text", "x": 3}}]},
                {"classname": "SubGraph", "options": {"fileName": "tree.ExportJson"}},
                {"classname": "Sprite", "options": {"fileName": "s.png", "flipY": True}}]},
            "action": {"duration": 10, "timelines": []}}
    seeds = {name: json.dumps(doc).encode() for name, doc in
             (("newer.json", newer), ("older.json", older), ("tree.json", tree))}
    seeds["newer.gsb"] = studio_binary(newer)
    seeds["packed.gsb"] = studio_binary(newer, compress=True)
    return seeds


# == Armature JSON files ======================================================================

def armature_json_seeds():
    """An armature file of each data-version regime: frames timed by durations (0.2), by their
    indexes with skew unwrapping (0.5) and with colours (1.1), with displays of every kind,
    easing parameters and a texture with a contour."""

    def armature(version):
        bone = {"name": "body", "parent": "root", "x": 1, "y": 2, "kX": 0.5, "kY": -0.5, "cX": 2,
                "color": {"r": 10, "a": 20},
                "display_data": [{"name": "arm.png", "skin_data": [{"x": 1, "kX": 0.2}]},
                                 {"displayType": 1, "name": "knight"},
                                 {"displayType": 2, "plist": "fire.plist"}, {"displayType": 5}]}
        frames = [{"dr": 4, "fi": 0, "kX": 3.0, "twEP": [0.1, 0.9], "evt": "hit", "color": {"g": 3}},
                  {"dr": 6, "fi": 4, "kX": -3.0, "bd_src": 770, "tweenFrame": False}]
        return {
            "content_scale": 0.5,
            "armature_data": [{"name": "hero", "version": version, "bone_data": [{"name": "root"}, bone]}],
            "animation_data": [{"name": "hero", "mov_data": [
                {"name": "walk", "dr": 10, "sc": 2, "lp": False, "to": 3, "drTW": 10, "twE": 1,
                 "mov_bone_data": [{"name": "body", "dl": 0.5, "frame_data": frames}]}]}],
            "texture_data": [{"name": "arm.png", "width": 8, "height": 4, "pX": 0.5, "pY": 0.5,
                              "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 8, "y": 0}, {"x": 8, "y": 4}]}]}],
            "config_file_path": ["hero0.plist"],
        }

    seeds = {"v%s.json" % v: json.dumps(armature(v)).encode() for v in (0.2, 0.5, 1.1)}
    # A custom easing with fewer parameters than the curve reads, and nesting past any stack.
    short = armature(1.1)
    short["animation_data"][0]["mov_data"][0]["mov_bone_data"][0]["frame_data"][0].update({"twE": -1, "twEP": [0.1, 0.9]})
    seeds["short-easing.json"] = json.dumps(short).encode()
    seeds["deep.json"] = b'{"armature_data": ' + b"[" * 150000 + b"]" * 150000 + b"}"
    # A chain of bones each the child of the one before, with parents misnamed and repeated.
    chain = armature(1.1)
    bones = [{"name": "b0"}] + [{"name": "b%d" % i, "parent": "b%d" % (i - 1)} for i in range(1, 300)]
    bones += [{"name": "loop", "parent": "loop"}, {"name": "stray", "parent": "B0"}, {"name": "b5", "parent": "b7"}]
    chain["armature_data"][0]["bone_data"] = bones
    seeds["bone-chain.json"] = json.dumps(chain).encode()
    # Armatures that show one another through bone displays, five deep, one showing itself.
    nested = armature(1.1)
    nested["armature_data"] = [
        {"name": "hero" if i == 0 else "n%d" % i, "version": 1.1,
         "bone_data": [{"name": "body", "display_data": [{"displayType": 1, "name": "n%d" % (i + 1)},
                                                         {"displayType": 1, "name": "n%d" % (i + 1)}]}]}
        for i in range(5)] + [{"name": "n5", "version": 1.1, "bone_data": [
            {"name": "body", "display_data": [{"displayType": 1, "name": "n5"}]}]}]
    nested["animation_data"] = [{"name": a["name"], "mov_data": [
        {"name": "idle", "dr": 2, "mov_bone_data": [{"name": "body", "frame_data": [{"dr": 2, "fi": 0, "dI": 0}]}]}]}
        for a in nested["armature_data"]]
    seeds["nested-displays.json"] = json.dumps(nested).encode()
    return seeds


# == Armature XML and binary files ============================================================

def armature_xml_seeds():
    """An armature XML file before and from version 2.0: a bone with a parent whose track times
    the child's frames, displays of both kinds, colour transforms, blends, easings and a texture
    with a contour."""
    def document(version):
        return ('<skeleton version="%s"><armatures><armature name="hero"><b name="root"/>'
                '<b name="body" parent="root" z="1"><d name="arm.png"/><d name="knight" isArmature="1"/></b>'
                '</armature></armatures><animations><animation name="hero">'
                '<mov name="walk" dr="12" to="2" drTW="12" lp="1" twE="2">'
                '<b name="body" sc="1" dl="2"><f dr="5" x="1" y="2" kX="170" kY="10" twE="NaN" bd="8" evt="hit">'
                '<colorTransform a="100" aM="0" r="0" rM="50" g="0" gM="0"/></f>'
                '<f dr="3" x="3" ge_x="4" ge_y="5" kX="-170" cX="2" tweenFrame="false" bd="3"/></b>'
                '<b name="root"><f dr="4" x="10" kX="90"/><f dr="8" y="5"/></b></mov></animation></animations>'
                '<TextureAtlas><SubTexture name="arm" pX="5" pY="3" ge_pX="2" ge_pY="1" width="10" height="6">'
                '<con><con_vt x="3" y="4"/><con_vt x="0" y="1"/></con></SubTexture></TextureAtlas></skeleton>'
                % version).encode()
    deep = b"<skeleton>" + b"<armature>" * 20000 + b"</armature>" * 20000 + b"</skeleton>"
    return {"v1.5.xml": document("1.5"), "v2.0.xml": document("2.0"), "deep.xml": deep}


def studio_binary(root, compress=False):
    """A studio 1.x binary file of a document tree: a dict is an object (a list of pairs keeps
    its member order), a list an array, any other value a scalar stored as text."""
    classes, members, nodes, pool = bytearray(), bytearray(), bytearray(16), bytearray()

    def intern(text):
        at = len(pool)
        pool.extend(text.encode() + b"\0")
        return at

    def pairs(node):
        return node if isinstance(node, list) and node and isinstance(node[0], tuple) else None

    def code(node):
        if isinstance(node, dict) or pairs(node) is not None:
            return 3
        if isinstance(node, list):
            return 4
        if node is None:
            return 0
        if isinstance(node, bool):
            return 2 if node else 1
        return 6 if isinstance(node, (int, float)) else 5

    def text(node):
        if isinstance(node, bool):
            return "1" if node else "0"
        return "" if node is None or isinstance(node, (dict, list)) else str(node)

    def record(slot, cls, member, count, value, children):
        nodes[slot * 16:slot * 16 + 16] = struct.pack("<hhB3xII", cls, member, count, value, children)

    def reserve(count):
        first = len(nodes) // 16
        nodes.extend(bytes(16 * count))
        return first

    def fill_members(node):
        items = pairs(node) or list(node.items())
        cls = len(classes) // 12
        classes.extend(struct.pack("<III", 0, intern("Data"), len(members)))
        for name, value in items:
            members.extend(struct.pack("<B3xI", ord("N") + code(value), intern(name)))
        first = reserve(len(items))
        for i, (_, value) in enumerate(items):
            fill(first + i, cls, i, value)
        return cls, first * 16, len(items)

    def fill_elements(node):
        first = reserve(len(node))
        for i, value in enumerate(node):
            fill(first + i, -1, -1, value)
        return first * 16

    def fill(slot, cls, member, node):
        value = intern(text(node))
        kind = code(node)
        if kind == 3:
            own, children, count = fill_members(node)
            record(slot, cls if member >= 0 else own, member, count, value, children)
        elif kind == 4:
            record(slot, cls, member, len(node), value, fill_elements(node))
        elif member >= 0:
            record(slot, cls, member, 0, value, 0)
        else:
            record(slot, -1, 0, kind, value, intern(""))

    fill(0, -1, -1, root)
    body = bytes(classes + members + nodes + pool)
    header = bytearray(88)
    struct.pack_into("<I", header, 64, len(body))
    struct.pack_into("<III", header, 76, len(classes), len(classes) + len(members),
                     len(classes) + len(members) + len(nodes))
    if compress:
        body = zlib.compress(body, 9)
        struct.pack_into("<I", header, 68, len(body))
    return bytes(header) + body


def armature_binary_seeds():
    """Armature files in the studio 1.x binary form, plain and compressed: animations placed
    before and after the armature, versions on both sides of every threshold, displays of
    every kind, colours by position, easing parameters and a contour."""
    def document(version, animations_first):
        color = [("a", 9), ("r", 8), ("g", 7), ("b", 6)]
        bone = [("x", 1), ("y", 2), ("kX", 0.5), ("color", color), ("name", "body"), ("parent", "root"),
                ("display_data", [[("name", "arm.png"), ("displayType", 0), ("skin_data", [[("x", 1), ("kY", 2)]])],
                                  [("name", "knight"), ("displayType", 1)],
                                  [("name", ""), ("displayType", 2), ("plist", "fire.plist")],
                                  [("name", "odd"), ("kind", 1)]])]
        armature = [("strVersion", str(version)), ("version", version), ("name", "hero"),
                    ("bone_data", [[("name", "root")], bone])]
        frames = [[("dr", 4), ("fi", 0), ("kX", 3.0), ("color", color), ("twEP", [0.1, 0.9]), ("evt", "hit")],
                  [("dr", 6), ("fi", 4), ("kX", -3.0), ("tweenFrame", "0"), ("bd_src", 770)]]
        animation = [("name", "hero"), ("mov_data", [[("name", "walk"), ("lp", "1"), ("dr", 10), ("sc", 2),
                                                      ("mov_bone_data", [[("name", "body"), ("dl", 0.5),
                                                                          ("frame_data", frames)]])]])]
        texture = [("name", "arm"), ("width", 8), ("pY", 0.5),
                   ("contour_data", [[("vertex", [[("x", 0), ("y", 0)], [("x", 8), ("y", 4)]])]])]
        sections = [("armature_data", [armature]), ("animation_data", [animation])]
        if animations_first:
            sections.reverse()
        return [("content_scale", 0.5)] + sections + [("texture_data", [texture]),
                                                     ("config_file_path", ["hero0.plist"])]

    seeds = {}
    for version in (0.2, 0.5, 1.1):
        seeds["v%s.gsb" % version] = studio_binary(document(version, False))
        seeds["v%s-zlib.gsb" % version] = studio_binary(document(version, False), compress=True)
    seeds["animations-first.gsb"] = studio_binary(document(1.1, True))
    return seeds


# == Studio scene files ========================================================================

def scene_seeds():
    """A scene with nested game objects, every kind of component record and triggers, as JSON and
    in the 1.x binary form (plain and compressed)."""

    def component(classname, path, resource_type=0, **extra):
        record = {"classname": classname, "fileData": {"path": path, "resourceType": resource_type}}
        record.update(extra)
        return record

    child = {"classname": "GENode", "name": "hero", "objecttag": 1, "x": 2.5, "y": 3, "visible": 0, "zorder": 2,
             "scalex": 0.5, "scaley": 2, "rotation": 30,
             "components": [component("GESprite", "hero.png"), component("GEComAudio", "hit.wav", name="hit"),
                            component("GEArmature", "hero.ExportJson", selectedactionname="walk"),
                            component("GUIComponent", "ui.json"), {"classname": "GEComController"},
                            component("GESprite", "hero_0.png", 1, plistFile="sheet.plist")],
             "gameobjects": [{"classname": "GENode", "objecttag": 7}]}
    scene = {"classname": "GENode", "name": "root", "CanvasSize": {"_width": 960, "_height": 640},
             "components": [component("GEComAttribute", "stats.json"),
                            component("GEBackgroundAudio", "theme.mp3", loop=1)],
             "gameobjects": [child, None],
             "Triggers": [{"id": 1, "conditions": [{"classname": "C", "dataitems": [{"key": "k", "value": 2}]}],
                           "actions": [{"classname": "A"}], "events": [{"id": 7}, {"id": -1}]}]}

    def pad(members, position):
        while len(members) < position:
            members.append(("pad%d" % len(members), ""))
        return members

    def record(classname, path, file_at=4, name=""):
        members = pad([("__type", "x"), ("classname", classname), ("name", name)], file_at)
        return members + [("fileData", [("path", path), ("plistFile", ""), ("resourceType", 0)]), ("loop", 1)]

    inner = pad([("__type", "x"), ("classname", "GENode"), ("objecttag", 7)], 12) + [("gameobjects", []),
                                                                                     ("components", [])]
    hero = pad([("__type", "x"), ("classname", "GENode"), ("name", "hero"), ("objecttag", 1), ("x", 2.5),
                ("scaley", "0.123456789"), ("visible", 0)], 12)
    hero += [("gameobjects", [inner]),
             ("components", [record("GESprite", "hero.png"), record("GEComAudio", "hit.wav", name="hit"),
                             record("GEArmature", "hero.gsb"), [("__type", "x"), ("classname", "GEComController")]])]
    trigger = [("id", 1), ("conditions", [[("classname", "C"), ("dataitems", [[("key", "k"), ("value", 2)]])]]),
               ("actions", [[("classname", "A")]]), ("events", [[("id", 7)], [("id", -1)]])]
    root = pad([("__type", "x"), ("name", "root"), ("objecttag", 3)], 11) + [("gameobjects", [hero])]
    root = pad(root, 13) + [("Triggers", [trigger])]
    root = pad(root, 15) + [("components", [record("GEComAttribute", "stats.json", file_at=3)])]
    return {"scene.json": json.dumps(scene).encode(), "scene.gsb": studio_binary(root),
            "scene-zlib.gsb": studio_binary(root, compress=True)}


# == Skeleton kit files =======================================================================

def spine_seeds():
    """A skeleton with every attachment kind and timeline, two animations to crossfade, and a
    two-page atlas."""
    skeleton = (
        '{"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10, "x": 2, "rotation": 30}],'
        ' "slots": [{"name": "a", "bone": "arm", "attachment": "r", "color": "ff8000ff"},'
        ' {"name": "b", "bone": "root", "attachment": "k", "additive": true}],'
        ' "skins": {"default": {"a": {"r": {"width": 4, "height": 2},'
        ' "m": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 1, 0, 0, 1]}},'
        ' "b": {"k": {"type": "skinnedmesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2],'
        ' "vertices": [1, 0, 0, 0, 1, 2, 0, 1, 0, 0.5, 1, 1, 0, 0.5, 1, 1, 0, 1, 1]},'
        ' "h": {"type": "boundingbox", "vertices": [0, 0, 1, 0, 1, 1]}}}},'
        ' "events": {"e": {"int": 1, "float": 0.5, "string": "s"}},'
        ' "animations": {"walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]},'
        ' {"time": 1, "angle": 90}], "translate": [{"time": 0.5, "x": 1, "y": 2, "curve": "stepped"}]}},'
        ' "slots": {"a": {"color": [{"time": 0, "color": "ffffff00"}], "attachment": [{"time": 0.5, "name": null}]}},'
        ' "events": [{"time": 0.25, "name": "e"}],'
        ' "draworder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 1}]}]},'
        ' "idle": {"bones": {"root": {"scale": [{"time": 0}, {"time": 2, "x": 2, "y": 0.5}]}}}}}')
    atlas = (
        "\nparts.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "r\n  rotate: false\n  xy: 2, 2\n  size: 20, 24\n  orig: 22, 24\n  offset: 1, 0\n  index: -1\n"
        "\nmore.png\nsize: 32,32\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
        "k\n  rotate: true\n  xy: 0, 0\n  size: 8, 16\n  orig: 8, 16\n  offset: 0, 0\n  index: 3\n")
    # Keys in forms of newer editors (a numeric curve with c2 to c4, a rotate given by "value"),
    # and nesting past any stack.
    newer = ('{"bones": [{"name": "root"}], "animations": {"turn": {"bones": {"root": {'
             '"rotate": [{"time": 0, "angle": 10}, {"time": 0.5, "value": 45}, {"time": 1, "angle": 30}],'
             '"translate": [{"time": 0, "x": 1, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1}, {"time": 1, "x": 2}]}}}}}')
    deep = b'{"bones": ' + b"[" * 150000 + b"]" * 150000 + b"}"
    # A chain of bones, many bones on one parent, a bone named twice and a parent named wrongly.
    chain = json.dumps({"bones": [{"name": "root"}] + [{"name": "b%d" % i, "parent": "root" if i == 0 else
                                                        "b%d" % (i - 1), "length": 1} for i in range(300)],
                        "slots": [{"name": "a", "bone": "b299", "attachment": "r"}],
                        "skins": {"default": {"a": {"r": {"width": 4, "height": 4}}}},
                        "animations": {"bend": {"bones": {"b%d" % i: {"rotate": [{"time": 0, "angle": 0},
                                                                                 {"time": 1, "angle": 3}]}
                                                          for i in range(0, 300, 7)}}}})
    flat = json.dumps({"bones": [{"name": "root"}] + [{"name": "b%d" % i, "parent": "root"} for i in range(300)]})
    misnamed = json.dumps({"bones": [{"name": "root"}, {"name": "root"}, {"name": "arm", "parent": "Root"}],
                           "slots": [{"name": "a", "bone": "arm", "attachment": "missing"}]})
    return {"skeleton.json": skeleton.encode(), "parts.atlas": atlas.encode(), "newer.json": newer.encode(),
            "deep.json": deep, "chain.json": chain.encode(), "flat.json": flat.encode(),
            "misnamed.json": misnamed.encode()}


# == Builder documents ==========================================================================

def _gebi_code(v):
    """Bit-coded v >= 1: n zero bits, a one, the n low bits of v; bits fill a byte from its bit 0."""
    n = v.bit_length() - 1
    bits = [0] * n + [(v >> i) & 1 for i in range(n, -1, -1)]
    return bytes(sum(b << j for j, b in enumerate(bits[i:i + 8])) for i in range(0, len(bits), 8))


def _gebi_u(v):
    return _gebi_code(v + 1)


def _gebi_s(v):
    return _gebi_code(2 * v + 1 if v >= 0 else -2 * v)


def _gebi_f(v):
    return {0.0: b"\x00", 1.0: b"\x01", -1.0: b"\x02", 0.5: b"\x03"}.get(v) or b"\x05" + struct.pack("<f", v)


def builder_seeds():
    """A document with a sequence (callback and sound keyframes), an animated root, properties of
    several types and two children; and the smallest document."""
    strings = ["GENode", "intro", "onEnd", "boom.wav", "opacity", "position", "alpha", "GELayer", "tag", "title"]
    ref = lambda text: _gebi_u(strings.index(text))  # noqa: E731
    table = _gebi_u(len(strings)) + b"".join(struct.pack(">H", len(t)) + t.encode() for t in strings)
    sequences = (_gebi_u(1) + _gebi_f(2.5) + ref("intro") + _gebi_u(0) + _gebi_s(-1)
                 + _gebi_u(1) + _gebi_f(0.25) + ref("onEnd") + _gebi_u(1)
                 + _gebi_u(1) + _gebi_f(0.5) + ref("boom.wav") + _gebi_f(1.0) + _gebi_f(0.0) + _gebi_f(1.0)
                 + _gebi_s(0))
    channels = (_gebi_u(1) + _gebi_u(0) + _gebi_u(1) + ref("opacity") + _gebi_u(12) + _gebi_u(2)
                + _gebi_f(0.0) + _gebi_u(2) + _gebi_f(2.0) + b"\x00" + _gebi_f(1.0) + _gebi_u(1) + b"\xff")
    properties = (_gebi_u(2) + _gebi_u(1)
                  + _gebi_u(0) + ref("position") + b"\x00" + _gebi_f(3.0) + _gebi_f(4.0) + _gebi_u(1)
                  + _gebi_u(12) + ref("opacity") + b"\x00" + b"\x80"
                  + _gebi_u(7) + ref("alpha") + b"\x00" + _gebi_f(0.75))
    child = lambda cls, tag: (ref(cls) + _gebi_u(1) + ref("title") + _gebi_u(0) + _gebi_u(1) + _gebi_u(0)  # noqa: E731
                              + _gebi_u(6) + ref("tag") + b"\x00" + _gebi_s(tag) + _gebi_u(0))
    root = (ref("GENode") + _gebi_u(0) + channels + properties + _gebi_u(2)
            + child("GENode", 1) + child("GELayer", -2))
    header = b"ibeg" + _gebi_u(5) + b"\x00"
    minimal = header + _gebi_u(1) + struct.pack(">H", 6) + b"GENode" + _gebi_u(0) + _gebi_s(-1) + b"\x01" * 6
    # The fuzz target keeps the input as "self.gebi" beside the document: a placeholder naming
    # "self" embeds the document in itself.
    names = ["GENode", "GEBFile", "gebFile", "self"]
    small = lambda words: _gebi_u(len(words)) + b"".join(struct.pack(">H", len(t)) + t.encode() for t in words)  # noqa: E731
    placeholder = (_gebi_u(1) + _gebi_u(0) + _gebi_u(0) + _gebi_u(1) + _gebi_u(0)
                   + _gebi_u(23) + _gebi_u(2) + b"\x00" + _gebi_u(3) + _gebi_u(0))
    embedding = (header + small(names) + _gebi_u(0) + _gebi_s(-1)
                 + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(1) + placeholder)
    # Node records nested beyond the reader's limit.
    level = _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0)
    deep = (header + _gebi_u(1) + struct.pack(">H", 6) + b"GENode" + _gebi_u(0) + _gebi_s(-1)
            + (level + _gebi_u(1)) * 400 + level + _gebi_u(0))
    # The document naming itself in other spellings, each twice (D leads back to the folder), and
    # a second kind of placeholder nested inside a layer.
    spellings = ["self", "D/self", "D//self", "D///self", "./self", "D/./self", "D/D/self"]
    names = ["GENode", "GEBFile", "gebFile", "GELayer"] + spellings
    named = lambda i: (_gebi_u(1) + _gebi_u(0) + _gebi_u(0) + _gebi_u(1) + _gebi_u(0)  # noqa: E731
                       + _gebi_u(23) + _gebi_u(2) + b"\x00" + _gebi_u(i) + _gebi_u(0))
    placeholders = [named(4 + i) for i in range(len(spellings))] * 2
    layer = _gebi_u(3) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(2) + named(5) + named(6)
    spelt = (header + small(names) + _gebi_u(0) + _gebi_s(-1)
             + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0) + _gebi_u(0)
             + _gebi_u(len(placeholders) + 1) + b"".join(placeholders) + layer)
    return {"scene.gebi": header + table + sequences + root, "minimal.gebi": minimal,
            "embeds-itself.gebi": embedding, "deep.gebi": deep, "embeds-itself-spelt-otherwise.gebi": spelt}


# == 3D model files ==============================================================================

class _C3b:
    """Little-endian values of a binary model file, built in order."""

    def __init__(self):
        self.data = b""

    def u8(self, v):
        self.data += struct.pack("<B", v)
        return self

    def u16(self, *values):
        self.data += struct.pack("<%dH" % len(values), *values)
        return self

    def u32(self, *values):
        self.data += struct.pack("<%dI" % len(values), *values)
        return self

    def f32(self, *values):
        self.data += struct.pack("<%df" % len(values), *values)
        return self

    def str(self, text):
        return self.u32(len(text)).raw(text.encode())

    def mat(self, tx=0.0, ty=0.0, tz=0.0):
        """Column-major: the identity with a translation."""
        return self.f32(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1)

    def raw(self, data):
        self.data += data
        return self


def c3b_file(minor, sections):
    """Identifier, version 0.minor, the reference table (id, type, offset) and the sections."""
    offset = 4 + 2 + 4 + sum(4 + len(sid) + 8 for sid, _, _ in sections)
    head = _C3b().raw(b"C3B\0").u8(0).u8(minor).u32(len(sections))
    for sid, kind, body in sections:
        head.str(sid).u32(kind, offset)
        offset += len(body.data)
    return head.data + b"".join(body.data for _, _, body in sections)


C3B_NODES, C3B_ANIMATION, C3B_MATERIALS, C3B_MESHES, C3B_SKIN = 2, 3, 16, 34, 36

# A skinned triangle: position, blend weights and blend indices per vertex.
_SKINNED_VERTICES = [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                     1, 0, 0, 0.5, 0.5, 0, 0, 0, 1, 0, 0,
                     0, 2, 0, 0, 1, 0, 0, 1, 0, 0, 0]


def _skinned_c3b():
    mesh = _C3b().u32(1).u32(3)
    for size, name in ((3, "VERTEX_ATTRIB_POSITION"), (4, "VERTEX_ATTRIB_BLEND_WEIGHT"),
                       (4, "VERTEX_ATTRIB_BLEND_INDEX")):
        mesh.u32(size).str("GL_FLOAT").str(name)
    mesh.u32(len(_SKINNED_VERTICES)).f32(*_SKINNED_VERTICES)
    mesh.u32(2).str("body").u32(3).u16(0, 1, 2).str("none").u32(0)
    materials = _C3b().u32(1).str("skin").f32(*([0.5] * 14)).u32(1)
    materials.str("t0").str("body.png").f32(0, 0, 1, 1).str("DIFFUSE").str("REPEAT").str("CLAMP")
    nodes = _C3b().u32(2)
    nodes.str("model").u8(0).mat(1, 2, 3).u32(1).str("body").str("skin").u32(2)
    nodes.str("hip").mat(0, -1).str("knee").mat(0, -2).u32(1).u32(2, 0, 1).u32(0)
    nodes.str("hip").u8(1).mat(0, 1).u32(0).u32(1)
    nodes.str("knee").u8(0).mat(0, 1).u32(0).u32(0)
    animation = _C3b().str("walk").f32(2).u32(2)
    animation.str("hip").u32(2)
    animation.f32(0).u8(7).f32(0, 0, 0, 1, 1, 1, 1, 0, 0, 0)
    animation.f32(1).u8(5).f32(0, 0, 1, 0, 3, 2, 1)
    animation.str("knee").u32(3)
    animation.f32(0).u8(1).f32(0, 0, 0, 1).f32(0.5).u8(2).f32(2, 2, 2).f32(1).u8(4).f32(0, 1, 0)
    skin = _C3b().str("skin").mat().u32(2).str("hip").mat(0, -1).str("knee").mat(0, -2)
    skin.str("hip").mat(0, 1).u32(1).str("knee").str("hip").mat(0, 1)
    return c3b_file(5, [("mesh", C3B_MESHES, mesh), ("mat", C3B_MATERIALS, materials),
                        ("nodes", C3B_NODES, nodes), ("skin", C3B_SKIN, skin),
                        ("walkanimation", C3B_ANIMATION, animation)])


def _old_c3b():
    """The first layouts: one mesh of (usage, size) attributes, texture paths, a skin whose links
    make the skeleton, and unflagged keys carrying every channel."""
    mesh = _C3b().u32(2).u32(0, 3).u32(4, 4).u32(14).f32(0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0.5, 0.5, 0)
    mesh.u32(3).u16(0, 1, 0)
    paths = _C3b().u32(2).str("a.png").str("b.png")
    skin = _C3b().str("skin").mat().u32(2).str("hip").mat(1).str("knee").mat(2)
    skin.str("root").mat(0, 9).u32(2).str("hip").str("root").mat(0, 1).str("knee").str("hip").mat(0, 2)
    animation = _C3b().str("walk").f32(1).u32(1).str("hip").u32(2)
    animation.f32(0).f32(0, 0, 0, 1, 1, 1, 1, 0, 0, 0).f32(1).f32(0, 1, 0, 0, 2, 2, 2, 4, 5, 6)
    return c3b_file(2, [("m", C3B_MESHES, mesh), ("t", C3B_MATERIALS, paths), ("s", C3B_SKIN, skin),
                        ("a", C3B_ANIMATION, animation)])


def _counted_c3b():
    """Two counted animations with unflagged keys, the later one named."""
    animation = _C3b().u32(2)
    for name, x in (("idle", 1), ("walk", 2)):
        animation.str(name).f32(1).u32(1).str("hip").u32(2)
        animation.f32(0).f32(0, 0, 0, 1, 1, 1, 1, 0, 0, 0).f32(1).f32(0, 0, 1, 0, 1, 1, 1, x, 0, 0)
    skin = _C3b().str("skin").mat().u32(1).str("hip").mat().str("hip").mat().u32(0)
    return c3b_file(3, [("s", C3B_SKIN, skin), ("a", C3B_ANIMATION, animation)])


_IDENTITY = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]


def _skinned_c3t():
    document = {
        "version": "0.5",
        "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
                                   {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_WEIGHT"},
                                   {"size": 4, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_BLEND_INDEX"}],
                    "vertices": _SKINNED_VERTICES,
                    "parts": [{"id": "body", "indices": [0, 1, 2]}, {"id": "none", "indices": []}]}],
        "materials": [{"id": "skin", "textures": [{"id": "t0", "filename": "body.png", "type": "DIFFUSE",
                                                   "wrapModeU": "REPEAT", "wrapModeV": "CLAMP"}]}],
        "nodes": [{"id": "model", "skeleton": False, "transform": _IDENTITY,
                   "parts": [{"meshpartid": "body", "materialid": "skin",
                              "bones": [{"node": "hip", "transform": _IDENTITY},
                                        {"node": "knee", "transform": _IDENTITY}]}]},
                  {"id": "hip", "skeleton": True, "transform": _IDENTITY,
                   "children": [{"id": "knee", "transform": _IDENTITY}]}],
        "skin": [{"bones": [{"node": "hip", "bindshape": _IDENTITY}, {"node": "knee", "bindshape": _IDENTITY}]},
                 {"id": "hip", "tansform": _IDENTITY, "children": [{"id": "knee", "tansform": _IDENTITY}]}],
        "animations": [{"id": "idle", "length": 1, "bones": []},
                       {"id": "walk", "length": 2, "bones": [
                           {"boneId": "hip", "keyframes": [
                               {"keytime": 0, "translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
                               {"keytime": 1, "translation": [1, 2, 3], "rotation": [0, 0, 1, 0], "scale": [2, 2, 2]}]},
                           {"boneId": "knee", "keyframes": [{"keytime": 0.5, "rotation": [0, 1, 0, 0]}]}]}],
    }
    return json.dumps(document).encode()


def _old_c3t():
    """The oldest JSON layout: a version array, one mesh body, a base texture and a skin hierarchy."""
    document = {
        "version": [1, 2],
        "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
                  "body": [{"vertexsize": 9, "vertices": [0, 0, 0, 1, 0, 0, 0, 1, 0], "indexnum": 3,
                            "indices": [0, 1, 2]}]}],
        "material": [{"base": [{"filename": "skin.png"}]}],
        "skin": [{"bones": [{"node": "hip", "bindshape": _IDENTITY}, {"node": "knee", "bindshape": _IDENTITY}]},
                 {"id": "root", "tansform": _IDENTITY,
                  "children": [{"id": "hip", "tansform": _IDENTITY, "children": [{"id": "knee"}]}]}],
        "animation": [{"id": "walk", "length": 1, "bones": [
            {"boneId": "hip", "keyframes": [{"keytime": 0, "rotation": [0, 0, 0, 1]},
                                            {"keytime": 1, "rotation": [1, 0, 0, 0], "translation": [1, 1, 1]}]}]}],
    }
    return json.dumps(document).encode()


def _y4m(width, height, frames):
    """Raw 4:2:0 pictures in the YUV4MPEG2 container, a gradient moving per frame."""
    out = b"YUV4MPEG2 W%d H%d F10:1 Ip A1:1 C420jpeg\n" % (width, height)
    for n in range(frames):
        luma = bytes((x * 16 + y * 8 + n * 20) % 256 for y in range(height) for x in range(width))
        chroma = bytes([128]) * ((width // 2) * (height // 2))
        out += b"FRAME\n" + luma + chroma + bytes([90]) * len(chroma)
    return out


def _wav(seconds=0.1, rate=8000):
    """16-bit mono PCM: a square wave."""
    samples = b"".join(struct.pack("<h", 8000 if (i // 20) % 2 else -8000) for i in range(int(seconds * rate)))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + b"data" + struct.pack("<I", len(samples)) + samples


def movie_seeds():
    return {
        "pattern.y4m": _y4m(16, 8, 3),
        "odd-size.y4m": _y4m(7, 5, 2),
        "tone.wav": _wav(),
    }


def model3d_seeds():
    """Model files after the byte that picks their ending (0 binary, 1 JSON, 2 .obj): skinned
    models with nodes, materials, meshes and animations in the current and the oldest layouts,
    and a two-shape .obj whose material library follows its first NUL."""
    obj = (b"mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 -4\nvn 0 0 1\nvt 0 0\nvt 1 1\n"
           b"o first\nusemtl red\nf 1/1/1 2/2/1 3/1/1\no second\nusemtl plain\nf 1/1/1 3/1/1 4/2/1\n")
    mtl = b"newmtl red\nKd 1 0 0\nmap_Kd red.png\nnewmtl plain\nKd 1 1 1\n"
    return {"skinned.c3b": b"\x00" + _skinned_c3b(), "old.c3b": b"\x00" + _old_c3b(),
            "counted.c3b": b"\x00" + _counted_c3b(), "skinned.c3t": b"\x01" + _skinned_c3t(),
            "old.c3t": b"\x01" + _old_c3t(), "shapes.obj": b"\x02" + obj + b"\x00" + mtl}


# == Script chunks and web-service replies ======================================================

def _xxtea_encrypt(plain, key):
    """The script loader's encryption: little-endian words, the plain length as the last word."""
    body = plain + b"\x00" * (-len(plain) % 4)
    words = list(struct.unpack("<%dI" % (len(body) // 4), body)) + [len(plain)]
    k = struct.unpack("<4I", (key + b"\x00" * 16)[:16])
    n, delta, total = len(words), 0x9E3779B9, 0
    z = words[-1]
    for _ in range(6 + 52 // n):
        total = (total + delta) & 0xFFFFFFFF
        e = (total >> 2) & 3
        for p in range(n):
            y = words[(p + 1) % n]
            mix = ((((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((total ^ y) + (k[(p & 3) ^ e] ^ z))) & 0xFFFFFFFF
            words[p] = (words[p] + mix) & 0xFFFFFFFF
            z = words[p]
    return struct.pack("<%dI" % n, *words)


def script_chunk_seeds():
    """Chunks encrypted with the target's key, short and long, and module names."""
    key = b"fuzz-key9"
    return {"short.luac": _xxtea_encrypt(b"print('hi')", key),
            "long.luac": _xxtea_encrypt(b"local t = {}\nfor i = 1, 10 do t[i] = i * i end\nreturn t\n" * 8, key),
            "module": b"app.screens.plaza_layer", "path": b"src/app/main.lua"}


def json_reply_seeds():
    """An options reply, a gift list and a ranking, each as the web service sends them."""
    gift = {"giftid": "g1", "giftmoney": 10, "gifttype": 1, "moneyorder": 2, "giftname": "rose", "amount": 3,
            "giftpic": "rose.png"}
    rank = {"rankid": 1, "faceid": 2, "gold": 12345678901, "gameid": 7, "nickname": "ann"}
    return {"options.json": json.dumps({"errorcode": 0, "errordesc": "", "hv": 1, "iap": 1,
                                        "shareinfo": "share", "update": 0}).encode(),
            "gifts.json": json.dumps({"errorcode": 0, "errordesc": "", "itemcount": 2,
                                      "itemlist": [gift, dict(gift, giftid="g2")]}).encode(),
            "ranking.json": json.dumps({"errorcode": 0, "errordesc": "", "itemcount": 1, "itemlist": [rank]}).encode()}


def binary_file_seeds():
    """Studio 1.x binary files: the UI files and the armature files of the other targets."""
    seeds = {name: data for name, data in ui_file_seeds().items() if name.endswith(".gsb")}
    seeds.update(armature_binary_seeds())
    return seeds


TARGETS = {
    "ScriptChunkFuzz": script_chunk_seeds,
    "ClientJsonReplyFuzz": json_reply_seeds,
    "StudioBinaryFileFuzz": binary_file_seeds,
    "BuilderDocumentFuzz": builder_seeds,
    "StudioNodeFileFuzz": node_file_seeds,
    "StudioLoaderFuzz": node_file_seeds,
    "StudioArmatureJsonFuzz": armature_json_seeds,
    "StudioArmatureXmlFuzz": armature_xml_seeds,
    "StudioArmatureBinaryFuzz": armature_binary_seeds,
    "FontFileFuzz": font_seeds,
    "ClientPacketFuzz": packet_seeds,
    "ClientLobbyMessageFuzz": lobby_seeds,
    "ClientRoomMessageFuzz": room_seeds,
    "PropertyListFuzz": property_list_seeds,
    "TileMapFuzz": tile_map_seeds,
    "TileMapNodeFuzz": tile_map_node_seeds,
    "ParticleSystemFuzz": particle_seeds,
    "StudioUIFileFuzz": ui_file_seeds,
    "StudioTimelineFuzz": timeline_seeds,
    "StudioXmlNodeFileFuzz": xml_node_file_seeds,
    "SpineSkeletonFuzz": spine_seeds,
    "StudioSceneFileFuzz": scene_seeds,
    "Model3DFileFuzz": model3d_seeds,
    "MovieDecodeFuzz": movie_seeds,
    "LuaCallSequenceFuzz": call_sequence_seeds.seeds,
}


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: gen_fuzz_seeds.py OUTPUT\n")
        return 2
    for target, seeds in TARGETS.items():
        folder = os.path.join(argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds().items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
