#!/usr/bin/env python3
"""Side by side, run by hand: bench_sprites (sprites moved in C++), bench_sprites_lua (moved by a
game script) and, when `love` is installed, the same kind of scene in LÖVE (bench/love_sprites,
run under xvfb-run) at 1,000, 10,000 and 50,000 sprites, in interleaved rounds; prints each
round's frame rates, then the medians and the ratios to LÖVE and to the raw GLES2 baseline.

Usage: bench/side_by_side.py [--build DIR] [--before DIR] [--rounds 3] [--seconds 3]
                             [--sizes 1000,10000,50000]
--before names a second build (an earlier commit's, say) whose engine rows run in the same rounds.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# LÖVE frames timed per size (after its 30 warm-up frames): a few seconds each on Mesa's
# software rasteriser.
LOVE_FRAMES = {1000: 300, 10000: 60, 50000: 12}


def run(command, env, timeout):
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    return done.stdout, "" if done.returncode == 0 else "exit %d: %s" % (done.returncode, done.stderr)


def number(pattern, text):
    found = re.search(pattern, text or "")
    return float(found.group(1)) if found else None


def measure(kind, n, args, env, build):
    """Frames per second of one run (and of the raw baseline for bench_sprites), or None."""
    if kind == "love":
        love_env = dict(env, N=str(n), FRAMES=str(LOVE_FRAMES.get(n, 60)))
        out, err = run(["xvfb-run", "-a", "-s", "-screen 0 960x640x24", "love", args.love_scene], love_env, 600)
        fps = number(r"fps=([0-9.]+)", out)
    else:
        program = os.path.join(build, "bench", "bench_" + kind)
        out, err = run([program, str(args.seconds), str(n)], env, 600)
        fps = number(r"(?:engine|lua)\s+([0-9.]+) fps", out)
    if fps is None or err:
        print("  %s N=%d failed: %s" % (kind, n, (err or out or "no output").strip()[:300]), file=sys.stderr)
        return None, None
    return fps, number(r"raw\s+([0-9.]+) fps", out) if kind == "sprites" else None


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def ratio(a, b):
    return "%.2f" % (a / b) if a and b else "-"


def fps_text(value):
    return "%.1f" % value if value else "-"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"))
    parser.add_argument("--before", help="a second build whose engine rows run in the same rounds")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--sizes", default="1000,10000,50000")
    parser.add_argument("--love-scene", default=os.path.join(HERE, "love_sprites"))
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
    builds = [("", args.build)] + ([("before ", args.before)] if args.before else [])
    runs = [(label + kind, kind, build) for label, build in builds for kind in ("sprites", "sprites_lua")]
    if shutil.which("love") and shutil.which("xvfb-run"):
        runs.append(("love", "love", None))
    else:
        print("love (or xvfb-run) is not installed: the LÖVE column stays empty", file=sys.stderr)

    fps = {(name, n): [] for name, _, _ in runs for n in sizes}
    raw = {(label, n): [] for label, _ in builds for n in sizes}
    for r in range(1, args.rounds + 1):
        for n in sizes:
            line = []
            for name, kind, build in runs:
                value, raw_value = measure(kind, n, args, env, build)
                fps[(name, n)].append(value)
                if kind == "sprites":
                    raw[(name[: -len(kind)], n)].append(raw_value)
                line.append("%s %s" % (name, fps_text(value)))
            print("round %d  N=%6d  %s" % (r, n, "  ".join(line)), flush=True)

    print()
    print("| build | N | engine, C++ (fps) | engine, Lua (fps) | LÖVE (fps) | C++ / LÖVE | Lua / LÖVE | raw (fps) | C++ / raw |")
    print("|---|---|---|---|---|---|---|---|---|")
    for label, build in builds:
        for n in sizes:
            cxx, lua = median(fps[(label + "sprites", n)]), median(fps[(label + "sprites_lua", n)])
            raw_fps, love = median(raw[(label, n)]), median(fps.get(("love", n), []))
            print("| {} | {:,} | {} | {} | {} | {} | {} | {} | {} |".format(
                label.strip() or "this", n, fps_text(cxx), fps_text(lua), fps_text(love), ratio(cxx, love),
                ratio(lua, love), fps_text(raw_fps), ratio(cxx, raw_fps)))
    print("\nmedians of %d interleaved rounds; builds: %s" % (args.rounds, ", ".join(b for _, b in builds)))


if __name__ == "__main__":
    main()
