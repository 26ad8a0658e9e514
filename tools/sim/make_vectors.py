#!/usr/bin/env python3
"""Writes the scrambler's known-answer vectors (one scripted connection, both directions) from
this independent codec, for the client's codec tests: python3 tools/sim/make_vectors.py [OUT]"""

import json
import os
import sys

import packet

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "tests", "fixtures", "net", "scrambler_vectors.json"))
MIX = 0x1234

# (direction, main, sub, payload): the client's first packet carries the seed.
CONVERSATION = [
    ("c2s", 201, 102, bytes(range(82))),
    ("s2c", 201, 110, b""),
    ("s2c", 0, 1, b"\x01"),
    ("c2s", 0, 1, b"\x01"),
    ("s2c", 202, 113, "你好".encode("gb2312") + b"\0"),
    ("c2s", 202, 120, b"\x03\x00" + bytes(12) + b"ab\0"),
    ("s2c", 400, 7, bytes([0xFF] * 13)),
    ("c2s", 400, 9, b"xy"),
    ("s2c", 401, 101, bytes(range(200, 256)) + bytes(range(0, 45))),
    ("c2s", 202, 103, b""),
]


def vectors():
    client = packet.Codec("client", seed_source=lambda: MIX)
    server = packet.Codec("server")
    out = []
    for direction, main, sub, payload in CONVERSATION:
        sender, receiver = (client, server) if direction == "c2s" else (server, client)
        wire = sender.encode(main, sub, payload)
        assert receiver.decode(wire)[:3] == (main, sub, payload)
        out.append({"dir": direction, "main": main, "sub": sub, "payload": payload.hex(), "wire": wire.hex()})
    return {"comment": "Made by tools/sim/make_vectors.py from res/platform/protocol.json; do not edit.",
            "seedMix": MIX, "seed": client.seed, "packets": out}


def main(argv):
    path = argv[1] if len(argv) > 1 else DEFAULT_OUT
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(vectors(), f, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
