import base64
import os
import socket
import struct
import unittest

from peerutil import Peer


class WsClient:
    def __init__(self, port, protocols=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        key = base64.b64encode(os.urandom(16)).decode()
        lines = ["GET /echo HTTP/1.1", "Host: 127.0.0.1", "Upgrade: websocket", "Connection: Upgrade",
                 "Sec-WebSocket-Key: " + key, "Sec-WebSocket-Version: 13"]
        if protocols:
            lines.append("Sec-WebSocket-Protocol: " + ", ".join(protocols))
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.f = self.sock.makefile("rb")
        self.status = self.f.readline().decode()
        self.headers = {}
        while True:
            line = self.f.readline().decode().strip()
            if not line:
                break
            k, _, v = line.partition(":")
            self.headers[k.lower()] = v.strip()

    def send(self, opcode, data, fin=True):
        mask = os.urandom(4)
        n = len(data)
        head = bytes([(0x80 if fin else 0) | opcode])
        head += bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n)
        self.sock.sendall(head + mask + bytes(b ^ mask[i & 3] for i, b in enumerate(data)))

    def recv(self):
        b0, b1 = self.f.read(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self.f.read(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self.f.read(8))[0]
        return bool(b0 & 0x80), b0 & 0x0F, self.f.read(n)

    def close(self):
        self.sock.close()


class WsEchoTest(unittest.TestCase):
    def start(self, script=None):
        peer = Peer("ws_echo_server.py", script=script)
        self.addCleanup(peer.stop)
        return peer

    def client(self, peer, protocols=None):
        c = WsClient(peer.port, protocols)
        self.addCleanup(c.close)
        return c

    def test_echoes_text_binary_and_fragmented_messages(self):
        peer = self.start()
        c = self.client(peer, ["default-protocol"])
        self.assertIn("101", c.status)
        self.assertEqual(c.headers["sec-websocket-protocol"], "default-protocol")
        c.send(1, "你好".encode())
        self.assertEqual(c.recv(), (True, 1, "你好".encode()))
        c.send(2, b"\x00\x01\x02")
        self.assertEqual(c.recv(), (True, 2, b"\x00\x01\x02"))
        c.send(1, b"ab", fin=False)
        c.send(0, b"cd")
        self.assertEqual(c.recv(), (True, 1, b"abcd"))
        c.send(9, b"p")
        self.assertEqual(c.recv(), (True, 10, b"p"))
        msgs = peer.request(op="wait", count=3)["item"]
        self.assertTrue(msgs["fragmented"])
        self.assertEqual(msgs["text"], "abcd")

    def test_server_fragments_and_closes(self):
        peer = self.start({"fragment": 2, "closeAfter": 1, "closeCode": 4000, "protocols": ["chat"]})
        c = self.client(peer, ["x", "chat"])
        self.assertEqual(c.headers["sec-websocket-protocol"], "chat")
        c.send(1, b"hello")
        self.assertEqual([c.recv() for _ in range(3)], [(False, 1, b"he"), (False, 0, b"ll"), (True, 0, b"o")])
        fin, opcode, data = c.recv()
        self.assertEqual((opcode, struct.unpack(">H", data[:2])[0]), (8, 4000))

    def test_close_and_send_from_control(self):
        peer = self.start()
        c = self.client(peer)
        self.assertNotIn("sec-websocket-protocol", c.headers)
        peer.request(op="waitEvent", event="handshake")
        self.assertTrue(peer.request(op="send", hex="ff00")["ok"])
        self.assertEqual(c.recv(), (True, 2, b"\xff\x00"))
        self.assertTrue(peer.request(op="close", code=1001)["ok"])
        self.assertEqual(c.recv()[1], 8)

    def test_records_every_client_frame(self):
        peer = self.start()
        c = self.client(peer)
        c.send(1, b"ab", fin=False)
        c.send(0, b"c")
        c.send(2, b"")
        self.assertEqual(c.recv(), (True, 1, b"abc"))
        self.assertEqual(c.recv(), (True, 2, b""))
        frames = [(f["opcode"], f["fin"], f["size"]) for f in peer.request(op="frames")["frames"]]
        self.assertEqual(frames, [(1, False, 2), (0, True, 1), (2, True, 0)])

    def test_sends_a_batch_of_messages_in_one_write(self):
        peer = self.start({"handshakeDelay": 0.2})
        c = self.client(peer)
        self.assertIn("101", c.status)
        peer.request(op="waitEvent", event="handshake")
        self.assertTrue(peer.request(op="send", messages=[{"text": "one"}, {"hex": "0102"}, {"text": ""}])["ok"])
        self.assertEqual([c.recv() for _ in range(3)], [(True, 1, b"one"), (True, 2, b"\x01\x02"), (True, 1, b"")])

    def test_refused_handshake(self):
        peer = self.start({"reject": 403})
        c = self.client(peer)
        self.assertIn("403", c.status)


if __name__ == "__main__":
    unittest.main()
