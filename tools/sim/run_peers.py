#!/usr/bin/env python3
"""Starts the local peers for a whole client run (./run.sh): game server, lobby (its server list
naming the game server), web service, update server and WebSocket echo server.

  python3 tools/sim/run_peers.py [--lifetime S] [--out FILE] [--update-root DIR]
                                 [--web-script F] [--update-script F] [--game-script F]
                                 [--lobby-script F] [--match-game-script F] [--record-dir DIR]

--match-game-script starts a second game server for the match rooms (the lobby's list names it
for servers of type 4; its port is "match", its record match.jsonl).
Prints one JSON line with the ports ({"lobby": P, "game": P, "web": P, "update": P, "ws": P}) as
its first line (and to --out), then waits; stopping it (or its lifetime, or its parent going
away) stops every peer; a lifetime of 0 lasts until the parent goes away. With --record-dir,
the lobby, the game server and the web service append what they receive to lobby.jsonl,
game.jsonl and web.jsonl there.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def start(program, *args):
    proc = subprocess.Popen([sys.executable, os.path.join(HERE, program)] + list(args),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    if not line.strip().isdigit():
        proc.kill()
        raise SystemExit("%s did not report a port" % program)
    return proc, int(line)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    p.add_argument("--lifetime", type=float, default=600.0)
    p.add_argument("--out", help="also write the ports to this file")
    p.add_argument("--update-root", help="folder the update server serves")
    p.add_argument("--web-script", help="script of the web service")
    p.add_argument("--update-script", help="script of the update server (its trees, say)")
    p.add_argument("--game-script", help="script of the game server (its room and game round, say)")
    p.add_argument("--lobby-script", help="script of the lobby (its user and answers, say)")
    p.add_argument("--match-game-script", help="a game server of its own for the match rooms, with this script")
    p.add_argument("--record-dir", help="folder for the peers' records (JSON lines)")
    args = p.parse_args(argv)
    life = ["--lifetime", str(args.lifetime)]
    # The lobby and the game servers share their users, as real ones share a database.
    shared = tempfile.mkdtemp(prefix="plaza-peers-")
    users = ["--users-file", os.path.join(shared, "users.json")]
    procs, ports = [], {}
    try:
        def record(name):
            return ["--record", os.path.join(args.record_dir, name + ".jsonl")] if args.record_dir else []
        extra = (["--script", args.game_script] if args.game_script else []) + record("game")
        proc, ports["game"] = start("lobby_server.py", "--role", "game", *(life + users + extra))
        procs.append(proc)
        extra = (["--script", args.lobby_script] if args.lobby_script else []) + record("lobby")
        if args.match_game_script:
            proc, ports["match"] = start("lobby_server.py", "--role", "game", "--script", args.match_game_script,
                                         *(life + users + record("match")))
            procs.append(proc)
            extra += ["--match-server-port", str(ports["match"])]
        proc, ports["lobby"] = start("lobby_server.py", "--role", "lobby", "--server-port", str(ports["game"]),
                                     *(life + users + extra))
        procs.append(proc)
        extra = (["--script", args.web_script] if args.web_script else []) + record("web")
        proc, ports["web"] = start("web_service.py", *(life + extra))
        procs.append(proc)
        extra = ["--root", args.update_root] if args.update_root else []
        extra += ["--script", args.update_script] if args.update_script else []
        proc, ports["update"] = start("update_server.py", *(life + extra))
        procs.append(proc)
        proc, ports["ws"] = start("ws_echo_server.py", *life)
        procs.append(proc)
        line = json.dumps(ports)
        print(line, flush=True)
        if args.out:
            with open(args.out, "w") as f:
                f.write(line + "\n")
        # A lifetime of 0 or less: until the parent goes away.
        parent = os.getppid()
        end = time.monotonic() + args.lifetime if args.lifetime > 0 else float("inf")
        while time.monotonic() < end and os.getppid() == parent and all(p.poll() is None for p in procs):
            time.sleep(0.2)
    except KeyboardInterrupt:
        pass
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
        for proc in procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        shutil.rmtree(shared, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
