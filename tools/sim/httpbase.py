"""HTTP side shared by the web-service and update-server peers: route table, recording, faults.

A route is a JSON object (see tools/sim/README.md): status, reason, headers, a body (json, text,
hex, or a file of the peer), cookies, delays, redirects, dropped connections, Range support.
Handlers run one thread per connection (HTTP/1.1 keep-alive).
"""

import hashlib
import http.server
import json
import mimetypes
import os
import re
import shutil
import signal
import socket
import socketserver
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse

import simcore
from simcore import log

_FORM_PAIR = re.compile(r"^(?:[A-Za-z0-9\-._~]|%[0-9A-F]{2})*$")


def decode_form(body):
    """Ordered (name, value) pairs of a form body, decoded exactly (no '+' as space), and whether
    every name and value used only unreserved characters and upper-case %XX escapes."""
    text = body.decode("latin-1")
    if not text:
        return [], True
    pairs, strict = [], True
    for part in text.split("&"):
        name, eq, value = part.partition("=")
        if not eq or not _FORM_PAIR.match(name) or not _FORM_PAIR.match(value):
            strict = False
        dec = [urllib.parse.unquote_to_bytes(x).decode("utf-8", "replace") for x in (name, value)]
        pairs.append(dec)
    return pairs, strict


def parse_range(header, size):
    """(start, end) inclusive for one "bytes=" range; None when absent; "bad" when unsatisfiable."""
    if not header:
        return None
    m = re.fullmatch(r"\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*", header)
    if not m or (m.group(1) == "" and m.group(2) == ""):
        return None  # not a form we serve ranges for: whole body
    if m.group(1) == "":
        n = int(m.group(2))
        if n == 0:
            return "bad"
        return max(0, size - n), size - 1
    start = int(m.group(1))
    end = int(m.group(2)) if m.group(2) else size - 1
    if start >= size or end < start:
        return "bad"
    return start, min(end, size - 1)


