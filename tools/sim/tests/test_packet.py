import json
import os
import random
import struct
import unittest

from peerutil import SIM  # noqa: F401  (puts the simulator folder on the path)
import packet


def pair():
    seeds = iter(range(1, 1000))
    return packet.Codec("client", seed_source=lambda: next(seeds)), packet.Codec("server")


class CodecTest(unittest.TestCase):
    def test_round_trips_mixed_packets_both_ways(self):
        client, server = pair()
        rnd = random.Random(7)
        for i in range(300):
            n = rnd.choice([0, 1, 2, 3, 4, 5, 13, 100, 5104]) if i % 3 else rnd.randrange(0, 64)
            payload = bytes(rnd.randrange(256) for _ in range(n))
            cmd = (rnd.randrange(65536), rnd.randrange(65536))
            if i % 2 == 0:
                self.assertEqual(server.decode(client.encode(*cmd, payload))[:3], (*cmd, payload))
            else:
                self.assertEqual(client.decode(server.encode(*cmd, payload))[:3], (*cmd, payload))

    def test_empty_packet_has_one_word_and_balancing_check_code(self):
        client, server = pair()
        client.encode(1, 2)  # leave the first packet and its seed behind
        wire = client.encode(0x1234, 0x5678)
        self.assertEqual(len(wire), 8)
        size, check, version = struct.unpack_from("<HBB", wire)
        self.assertEqual((size, version), (8, 0x41))
        self.assertEqual((check + 0x34 + 0x12 + 0x78 + 0x56) & 0xFF, 0)

    def test_first_packet_carries_seed_in_clear(self):
        client, server = pair()
        first = client.encode(201, 102, b"abc")
        second = client.encode(201, 102, b"abc")
        self.assertEqual(len(first), 8 + 3 + 4)
        self.assertEqual(len(second), 8 + 3)
        self.assertEqual(struct.unpack_from("<H", first)[0], len(first))
        seed = struct.unpack_from("<I", first, 8)[0]
        self.assertEqual(seed, client.seed)
        self.assertEqual(seed >> 16, server.c.seed_mask >> 16)
        self.assertEqual(server.decode(first), (201, 102, b"abc", seed))
        self.assertEqual(server.decode(second), (201, 102, b"abc", None))

    def test_odd_length_needs_key_bytes_as_fill(self):
        class ZeroFill(packet.Codec):
            @staticmethod
            def _tail_fill(key, p):
                return bytes(p)
        for codec, ok in ((packet.Codec, True), (ZeroFill, False)):
            client = codec("client", seed_source=lambda: 1)
            server = packet.Codec("server")
            server.decode(client.encode(1, 1))
            wire = server.encode(5, 6, b"hello")
            self.assertEqual(len(wire), 13)
            self.assertEqual(client.decode(wire)[:3], (5, 6, b"hello"))
            # A wrong fill shows in the key of the next packet.
            follow = server.encode(7, 8, b"next")
            if ok:
                self.assertEqual(client.decode(follow)[:3], (7, 8, b"next"))
            else:
                self.assertRaises(packet.PacketError, client.decode, follow)

    def test_flipping_check_code_or_last_word_fails(self):
        for pos in (2, 8, 9, 10, 11):
            for bit in (1, 0x80):
                client, server = pair()
                server.decode(client.encode(1, 1))
                wire = bytearray(server.encode(400, 7, b"WXYZ"))
                wire[pos] ^= bit
                with self.assertRaises(packet.PacketError) as cm:
                    client.decode(bytes(wire))
                self.assertEqual(str(cm.exception), packet.CHECK_ERROR_TEXT)

    def test_payload_limit_and_untouched_state(self):
        client, _ = pair()
        self.assertEqual(len(client.encode(1, 1, bytes(5104))), 5116)
        self.assertEqual(len(client.encode(1, 1, bytes(5104))), 5112)
        state = (client.send_key, client.send_off, client.sent)
        with self.assertRaises(ValueError):
            client.encode(1, 1, bytes(5105))
        self.assertEqual((client.send_key, client.send_off, client.sent), state)

    def test_server_refuses_bad_headers(self):
        cases = [("version", lambda w: w[:3] + b"\x42" + w[4:]), ("short", lambda w: b"\x06\x00" + w[2:6])]
        for name, mangle in cases:
            with self.subTest(name):
                client, server = pair()
                with self.assertRaises(packet.PacketError):
                    server.decode(mangle(client.encode(1, 1)))

    def test_constants_file_is_checked(self):
        with open(packet.DEFAULT_CONSTANTS, "rb") as f:
            data = json.load(f)
        packet.Constants.from_dict(data)
        bad = dict(data, recvTable=list(data["sendTable"]))
        with self.assertRaisesRegex(ValueError, "inverse"):
            packet.Constants.from_dict(bad)
        with self.assertRaisesRegex(ValueError, "step"):
            packet.Constants.from_dict(dict(data, step=300))


class VectorsTest(unittest.TestCase):
    def test_fixture_matches_this_codec(self):
        import make_vectors
        with open(make_vectors.DEFAULT_OUT, encoding="utf-8") as f:
            self.assertEqual(json.load(f), make_vectors.vectors(), "run tools/sim/make_vectors.py")

    def test_seed_keeps_upper_half_of_mask(self):
        c = packet.default_constants()
        for mix in (0, 1, 0x1234, 0xFFFF):
            self.assertEqual(c.make_seed(mix) >> 16, c.seed_mask >> 16)


class StreamTest(unittest.TestCase):
    def test_cuts_stream_fed_byte_by_byte(self):
        client, server = pair()
        wire = client.encode(1, 2, b"x") + client.encode(3, 4, b"") + client.encode(5, 6, b"yz")
        reader, got = packet.StreamReader(), []
        for b in wire:
            reader.feed(bytes([b]))
            while True:
                raw = reader.next_packet()
                if raw is None:
                    break
                got.append(server.decode(raw)[:3])
        self.assertEqual(got, [(1, 2, b"x"), (3, 4, b""), (5, 6, b"yz")])

    def test_refuses_sizes_out_of_range(self):
        for size in (7, 5117):
            reader = packet.StreamReader()
            reader.feed(struct.pack("<HBB", size, 0, 0x41))
            with self.assertRaises(packet.PacketError):
                reader.next_packet()


class DescriptorTest(unittest.TestCase):
    def test_chains(self):
        cases = [
            (b"", []),
            (packet.descriptors([(3, b"abc"), (9, b"")]), [(3, b"abc"), (9, b"")]),
            (packet.descriptors([(3, b"abc")]) + struct.pack("<HH", 10, 9) + b"short", [(3, b"abc")]),
            (packet.descriptors([(0, b"zz"), (3, b"abc")]), []),
        ]
        for chain, want in cases:
            self.assertEqual(packet.read_descriptors(chain), want)


if __name__ == "__main__":
    unittest.main()
