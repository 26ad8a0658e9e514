#!/usr/bin/env python3
"""WebSocket echo server (RFC 6455, no TLS): echoes text and binary messages, reassembles
fragmented ones, answers pings, and can close from its side.

  python3 tools/sim/ws_echo_server.py [--script FILE] [--control] [--lifetime S]

Prints the port on its first line. Script keys: "protocols" (names it accepts; default: the
first one offered), "fragment" (echo in frames of that many bytes), "closeAfter" (close after
that many echoed messages), "closeCode"/"closeReason", "reject" (HTTP status for the handshake),
"greeting" (a text sent right after the handshake), "handshakeDelay" (seconds before the handshake
is answered). Every frame a client sends is recorded (opcode, FIN bit, payload length).
"""

import base64
import hashlib
import socket
import socketserver
import struct
import sys
import threading
import time

import simcore
from simcore import log

GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
MAX_MESSAGE = 16 * 1024 * 1024


class ProtocolError(Exception):
    pass


class WsConnection:
    def __init__(self, peer, sock, index, rfile):
        self.peer = peer
        self.sock = sock
        self.index = index
        self.lock = threading.Lock()
        self.closed = False
        self.rfile = rfile      # the handshake's reader: it may hold the first frames already

    @staticmethod
    def frame_bytes(opcode, payload, fin=True):
        head = bytes([(0x80 if fin else 0) | opcode])
        n = len(payload)
        if n < 126:
            head += bytes([n])
        elif n < 65536:
            head += bytes([126]) + struct.pack(">H", n)
        else:
            head += bytes([127]) + struct.pack(">Q", n)
        return head + payload

    def send_frame(self, opcode, payload, fin=True):
        self.send_raw(self.frame_bytes(opcode, payload, fin), opcode == 8)

    def send_raw(self, data, closing=False):
        with self.lock:
            if self.closed and not closing:
                return
            self.sock.sendall(data)

    def send_batch(self, messages):
        """Several whole messages in one write, so they arrive together."""
        self.send_raw(b"".join(self.frame_bytes(op, payload) for op, payload in messages))

    def send_message(self, opcode, payload):
        size = int(self.peer.script.get("fragment", 0))
        if size <= 0 or len(payload) <= size:
            self.send_frame(opcode, payload)
            return
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)]
        for i, c in enumerate(chunks):
            self.send_frame(opcode if i == 0 else 0, c, fin=i == len(chunks) - 1)

    def close(self, code=1000, reason=""):
        try:
            self.send_frame(8, struct.pack(">H", code) + reason.encode("utf-8"))
        except OSError:
            pass
        with self.lock:
            self.closed = True
        self.peer.event(self.index, "serverClose", code)

    def read_exact(self, n):
        data = self.rfile.read(n)
        if data is None or len(data) < n:
            raise EOFError
        return data

    def read_frame(self):
        b0, b1 = self.read_exact(2)
        if b0 & 0x70:
            raise ProtocolError("reserved bits set (no extension was agreed)")
        fin, opcode, masked, n = b0 & 0x80, b0 & 0x0F, b1 & 0x80, b1 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self.read_exact(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self.read_exact(8))[0]
        if not masked:
            raise ProtocolError("client frame without mask")
        if n > MAX_MESSAGE:
            raise ProtocolError("frame too large")
        mask = self.read_exact(4)
        data = bytearray(self.read_exact(n))
        for i in range(n):
            data[i] ^= mask[i & 3]
        self.peer.record_frame({"conn": self.index, "opcode": opcode, "fin": bool(fin), "size": n})
        return bool(fin), opcode, bytes(data)

    def run(self):
        message, kind, echoed = b"", None, 0
        close_after = int(self.peer.script.get("closeAfter", 0))
        while True:
            fin, opcode, data = self.read_frame()
            if opcode == 8:
                code = struct.unpack(">H", data[:2])[0] if len(data) >= 2 else 1005
                self.peer.event(self.index, "clientClose", code)
                with self.lock:
                    if not self.closed:
                        self.closed = True
                        self.sock.sendall(b"\x88" + bytes([len(data[:125])]) + data[:125])
                return
            if opcode == 9:
                self.send_frame(10, data)
                continue
            if opcode == 10:
                continue
            if opcode in (1, 2):
                if kind is not None:
                    raise ProtocolError("new message inside a fragmented one")
                kind, message = opcode, data
            elif opcode == 0:
                if kind is None:
                    raise ProtocolError("continuation without a message")
                message += data
                if len(message) > MAX_MESSAGE:
                    raise ProtocolError("message too large")
            else:
                raise ProtocolError("unknown opcode %d" % opcode)
            if fin:
                rec = {"conn": self.index, "binary": kind == 2, "size": len(message),
                       "fragmented": opcode == 0}
                if kind == 1:
                    rec["text"] = message.decode("utf-8", "replace")
                else:
                    rec["hex"] = message.hex()
                self.peer.record(rec)
                self.send_message(kind, message)
                kind, message = None, b""
                echoed += 1
                if close_after and echoed >= close_after:
                    self.close(int(self.peer.script.get("closeCode", 1000)), self.peer.script.get("closeReason", ""))


