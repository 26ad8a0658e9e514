"""Packet codec of the lobby/game-server TCP protocol: header, check code, scrambler, descriptors.

Written independently of the client, from the protocol description, so the client's codec is
checked against a second implementation. Both ends are here: the server end (the simulators)
and a client end (for the simulators' own tests and for scripted clients).
"""

import json
import os
import struct

VERSION = 0x41
HEADER_SIZE = 8
MAX_PAYLOAD = 5104
MAX_PACKET = HEADER_SIZE + MAX_PAYLOAD          # 5112
MAX_FIRST_PACKET = MAX_PACKET + 4               # the client's first packet carries the seed
CHECK_ERROR_TEXT = "数据包效验码错误"

_HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CONSTANTS = os.path.normpath(os.path.join(_HERE, "..", "..", "res", "platform", "protocol.json"))


class PacketError(Exception):
    """A received packet that cannot be decoded (bad check code, bad header)."""


class Constants:
    """The scrambler's shared constants, read from the project's protocol settings file."""

    FIELDS = ("step", "initialKey", "multiplier", "addend", "keyMask", "seedMask")

    def __init__(self, send_table, recv_table, step, initial_key, multiplier, addend, key_mask, seed_mask):
        self.send_table = bytes(send_table)
        self.recv_table = bytes(recv_table)
        self.step = step
        self.initial_key = initial_key
        self.multiplier = multiplier
        self.addend = addend
        self.key_mask = key_mask
        self.seed_mask = seed_mask

    @classmethod
    def load(cls, path=None):
        path = path or os.environ.get("PLAZA_PROTOCOL_FILE") or DEFAULT_CONSTANTS
        with open(path, "rb") as f:
            data = json.load(f)
        return cls.from_dict(data, path)

    @classmethod
    def from_dict(cls, data, origin="constants"):
        def need(cond, what):
            if not cond:
                raise ValueError("%s: %s" % (origin, what))
        send, recv = data.get("sendTable"), data.get("recvTable")
        need(isinstance(send, list) and sorted(send) == list(range(256)), "sendTable is not a 256-byte permutation")
        need(isinstance(recv, list) and len(recv) == 256, "recvTable must have 256 entries")
        need(all(recv[send[i]] == i for i in range(256)), "recvTable is not the inverse of sendTable")
        for k in cls.FIELDS:
            v = data.get(k)
            need(isinstance(v, int) and not isinstance(v, bool) and 0 <= v <= 0xFFFFFFFF, "%s must be a uint32" % k)
        need(data["step"] <= 0xFF, "step must be a uint8")
        return cls(send, recv, data["step"], data["initialKey"], data["multiplier"], data["addend"],
                   data["keyMask"], data["seedMask"])

    def next_key(self, w):
        a = ((w >> 16) * self.multiplier + self.addend) & 0xFFFFFFFF
        b = ((w & 0xFFFF) * self.multiplier + self.addend) & 0xFFFFFFFF
        return (((a >> 16) << 16) | (b >> 16)) ^ self.key_mask

    def make_seed(self, mix):
        """Seed from a 16-bit mix value: its upper half always equals the seed mask's."""
        return ((((mix & 0xFFFF) * self.multiplier + self.addend) & 0xFFFFFFFF) >> 16) ^ self.seed_mask


_constants_cache = None


def default_constants():
    global _constants_cache
    if _constants_cache is None:
        _constants_cache = Constants.load()
    return _constants_cache


def _fill(length):
    r = (length - 4) % 4
    return 4 - r if r else 0


