"""The plaza executable as a user meets it: what ./run.sh builds, --help and --version, the
refusal of unknown options, bad settings, bad configuration and a window that cannot open, the
road without its peers, the README's variables against --help, a road run with the window setting
off, the same screenshots with every frame drawn as with unchanged frames left undrawn, and the
exit codes of runs stopped by SIGTERM and SIGHUP.

Read from the environment (set by CTest): PLAZA (the executable), PLAZA_RESOURCES (its resource
tree), PLAZA_BUILD (the build folder), PLAZA_OUT (a scratch folder for this test)."""
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import time
import unittest
import zlib

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
PLAZA = os.environ["PLAZA"]
RESOURCES = os.environ["PLAZA_RESOURCES"]
BUILD = os.environ["PLAZA_BUILD"]
OUT = os.environ["PLAZA_OUT"]
ROAD = os.path.join(TOP, "tools", "run-road.sh")


def plaza_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GE_HOST_") and k != "DISPLAY"}
    writable = os.path.join(OUT, "writable")
    os.makedirs(writable, exist_ok=True)
    env.update(GE_RESOURCE_ROOT=RESOURCES, GE_WRITABLE_PATH=writable)
    env.update(extra)
    return env


def run_plaza(args, **extra):
    return subprocess.run([PLAZA] + args, env=plaza_env(**extra), capture_output=True, text=True, timeout=60)


def lock_is_held(path):
    """True while another process holds the client's lock on path."""
    import fcntl
    try:
        fd = os.open(path, os.O_RDWR)
    except FileNotFoundError:
        return False
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        return True
    finally:
        os.close(fd)
    return False


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                # The field after the parenthesised name: state, then the parent's id.
                if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return found


def executable_of(pid):
    try:
        return os.path.realpath("/proc/%d/exe" % pid)
    except OSError:
        return ""


