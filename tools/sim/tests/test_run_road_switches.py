"""The peers' switches of tools/run-road.sh in a window run, met by a stand-in client that
speaks to the peers as the client would: a password the lobby holds for an account, the match
room's sign-up request on a server of its own, and a table marked playing from the deal to the
result. The switches are the script's own: the client is not given them."""

import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

import peerutil  # noqa: F401  (puts the simulators on the path)

TOP = os.path.dirname(os.path.dirname(peerutil.SIM))
ROAD = os.path.join(TOP, "tools", "run-road.sh")

# The stand-in client: it reads the peers' ports, plays the three cases and writes what it met.
CLIENT = textwrap.dedent('''\
    import hashlib, json, os, struct, sys
    sys.path.insert(0, %(sim)r)
    import packet
    from simclient import Client
    out = sys.argv[sys.argv.index("--out") + 1]
    ports = json.load(open(os.path.join(out, "peers.json")))
    met = {"args": sys.argv[1:]}
    def digest(text):
        return hashlib.md5(text.encode()).hexdigest()
    def lobby_logon(account, password):
        c = Client(ports["lobby"])
        c.send(101, 101, struct.pack("<I", 0x3000D) + packet.field(account, 32) + packet.cstr(digest(password), 33) +
               bytes(36) + packet.cstr("www", 16) + struct.pack("<I", 4) + packet.cstr("machine-1", 33))
        main, sub, data = c.recv()
        c.close()
        return [main, sub, packet.untext(data[4:]) if (main, sub) == (101, 111) else ""]
    met["wrong"] = lobby_logon("alice", "secret7x")
    met["right"] = lobby_logon("alice", "secret7")[:2]
    met["other"] = lobby_logon("bob", "anything")[:2]
    def room_logon(port):
        c = Client(port)
        c.send(201, 102, struct.pack("<III", 0x3000D, 0, 1001) + packet.cstr(digest("x"), 33) +
               struct.pack("<I", 4) + packet.cstr("machine-1", 33))
        return c
    c = room_logon(ports["match"])
    met["match"] = list(c.recv()[:2])
    c.close()
    c = room_logon(ports["game"])
    met["room"] = list(c.recv()[:2])
    c.recv_until(201, 112)
    c.send(202, 101, struct.pack("<HHB", 0xFFFF, 0xFFFF, 0))
    c.send(401, 1, bytes(67))
    table = c.recv_until(204, 141)[-1][2]
    met["dealt"] = list(struct.unpack("<HBB", table))
    c.send(400, 1, b"")
    table = c.recv_until(204, 141)[-1][2]
    met["ended"] = list(struct.unpack("<HBB", table))
    c.close()
    json.dump(met, open(os.path.join(out, "met.json"), "w"))
''')


class RunRoadPeerSwitchesTest(unittest.TestCase):
    def test_the_switches_bring_a_refusal_a_sign_up_and_a_playing_table_to_a_window_run(self):
        with tempfile.TemporaryDirectory() as tmp:
            client = os.path.join(tmp, "client")
            with open(client, "w") as f:
                f.write("#!%s\n" % sys.executable + CLIENT % {"sim": peerutil.SIM})
            os.chmod(client, 0o755)
            resources = os.path.join(tmp, "resources")
            os.makedirs(os.path.join(resources, "platform", "imgs", "plaza"))
            open(os.path.join(resources, "platform", "imgs", "plaza", "icon.png"), "wb").close()
            out = os.path.join(tmp, "out")
            run = subprocess.run(["bash", ROAD, client, resources, out, "--window", "--peer-password", "alice:secret7",
                                  "--peer-match-signup", "--peer-table-playing"],
                                 capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            with open(os.path.join(out, "met.json")) as f:
                met = json.load(f)
            # The game's published icon names it: the common icon (here an empty file) is not it.
            with open(os.path.join(out, "update-root", "game", "demo", "icon.png"), "rb") as f:
                published = f.read()
            named = os.path.join(tmp, "named.png")
            subprocess.run([sys.executable, os.path.join(TOP, "tools", "gen_lobby_art.py"), "--game-icon", named,
                            "演示游戏"], check=True, timeout=60)
            with open(named, "rb") as f:
                self.assertEqual(published, f.read())
        self.assertEqual(met["args"], ["--out", out, "--window"])
        self.assertEqual(met["wrong"], [101, 111, "帐号或密码错误"])
        self.assertEqual(met["right"], [101, 110])
        self.assertEqual(met["other"], [101, 110])
        self.assertEqual(met["match"], [208, 101])
        self.assertEqual(met["room"], [201, 110])
        self.assertEqual(met["dealt"], [0, 0, 1])
        self.assertEqual(met["ended"], [0, 0, 0])

    def test_a_password_switch_without_its_password_is_refused(self):
        run = subprocess.run(["bash", ROAD, "/bin/true", "/", tempfile.gettempdir(), "--peer-password", "alice"],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 2)
        self.assertIn("--peer-password takes NAME:PASSWORD", run.stderr)


if __name__ == "__main__":
    unittest.main()