class Codec:
    """Scrambler state of one connection end. role is "server" or "client".

    The client inserts a seed into its first packet and keys both directions from it; the server
    takes the seed from the first packet it receives and keys its own replies from it too.
    """

    def __init__(self, role="server", constants=None, seed_source=None):
        if role not in ("server", "client"):
            raise ValueError("role must be server or client")
        self.role = role
        self.c = constants or default_constants()
        self.seed_source = seed_source or (lambda: int.from_bytes(os.urandom(2), "little"))
        self.reset()

    def reset(self):
        self.send_off = 0
        self.recv_off = 0
        self.send_key = self.c.initial_key
        self.recv_key = self.c.initial_key
        self.sent = 0
        self.received = 0
        self.seed = None

    # -- sending ---------------------------------------------------------------------------
    def encode(self, main, sub, payload=b"", check_delta=0, version=VERSION, limit=True):
        """Scrambles one packet; returns the bytes to send.

        check_delta, version and limit=False make faulty packets for the fault scripts.
        """
        payload = bytes(payload)
        if limit and len(payload) > MAX_PAYLOAD:
            raise ValueError("payload of %d bytes is over the limit of %d" % (len(payload), MAX_PAYLOAD))
        length = HEADER_SIZE + len(payload)
        if length > 0xFFFF:
            raise ValueError("packet of %d bytes does not fit the size field" % length)
        p = _fill(length)
        buf = bytearray(struct.pack("<HBBHH", 0, 0, 0, main, sub)) + payload + bytes(p)
        c = self.c
        total = 0
        off = self.send_off
        for i in range(4, length):
            b = buf[i]
            total += b
            buf[i] = c.send_table[(b + off) & 0xFF]
            off = (off + c.step) & 0xFF
        self.send_off = off
        struct.pack_into("<HBB", buf, 0, length, ((-total) + check_delta) & 0xFF, version)
        key = self.send_key
        first_client = self.role == "client" and self.sent == 0
        if first_client:
            self.seed = key = self.c.make_seed(self.seed_source())
            self.recv_key = key
        for pos in range(4, length + p, 4):
            w = struct.unpack_from("<I", buf, pos)[0] ^ key
            struct.pack_into("<I", buf, pos, w)
            key = c.next_key(w)
        out = bytes(buf[:length])
        if first_client:
            out = out[:8] + struct.pack("<I", self.seed) + out[8:]
            out = struct.pack("<H", length + 4) + out[2:]
        self.send_key = key
        self.sent += 1
        return out

    # -- receiving -------------------------------------------------------------------------
    def decode(self, data):
        """Unscrambles one whole received packet. Returns (main, sub, payload, seed or None).

        Raises PacketError on a bad header or check code; the state has then moved on as the
        protocol says, so the connection is out of step.
        """
        buf = bytearray(data)
        n = len(buf)
        seed = None
        if n < 4:
            raise PacketError("packet of %d bytes is shorter than its header" % n)
        if buf[3] != VERSION:
            raise PacketError("version 0x%02x is not 0x41" % buf[3])
        first_server = self.role == "server" and self.received == 0
        limit = MAX_FIRST_PACKET if first_server else MAX_PACKET
        if n < HEADER_SIZE + (4 if first_server else 0) or n > limit:
            raise PacketError("packet size %d outside %d..%d" % (n, HEADER_SIZE, limit))
        if first_server:
            seed = struct.unpack_from("<I", buf, 8)[0]
            del buf[8:12]
            n -= 4
            self.recv_key = self.send_key = self.seed = seed
        c = self.c
        p = _fill(n)
        key = self.recv_key
        for pos in range(4, n + p, 4):
            if p and pos + 4 > n:
                # The sender's zero fill, scrambled, is the top bytes of the key of that word.
                buf += self._tail_fill(key, p)
            raw = struct.unpack_from("<I", buf, pos)[0]
            struct.pack_into("<I", buf, pos, raw ^ key)
            key = c.next_key(raw)
        self.recv_key = key
        total = 0
        off = self.recv_off
        for i in range(4, n):
            plain = (c.recv_table[buf[i]] - off) & 0xFF
            off = (off + c.step) & 0xFF
            total += plain
            buf[i] = plain
        self.recv_off = off
        self.received += 1
        if (buf[2] + total) & 0xFF:
            raise PacketError(CHECK_ERROR_TEXT)
        main, sub = struct.unpack_from("<HH", buf, 4)
        return main, sub, bytes(buf[8:n]), seed


    @staticmethod
    def _tail_fill(key, p):
        return key.to_bytes(4, "little")[4 - p:]


class StreamReader:
    """Cuts a TCP byte stream into packets by their size field."""

    def __init__(self, first_limit=MAX_FIRST_PACKET, limit=MAX_PACKET):
        self.buf = bytearray()
        self.first_limit = first_limit
        self.limit = limit
        self.count = 0

    def feed(self, data):
        self.buf += data

    def next_packet(self):
        """Returns the next whole packet, None when more bytes are needed; raises on a bad size."""
        if len(self.buf) < 4:
            return None
        size = struct.unpack_from("<H", self.buf, 0)[0]
        limit = self.first_limit if self.count == 0 else self.limit
        if size < HEADER_SIZE or size > limit:
            raise PacketError("size field %d outside %d..%d" % (size, HEADER_SIZE, limit))
        if self.buf[3] != VERSION:
            raise PacketError("version 0x%02x is not 0x41" % self.buf[3])
        if len(self.buf) < size:
            return None
        pkt = bytes(self.buf[:size])
        del self.buf[:size]
        self.count += 1
        return pkt


# -- descriptor chains --------------------------------------------------------------------

def descriptors(items):
    """Builds a chain from (type, bytes) pairs."""
    out = bytearray()
    for dtype, data in items:
        data = bytes(data)
        out += struct.pack("<HH", len(data), dtype) + data
    return bytes(out)


def read_descriptors(chain):
    """Reads a chain the way the client does: stops at type 0 or a descriptor that does not fit."""
    pos, items = 0, []
    while pos + 4 <= len(chain):
        size, dtype = struct.unpack_from("<HH", chain, pos)
        if dtype == 0 or pos + 4 + size > len(chain):
            break
        items.append((dtype, bytes(chain[pos + 4:pos + 4 + size])))
        pos += 4 + size
    return items


# -- text helpers -------------------------------------------------------------------------

def gb(text):
    """GB2312 bytes of a text (bytes pass through unchanged)."""
    if isinstance(text, (bytes, bytearray)):
        return bytes(text)
    return text.encode("gb2312")


def field(text, width):
    """A fixed text field: GB2312, cut to the width, zero padded (no terminator when full)."""
    return gb(text)[:width].ljust(width, b"\0")


def cstr(text, width):
    """A zero-terminated text field: at most width-1 bytes and a zero."""
    return gb(text)[:width - 1].ljust(width, b"\0")


def untext(data):
    """Text of a zero-terminated GB2312 field, decoded leniently."""
    data = bytes(data).split(b"\0", 1)[0]
    try:
        return data.decode("gb2312")
    except UnicodeDecodeError:
        return data.decode("gb2312", "replace")
