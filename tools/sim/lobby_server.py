#!/usr/bin/env python3
"""Lobby and game-server simulator: the scrambled TCP protocol, scripted replies and faults.

  python3 tools/sim/lobby_server.py --role lobby|game [--script FILE] [--control] [--lifetime S]

Prints the port on its first line. Every decoded client packet is recorded (control channel
"packets"/"wait", or --record FILE as JSON lines). See tools/sim/README.md for the script format.
"""

import collections
import json
import os
import queue
import socket
import struct
import sys
import threading
import time

import packet
import protocol
import simcore
from simcore import log

KEEP_ALIVE = (0, 1)
US = 0xFFFF


def parse_cmd(v):
    """[main, sub], "main/sub" -> (main, sub)."""
    if isinstance(v, str):
        a, b = v.split("/")
        return int(a), int(b)
    if isinstance(v, (list, tuple)) and len(v) == 2:
        return int(v[0]), int(v[1])
    raise ValueError("a command is [main, sub] or \"main/sub\", not %r" % (v,))


def default_world():
    return {
        "lobby": {
            "logon": "ok",              # ok | fail | update | close
            "failCode": 0,
            "failText": "帐号或密码错误",
            "accounts": None,           # {name: password digest}: when set, other logons fail
            "passwords": {},            # {name: password digest}: a listed account needs its own
            "user": {"user_id": 1001, "game_id": 501001, "gold": 10000, "face_id": 1, "gender": 1},
            "types": [{"type_id": 1, "name": "棋牌游戏"}],
            "kinds": [{"kind_id": 1, "type_id": 1, "name": "演示游戏", "folder": "demo", "flags": 4}],
            "nodes": [],
            "servers": [{"server_id": 1, "kind_id": 1, "name": "演示房间", "port": 0}],
            "modifyResult": 1,
            "modifyText": "",
            "bankPassword": None,       # digest: when set, 104/145 must carry it as the old one
            "bankFailText": "银行密码错误，修改失败",
            "signInResult": 0,
            "signInText": "签到成功",
            "userPerAccount": False,    # each account its own user: the first `user`, then the next ids
        },
        "room": {
            "logon": "ok",              # ok | fail | close
            "failCode": 0,
            "failText": "房间已满",
            "failKind": 0,
            "failServer": 0,
            "tables": 10,
            "chairs": 3,
            "roomValue": 7600,
            "tableFlags": [],           # [{locked, playing}] for the first tables
            "users": [],                # other users already in the room (user_enter fields)
            "self": {"accounts": "player", "gold": 10000},
            "kindOnline": [{"kind_id": 1, "online": 12}],
            "gameStatus": 0,
            "allowLookOn": 0,
            "scene": "",                # hex of the game's scene record (401/101)
            "afterScene": [],           # steps run after the scene (game messages 400/x, ...)
            "gifts": [],                # gift_item fields; when set, 402/500 follows the logon
            "props": [],                # prop_item fields; when set, 402/553 follows the logon
            "propCounts": [],           # 15 counts; when set, 402/552 follows the logon
            "tablePlayers": 0,          # >= 2: the clients seated at a table play each other
        },
    }


def merge(base, extra):
    for k, v in (extra or {}).items():
        if isinstance(v, dict) and isinstance(base.get(k), dict):
            merge(base[k], v)
        else:
            base[k] = v
    return base


class Recorder:
    """Every decoded client packet and connection event, for the tests' assertions."""

    def __init__(self, record_file=None):
        self.packets = []
        self.events = []
        self.cond = threading.Condition()
        self.file = open(record_file, "a", encoding="utf-8") if record_file else None

    def _write(self, obj):
        if self.file:
            self.file.write(json.dumps(obj, ensure_ascii=False) + "\n")
            self.file.flush()

    def packet(self, rec):
        with self.cond:
            rec["index"] = len(self.packets)
            self.packets.append(rec)
            self._write(rec)
            self.cond.notify_all()

    def event(self, conn, name, detail=None):
        with self.cond:
            ev = {"conn": conn, "event": name, "time": round(time.time(), 3)}
            if detail is not None:
                ev["detail"] = detail
            self.events.append(ev)
            self._write(ev)
            self.cond.notify_all()
        log("conn", conn, name, detail if detail is not None else "")

    def wait(self, pred, timeout, source="packets"):
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                for item in getattr(self, source):
                    if pred(item):
                        return item
                left = end - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)


