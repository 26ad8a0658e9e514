"""The numbers module generator: enumerations and constants read from C++ text, the keys scripts
use, a missing or computed value refused, and the committed module up to date."""
import importlib.util
import os
import subprocess
import sys
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCRIPT = os.path.join(TOOLS, "gen_script_constants.py")

loader_spec = importlib.util.spec_from_file_location("gen_script_constants", SCRIPT)
gen = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(gen)


class ParseTest(unittest.TestCase):
    def test_enumerations_read_their_explicit_values_in_order(self):
        text = """
        enum HandlerType : int {
            kNode = 0,
            kTouches = 4,  // a comment
            kCustomBase = 0x2710,
        };
        enum class Other { kA = 1 };
        """
        self.assertEqual(gen.enum_values(text, "HandlerType"), [("kNode", 0), ("kTouches", 4), ("kCustomBase", 10000)])
        self.assertEqual(gen.enum_values(text, "Other"), [("kA", 1)])

    def test_a_missing_or_computed_value_is_refused(self):
        with self.assertRaises(gen.SourceError):
            gen.enum_values("enum E { kA = 1 };", "F")
        with self.assertRaises(gen.SourceError):
            gen.enum_values("enum E { kA = 1, kB = kA + 1 };", "E")
        with self.assertRaises(gen.SourceError):
            gen.enum_values("enum E { kA, kB };", "E")
        with self.assertRaises(gen.SourceError):
            gen.constant_value("constexpr int kOther = 3;", "kMissing")

    def test_constants_and_keys(self):
        self.assertEqual(gen.constant_value("constexpr uint16_t kInvalidChairID = 0xFFFF;", "kInvalidChairID"), 65535)
        self.assertEqual(gen.constant_value("static constexpr uint8_t kStatusLookon = 4;", "kStatusLookon"), 4)
        cases = [("kEventTouchBegan", "EventTouchBegan"), ("KEY_DPAD_LEFT", "DPAD_LEFT"), ("kBegan", "Began"),
                 ("keep", "keep")]
        for cpp, key in cases:
            self.assertEqual(gen.lua_key(cpp), key)


class CommittedModuleTest(unittest.TestCase):
    def test_the_committed_module_is_what_the_sources_give(self):
        done = subprocess.run([sys.executable, SCRIPT, "--check"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main()
