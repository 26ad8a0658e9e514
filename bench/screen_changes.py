#!/usr/bin/env python3
"""Run by hand: the heaviest frame of each screen change on the headless main road, against the
median drawn frame. The road (tools/run-road.sh) runs with GE_HOST_FRAME_TIMES=1, which logs
each frame's main-thread CPU time; the frames after a step's action up to the next step's are
that screen change's. A frame that read a screenshot's pixels (the road's own) counts without
the time the capture took, which the log gives apart: such a frame is often the first to show a
new screen. The file is written off the frames.

Usage: bench/screen_changes.py [--build DIR] [--log FILE]   (--log reads a road's log instead)
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
FRAME = re.compile(r"^frame (\d+): ([0-9.]+) ms( \(not drawn\))?( \(screenshot ([0-9.]+) ms\))?$")
DONE = re.compile(r"^run road: (.+) done$")


def road_log(build):
    out = tempfile.mkdtemp(prefix="screen-changes-")
    # The software rasteriser's shader cache off: a draw state first met in a frame is built in
    # that frame, whatever earlier runs on this machine left in the cache.
    env = dict(os.environ, GE_HOST_FRAME_TIMES="1", LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null",
               MESA_SHADER_CACHE_DISABLE="true")
    run = subprocess.run(["bash", os.path.join(TOP, "tools", "run-road.sh"), os.path.join(build, "client", "plaza"),
                          os.path.join(build, "client", "Resources"), out],
                         env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("the road failed (%d):\n%s" % (run.returncode, run.stdout[-2000:] + run.stderr[-2000:]))
    return (run.stdout + run.stderr).splitlines()


def changes(lines):
    """[(the step whose action started the change, [frame ms, ...])] and the drawn frames' ms."""
    segments, drawn, current, frames = [], [], "start", []
    for line in lines:
        m = FRAME.match(line)
        if m:
            ms = float(m.group(2)) - (float(m.group(5)) if m.group(4) else 0.0)
            frames.append(ms)
            if not m.group(3):
                drawn.append(ms)
            continue
        m = DONE.match(line)
        if m:
            segments.append((current, frames))
            current, frames = m.group(1), []
    segments.append((current, frames))
    return [(name, f) for name, f in segments if f], drawn


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--log")
    args = parser.parse_args()
    lines = open(args.log, encoding="utf-8", errors="replace").read().splitlines() if args.log else road_log(args.build)
    segments, drawn = changes(lines)
    if not drawn:
        sys.exit("no frame times in the log (GE_HOST_FRAME_TIMES=1)")
    median = statistics.median(drawn)
    print("median drawn frame: %.2f ms over %d drawn frames" % (median, len(drawn)))
    print("%-28s %8s %8s %7s" % ("after", "frames", "max ms", "x med"))
    worst = 0.0
    for name, frames in segments:
        heaviest = max(frames)
        worst = max(worst, heaviest / median)
        print("%-28s %8d %8.2f %7.1f" % (name, len(frames), heaviest, heaviest / median))
    print("heaviest change: %.1f x the median drawn frame" % worst)


if __name__ == "__main__":
    main()
