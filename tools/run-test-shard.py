#!/usr/bin/env python3
"""Runs one shard of a GoogleTest binary as one CTest entry.

    run-test-shard.py BINARY INDEX COUNT [GTEST_FILTER]

A binary's tests run in one process per shard: starting a process per test cost more than most
tests take. Shard INDEX of COUNT runs every COUNT-th test from the INDEX-th. When GE_TEST_REGEX
is set (./test.sh -R), only the tests whose full names ("Suite.name") it matches are run, still
spread over the shards; a shard left without one passes.
"""
import os
import re
import subprocess
import sys


def listed_tests(binary, gtest_filter):
    out = subprocess.run([binary, "--gtest_list_tests", "--gtest_filter=" + gtest_filter],
                         check=True, capture_output=True, text=True).stdout
    names, suite = [], ""
    for line in out.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            names.append(suite + line.split("#")[0].strip())
    return names


def main():
    binary, index, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    gtest_filter = sys.argv[4] if len(sys.argv) > 4 else "*"
    pattern = os.environ.get("GE_TEST_REGEX", "")
    env = dict(os.environ)
    if pattern:
        chosen = [n for n in listed_tests(binary, gtest_filter) if re.search(pattern, n)]
        mine = chosen[index::count]
        if not mine:
            print(f"{os.path.basename(binary)}: no test of shard {index + 1}/{count} matches {pattern!r}")
            return 0
        args = [binary, "--gtest_filter=" + ":".join(mine)]
    else:
        env["GTEST_TOTAL_SHARDS"] = str(count)
        env["GTEST_SHARD_INDEX"] = str(index)
        args = [binary, "--gtest_filter=" + gtest_filter]
    return subprocess.run(args, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
