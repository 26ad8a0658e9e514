#!/usr/bin/env python3
"""Run by hand: what a screen that does not move costs. The client in its window under a private
Xvfb (software rasteriser) is brought to the plaza as a visitor and left idle, then to the room
list (a screen with no animation) and left idle; the client process's CPU time is measured over
each idle span, once as it runs and once with every frame drawn (GE_HOST_DRAW_EVERY_FRAME, the
way it ran before unchanged frames were left undrawn), and the two are printed side by side.

Usage: bench/idle_screens.py [--build DIR] [--seconds 30]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "client", "window"))

import window_road  # noqa: E402
import windowdriver  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def client_pid(session):
    found = subprocess.run(["pgrep", "-s", str(session), "-x", "plaza"], capture_output=True, text=True)
    pids = found.stdout.split()
    if not pids:
        raise windowdriver.StepFailed("no plaza process in the client's session")
    return int(pids[0])


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def idle_cost(pid, seconds):
    """CPU seconds a second over an idle span."""
    start, began = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - start) / (time.monotonic() - began)


def measure(plaza, resources, out, every_frame, seconds):
    os.environ["GE_HOST_DRAW_EVERY_FRAME"] = "true" if every_frame else "false"
    road = window_road.Road(plaza, resources, out)
    server = windowdriver.XServer()
    client = None
    try:
        client = windowdriver.Client(plaza, resources, out, server.display)
        pid = client_pid(client.proc.pid)
        login = road.login_screen(client, "idle-login")
        client.click(*window_road.LOGIN_VISITOR)
        client.wait_picture("idle-visitor", "the new visitor's identity", window_road.dimmed(login))
        client.click(*window_road.VISITOR_CLOSE)
        client.wait_picture("idle-sign-in", "a screen other than the login",
                            window_road.changed_from(login, share=0.3), seconds=30)
        sign_in = window_road.stable(client, "idle-sign-in")
        plaza_picture = road.close_sign_in(client, "idle-plaza", sign_in)
        plaza_cost = idle_cost(pid, seconds)
        client.click(*window_road.PLAZA_GAME)
        client.wait_picture("idle-room-list", "the room list",
                            window_road.changed_from(plaza_picture, (340, 140, 780, 470), 0.3), seconds=30)
        window_road.stable(client, "idle-room-list")
        rooms_cost = idle_cost(pid, seconds)
        return plaza_cost, rooms_cost
    finally:
        if client:
            client.stop()
        server.stop()
        os.environ.pop("GE_HOST_DRAW_EVERY_FRAME", None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--seconds", type=float, default=30)
    args = parser.parse_args()
    plaza = os.path.join(args.build, "client", "plaza")
    resources = os.path.join(args.build, "client", "Resources")
    with tempfile.TemporaryDirectory() as out:
        every = measure(plaza, resources, os.path.join(out, "every"), True, args.seconds)
        unchanged = measure(plaza, resources, os.path.join(out, "unchanged"), False, args.seconds)
    print("%-12s %18s %18s %8s" % ("screen", "every frame drawn", "unchanged undrawn", "ratio"))
    for name, before, now in (("plaza", every[0], unchanged[0]), ("room list", every[1], unchanged[1])):
        ratio = now / before if before > 0 else 0
        print("%-12s %13.3f core %13.3f core %8.3f" % (name, before, now, ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
