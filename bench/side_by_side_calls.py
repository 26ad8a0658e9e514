#!/usr/bin/env python3
"""Side by side, run by hand: a script's common calls into the engine (bench_lua_calls) against
LÖVE's nearest calls with its JIT off (bench/love_calls, under xvfb-run), in the thread's CPU
time, the two programs alternating on one core; prints each round, then the medians, the
ratios and the bound each ratio is held to.

Usage: bench/side_by_side_calls.py [--build DIR] [--rounds 3] [--core 1]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# (engine case, LÖVE case or "bare" for the engine binary's bare Lua state, bound on the ratio)
ROWS = [
    ("s:setPosition(x, y)", "tr:setTransformation(x, y)", 1.0),
    ("s:getPosition()", "tr:transformPoint(x, y)", 1.5),
    ("s:getContentSize()", "img:getDimensions()", 3.0),
    ("s:setRotation(r)", "tr:setTransformation(x, y, r)", None),
    ("new table {x, y}", "bare", 1.3),
    ("new table {x, y}", "new table {x, y}", None),
    ("ge.Sprite:create(file)", "love.math.newTransform()", 3.0),
]


def run(command, env):
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=900)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        print("%s failed: %s" % (command[-1], done.stderr.strip()[:300]), file=sys.stderr)
        return None
    return done.stdout


def engine_round(args, env):
    out = run(["taskset", "-c", args.core, os.path.join(args.build, "bench", "bench_lua_calls"), "3"], env)
    engine, bare = {}, {}
    for line in (out or "").splitlines():
        found = re.match(r"(.+?)\s{2,}(\d+)\s+(\d+|-)\s+", line)
        if found:
            engine[found.group(1)] = float(found.group(2))
            if found.group(3) != "-":
                bare[found.group(1)] = float(found.group(3))
    return engine, bare


def love_round(args, env):
    out = run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", "taskset", "-c", args.core, "love",
               os.path.join(HERE, "love_calls")], dict(env, ROUNDS="3"))
    love = {}
    for line in (out or "").splitlines():
        found = re.match(r"(.+) (\d+)$", line)
        if found:
            love[found.group(1)] = float(found.group(2))
    return love


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(HERE), "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--core", default="1")
    args = parser.parse_args()
    if not (shutil.which("love") and shutil.which("xvfb-run")):
        print("love (or xvfb-run) is not installed: only the bare column is filled", file=sys.stderr)
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
    engine, bare, love = {}, {}, {}
    for r in range(1, args.rounds + 1):
        e, b = engine_round(args, env)
        l = love_round(args, env) if shutil.which("love") else {}
        for table, got in ((engine, e), (bare, b), (love, l)):
            for name, ns in got.items():
                table.setdefault(name, []).append(ns)
        print("round %d: %s" % (r, ", ".join("%s %.0f/%s" % (ours, e.get(ours, 0),
              "%.0f" % (b if other == "bare" else l).get(ours if other == "bare" else other, 0))
              for ours, other, _ in ROWS)), flush=True)
    print()
    print("| engine call | ns | against | ns | ratio | bound |")
    print("|---|---|---|---|---|---|")
    for ours, other, bound in ROWS:
        mine = median(engine.get(ours, []))
        theirs = median(bare.get(ours, [])) if other == "bare" else median(love.get(other, []))
        label = "bare Lua 5.1: " + ours if other == "bare" else "LÖVE, JIT off: " + other
        ratio = "%.2f" % (mine / theirs) if mine and theirs else "-"
        print("| %s | %s | %s | %s | %s | %s |" % (ours, "%.0f" % mine if mine else "-", label,
              "%.0f" % theirs if theirs else "-", ratio, "%.1f" % bound if bound else "-"))
    print("\nmedians of %d alternating rounds on core %s, nanoseconds of thread CPU time a call" % (args.rounds, args.core))


if __name__ == "__main__":
    main()