def make_test_certificate(folder):
    """A self-signed certificate for 127.0.0.1 and localhost, made with the openssl tool."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def content_type_of(path):
    """Content-Type by file name: ".json" files as JSON, unknown kinds as bytes."""
    name = path.split("?", 1)[0]
    if name.endswith((".json", ".manifest")):
        return "application/json"
    kind, _ = mimetypes.guess_type(name, strict=False)
    return kind or "application/octet-stream"


class Reply:
    """What one request gets: status line, headers, body, and the faults to apply."""

    def __init__(self, status=200, reason=None, headers=None, body=b"", content_type=None):
        self.status = status
        self.reason = reason
        self.headers = list(headers or [])
        self.body = body
        self.content_type = content_type
        self.delay = 0.0
        self.body_delay = 0.0
        self.drop = False
        self.drop_after = None
        self.rate = None
        self.ranges = False
        self.barrier = None
        self.chunked = False
        self.endless = False
        self.barrier_timeout = 10.0


class HttpPeer:
    """Route table plus recording; subclasses add default routes through default_reply()."""

    def __init__(self, script, files=None):
        self.script = script
        self.routes = {}
        self.lock = threading.Lock()
        self.cond = threading.Condition(self.lock)
        self.requests = []
        self.files = files or {}        # url path (no leading "/") -> bytes
        self.root = script.get("root")
        self.cookie_name = script.get("cookie", "session")
        self.session_count = 0
        for path, answer in (script.get("routes") or {}).items():
            self.set_route(path, answer)
        self.httpd = None
        self.cert = None
        self.own_cert_dir = None        # a temporary folder made here, removed when the peer ends
        # In-flight requests (from the end of the request body to the end of the reply), the most
        # seen at once, and bursts: a burst starts whenever a request arrives at an idle peer.
        self.active = 0
        self.max_active = 0
        self.bursts = 0
        self.barrier_arrived = 0
        self.barrier_round = 0

    # -- routes ---------------------------------------------------------------------------
    def set_route(self, path, answer):
        with self.lock:
            answers = answer if isinstance(answer, list) else [answer]
            self.routes[path.lstrip("/")] = [dict(s) for s in answers]

    def take_route(self, path):
        """The route answer for a path (exact, then without query, then the longest "prefix*")."""
        bare = path.split("?", 1)[0]
        with self.lock:
            key = None
            for cand in (path, bare):
                if cand in self.routes:
                    key = cand
                    break
            if key is None:
                best = ""
                for k in self.routes:
                    if k.endswith("*") and bare.startswith(k[:-1]) and len(k) > len(best):
                        best = k
                key = best or None
            if key is None:
                return None
            answers = self.routes[key]
            answer = answers[0]
            # A answer with "times" serves that many requests and then makes way for the next one
            # (or, when it was the last, for the peer's default reply).
            if "times" in answer:
                answer["times"] -= 1
                if answer["times"] <= 0:
                    answers.pop(0)
                    if not answers:
                        del self.routes[key]
            return dict(answer)

    def reply_from_spec(self, answer, request):
        r = Reply(int(answer.get("status", 200)), answer.get("reason"))
        headers = answer.get("headers") or []
        if isinstance(headers, dict):
            headers = list(headers.items())
        r.headers = [tuple(h) for h in headers]
        enc = answer.get("encoding", "utf-8")
        if "json" in answer:
            r.body = encode_json(answer["json"], enc)
            r.content_type = "application/json; charset=%s" % ("GBK" if enc.lower() in ("gb2312", "gbk") else enc)
        elif "text" in answer:
            r.body = answer["text"].encode(enc, "replace")
            r.content_type = "text/plain; charset=%s" % enc
        elif "hex" in answer:
            r.body = bytes.fromhex(answer["hex"])
            r.content_type = "application/octet-stream"
        elif "file" in answer:
            # "file": true serves the file the request path names.
            name = request["path"] if answer["file"] is True else answer["file"]
            data = self.file_bytes(name.lstrip("/"))
            if data is None:
                return Reply(404, None, body=b"not found")
            r.body = data
            r.content_type = content_type_of(name)
            r.ranges = True
        if "contentType" in answer:
            r.content_type = answer["contentType"]
        if "redirect" in answer:
            if "status" not in answer:
                r.status = 302
            r.headers.append(("Location", answer["redirect"]))
        if "setCookie" in answer:
            r.headers.append(("Set-Cookie", answer["setCookie"]))
        r.delay = float(answer.get("delay", 0))
        r.body_delay = float(answer.get("bodyDelay", 0))
        r.drop = bool(answer.get("drop"))
        r.drop_after = answer.get("dropAfter")
        r.rate = answer.get("rate")
        if "ranges" in answer:
            r.ranges = bool(answer["ranges"])
        r.chunked = bool(answer.get("chunked"))
        r.endless = bool(answer.get("endless"))
        if "barrier" in answer:
            r.barrier = int(answer["barrier"])
            r.barrier_timeout = float(answer.get("barrierTimeout", 10))
        return r

    def file_bytes(self, path):
        path = urllib.parse.unquote(path.split("?", 1)[0])
        if path in self.files:
            return self.files[path]
        if self.root:
            root = os.path.realpath(self.root)
            full = os.path.realpath(os.path.join(root, path))
            # Only files inside the root: a request path never climbs out of it.
            if full.startswith(root + os.sep) and os.path.isfile(full):
                with open(full, "rb") as f:
                    return f.read()
        return None

    def default_reply(self, request):
        data = self.file_bytes(request["path"])
        if data is not None:
            r = Reply(200, body=data, content_type=content_type_of(request["path"]))
            r.ranges = True
            return r
        return Reply(404, body=b"not found", content_type="text/plain")

    def reply_for(self, request):
        answer = self.take_route(request["path"])
        if answer is not None:
            return self.reply_from_spec(answer, request)
        return self.default_reply(request)

    # -- recording ------------------------------------------------------------------------
    def annotate(self, rec):
        """Adds peer-specific checks to a request record before it is stored."""

    def record(self, rec):
        with self.cond:
            rec["index"] = len(self.requests)
            if self.active == 0:
                self.bursts += 1
            self.active += 1
            self.max_active = max(self.max_active, self.active)
            rec["active"] = self.active
            rec["burst"] = self.bursts
            self.requests.append(rec)
            if getattr(self, "record_file", None):
                self.record_file.write(json.dumps(rec, ensure_ascii=False) + "\n")
                self.record_file.flush()
            self.cond.notify_all()

    def finished(self):
        with self.cond:
            self.active -= 1
            self.cond.notify_all()

    def wait_barrier(self, count, timeout):
        """Holds a reply until COUNT requests wait here together (or TIMEOUT passes), so a test
        can tell parallel requests from serial ones without timing."""
        end = time.monotonic() + timeout
        with self.cond:
            my_round = self.barrier_round
            self.barrier_arrived += 1
            if self.barrier_arrived >= count:
                self.barrier_arrived = 0
                self.barrier_round += 1
                self.cond.notify_all()
                return
            while self.barrier_round == my_round:
                left = end - time.monotonic()
                if left <= 0:
                    self.barrier_arrived -= 1
                    return
                self.cond.wait(left)

    def control(self, req):
        op = req.get("op")
        if op == "requests":
            with self.lock:
                items = [r for r in self.requests if req.get("path") in (None, r["path"])]
            return {"ok": True, "requests": items}
        if op == "wait":
            count = int(req.get("count", 1))
            end = time.monotonic() + float(req.get("timeout", 10))
            with self.cond:
                while True:
                    hits = [r for r in self.requests if req.get("path") in (None, r["path"])]
                    if len(hits) >= count:
                        return {"ok": True, "request": hits[count - 1]}
                    left = end - time.monotonic()
                    if left <= 0:
                        return {"ok": False, "error": "timeout"}
                    self.cond.wait(left)
        if op == "route":
            self.set_route(req["path"], req.get("answer", {}))
            return {"ok": True}
        if op == "info":
            return {"ok": True, "port": self.port, "cert": self.cert}
        if op == "concurrency":
            with self.lock:
                return {"ok": True, "active": self.active, "maxActive": self.max_active, "bursts": self.bursts}
        return {"ok": False, "error": "unknown op %r" % op}

    # -- serving --------------------------------------------------------------------------
    def serve(self, port=0, tls=False, cert_dir=None):
        peer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"
            server_version = "plaza-sim"
            sys_version = ""

            def log_message(self, fmt, *args):
                log(self.address_string(), fmt % args)

            def _handle(self):
                length = self.headers.get("Content-Length")
                try:
                    n = int(length) if length else 0
                except ValueError:
                    n = -1
                if n < 0 or n > 64 * 1024 * 1024:
                    self.send_error(400, "bad Content-Length")
                    return
                body = self.rfile.read(n) if n else b""
                path = self.path.lstrip("/")
                cookies = {}
                for c in self.headers.get_all("Cookie") or []:
                    for part in c.split(";"):
                        k, _, v = part.strip().partition("=")
                        if k:
                            cookies[k] = v
                form, strict = decode_form(body) if self.command in ("POST", "PUT") else ([], True)
                rec = {"method": self.command, "path": path, "headers": [[k, v] for k, v in self.headers.items()],
                       "contentType": self.headers.get("Content-Type"), "body": body.decode("utf-8", "replace"),
                       "bodyHex": body.hex() if len(body) <= 65536 else None, "bodySize": len(body),
                       "form": form, "formStrict": strict, "cookies": cookies, "time": round(time.time(), 3)}
                peer.annotate(rec)
                peer.record(rec)
                self._counted = True
                try:
                    self._reply(rec, cookies)
                finally:
                    self._done()

            def _done(self):
                """Leaves the in-flight count just before the client can see the reply end, so a
                client that starts its next request after a reply finds the peer idle."""
                if getattr(self, "_counted", False):
                    self._counted = False
                    peer.finished()

            def _reply(self, rec, cookies):
                reply = peer.reply_for(rec)
                if reply.barrier:
                    peer.wait_barrier(reply.barrier, reply.barrier_timeout)
                if peer.cookie_name and peer.cookie_name not in cookies and not any(
                        h[0].lower() == "set-cookie" for h in reply.headers):
                    with peer.lock:
                        peer.session_count += 1
                        n = peer.session_count
                    reply.headers.append(("Set-Cookie", "%s=s%d; Path=/" % (peer.cookie_name, n)))
                self._send(reply, rec)

            def _send(self, reply, rec):
                if reply.delay:
                    time.sleep(reply.delay)
                if reply.drop:
                    self.close_connection = True
                    self._done()
                    try:
                        self.connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                    return
                body = reply.body
                status = reply.status
                extra = []
                if reply.ranges and status == 200:
                    extra.append(("Accept-Ranges", "bytes"))
                    rng = parse_range(self.headers.get("Range"), len(body))
                    if rng == "bad":
                        status, extra = 416, [("Content-Range", "bytes */%d" % len(body))]
                        body = b""
                    elif rng is not None:
                        start, end = rng
                        status = 206
                        extra.append(("Content-Range", "bytes %d-%d/%d" % (start, end, len(body))))
                        body = body[start:end + 1]
                if reply.reason is not None:
                    self.send_response_only(status, reply.reason)
                    self.send_header("Server", self.version_string())
                    self.send_header("Date", self.date_time_string())
                else:
                    self.send_response(status)
                if reply.content_type and not any(h[0].lower() == "content-type" for h in reply.headers):
                    self.send_header("Content-Type", reply.content_type)
                for k, v in reply.headers + extra:
                    self.send_header(k, v)
                no_body = status in (204, 304) or 100 <= status < 200
                if not no_body and reply.endless and self.command != "HEAD":
                    self._send_endless()
                    return
                if not no_body and reply.chunked and self.command != "HEAD":
                    self._send_chunked(body)
                    return
                if not no_body:
                    self.send_header("Content-Length", str(len(body)))
                limit = len(body) if reply.drop_after is None else min(len(body), int(reply.drop_after))
                if no_body or self.command == "HEAD" or (not body and not reply.body_delay):
                    self._done()
                    self.end_headers()
                    return
                self.end_headers()
                if reply.body_delay:
                    time.sleep(reply.body_delay)
                rate = reply.rate
                pos = 0
                try:
                    while pos < limit:
                        step = limit - pos if not rate else max(1, min(limit - pos, int(rate) // 10))
                        if pos + step >= limit:
                            self._done()
                        self.wfile.write(body[pos:pos + step])
                        self.wfile.flush()
                        pos += step
                        if rate:
                            time.sleep(0.1)
                except OSError:
                    self.close_connection = True
                    return
                if reply.drop_after is not None and limit < len(body):
                    self.close_connection = True
                    self._done()
                    try:
                        self.connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass

            def _send_chunked(self, body):
                """The body in chunked transfer coding, without a Content-Length."""
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                try:
                    for pos in range(0, len(body), 4096):
                        piece = body[pos:pos + 4096]
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self._done()
                    self.wfile.write(b"0\r\n\r\n")
                    self.wfile.flush()
                except OSError:
                    self.close_connection = True

            def _send_endless(self):
                """A chunked body that never ends, until the client hangs up."""
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self._done()
                piece = b"z" * 65536
                try:
                    while True:
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                except OSError:
                    self.close_connection = True

            do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = _handle

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

            def verify_request(self, request, client_address):
                return client_address[0] == simcore.LOOPBACK

        self.httpd = Server((simcore.LOOPBACK, port), Handler)
        if tls:
            folder = cert_dir
            if not folder:
                folder = self.own_cert_dir = tempfile.mkdtemp(prefix="plaza-sim-tls-")
            os.makedirs(folder, exist_ok=True)
            self.cert, key = make_test_certificate(folder)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(self.cert, key)
            self.httpd.socket = ctx.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self.port


def encode_json(obj, encoding="utf-8"):
    """JSON text in an encoding; characters the encoding lacks become \\u escapes."""
    text = json.dumps(obj, ensure_ascii=False)
    try:
        return text.encode(encoding)
    except UnicodeEncodeError:
        out = []
        for ch in text:
            try:
                out.append(ch.encode(encoding))
            except UnicodeEncodeError:
                out.append(json.dumps(ch)[1:-1].encode("ascii"))
        return b"".join(out)


def md5_upper(data):
    return hashlib.md5(data).hexdigest().upper()


def run_peer(peer_factory, description, extra_args=None, argv=None):
    """Common main(): arguments, the port line, control channel, bounded life."""
    p = simcore.common_args(description)
    p.add_argument("--tls", action="store_true", help="serve HTTPS with a test certificate made now (openssl)")
    p.add_argument("--cert-dir", help="folder for the test certificate (default: a new temporary one)")
    p.add_argument("--record", help="append every request record to this file as JSON lines")
    if extra_args:
        extra_args(p)
    args = p.parse_args(argv)
    script = simcore.load_script(args.script)
    peer = peer_factory(script, args)
    peer.record_file = open(args.record, "a", encoding="utf-8") if args.record else None
    life = simcore.Life(simcore.lifetime(args, script))
    # The test fixtures end a peer with SIGTERM; it leaves through the same door as a quit, so
    # the certificate folder it made (a private key among it) does not stay behind.
    life.stop_on(signal.SIGTERM)
    port = peer.serve(args.port or int(script.get("port", 0)), tls=args.tls or bool(script.get("tls")),
                      cert_dir=args.cert_dir)
    simcore.emit(str(port))
    if peer.cert:
        log("certificate", peer.cert)
    if args.control:
        simcore.serve_control(life, peer.control)
    life.wait()
    if peer.own_cert_dir:
        shutil.rmtree(peer.own_cert_dir, ignore_errors=True)
    return 0