class Connection:
    def __init__(self, server, sock, index, steps, auto):
        self.server = server
        self.sock = sock
        self.index = index
        self.codec = packet.Codec("server", server.constants)
        self.reader = packet.StreamReader()
        # Held from a packet's encoding until its bytes are written: the codec's stream goes on
        # from packet to packet, so two threads sending to one connection (a reply and another
        # player's relayed move) must not write in another order than they encoded.
        self.send_lock = threading.RLock()
        self.closed = threading.Event()
        self.auto = auto
        self.cursor = 0                 # next own packet an "expect" looks at
        self.own = []                   # this connection's records
        self.own_cond = threading.Condition()
        self.replies = queue.Queue()
        self.user = {"user_id": 0, "table_id": US, "chair_id": US, "status": 1}
        self.entered = None             # the user_enter fields of its room logon
        self.ready = False
        self.script = steps
        self.keepalives = collections.deque()   # payloads of the keep-alives sent, awaiting their echo

    def start(self):
        threading.Thread(target=self._read_loop, daemon=True).start()
        threading.Thread(target=self._reply_loop, daemon=True).start()
        threading.Thread(target=self._script_loop, daemon=True).start()
        ka = self.server.script.get("keepAlive")
        if ka:
            threading.Thread(target=self._keepalive_loop, args=(ka,), daemon=True).start()

    def _keepalive_loop(self, ka):
        """Sends 0/1 every interval once the client's first packet has come (its seed keys us)."""
        interval = float(ka.get("interval", 1.0))
        payload = bytes.fromhex(ka.get("hex", ""))
        while not self.closed.wait(interval):
            if self.codec.received:
                self.send(0, 1, payload)

    # -- sending --------------------------------------------------------------------------
    def write(self, data, chunk=0, chunk_delay=0.01):
        if self.closed.is_set():
            return False
        try:
            with self.send_lock:
                if chunk and chunk > 0:
                    for i in range(0, len(data), chunk):
                        self.sock.sendall(data[i:i + chunk])
                        time.sleep(chunk_delay)
                else:
                    self.sock.sendall(data)
            return True
        except OSError as e:
            self.server.rec.event(self.index, "sendFailed", str(e))
            self.close()
            return False

    def encode_step(self, step):
        """The wire bytes of one send step (header faults applied)."""
        if "msg" in step:
            main, sub, payload = protocol.build(step["msg"], step.get("args"))
        else:
            main, sub, payload = 0, 0, b""
        if "send" in step and step["send"] is not True:
            main, sub = parse_cmd(step["send"])
        if "hex" in step:
            payload = bytes.fromhex(step["hex"])
        if "text" in step:
            payload = packet.gb(step["text"]) + (b"\0" if step.get("zero", True) else b"")
        if "pad" in step:
            n = int(step["pad"])
            payload = payload[:n].ljust(n, b"\0")
        fault = step.get("fault")
        if (main, sub) == KEEP_ALIVE and not fault:
            self.keepalives.append(payload)
        if fault == "oversize":
            payload = payload.ljust(packet.MAX_PAYLOAD + 1, b"\0")
        with self.send_lock:
            data = bytearray(self.codec.encode(
                main, sub, payload,
                check_delta=1 if fault == "badCheck" else 0,
                version=0x42 if fault == "badVersion" else packet.VERSION,
                limit=fault != "oversize" and not step.get("unlimited")))
        if fault == "undersize":
            struct.pack_into("<H", data, 0, 7)
        if "sizeField" in step:
            struct.pack_into("<H", data, 0, int(step["sizeField"]) & 0xFFFF)
        return bytes(data)

    def send(self, main, sub, payload=b""):
        with self.send_lock:
            data = self.codec.encode(main, sub, payload)
            if (main, sub) == KEEP_ALIVE:
                self.keepalives.append(bytes(payload))
            return self.write(data)

    def send_msg(self, name, **args):
        main, sub, payload = protocol.build(name, args)
        return self.send(main, sub, payload)

    def close(self, abort=False):
        if self.closed.is_set():
            return
        self.closed.set()
        try:
            if abort:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            else:
                self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.server.rec.event(self.index, "closed", "abort" if abort else "server")
        with self.own_cond:
            self.own_cond.notify_all()
        self.server.table_left(self)

    # -- steps ----------------------------------------------------------------------------
    def run_steps(self, steps):
        """Runs a list of steps; False when a step ended the list early."""
        for step in steps or ():
            if self.closed.is_set() and "sleep" not in step:
                return False
            if not self.run_step(step):
                return False
        return True

    def run_step(self, step):
        if not isinstance(step, dict):
            raise ValueError("a step is an object, not %r" % (step,))
        if "sleep" in step:
            time.sleep(float(step["sleep"]))
        elif "expect" in step:
            return self.expect(parse_cmd(step["expect"]), float(step.get("timeout", 10)), step)
        elif ("send" in step or "msg" in step) and "repeat" in step:
            # Written a thousand at a time, so that a client that stops reading pushes back.
            left = int(step["repeat"])
            while left > 0:
                group = min(left, 1000)
                with self.send_lock:
                    written = self.write(b"".join(self.encode_step(step) for _ in range(group)))
                if not written:
                    return False
                left -= group
        elif "send" in step or "msg" in step:
            with self.send_lock:
                data = self.encode_step(step)
                if "truncate" in step:
                    self.write(data[:int(step["truncate"])])
                else:
                    self.write(data, int(step.get("chunk", 0)), float(step.get("chunkDelay", 0.01)))
            if "truncate" in step:
                time.sleep(float(step.get("closeDelay", 0.05)))
                self.close()
                return False
        elif "batch" in step:
            with self.send_lock:
                self.write(b"".join(self.encode_step(s) for s in step["batch"]), int(step.get("chunk", 0)))
        elif "raw" in step:
            self.write(bytes.fromhex(step["raw"]), int(step.get("chunk", 0)))
        elif "flow" in step:
            self.server.flow(self, step["flow"], step.get("args") or {})
        elif "close" in step:
            self.close(abort=step["close"] == "abort")
            return False
        else:
            raise ValueError("unknown step %r" % (step,))
        return True

    def expect(self, cmd, timeout, step):
        end = time.monotonic() + timeout
        with self.own_cond:
            while True:
                while self.cursor < len(self.own):
                    rec = self.own[self.cursor]
                    self.cursor += 1
                    if (rec["main"], rec["sub"]) == cmd:
                        return True
                left = end - time.monotonic()
                if left <= 0 or self.closed.is_set():
                    break
                self.own_cond.wait(left)
        self.server.rec.event(self.index, "expectFailed", "%d/%d" % cmd)
        if step.get("onFail") == "continue":
            return True
        if step.get("onFail") == "close":
            self.close()
        return False

    def _script_loop(self):
        try:
            if self.script is not None:
                done = self.run_steps(self.script)
                self.server.rec.event(self.index, "scriptDone" if done else "scriptStopped")
        except Exception as e:
            self.server.rec.event(self.index, "scriptError", "%s: %s" % (type(e).__name__, e))

    def _reply_loop(self):
        while not self.closed.is_set() or not self.replies.empty():
            try:
                steps = self.replies.get(timeout=0.2)
            except queue.Empty:
                continue
            try:
                if callable(steps):
                    steps()
                else:
                    self.run_steps(steps)
            except Exception as e:
                self.server.rec.event(self.index, "replyError", "%s: %s" % (type(e).__name__, e))

    # -- receiving ------------------------------------------------------------------------
    def _read_loop(self):
        self.server.rec.event(self.index, "accepted")
        try:
            while not self.closed.is_set():
                try:
                    data = self.sock.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    if not self.closed.is_set():
                        self.closed.set()
                        self.server.rec.event(self.index, "closed", "client")
                        self.sock.close()
                        with self.own_cond:
                            self.own_cond.notify_all()
                        self.server.table_left(self)
                    return
                self.reader.feed(data)
                while True:
                    try:
                        raw = self.reader.next_packet()
                        if raw is None:
                            break
                        main, sub, payload, seed = self.codec.decode(raw)
                    except packet.PacketError as e:
                        self.server.rec.event(self.index, "badPacket", str(e))
                        self.close()
                        return
                    self._received(main, sub, payload, seed, len(raw))
        except Exception as e:
            self.server.rec.event(self.index, "readError", "%s: %s" % (type(e).__name__, e))
            self.close()

    def _received(self, main, sub, payload, seed, wire_size):
        name, fields, size_ok = protocol.parse_client(main, sub, payload)
        rec = {"conn": self.index, "main": main, "sub": sub, "size": len(payload), "wireSize": wire_size,
               "payload": payload.hex(), "name": name, "fields": fields, "sizeOk": size_ok,
               "time": round(time.time(), 3)}
        problems = protocol.layout_problems(main, sub, payload)
        if (main, sub) in protocol.LAYOUT_CHECKED:
            rec["layoutOk"] = size_ok and not problems
            rec["problems"] = problems
        if (main, sub) == KEEP_ALIVE:
            # The client echoes every keep-alive with the same payload.
            rec["echoOk"] = bool(self.keepalives) and self.keepalives.popleft() == payload
        if seed is not None:
            rec["seed"] = seed
            rec["seedOk"] = (seed >> 16) == (self.server.constants.seed_mask >> 16)
        self.server.rec.packet(rec)
        with self.own_cond:
            self.own.append(rec)
            self.own_cond.notify_all()
        if size_ok:
            self.server.table_play(self, main, sub, payload)
        rule = self.server.match_rule(main, sub)
        if rule is not None:
            self.replies.put(rule["steps"])
        elif self.auto:
            self.replies.put(lambda: self.server.auto_reply(self, main, sub, payload, fields, size_ok))


