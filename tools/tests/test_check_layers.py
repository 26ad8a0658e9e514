"""The layer check: upward includes found with file and line, the allowed list, its caps and
reasons, the doors, include circles among the client's classes, and the real tables on a copy of
the tree with a planted include."""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCRIPT = os.path.join(TOOLS, "check-layers.py")
REPO = os.path.dirname(os.path.abspath(TOOLS))

loader_spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
layers = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(layers)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class SmallTreeTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "engine/math/Vec.h", "#pragma once\n")
        write(self.root, "engine/base/Ref.h", '#pragma once\n#include "math/Vec.h"\n#include <vector>\n')
        write(self.root, "engine/2d/node/Node.h", '#pragma once\n#include "base/Ref.h"\n')
        write(self.root, "engine/2d/node/Node.cpp", '#include "Node.h"\n#include "gtest/missing.h"\n')
        write(self.root, "client/app/App.h", '#pragma once\n#include "engine/2d/node/Node.h"\n')
        write(self.root, "client/net/Socket.cpp", '#include "client/net/Socket.h"\n')
        write(self.root, "client/net/Socket.h", "#pragma once\n")
        write(self.root, "engine/2d/actions/Action.h", '#pragma once\n#include "2d/node/Node.h"\n')
        write(self.root, "client/screens/account/CLogin.h", '#pragma once\n#include "client/screens/room/CRoom.h"\n')
        write(self.root, "client/screens/room/CRoom.h", "#pragma once\n")

    def tearDown(self):
        self.tmp.cleanup()

    def problems(self, engine=(), client=(), still=(), doors=(), engine_cap=10, client_cap=5, circles=()):
        return layers.check(self.root, list(engine), list(client), list(still), list(doors), engine_cap,
                            client_cap, list(circles))

    def test_downward_sideways_and_outside_includes_pass(self):
        self.assertEqual(self.problems(), [])

    def test_upward_includes_are_named_with_file_and_line(self):
        cases = [
            ("engine/base/Log.cpp", '// log\n\n#include "2d/node/Node.h"\n', "engine/base/Log.cpp:3: #include of engine/2d/node/Node.h"),
            ("engine/math/Mat.h", '#include "../base/Ref.h"\n', "engine/math/Mat.h:1: #include of engine/base/Ref.h"),
            ("engine/base/Bad.h", '#include "client/app/App.h"\n', "the engine includes the client"),
            ("client/net/Sink.h", '#include "client/app/App.h"\n', "client/net/Sink.h:1: #include of client/app/App.h: net includes app"),
            ("engine/2d/node/Walk.cpp", '#include "2d/actions/Action.h"\n', "2d/node includes 2d/actions, above it"),
            ("client/screens/room/CBank.cpp", '#include "client/screens/account/CLogin.h"\n',
             "screens/room includes screens/account, above it"),
        ]
        for rel, text, expected in cases:
            write(self.root, rel, text)
            found = self.problems()
            self.assertEqual(len(found), 1, found)
            self.assertIn(expected, found[0])
            os.remove(os.path.join(self.root, rel))

    def test_listed_includes_pass_until_they_go_stale(self):
        write(self.root, "engine/base/Log.cpp", '#include "2d/node/Node.h"\n')
        entry = ("engine/base/Log.cpp", "engine/2d/node/Node.h", "the log names nodes")
        self.assertEqual(self.problems(engine=[entry]), [])
        self.assertEqual(self.problems(still=[entry[:2]]), [])
        os.remove(os.path.join(self.root, "engine/base/Log.cpp"))
        self.assertIn("take it off the list", self.problems(engine=[entry])[0])

    def test_lists_keep_their_caps_and_reasons(self):
        write(self.root, "client/net/A.cpp", '#include "client/app/App.h"\n')
        write(self.root, "client/net/B.cpp", '#include "client/app/App.h"\n')
        listed = [("client/net/A.cpp", "client/app/App.h", "one"), ("client/net/B.cpp", "client/app/App.h", "two")]
        self.assertEqual(self.problems(client=listed, client_cap=2), [])
        self.assertIn("more than 1", self.problems(client=listed, client_cap=1)[0])
        no_reason = [listed[0], ("client/net/B.cpp", "client/app/App.h", " ")]
        self.assertIn("needs its reason", self.problems(client=no_reason)[0])

    def test_unplaced_folders_and_bad_doors_fail(self):
        for rel, folder in (("engine/gadgets/Thing.h", "engine/gadgets"), ("engine/2d/Loose.h", "engine/2d"),
                            ("engine/2d/gadgets/Thing.h", "engine/2d/gadgets")):
            write(self.root, rel, "#pragma once\n")
            self.assertIn(folder + ": a folder the layer order does not place", self.problems()[0])
            os.remove(os.path.join(self.root, rel))
        good = ("engine/2d/node/Node.h", "engine/2d/node/Node.cpp", "")
        self.assertIn("not above", self.problems(doors=[good])[0])
        self.assertIn("missing", self.problems(doors=[("engine/base/Ref.h", "engine/core/Gone.cpp", "")])[0])
        self.assertEqual(self.problems(doors=[("engine/base/Ref.h", "engine/2d/node/Node.cpp", "")]), [])

    def test_include_circles_fail_unless_listed_with_a_reason_and_a_stale_entry_fails_too(self):
        write(self.root, "client/net/Sink.h", '#pragma once\n#include "client/net/Socket.h"\n')
        self.assertEqual(self.problems(), [])  # one way only
        # A class is its header and source: the circle goes through Socket.cpp and Sink.h.
        write(self.root, "client/net/Socket.cpp", '#include "client/net/Socket.h"\n#include "client/net/Sink.h"\n')
        circle = ("client/net/Sink", "client/net/Socket")
        found = self.problems()
        self.assertEqual(len(found), 1, found)
        self.assertIn("include circle: client/net/Sink, client/net/Socket include each other", found[0])
        self.assertEqual(self.problems(circles=[(circle, "the socket and its sink")]), [])
        self.assertIn("needs its reason", self.problems(circles=[(circle, " ")])[0])
        write(self.root, "client/net/Socket.cpp", '#include "client/net/Socket.h"\n')
        self.assertIn("is gone; take it off the list", self.problems(circles=[(circle, "the socket and its sink")])[0])
        # Three classes round make one circle of three.
        write(self.root, "client/ui/A.h", '#include "client/ui/B.h"\n')
        write(self.root, "client/ui/B.h", '#include "client/ui/C.h"\n')
        write(self.root, "client/ui/C.h", "#pragma once\n")
        write(self.root, "client/ui/C.cpp", '#include "client/ui/C.h"\n#include "client/ui/A.h"\n')
        self.assertIn("client/ui/A, client/ui/B, client/ui/C include each other", self.problems()[0])


class RealTreeTest(unittest.TestCase):
    def test_a_planted_include_fails_the_real_tables(self):
        with tempfile.TemporaryDirectory() as root:
            for part in ("engine", "client"):
                shutil.copytree(os.path.join(REPO, part), os.path.join(root, part),
                                ignore=shutil.ignore_patterns("*.png", "*.ttf", "*.lua"))
            run = lambda: subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
            clean = run()
            self.assertEqual(clean.returncode, 0, clean.stdout)
            with open(os.path.join(root, "engine/base/Ref.h"), "a") as f:
                f.write('#include "renderer/Renderer.h"\n')
            planted = run()
            self.assertEqual(planted.returncode, 1)
            self.assertRegex(planted.stdout, r"engine/base/Ref\.h:\d+: #include of engine/renderer/Renderer\.h: "
                                             r"base includes renderer, above it")


if __name__ == "__main__":
    unittest.main()
