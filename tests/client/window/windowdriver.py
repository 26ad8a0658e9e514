"""Plays the client's X window as a person does, for the window road: a private X server, the
client started with --window against the local test peers (tools/run-road.sh), pointer clicks
and typing through the X server's test extension (xdotool), pictures of the window as the X
server holds it (xwd), and the peers' records. Standard library only."""

import copy
import ctypes
import json
import os
import re
import select
import signal
import subprocess
import time

import xwd

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


class StepFailed(AssertionError):
    pass


# Every wait is for a thing (a picture, a record, the exit); its bound is the time the thing
# takes on an idle machine times this, so a loaded machine only makes the run slower.
PATIENCE = float(os.environ.get("PLAZA_WINDOW_PATIENCE", "8"))


def bound(seconds):
    """The deadline of a wait that takes up to seconds on an idle machine."""
    return time.monotonic() + seconds * PATIENCE


def _xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    return x11


class XServer:
    """Xvfb on a display number it picks itself."""

    def __init__(self, size="1280x800x24"):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", size],
                                     pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = bound(20)
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], 1.0)
            if ready:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read)
        if not number.strip():
            self.stop()
            raise StepFailed("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Client:
    """The client in its window, started by tools/run-road.sh with the window-run peers (and the
    peers' switches given), or by another command (a list) that is given the window options.
    A command that opens more windows (two players) names how many: the first is this one's,
    the others are had with other_window()."""

    def __init__(self, plaza, resources, out, display, command=None, peer_switches=(), windows=1):
        self.out, self.display = out, display
        os.makedirs(out, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
        self.env.pop("GE_HOST_WINDOW", None)
        self.log = open(os.path.join(out, "client.log"), "w")
        command = command or ["bash", os.path.join(TOP, "tools", "run-road.sh"), plaza, resources, out]
        self.proc = subprocess.Popen(command + ["--window", "--display", display] + list(peer_switches),
                                     env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.window = None
        self.windows = []
        self.mapped, self.used_keys = set(), set()
        self.log_matches = {}
        deadline = bound(60)
        while time.monotonic() < deadline and len(self.windows) < windows:
            if self.proc.poll() is not None:
                raise StepFailed("the client ended before its window opened:\n" + self.log_text())
            found = self.xdotool("search", "--name", "^plaza$", check=False).split()
            if len(found) >= windows:
                self.windows = found[:windows]
            else:
                time.sleep(0.2)
        if len(self.windows) < windows:
            raise StepFailed("the client's %d windows did not open" % windows)
        self.window = self.windows[0] if windows == 1 else self.window_of(out)
        # No window manager: the keyboard goes to the window given the focus.
        self.xdotool("windowfocus", "--sync", self.window)

    def window_of(self, out):
        """The window of the client started with --out out (each window names its process)."""
        deadline, seen = bound(10), []
        while time.monotonic() < deadline:
            seen = []
            for window in self.windows:
                pid = self.xdotool("getwindowpid", window, check=False).strip()
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        args = f.read().split(b"\0")
                except (OSError, ValueError):
                    continue
                seen.append(args)
                if b"--out" in args and args.index(b"--out") + 1 < len(args) and \
                        os.path.realpath(args[args.index(b"--out") + 1]) == os.path.realpath(os.fsencode(out)):
                    return window
            time.sleep(0.2)
        raise StepFailed("no window of the client writing to %s among %r" % (out, seen))

    def other_window(self, out, at):
        """The window of the client started with --out out, as a client of its own (its log
        out/client.log, its pictures in out), moved to the screen position at so that it
        overlaps no other (there is no window manager)."""
        other = copy.copy(self)
        other.out, other.window = out, self.window_of(out)
        other.log = open(os.path.join(out, "client.log"), "a")
        other.mapped, other.used_keys, other.log_matches = set(), set(), {}
        self.xdotool("windowmove", "--sync", other.window, str(at[0]), str(at[1]))
        return other

    def xdotool(self, *args, check=True):
        run = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True, timeout=60)
        if check and run.returncode != 0:
            raise StepFailed("xdotool %s failed: %s" % (" ".join(args), run.stderr.strip()))
        return run.stdout

    def log_text(self):
        self.log.flush()
        with open(os.path.join(self.out, "client.log"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # -- what a person does ----------------------------------------------------------------
    def click(self, x, y):
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.xdotool("click", "1")
        time.sleep(0.25)

    def drag(self, x, y0, y1, steps=8):
        """A finger drawn from (x, y0) to (x, y1) with the button held."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y0))
        self.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--window", self.window, str(x), str(y0 + (y1 - y0) * i // steps))
            time.sleep(0.03)
        self.xdotool("mouseup", "1")
        time.sleep(0.25)

    def wheel(self, x, y, notches):
        """The mouse wheel turned at (x, y): positive notches towards the person (down)."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        self.xdotool("click", "--repeat", str(abs(notches)), "--delay", "30", "5" if notches > 0 else "4")
        time.sleep(0.25)

    def type(self, text):
        # Characters the keyboard map lacks are given spare keys first, as a keyboard layout
        # with them would have (xdotool's own remapping for each key races the client's reading).
        self.map_characters({ch for ch in text if ord(ch) >= 0x7F})
        run = ""
        for ch in text + "\0":
            if ch != "\0" and ord(ch) < 0x7F:
                run += ch
                continue
            if run:
                self.xdotool("type", "--delay", "40", run)
                run = ""
            if ch != "\0":
                self.xdotool("key", "U%04X" % ord(ch))
        time.sleep(0.2)

    def map_characters(self, chars):
        chars = sorted(ch for ch in chars if ch not in self.mapped)
        if not chars:
            return
        x11 = _xlib()
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise StepFailed("cannot open the X display to map keys")
        try:
            low, high = ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
            per = ctypes.c_int()
            count = high.value - low.value + 1
            table = x11.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
            free = [low.value + i for i in range(count)
                    if all(table[i * per.value + j] == 0 for j in range(per.value))]
            x11.XFree(table)
            free = [k for k in free if k not in self.used_keys]
            if len(free) < len(chars):
                raise StepFailed("no spare keys for %d characters" % len(chars))
            for ch, keycode in zip(chars, free):
                sym = (ctypes.c_ulong * 1)(0x01000000 + ord(ch))
                x11.XChangeKeyboardMapping(dpy, keycode, 1, sym, 1)
                self.used_keys.add(keycode)
                self.mapped.add(ch)
            x11.XSync(dpy, 0)
        finally:
            x11.XCloseDisplay(dpy)
        time.sleep(1.0)  # the client reads the new map before the keys come

    def key(self, *names):
        for name in names:
            self.xdotool("key", name)
        time.sleep(0.2)

    def close_window(self):
        """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
        x11 = _xlib()

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise StepFailed("cannot open the X display to close the window")
        try:
            ev = ClientMessage()
            ev.type = 33  # ClientMessage
            ev.window = int(self.window)
            ev.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            ev.format = 32
            ev.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            ev.data[1] = 0  # CurrentTime
            x11.XSendEvent(dpy, int(self.window), 0, 0, ctypes.byref(ev))
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)

    def wait_exit(self, seconds=30):
        try:
            return self.proc.wait(seconds * PATIENCE)
        except subprocess.TimeoutExpired:
            raise StepFailed("the client did not end within %d s" % (seconds * PATIENCE))

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.log.close()

    # -- what a person sees ----------------------------------------------------------------
    def picture(self, name=None):
        pic = xwd.grab(self.window, self.display)
        if name:
            pic.write_png(os.path.join(self.out, name + ".png"))
        return pic

    def wait_picture(self, name, what, test, seconds=20):
        """Waits until the window's picture passes test; saves it as name.png."""
        deadline = bound(seconds)
        pic = None
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise StepFailed("%s: the client ended:\n%s" % (name, self.log_text()[-3000:]))
            pic = self.picture()
            if test(pic):
                pic.write_png(os.path.join(self.out, name + ".png"))
                return pic
            time.sleep(0.3)
        if pic:
            pic.write_png(os.path.join(self.out, name + "-failed.png"))
        raise StepFailed("%s: the window does not show %s (see %s-failed.png)" % (name, what, name))

    # -- what the peers heard --------------------------------------------------------------
    def records(self, peer):
        path = os.path.join(self.out, peer + ".jsonl")
        if not os.path.exists(path):
            return []
        out = []
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        out.append(json.loads(line))
                    except ValueError:
                        pass  # a line still being written
        return out

    def wait_log(self, name, what, pattern, seconds=20):
        """Waits for a line of the client's log that matches pattern (a regular expression)
        after those matched before; its match."""
        deadline = bound(seconds)
        while time.monotonic() < deadline:
            found = list(re.finditer(pattern, self.log_text(), re.M))
            if len(found) > self.log_matches.get(pattern, 0):
                self.log_matches[pattern] = len(found)
                return found[-1]
            if self.proc.poll() is not None:
                break
            time.sleep(0.2)
        raise StepFailed("%s: the client's log does not say %s" % (name, what))

    def wait_record(self, name, peer, what, test, seconds=20, after=0):
        """Waits for a record of the peer (past the first `after`) that passes test."""
        deadline = bound(seconds)
        while time.monotonic() < deadline:
            for rec in self.records(peer)[after:]:
                if test(rec):
                    return rec
            time.sleep(0.2)
        raise StepFailed("%s: the %s peer did not receive %s" % (name, peer, what))
