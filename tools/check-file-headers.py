#!/usr/bin/env python3
"""The file-header check: every hand-written C++ source and header under engine/ and client/
opens with its role, a `//` comment line of its own (CONTRIBUTING.md, "Each file says what it
is"). Prints each file that does not and exits 1; the generated bindings are left out.

    tools/check-file-headers.py [--root DIR]    check the tree at DIR (default: this repository)
"""
import argparse
import os
import sys

FOLDERS = ("engine", "client")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Written by tools/bindgen, with its own banner.
GENERATED = (os.path.join("engine", "scripting", "lua", "generated"),)


def sources(root):
    for folder in FOLDERS:
        for directory, subdirs, names in os.walk(os.path.join(root, folder)):
            rel_dir = os.path.relpath(directory, root)
            subdirs[:] = sorted(d for d in subdirs if os.path.join(rel_dir, d) not in GENERATED)
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield os.path.join(rel_dir, name)


def first_line_problem(text):
    """Why the text's first line is no role line, or None when it is one."""
    first = text.split("\n", 1)[0].rstrip("\r")
    if not first.startswith("//"):
        return "opens with %r instead of a // line saying its role" % first[:60] if first else "opens with an empty line"
    if not first[2:].strip(" /"):
        return "its first comment line is empty"
    return None


def check(root):
    problems = []
    for rel in sources(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            why = first_line_problem(f.read())
        if why:
            problems.append("%s: %s" % (rel, why))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args(argv)
    problems = check(args.root)
    for p in problems:
        print(p)
    if problems:
        print("check-file-headers: %d file(s) without their role line" % len(problems), file=sys.stderr)
        return 1
    print("check-file-headers: every source opens with its role")
    return 0


if __name__ == "__main__":
    sys.exit(main())