def png_rows(path):
    """(width, height, [each row as stored, its filter byte first]) of an 8-bit PNG. Two pictures
    the same encoder wrote store a row alike where the row and the one above it are alike."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height, channels = 8, b"", 0, 0, 4
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
    raw, stride = zlib.decompress(idat), 1 + width * channels
    return width, height, [raw[at:at + stride] for at in range(0, len(raw), stride)]


class RunBuildsOnlyTheClient(unittest.TestCase):
    def test_runBuildsNoTestOrBenchmark(self):
        with open(os.path.join(TOP, "run.sh")) as f:
            line = next(l for l in f if l.startswith("tools/build.sh"))
        words = shlex.split(line)
        targets = [words[i + 1] for i, w in enumerate(words) if w == "--target"]
        self.assertTrue(targets, "run.sh builds everything: " + line)
        commands = subprocess.run(["ninja", "-C", BUILD, "-t", "commands"] + targets, capture_output=True,
                                  text=True, check=True).stdout
        sources = [os.path.relpath(m.group(1), TOP) for m in re.finditer(r" -c (\S+)", commands)]
        self.assertTrue(any(s.startswith("client/") for s in sources), "no client source among the commands")
        built_dir = os.path.relpath(BUILD, TOP)
        for source in sources:
            for folder in ("tests/", "bench/", built_dir + "/tests/", built_dir + "/bench/"):
                self.assertFalse(source.startswith(folder), source)


class CommandLine(unittest.TestCase):
    def test_helpListsOptionsAndSettingsAndExitsZero(self):
        done = run_plaza(["--help"])
        self.assertEqual(done.returncode, 0, done.stderr)
        for word in ("--window", "--run-frames", "--config", "scale", "log_level", "[default: 2]", "GE_HOST_"):
            self.assertIn(word, done.stdout)
        self.assertNotIn("run road", done.stdout)
        # The help text alone: no word of the run's end after it.
        self.assertNotIn("exit 0", done.stdout + done.stderr)

    def test_noSoundDeviceIsSaidOnceWithoutTheLibrariesNoise(self):
        # ALSA with a configuration that names no output: nothing opens on any machine.
        config = os.path.join(OUT, "no-output-alsa.conf")
        with open(config, "w") as f:
            f.write("\n")
        # The sound opens after the loading screen has come, which a loaded machine under a
        # sanitizer may not reach within 6 s.
        done = run_plaza(["--run-seconds", "20"], ALSOFT_DRIVERS="alsa", ALSA_CONFIG_PATH=config)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stderr.count("warning: host: no sound output device opened; sound is off"), 1, done.stderr)
        self.assertNotIn("ALSA lib", done.stderr)
        self.assertNotIn("AL lib", done.stderr)

    def test_badOptionsSettingsAndAWindowWithoutDisplayStopTheStart(self):
        cases = [
            (["--bogus"], {}, "--bogus"),
            ([], {"GE_HOST_SCALE": "abc"}, "GE_HOST_SCALE"),
            (["--run-frames", "ten"], {}, "run_frames"),
            ([], {"GE_HOST_WINDOW": "maybe"}, "window"),
            (["--window"], {}, "--window"),
        ]
        for args, variables, named in cases:
            with self.subTest(args=args, variables=variables):
                done = run_plaza(args, **variables)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn("error: ", done.stderr)
                self.assertIn(named, done.stderr)
                self.assertNotIn("run road", done.stdout)


    def test_versionPrintsTheProjectsVersion(self):
        with open(os.path.join(TOP, "CMakeLists.txt")) as f:
            version = re.search(r"^project\(plaza VERSION (\S+)", f.read(), re.M).group(1)
        done = run_plaza(["--version"])
        self.assertEqual((done.returncode, done.stdout), (0, "plaza %s\n" % version), done.stderr)

    def test_badConfigurationStopsTheStartNamingTheVariable(self):
        empty = os.path.join(OUT, "empty-root")
        os.makedirs(empty, exist_ok=True)
        invalid = os.path.join(OUT, "invalid-protocol.json")
        with open(invalid, "w") as f:
            f.write('{"lobby": {"host": "127.0.0.1"}}')
        blocker = os.path.join(OUT, "a-file")
        with open(blocker, "w") as f:
            f.write("not a folder")
        cases = [
            ({"GE_RESOURCE_ROOT": os.path.join(OUT, "no-such-root")}, "GE_RESOURCE_ROOT", "no folder"),
            ({"GE_RESOURCE_ROOT": empty}, "GE_RESOURCE_ROOT", "holds no resource tree"),
            ({"GE_WRITABLE_PATH": os.path.join(blocker, "below")}, "GE_WRITABLE_PATH", "cannot create"),
            ({"PLAZA_PROTOCOL_FILE": os.path.join(OUT, "no-such.json")}, "PLAZA_PROTOCOL_FILE", "no file"),
            ({"PLAZA_PROTOCOL_FILE": invalid}, "PLAZA_PROTOCOL_FILE", "holds no valid protocol settings"),
            ({"GE_MAX_PARTICLES": "lots"}, "GE_MAX_PARTICLES", "is not a whole number above 0"),
            ({"PLAZA_MAX_LOGON_SECONDS": "soon"}, "PLAZA_MAX_LOGON_SECONDS", "is not a whole number above 0"),
        ]
        for variables, named, why in cases:
            with self.subTest(variables=variables):
                done = run_plaza(["--run-frames", "1"], **variables)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn("error: plaza: %s" % named, done.stderr)
                self.assertIn(why, done.stderr)
                self.assertNotIn("director frames drawn", done.stdout)

    def test_theRoadWithoutItsPeersSaysHowToStartThem(self):
        # The main road, and the game road of tools/play-game.sh (headless and in a window).
        for variables, args, starter in (({}, [], "./run.sh"), ({"PLAZA_PLAY_GAME": "2"}, [], "tools/play-game.sh"),
                                         ({"PLAZA_PLAY_GAME": "2"}, ["--window"], "tools/play-game.sh")):
            with self.subTest(variables=variables, args=args):
                env = plaza_env(**variables)
                env.pop("PLAZA_PROTOCOL_FILE", None)
                done = subprocess.run([PLAZA] + args, env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn("local test peers", done.stderr)
                self.assertIn(starter, done.stderr)
                self.assertNotIn("run road:", done.stdout)

    def test_anOutFolderThatIsMissingIsMade(self):
        out = os.path.join(OUT, "made-out", "screens")
        shutil.rmtree(os.path.dirname(out), ignore_errors=True)
        done = run_plaza(["--run-frames", "2", "--out", out])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(os.path.isdir(out))
        blocker = os.path.join(OUT, "out-blocker")
        with open(blocker, "w") as f:
            f.write("a file")
        done = run_plaza(["--run-frames", "2", "--out", os.path.join(blocker, "screens")])
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("--out", done.stderr)

    def test_theReadmesVariablesAreWhatHelpLists(self):
        with open(os.path.join(TOP, "README.md")) as f:
            readme = f.read()
        table = readme.split("Environment variables the client and the road read:", 1)[1].split("\n\n", 2)[1]
        documented = re.findall(r"^\| `([A-Z_<>]+)` \|", table, re.M)
        helped = run_plaza(["--help"]).stdout.split("\nEnvironment variables:\n", 1)[1].split("\n\n", 1)[0]
        listed = re.findall(r"^  ([A-Z_<>]+) ", helped, re.M)
        self.assertTrue(documented)
        self.assertEqual(documented, listed)
        # The limits' defaults are the same on both sides.
        for name in [n for n in listed if n.startswith(("GE_MAX_", "PLAZA_MAX_"))]:
            with self.subTest(name=name):
                readme_default = re.search(r"^\| `%s` \|.*?\(default (\d+)[,)]" % name, table, re.M)
                help_default = re.search(r"^  %s .*?\(default (\d+)[,)]" % name, helped, re.M)
                self.assertIsNotNone(readme_default, name)
                self.assertEqual(readme_default.group(1), help_default.group(1))

    def test_aSecondClientOnTheSameWritableFolderIsRefused(self):
        writable = os.path.join(OUT, "shared-writable")
        os.makedirs(writable, exist_ok=True)
        first = subprocess.Popen([PLAZA, "--run-seconds", "120"], env=plaza_env(GE_WRITABLE_PATH=writable),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Waits for the first client's lock, whatever the machine's load.
            lock = os.path.join(writable, "plaza.lock")
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not lock_is_held(lock):
                self.assertIsNone(first.poll(), "the first client ended early")
                time.sleep(0.05)
            self.assertTrue(lock_is_held(lock))
            second = run_plaza(["--run-frames", "1"], GE_WRITABLE_PATH=writable)
            self.assertEqual(second.returncode, 2, second.stdout + second.stderr)
            self.assertIn("error: plaza: the writable folder %s/ is in use by another client" % writable, second.stderr)
            self.assertNotIn("director frames drawn", second.stdout)
        finally:
            first.terminate()
            first.wait(timeout=60)
        # Once the first has ended (a kill -9 included), the folder is free again.
        third = run_plaza(["--run-frames", "1"], GE_WRITABLE_PATH=writable)
        self.assertEqual(third.returncode, 0, third.stdout + third.stderr)

    def test_sighupEndsWith129AfterTheUsualShutdown(self):
        plaza = subprocess.Popen([PLAZA, "--run-seconds", "60"], env=plaza_env(), stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        try:
            # Well inside the run: the handlers are installed before the application launches.
            time.sleep(3)
            plaza.send_signal(signal.SIGHUP)
            text, _ = plaza.communicate(timeout=60)
        finally:
            if plaza.poll() is None:
                plaza.kill()
                plaza.wait()
        self.assertEqual(plaza.returncode, 128 + signal.SIGHUP, text)
        self.assertIn("host: stop requested by signal %d" % signal.SIGHUP, text)
        self.assertIn("director frames drawn", text)


class Road(unittest.TestCase):
    def road(self, name, **variables):
        out = os.path.join(OUT, name)
        return out, subprocess.Popen(["bash", ROAD, PLAZA, RESOURCES, out], env=plaza_env(**variables),
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def test_windowSettingOffPlaysTheRoadToItsEnd(self):
        out, road = self.road("window-off", GE_HOST_WINDOW="0")
        log, _ = road.communicate(timeout=280)
        self.assertEqual(road.returncode, 0, log)
        self.assertIn("run road: finished", log)
        self.assertTrue(os.path.exists(os.path.join(out, "05-plaza.png")), log)

    def test_everyScreenshotIsTheSameWithEveryFrameDrawn(self):
        """Frames that cannot differ from the last are left undrawn; the screenshots of a road run
        so, and of one with every frame drawn, show the same screens. The visitor's name is random
        in each run, so a picture may differ in the rows that show it (a fifth of them at most);
        a screen drawn wrong or stale differs in most of its rows."""
        runs = [self.road("frames-" + name, GE_HOST_DRAW_EVERY_FRAME=value) for name, value in
                (("skipped", "0"), ("every", "1"))]
        logs = []
        for out, road in runs:
            log, _ = road.communicate(timeout=280)
            self.assertEqual(road.returncode, 0, log)
            logs.append(log)
        presented = [re.search(r"(\d+) director frames drawn, (\d+) presented", log) for log in logs]
        self.assertTrue(all(presented), logs)
        self.assertLess(int(presented[0].group(2)), int(presented[0].group(1)), "unchanged frames were left undrawn")
        self.assertEqual(presented[1].group(1), presented[1].group(2), "every frame drawn")
        (skipped, _), (every, _) = runs
        names = sorted(n for n in os.listdir(every) if n.endswith(".png"))
        self.assertGreater(len(names), 40)
        self.assertEqual(names, sorted(n for n in os.listdir(skipped) if n.endswith(".png")))
        for name in names:
            a, b = png_rows(os.path.join(skipped, name)), png_rows(os.path.join(every, name))
            self.assertEqual(a[:2], b[:2], name)
            differing = sum(1 for x, y in zip(a[2], b[2]) if x != y)
            self.assertLess(differing, a[1] / 5, name)

    def test_sigtermEndsWith143AfterTheUsualShutdown(self):
        out, road = self.road("sigterm")
        log = []
        try:
            for line in road.stdout:
                log.append(line)
                if "run road: 03-login done" in line:
                    break
            plaza = [p for p in children_of(road.pid) if executable_of(p) == os.path.realpath(PLAZA)]
            self.assertEqual(len(plaza), 1, "".join(log))
            os.kill(plaza[0], signal.SIGTERM)
            rest, _ = road.communicate(timeout=60)
        finally:
            if road.poll() is None:
                road.kill()
                road.wait()
        text = "".join(log) + rest
        self.assertEqual(road.returncode, 128 + signal.SIGTERM, text)
        self.assertIn("director frames drawn", text)
        self.assertNotIn("run road: finished", text)
        # The web replies so far set a session cookie; the shutdown leaves its file in place.
        self.assertTrue(os.path.exists(os.path.join(out, "writable", "cookieFile.txt")))


if __name__ == "__main__":
    unittest.main()
