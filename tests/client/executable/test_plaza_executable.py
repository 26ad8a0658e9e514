"""The plaza executable as a user meets it: what ./run.sh builds, --help, the refusal of unknown
options, bad settings and a window that cannot open, a road run with the window setting off, and
the exit code of a run stopped by SIGTERM.

Read from the environment (set by CTest): PLAZA (the executable), PLAZA_RESOURCES (its resource
tree), PLAZA_BUILD (the build folder), PLAZA_OUT (a scratch folder for this test)."""
import os
import re
import shlex
import signal
import subprocess
import unittest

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
        done = run_plaza(["--run-seconds", "6"], ALSOFT_DRIVERS="alsa", ALSA_CONFIG_PATH=config)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout.count("host: no sound output device opened; sound is off"), 1, done.stdout)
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