class SharedUsers:
    """The users the lobby and the game servers share, as real ones share their database: the
    lobby writes each user it logs on (by user id), a game server reads the user at its room
    logon. A JSON file both are given (--users-file); none: nothing is shared."""

    FIELDS = ("accounts", "face_id", "game_id", "gender", "member_order")

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def put(self, user):
        if not self.path:
            return
        with self.lock:
            users = self.read()
            users[str(user["user_id"])] = {k: user[k] for k in self.FIELDS if k in user}
            tmp = self.path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(users, f, ensure_ascii=False)
            os.replace(tmp, self.path)

    def change(self, user_id, **fields):
        """A profile saved at the lobby: the shared record takes the fields given."""
        if not self.path or user_id is None:
            return
        with self.lock:
            users = self.read()
            record = users.get(str(user_id))
            if record is None:
                return
            record.update({k: v for k, v in fields.items() if v is not None})
            tmp = self.path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(users, f, ensure_ascii=False)
            os.replace(tmp, self.path)

    def get(self, user_id):
        return self.read().get(str(user_id)) if self.path else None

    def read(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                users = json.load(f)
            return users if isinstance(users, dict) else {}
        except (OSError, ValueError):
            return {}


class Server:
    def __init__(self, role, script, constants, record_file=None, users_file=None):
        self.role = role
        self.shared = SharedUsers(users_file)
        self.script = script
        self.constants = constants
        self.world = merge(default_world(), script.get("world"))
        self.rec = Recorder(record_file)
        self.conns = []
        self.lock = threading.Lock()
        self.account_users = {}         # account -> its place in the order of first logons
        self.table_lock = threading.Lock()
        self.rules = []
        for r in script.get("on", []):
            self.rules.append({"cmd": parse_cmd(r["when"]), "steps": r.get("steps", []),
                               "times": r.get("times")})
        listen = script.get("listen", {})
        self.refuse = bool(listen.get("refuse"))
        self.connect_delay = float(listen.get("connectDelay", 0))
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((simcore.LOOPBACK, int(script.get("port", 0))))
        self.fillers = []
        if self.connect_delay > 0:
            # A full accept queue makes the kernel drop the client's SYN: its connect hangs.
            self.sock.listen(0)
            for _ in range(2):
                f = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                f.setblocking(False)
                f.connect_ex(self.sock.getsockname())
                self.fillers.append(f)
        else:
            self.sock.listen(16)
        self.port = self.sock.getsockname()[1]

    def match_rule(self, main, sub):
        with self.lock:
            for r in self.rules:
                if r["cmd"] == (main, sub) and (r["times"] is None or r["times"] > 0):
                    if r["times"] is not None:
                        r["times"] -= 1
                    return r
        return None

    def start(self):
        if self.refuse:
            self.sock.close()
            log("refusing connections")
            return
        threading.Thread(target=self._accept_loop, daemon=True).start()

    def _accept_loop(self):
        filler_addrs = set()
        if self.connect_delay > 0:
            time.sleep(self.connect_delay)
            # Let the queue grow again; the fillers, when they come out of it, are dropped below.
            for f in self.fillers:
                try:
                    filler_addrs.add(f.getsockname())
                except OSError:
                    pass
                f.close()
            self.sock.listen(16)
        scripted = self.script.get("connections", [])
        while True:
            try:
                s, addr = self.sock.accept()
            except OSError:
                return
            if addr[0] != simcore.LOOPBACK or addr in filler_addrs:
                s.close()
                continue
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                index = len(self.conns)
                entry = scripted[index] if index < len(scripted) else None
                if isinstance(entry, list):
                    entry = {"steps": entry}
                steps = entry.get("steps") if entry else None
                auto = entry.get("auto", False) if entry else self.script.get("auto", True)
                conn = Connection(self, s, index, steps, auto)
                self.conns.append(conn)
            conn.start()

    def connection(self, index=None):
        with self.lock:
            if not self.conns:
                return None
            if index is None or index == -1:
                return self.conns[-1]
            return self.conns[index] if 0 <= index < len(self.conns) else None

    # -- built-in replies -----------------------------------------------------------------
    def auto_reply(self, conn, main, sub, payload, fields, size_ok=True):
        # Like a server, the built-in replies ignore keep-alive echoes and messages of the wrong size.
        if (main, sub) == KEEP_ALIVE or not size_ok:
            return
        if self.role == "lobby":
            if (main, sub) == (101, 101):
                self.flow(conn, "lobbyLogon", {"request": fields})
            elif (main, sub) == (104, 145):
                lob = self.world["lobby"]
                # Like the real lobby, the old bank digest is checked here, whatever the client checked.
                if lob["bankPassword"] is not None and fields.get("oldBankPassword") != lob["bankPassword"]:
                    conn.send_msg("modifyReply", result=0, text=lob["bankFailText"])
                    return
                if lob["bankPassword"] is not None and lob["modifyResult"] == 1:
                    lob["bankPassword"] = fields.get("newBankPassword")
                if lob["modifyResult"] == 1:
                    self.shared.change(fields.get("userId"), face_id=fields.get("faceId"), gender=fields.get("gender"))
                conn.send_msg("modifyReply", result=lob["modifyResult"], text=lob["modifyText"])
            elif (main, sub) == (104, 149):
                lob = self.world["lobby"]
                conn.send_msg("signInReply", result=lob["signInResult"], text=lob["signInText"])
            return
        room = self.world["room"]
        if (main, sub) == (201, 102):
            self.flow(conn, "roomLogon", {"request": fields})
        elif (main, sub) == (202, 101):
            table, chair = fields.get("tableId", US), fields.get("chairId", US)
            with self.table_lock:   # two sitting at once get two chairs
                # A chair another player holds is not given twice: the next free one is.
                if table == US or chair == US or self.seat_taken(conn, table, chair):
                    table, chair = self.free_seat()
                self.set_status(conn, table, chair, 2)
        elif (main, sub) == (202, 103):
            self.set_status(conn, US, US, 1)
        elif (main, sub) == (202, 120):
            self.broadcast_raw(202, 120, payload)   # the room hears the line byte for byte
        elif (main, sub) == (401, 1):
            conn.send_msg("gameStatus", status=room["gameStatus"], allow_lookon=room["allowLookOn"])
            conn.send(401, 101, bytes.fromhex(room["scene"]))
            if not self.table_mode():
                conn.run_steps(room.get("afterScene"))   # at a table of players: when all are ready
        elif (main, sub) == (401, 200):
            conn.send(401, 200, payload)
        elif (main, sub) == (402, 501):
            conn.send_msg("giftNotice", kind=fields["place"], giver=fields["giver"], receiver=fields["receiver"],
                          gift_id=fields["giftId"], count=fields["count"])
        elif (main, sub) == (402, 554):
            self.broadcast_raw(402, 554, payload)

    def seat_taken(self, conn, table, chair):
        if any(c is not conn and (c.user["table_id"], c.user["chair_id"]) == (table, chair) for c in self.live()):
            return True
        return any((u.get("table_id", US), u.get("chair_id", US)) == (table, chair) for u in self.world["room"]["users"])

    def free_seat(self):
        taken = {(c.user["table_id"], c.user["chair_id"]) for c in self.live()}
        room = self.world["room"]
        taken |= {(u.get("table_id", US), u.get("chair_id", US)) for u in room["users"]}
        for t in range(room["tables"]):
            for ch in range(room["chairs"]):
                if (t, ch) not in taken:
                    return t, ch
        return 0, 0

    def set_status(self, conn, table, chair, status):
        if status in (1, 2):
            conn.ready = False          # a new seat, or none: ready again for the next round
        conn.user.update(table_id=table, chair_id=chair, status=status)
        self.broadcast("userStatus", user_id=conn.user["user_id"], table_id=table, chair_id=chair, status=status)

    # -- a table of players (world.room.tablePlayers >= 2) ----------------------------------
    def table_mode(self):
        return self.role == "game" and int(self.world["room"].get("tablePlayers") or 0) >= 2

    def table_mates(self, conn):
        table = conn.user["table_id"]
        if table == US:
            return []
        return [c for c in self.live() if c is not conn and c.entered and c.user["table_id"] == table]

    def table_play(self, conn, main, sub, payload):
        """A seated player's game messages and game chat go to the others at its table; the round
        starts when every player the table takes is ready."""
        if not self.table_mode() or not conn.entered:
            return
        if main == 400 or (main, sub) == (401, 200):
            for mate in self.table_mates(conn):
                mate.send(main, sub, payload)
        elif (main, sub) == (401, 2) and conn.user["table_id"] != US:
            # Each connection reads on a thread of its own: one of the players starts the round.
            with self.table_lock:
                conn.ready = True
                self.set_status(conn, conn.user["table_id"], conn.user["chair_id"], 3)
                players = [conn] + self.table_mates(conn)
                if len(players) < int(self.world["room"]["tablePlayers"]) or not all(p.ready for p in players):
                    return
                for p in players:
                    p.ready = False
                    self.set_status(p, p.user["table_id"], p.user["chair_id"], 5)
            for p in players:
                p.replies.put(list(self.world["room"].get("afterScene") or []))

    def table_left(self, conn):
        """The others in the room hear that a player of the room left it."""
        if not self.table_mode() or not conn.entered:
            return
        for c in self.live():
            if c is not conn:
                c.send_msg("userStatus", user_id=conn.user["user_id"], table_id=US, chair_id=US, status=0)

    def live(self):
        with self.lock:
            return [c for c in self.conns if not c.closed.is_set()]

    def in_room(self):
        """The live connections the room's news goes to: not one whose first packet has not
        come (its seed keys what it is sent), nor one the built-in replies have not yet let into
        the room (its own logon tells it of the room)."""
        return [c for c in self.live() if c.codec.received and (c.entered or not c.auto)]

    def broadcast(self, name, **args):
        for c in self.in_room():
            c.send_msg(name, **args)

    def broadcast_raw(self, main, sub, payload):
        for c in self.in_room():
            c.send(main, sub, payload)

    def flow(self, conn, name, args):
        """Named message sequences: the built-in answers to the logon messages."""
        if name == "lobbyLogon":
            lob = self.world["lobby"]
            req = args.get("request") or {}
            outcome = args.get("logon", lob["logon"])
            accounts = lob.get("accounts")
            if outcome == "ok" and accounts is not None and accounts.get(req.get("accounts")) != req.get("password"):
                outcome = "fail"
            passwords = lob.get("passwords") or {}
            if outcome == "ok" and req.get("accounts") in passwords and passwords[req.get("accounts")] != req.get("password"):
                outcome = "fail"
            if outcome == "close":
                conn.close()
            elif outcome == "update":
                conn.send_msg("updateRequired")
            elif outcome == "fail":
                conn.send_msg("logonFailure", code=lob["failCode"], text=lob["failText"])
            else:
                user = dict(lob["user"])
                if lob.get("userPerAccount"):
                    with self.lock:
                        place = self.account_users.setdefault(req.get("accounts") or "", len(self.account_users))
                    user["user_id"] = user.get("user_id", 1001) + place
                    user["game_id"] = user.get("game_id", 501001) + place
                user.setdefault("accounts", req.get("accounts") or "player")
                user.setdefault("password", req.get("password") or "")
                self.shared.put(user)
                conn.send_msg("userRecord", **user)
                conn.send_msg("gameTypes", items=lob["types"])
                conn.send_msg("gameKinds", items=lob["kinds"])
                if lob["nodes"]:
                    conn.send_msg("gameNodes", items=lob["nodes"])
                conn.send_msg("gameServers", items=lob["servers"])
                conn.send_msg("listFinished")
                conn.send_msg("logonFinished")
        elif name == "roomLogon":
            room = self.world["room"]
            req = args.get("request") or {}
            outcome = args.get("logon", room["logon"])
            if outcome == "close":
                conn.close()
                return
            if outcome == "fail":
                conn.send_msg("roomLogonFailure", code=room["failCode"], text=room["failText"],
                              kind_id=room["failKind"], server_id=room["failServer"])
                return
            me = dict(room["self"])
            me["user_id"] = req.get("userId", me.get("user_id", 1001))
            # The user as the lobby logged it on: its name, face and game id.
            known = self.shared.get(me["user_id"])
            if known:
                me.update(known)
            others = []
            if self.table_mode():
                # Each player its own name and game id, the others in the room told of it.
                others = [c for c in self.live() if c is not conn and c.entered and c.user["user_id"] != me["user_id"]]
                place = len({c.user["user_id"] for c in others})
                if place and not known:
                    me["accounts"] = "%s%d" % (me.get("accounts", "player"), place + 1)
                me.setdefault("game_id", 500000 + me["user_id"])
            conn.user.update(user_id=me["user_id"], table_id=US, chair_id=US, status=1)
            conn.send_msg("roomLogonSuccess")
            conn.send_msg("tableInfo", table_count=room["tables"], chairs=room["chairs"], value=room["roomValue"])
            flags = list(room["tableFlags"]) + [{}] * max(0, room["tables"] - len(room["tableFlags"]))
            conn.send_msg("tableStatus", tables=flags[:room["tables"]])
            conn.send_msg("userEnter", **me)
            for u in room["users"]:
                conn.send_msg("userEnter", **u)
            for c in others:
                conn.send_msg("userEnter", **dict(c.entered, table_id=c.user["table_id"], chair_id=c.user["chair_id"],
                                                  status=c.user["status"]))
                c.send_msg("userEnter", **me)
            conn.entered = me
            conn.send_msg("kindOnline", kinds=room["kindOnline"])
            conn.send_msg("roomLogonFinished")
            if room["gifts"]:
                conn.send_msg("giftList", gifts=room["gifts"])
            if room["props"]:
                conn.send_msg("propList", props=room["props"])
            if room["propCounts"]:
                conn.send_msg("propCounts", counts=room["propCounts"])
        else:
            raise ValueError("unknown flow %r" % name)

    # -- control channel ------------------------------------------------------------------
    def control(self, req):
        op = req.get("op")
        if op == "packets":
            with self.rec.cond:
                items = [p for p in self.rec.packets if req.get("conn") in (None, p["conn"])]
            return {"ok": True, "packets": items}
        if op == "events":
            with self.rec.cond:
                return {"ok": True, "events": list(self.rec.events)}
        if op == "wait":
            cmd = parse_cmd(req["cmd"]) if "cmd" in req else (int(req["main"]), int(req["sub"]))
            count = int(req.get("count", 1))
            seen = []

            def pred(p):
                if (p["main"], p["sub"]) == cmd and req.get("conn") in (None, p["conn"]) and p not in seen:
                    seen.append(p)
                return len(seen) >= count
            found = self.rec.wait(pred, float(req.get("timeout", 10)))
            return {"ok": True, "packet": seen[-1]} if found else {"ok": False, "error": "timeout"}
        if op == "waitEvent":
            found = self.rec.wait(lambda e: e["event"] == req["event"] and req.get("conn") in (None, e["conn"]),
                                  float(req.get("timeout", 10)), "events")
            return {"ok": True, "event": found} if found else {"ok": False, "error": "timeout"}
        if op == "run":
            conn = self.connection(req.get("conn"))
            if conn is None:
                return {"ok": False, "error": "no such connection"}
            done = threading.Event()
            steps = req.get("steps", [])
            conn.replies.put(lambda: (conn.run_steps(steps), done.set()))
            if req.get("wait"):
                done.wait(float(req.get("timeout", 30)))
            return {"ok": True}
        if op == "connections":
            with self.lock:
                return {"ok": True, "count": len(self.conns),
                        "open": [c.index for c in self.conns if not c.closed.is_set()]}
        if op == "sizeCases":
            keys = [parse_cmd(req["cmd"])] if "cmd" in req else sorted(protocol.SIZE_RULES)
            return {"ok": True, "cases": [{"cmd": "%d/%d" % k, "hex": p.hex(), "valid": v}
                                          for k in keys for p, v in protocol.size_cases(*k)]}
        if op == "world":
            merge(self.world, req.get("world"))
            return {"ok": True}
        return {"ok": False, "error": "unknown op %r" % op}


def main(argv=None):
    p = simcore.common_args(__doc__.splitlines()[1])
    p.add_argument("--role", choices=("lobby", "game"), default=None, help="built-in replies (default lobby)")
    p.add_argument("--record", help="append every packet and event to this file as JSON lines")
    p.add_argument("--constants", help="protocol constants file (default res/platform/protocol.json)")
    p.add_argument("--server-port", type=int, help="port of the game server the lobby's server list names")
    p.add_argument("--match-server-port", type=int, help="port the list names for match rooms (server type 4)")
    p.add_argument("--users-file", help="the users shared with the other servers (the lobby writes, games read)")
    args = p.parse_args(argv)
    script = simcore.load_script(args.script)
    if args.port:
        script["port"] = args.port
    role = args.role or script.get("role", "lobby")
    if args.server_port:
        servers = merge(default_world(), script.get("world"))["lobby"]["servers"]
        for s in servers:
            s["port"] = args.server_port
            if args.match_server_port and s.get("server_type") == 4:
                s["port"] = args.match_server_port
        script.setdefault("world", {}).setdefault("lobby", {})["servers"] = servers
    constants = packet.Constants.load(args.constants)
    life = simcore.Life(simcore.lifetime(args, script))
    server = Server(role, script, constants, args.record, args.users_file)
    server.start()          # a refusing server has closed its listener before the port is told
    simcore.emit(str(server.port))
    if args.control:
        simcore.serve_control(life, server.control)
    life.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
