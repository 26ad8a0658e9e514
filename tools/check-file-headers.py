#!/usr/bin/env python3
"""The file-header check: every hand-written C++ source and header under engine/ and client/
opens with its role, a `//` comment line of its own that says more than the class's name
(CONTRIBUTING.md, "Each file says what it is"); its sections are marked `// [SECTION] Title`,
and a file of 300 lines or more with four sections or more lists them in a `// Sections:` line
among its opening comment lines. Prints each file that does not and exits 1; the generated
bindings are left out.

    tools/check-file-headers.py [--root DIR]    check the tree at DIR (default: this repository)
"""
import argparse
import os
import re
import sys

FOLDERS = ("engine", "client")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
# Written by tools/bindgen, with its own banner.
GENERATED = (os.path.join("engine", "scripting", "lua", "generated"),)
# The thread sentence a role line may end with; a line that is only a name and this says nothing.
THREAD_SENTENCE = re.compile(r"\s*(Plain value; )?(Main thread( only)?|Any thread)\.?\s*$", re.I)
NAME_ONLY = re.compile(r"^[\w:~<>]+\.?$")
# A banner marker of another style: "// --- Title ---", "// ==== Title".
BANNER = re.compile(r"^\s*//\s*(-{3,}|={3,})\s*[^-=\s]")
SECTION = re.compile(r"^// \[SECTION\] ")
INDEXED_LINES, INDEXED_SECTIONS = 300, 4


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
    role = first[2:].strip(" /")
    if not role:
        return "its first comment line is empty"
    if NAME_ONLY.match(THREAD_SENTENCE.sub("", role)):
        return "its role line only names it (%r): say what the file does" % first[:60]
    return None


def section_problems(text):
    """What is wrong with the text's section markers: other banner styles, a missing index."""
    lines = text.split("\n")
    problems = ["line %d marks a section as %r: write // [SECTION] Title" % (n, line.strip()[:40])
                for n, line in enumerate(lines, 1) if BANNER.match(line)]
    sections = sum(1 for line in lines if SECTION.match(line))
    if len(lines) >= INDEXED_LINES and sections >= INDEXED_SECTIONS:
        opening = []
        for line in lines:
            if not line.startswith("//"):
                break
            opening.append(line)
        if not any(line.startswith("// Sections:") for line in opening):
            problems.append("%d sections and no // Sections: index among its opening lines" % sections)
    return problems


def check(root):
    problems = []
    for rel in sources(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for why in [first_line_problem(text)] + section_problems(text):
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
        print("check-file-headers: %d problem(s) with role lines or section markers" % len(problems), file=sys.stderr)
        return 1
    print("check-file-headers: every source opens with its role and marks its sections alike")
    return 0


if __name__ == "__main__":
    sys.exit(main())
