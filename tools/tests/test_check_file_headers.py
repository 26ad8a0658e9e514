"""The file-header check: sources without their role line, with a role line that only names
the class, with banners of another style or a long file without its section index are named;
generated bindings and other folders are left out, and the repository passes."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCRIPT = os.path.join(TOOLS, "check-file-headers.py")
REPO = os.path.dirname(os.path.abspath(TOOLS))

loader_spec = importlib.util.spec_from_file_location("check_file_headers", SCRIPT)
headers = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(headers)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class FirstLineTest(unittest.TestCase):
    def test_role_lines_pass_and_others_say_why(self):
        cases = [
            ("// ge::Node: the scene graph's node.\n#pragma once\n", None),
            ("// CBankLayer: the bank dialog's checks and packets. Main thread only.\n", None),
            ("// CBankLayer.\n", "only names it"),
            ("// RunRoad. Main thread only.\n", "only names it"),
            ("// ge::AABB. Plain value; any thread.\n", "only names it"),
            ('#include "studio/ButtonReader.h"\n', "instead of a // line"),
            ("#pragma once\n// late role\n", "instead of a // line"),
            ("\n// role after a blank\n", "empty line"),
            ("//\n#pragma once\n", "comment line is empty"),
            ("/* a block comment */\n", "instead of a // line"),
            ("", "empty line"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                why = headers.first_line_problem(text)
                if expected is None:
                    self.assertIsNone(why)
                else:
                    self.assertIn(expected, why)


class SectionTest(unittest.TestCase):
    def test_other_banners_and_a_missing_index_are_named(self):
        marked = "".join("// [SECTION] Part %d\nint f%d();\n" % (n, n) for n in range(4))
        filler = "\n" * 300
        cases = [
            ("// Role.\n" + marked, []),
            ("// Role.\n// Sections: Part 0; Part 1; Part 2; Part 3.\n" + marked + filler, []),
            ("// Role.\n" + marked + filler, ["no // Sections: index"]),
            ("// Role.\n#include <x>\n// Sections: late.\n" + marked + filler, ["no // Sections: index"]),
            ("// Role.\n// --- Drawing ---\n    // ==== Inside a class\n// ---------\n",
             ["line 2 marks", "line 3 marks"]),
        ]
        for text, expected in cases:
            with self.subTest(text=text[:40]):
                problems = headers.section_problems(text)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, part in zip(problems, expected):
                    self.assertIn(part, problem)


class TreeTest(unittest.TestCase):
    def test_only_hand_written_engine_and_client_sources_are_checked(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "engine/2d/node/Node.h", "// ge::Node: the scene graph's element.\n#pragma once\n")
            write(root, "engine/2d/node/Node.cpp", '#include "2d/node/Node.h"\n')
            write(root, "client/app/Main.cpp", "int main() {}\n")
            write(root, "engine/scripting/lua/generated/LuaCore.cpp", '#include "x.h"\n')
            write(root, "tests/engine/NodeTest.cpp", '#include "gtest.h"\n')
            write(root, "engine/2d/notes.txt", "no role\n")
            problems = headers.check(root)
            self.assertEqual([p.split(":")[0] for p in problems],
                             [os.path.join("engine", "2d", "node", "Node.cpp"), os.path.join("client", "app", "Main.cpp")])

    def test_the_repository_passes(self):
        done = subprocess.run([sys.executable, SCRIPT, "--root", REPO], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