class EchoPeer:
    def __init__(self, script):
        self.script = script
        self.cond = threading.Condition()
        self.messages = []
        self.frames = []
        self.events = []
        self.conns = []

    def record(self, rec):
        with self.cond:
            rec["index"] = len(self.messages)
            self.messages.append(rec)
            self.cond.notify_all()

    def record_frame(self, rec):
        with self.cond:
            rec["index"] = len(self.frames)
            self.frames.append(rec)
            self.cond.notify_all()

    def event(self, conn, name, detail=None):
        with self.cond:
            self.events.append({"conn": conn, "event": name, "detail": detail})
            self.cond.notify_all()
        log("conn", conn, name, detail if detail is not None else "")

    def handshake(self, sock):
        """Reads the opening request and answers it; returns the connection or None."""
        f = sock.makefile("rb")
        request = f.readline(8192).decode("latin-1").rstrip("\r\n")
        headers = {}
        while True:
            line = f.readline(8192).decode("latin-1").rstrip("\r\n")
            if not line:
                break
            k, _, v = line.partition(":")
            headers[k.strip().lower()] = v.strip()
        parts = request.split()
        offered = [p.strip() for p in headers.get("sec-websocket-protocol", "").split(",") if p.strip()]
        info = {"path": parts[1] if len(parts) > 1 else "", "protocols": offered, "headers": headers}
        key = headers.get("sec-websocket-key")
        reject = self.script.get("reject")
        if (len(parts) < 3 or parts[0] != "GET" or not key or "websocket" not in headers.get("upgrade", "").lower()
                or reject):
            status = int(reject or 400)
            sock.sendall(("HTTP/1.1 %d Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" % status).encode())
            info["refused"] = status
            return None, info
        delay = float(self.script.get("handshakeDelay", 0))
        if delay > 0:
            time.sleep(delay)
        accepted = self.script.get("protocols")
        chosen = None
        for p in offered:
            if accepted is None or p in accepted:
                chosen = p
                break
        accept = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
        lines = ["HTTP/1.1 101 Switching Protocols", "Upgrade: websocket", "Connection: Upgrade",
                 "Sec-WebSocket-Accept: " + accept]
        if chosen:
            lines.append("Sec-WebSocket-Protocol: " + chosen)
        sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        info["protocol"] = chosen
        return f, info

    def serve(self, port=0):
        peer = self

        class Handler(socketserver.BaseRequestHandler):
            def handle(self):
                sock = self.request
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                with peer.cond:
                    index = len(peer.conns)
                    peer.conns.append(None)
                try:
                    f, info = peer.handshake(sock)
                    if f is None:
                        peer.event(index, "handshake", info)
                        return
                    conn = WsConnection(peer, sock, index, f)
                    with peer.cond:
                        peer.conns[index] = conn
                    # Told only now, so a control request that follows it finds the connection.
                    peer.event(index, "handshake", info)
                    if "greeting" in peer.script:
                        conn.send_message(1, peer.script["greeting"].encode("utf-8"))
                    conn.run()
                except (EOFError, OSError):
                    peer.event(index, "dropped")
                except ProtocolError as e:
                    peer.event(index, "protocolError", str(e))
                    try:
                        conn.close(1002, "protocol error")
                    except (OSError, NameError):
                        pass

        class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
            daemon_threads = True
            allow_reuse_address = True

            def verify_request(self, request, client_address):
                return client_address[0] == simcore.LOOPBACK

        self.server = Server((simcore.LOOPBACK, port), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return self.server.server_address[1]

    def connection(self, index):
        with self.cond:
            live = [c for c in self.conns if c is not None]
            if index is None or index == -1:
                return live[-1] if live else None
            return self.conns[index] if 0 <= index < len(self.conns) else None

    def control(self, req):
        op = req.get("op")
        if op == "messages":
            with self.cond:
                return {"ok": True, "messages": list(self.messages)}
        if op == "frames":
            with self.cond:
                return {"ok": True, "frames": list(self.frames)}
        if op == "events":
            with self.cond:
                return {"ok": True, "events": list(self.events)}
        if op in ("wait", "waitEvent"):
            count = int(req.get("count", 1))
            end = time.monotonic() + float(req.get("timeout", 10))
            with self.cond:
                while True:
                    if op == "wait":
                        hits = self.messages
                    else:
                        hits = [e for e in self.events if e["event"] == req.get("event")]
                    if len(hits) >= count:
                        return {"ok": True, "item": hits[count - 1]}
                    left = end - time.monotonic()
                    if left <= 0:
                        return {"ok": False, "error": "timeout"}
                    self.cond.wait(left)
        if op in ("send", "close"):
            conn = self.connection(req.get("conn"))
            if conn is None:
                return {"ok": False, "error": "no such connection"}
            if op == "close":
                conn.close(int(req.get("code", 1000)), req.get("reason", ""))
            elif "messages" in req:
                batch = []
                for m in req["messages"]:
                    if "hex" in m:
                        batch.append((2, bytes.fromhex(m["hex"])))
                    else:
                        batch.append((1, m.get("text", "").encode("utf-8")))
                conn.send_batch(batch)
            elif "hex" in req:
                conn.send_message(2, bytes.fromhex(req["hex"]))
            else:
                conn.send_message(1, req.get("text", "").encode("utf-8"))
            return {"ok": True}
        return {"ok": False, "error": "unknown op %r" % op}


def main(argv=None):
    p = simcore.common_args(__doc__.splitlines()[1])
    args = p.parse_args(argv)
    script = simcore.load_script(args.script)
    peer = EchoPeer(script)
    life = simcore.Life(simcore.lifetime(args, script))
    simcore.emit(str(peer.serve(args.port or int(script.get("port", 0)))))
    if args.control:
        simcore.serve_control(life, peer.control)
    life.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
