"""What every test peer shares: loopback listening, the port line, a bounded life, the control channel.

A peer prints the port it got as the first line of stdout. With --control it then reads one JSON
request per line on stdin and answers each with one JSON line on stdout; logs go to stderr.
It stops when its lifetime runs out, when its parent process goes away, or on {"op": "quit"}.
"""

import argparse
import json
import os
import signal
import sys
import threading
import time

LOOPBACK = "127.0.0.1"
DEFAULT_LIFETIME = 120.0

_out_lock = threading.Lock()


def log(*parts):
    sys.stderr.write("[%s] %s\n" % (os.path.basename(sys.argv[0]), " ".join(str(p) for p in parts)))
    sys.stderr.flush()


def emit(obj):
    """One line on stdout (the port line or a control reply)."""
    line = obj if isinstance(obj, str) else json.dumps(obj, ensure_ascii=False)
    with _out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def common_args(description):
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--port", type=int, default=0, help="port to listen on (0: a free one)")
    p.add_argument("--lifetime", type=float, default=None,
                   help="seconds after which the peer stops by itself (default: the script's, else %d)"
                   % DEFAULT_LIFETIME)
    p.add_argument("--control", action="store_true",
                   help="read JSON requests from stdin, answer on stdout")
    p.add_argument("--script", help="JSON file with the peer's script")
    return p


def load_script(path):
    if not path:
        return {}
    try:
        with open(path, "rb") as f:
            data = json.load(f)
    except (OSError, ValueError) as e:
        raise SystemExit("%s: cannot read the script: %s" % (path, e))
    if not isinstance(data, dict):
        raise SystemExit("%s: the script must be a JSON object" % path)
    return data


def lifetime(args, script):
    if args.lifetime is not None:
        return args.lifetime
    return float(script.get("lifetime", DEFAULT_LIFETIME))


class Life:
    """Ends the process after a bounded time, when the parent dies, or when asked."""

    def __init__(self, lifetime):
        self.stop = threading.Event()
        self.signalled = False
        self.deadline = time.monotonic() + lifetime if lifetime and lifetime > 0 else None
        self.parent = os.getppid()

    def stop_on(self, signum):
        """The signal ends the wait. Its handler only sets a flag: Python runs it on the main thread
        between any two bytecodes, maybe while that thread holds the stop event's own lock."""
        def handler(*_):
            self.signalled = True
        signal.signal(signum, handler)

    def wait(self):
        while not self.stop.is_set() and not self.signalled:
            if self.deadline is not None and time.monotonic() >= self.deadline:
                log("lifetime over")
                break
            if os.getppid() != self.parent:
                log("parent went away")
                break
            self.stop.wait(0.2)
        self.stop.set()


def serve_control(life, handle):
    """Runs the stdin control loop on a thread; handle(request) returns the reply dict."""
    def loop():
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                req = json.loads(line)
                if not isinstance(req, dict):
                    raise ValueError("a request is a JSON object")
            except ValueError as e:
                emit({"ok": False, "error": "bad request: %s" % e})
                continue
            if req.get("op") == "quit":
                emit({"ok": True, "id": req.get("id")})
                life.stop.set()
                return
            try:
                reply = handle(req)
            except Exception as e:  # a bad request must not end the peer
                reply = {"ok": False, "error": "%s: %s" % (type(e).__name__, e)}
            if "id" in req:
                reply["id"] = req["id"]
            emit(reply)
        life.stop.set()
    t = threading.Thread(target=loop, daemon=True)
    t.start()
    return t


def check_loopback(host):
    if host not in (LOOPBACK, "localhost"):
        raise SystemExit("peers talk to 127.0.0.1 only, not %s" % host)
