"""A small blocking client of the scrambled TCP protocol, for the peers' own tests and scripts."""

import socket
import time

import packet


class Client:
    def __init__(self, port, host="127.0.0.1", timeout=5.0, constants=None, seed_source=None):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.codec = packet.Codec("client", constants, seed_source)
        self.reader = packet.StreamReader(first_limit=packet.MAX_PACKET)

    def send(self, main, sub, payload=b""):
        self.sock.sendall(self.codec.encode(main, sub, payload))

    def recv(self, timeout=5.0):
        """The next (main, sub, payload); None when the server closed the connection."""
        end = time.monotonic() + timeout
        while True:
            raw = self.reader.next_packet()
            if raw is not None:
                main, sub, payload, _ = self.codec.decode(raw)
                return main, sub, payload
            left = end - time.monotonic()
            if left <= 0:
                raise socket.timeout("no packet within %.1f s" % timeout)
            self.sock.settimeout(left)
            data = self.sock.recv(65536)
            if not data:
                return None
            self.reader.feed(data)

    def recv_until(self, main, sub, timeout=5.0):
        """Packets received up to and including the first main/sub."""
        got = []
        while True:
            pkt = self.recv(timeout)
            if pkt is None:
                raise ConnectionError("closed before %d/%d; got %r" % (main, sub, [(m, s) for m, s, _ in got]))
            got.append(pkt)
            if pkt[:2] == (main, sub):
                return got

    def close(self):
        self.sock.close()
