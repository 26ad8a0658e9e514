import os
import socket
import struct
import time
import unittest

from peerutil import Peer
import packet
import protocol
from simclient import Client

DIGEST = "e10adc3949ba59abbe56e057f20f883e"
US = 0xFFFF


def lobby_logon(account="张三", digest=DIGEST):
    return (struct.pack("<I", 0x3000D) + packet.field(account, 32) + packet.cstr(digest, 33) + bytes(36) +
            packet.cstr("www", 16) + struct.pack("<I", 4) + packet.cstr("machine-1", 33))


def room_logon(user_id=1001):
    return (struct.pack("<III", 0x3000D, 0, user_id) + packet.cstr(DIGEST, 33) + struct.pack("<I", 4) +
            packet.cstr("machine-1", 33))


class PeerCase(unittest.TestCase):
    role = "lobby"
    script = None

    def setUp(self):
        self.peer = Peer("lobby_server.py", "--role", self.role, script=self.script)
        self.addCleanup(self.peer.stop)

    def client(self):
        c = Client(self.peer.port)
        self.addCleanup(c.close)
        return c


class LobbyTest(PeerCase):
    def test_logon_answers_user_record_list_and_finish(self):
        c = self.client()
        c.send(101, 101, lobby_logon())
        got = c.recv_until(101, 112)
        self.assertEqual([(m, s) for m, s, _ in got],
                         [(101, 110), (102, 120), (102, 121), (102, 123), (102, 124), (101, 112)])
        record = got[0][2]
        self.assertGreaterEqual(len(record), 145)
        self.assertEqual(struct.unpack_from("<I", record, 4)[0], 1001)
        chain = dict(packet.read_descriptors(record[145:]))
        self.assertEqual(chain[3], "张三".encode("gb2312"))
        self.assertEqual(chain[4], DIGEST.encode())
        self.assertEqual(len(got[2][2]) % 210, 0)
        self.assertEqual(len(got[3][2]) % 58, 0)
        rec = self.peer.request(op="wait", cmd="101/101")["packet"]
        self.assertTrue(rec["seedOk"])
        self.assertTrue(rec["sizeOk"])
        self.assertEqual(rec["fields"]["accounts"], "张三")
        self.assertEqual(rec["fields"]["machineId"], "machine-1")

    def test_user_service_replies(self):
        c = self.client()
        c.send(104, 149, b"\x01" + struct.pack("<I", 1001) + packet.cstr(DIGEST, 33))
        main, sub, data = c.recv()
        self.assertEqual((main, sub, struct.unpack_from("<I", data)[0]), (104, 150, 0))
        c.send(104, 145, bytes(173))
        self.assertEqual(c.recv()[:3], (104, 146, b"\x01"))
        fields = self.peer.request(op="wait", cmd="104/149")["packet"]["fields"]
        self.assertEqual((fields["flag"], fields["userId"]), (1, 1001))

    def test_records_and_ignores_wrong_size(self):
        c = self.client()
        c.send(101, 101, lobby_logon()[:100])
        rec = self.peer.request(op="wait", cmd="101/101")["packet"]
        self.assertFalse(rec["sizeOk"])
        c.send(104, 149, b"\x01" + struct.pack("<I", 1001) + packet.cstr(DIGEST, 33))
        self.assertEqual(c.recv()[:2], (104, 150))  # the first reply is the one to the good request

    def test_bad_check_code_from_client_closes(self):
        c = self.client()
        wire = bytearray(c.codec.encode(101, 101, lobby_logon()))
        wire[2] ^= 1
        c.sock.sendall(wire)
        ev = self.peer.request(op="waitEvent", event="badPacket")
        self.assertTrue(ev["ok"])
        self.assertIsNone(c.recv())


def modify_user_info(new_bank, old_bank):
    return (struct.pack("<I", 1001) + packet.cstr(DIGEST, 33) + packet.cstr(new_bank, 33) + bytes(64) +
            struct.pack("<IB", 1, 1) + packet.cstr(old_bank, 33) + b"\0")


class LobbyBankPasswordTest(PeerCase):
    OLD, NEW = "0" * 32, "1" * 32
    script = {"world": {"lobby": {"bankPassword": "0" * 32}}}

    def test_old_bank_digest_is_checked_and_replaced(self):
        c = self.client()
        c.send(104, 145, modify_user_info(self.NEW, self.NEW))
        main, sub, data = c.recv()
        self.assertEqual((main, sub, data[0]), (104, 146, 0))
        self.assertEqual(data[1:-1].decode("gb2312"), "银行密码错误，修改失败")
        c.send(104, 145, modify_user_info(self.NEW, self.OLD))
        self.assertEqual(c.recv()[:3], (104, 146, b"\x01"))
        c.send(104, 145, modify_user_info(self.OLD, self.OLD))   # the old digest is the new one now
        self.assertEqual(c.recv()[2][0], 0)
        c.send(104, 145, modify_user_info(self.OLD, self.NEW))
        self.assertEqual(c.recv()[:3], (104, 146, b"\x01"))


class LobbyAccountsTest(PeerCase):
    script = {"world": {"lobby": {"accounts": {"alice": DIGEST}, "failText": "密码错误"}}}

    def test_unknown_account_fails_with_text(self):
        c = self.client()
        c.send(101, 101, lobby_logon("bob"))
        main, sub, data = c.recv()
        self.assertEqual((main, sub), (101, 111))
        self.assertEqual(packet.untext(data[4:]), "密码错误")


class GameServerTest(PeerCase):
    role = "game"
    script = {"world": {"room": {"users": [{"user_id": 7, "accounts": "other", "table_id": 0, "chair_id": 0,
                                            "status": 2}], "scene": "0102",
                                  "afterScene": [{"send": "400/5", "hex": "09"}]}}}

    def test_room_logon_sit_and_game_start(self):
        c = self.client()
        c.send(201, 102, room_logon(1001))
        got = c.recv_until(201, 112)
        cmds = [(m, s) for m, s, _ in got]
        self.assertEqual(cmds, [(201, 110), (203, 130), (204, 140), (202, 110), (202, 110), (207, 170), (201, 112)])
        self.assertEqual(struct.unpack_from("<HH", got[1][2], 2), (10, 3))
        self.assertEqual(len(got[2][2]), 2 + 18 * 10)
        me = got[3][2]
        self.assertEqual(struct.unpack_from("<I", me, 2)[0], 1001)
        self.assertEqual(dict(packet.read_descriptors(me[169:]))[3], b"player")
        c.send(202, 101, struct.pack("<HHB", 0xFFFF, 0xFFFF, 0))
        main, sub, data = c.recv()
        self.assertEqual((main, sub), (202, 111))
        self.assertEqual(struct.unpack("<IHHB", data), (1001, 0, 1, 2))  # chair 0 of table 0 is taken
        c.send(401, 1, bytes(67))
        self.assertEqual(c.recv()[:3], (401, 100, b"\x00\x00"))
        self.assertEqual(c.recv()[:3], (401, 101, b"\x01\x02"))
        self.assertEqual(c.recv()[:3], (400, 5, b"\x09"))
        text = "你好".encode("gb2312") + b"\0"
        c.send(202, 120, struct.pack("<HIII", len(text), 0, 1001, 0) + text)
        main, sub, data = c.recv()
        self.assertEqual((main, sub, data[14:]), (202, 120, text))
        rec = self.peer.request(op="wait", cmd="202/120")["packet"]
        self.assertEqual(rec["fields"]["text"], "你好")


class LobbyUserPerAccountTest(PeerCase):
    script = {"world": {"lobby": {"userPerAccount": True}}}

    def test_each_account_is_a_user_of_its_own(self):
        ids = []
        for account in ("vpfirst", "vpsecond", "vpfirst"):
            c = self.client()
            c.send(101, 101, lobby_logon(account))
            record = c.recv_until(101, 110)[-1][2]
            ids.append(struct.unpack_from("<II", record, 4))
            c.close()
        self.assertEqual(ids, [(1001, 501001), (1002, 501002), (1001, 501001)])


class SharedUsersTest(unittest.TestCase):
    """The lobby and a game server given one users file: the room knows the user the lobby
    logged on, by its id, as real servers sharing a database do."""

    def test_the_room_knows_the_lobbys_user_and_its_saved_face(self):
        import tempfile
        folder = tempfile.mkdtemp()
        users = os.path.join(folder, "users.json")
        lobby = Peer("lobby_server.py", "--role", "lobby", "--users-file", users,
                     script={"world": {"lobby": {"user": {"face_id": 4}}}})
        self.addCleanup(lobby.stop)
        game = Peer("lobby_server.py", "--role", "game", "--users-file", users)
        self.addCleanup(game.stop)
        c = Client(lobby.port)
        c.send(101, 101, lobby_logon("vp12345678"))
        c.recv_until(101, 112)
        # A saved profile: face 7.
        c.send(104, 145, struct.pack("<I", 1001) + packet.cstr(DIGEST, 33) + bytes(33) + bytes(64) +
               struct.pack("<HH", 7, 0) + bytes([1]) + bytes(33) + bytes([0]))
        c.recv_until(104, 146)
        c.close()
        r = Client(game.port)
        self.addCleanup(r.close)
        r.send(201, 102, room_logon(1001))
        me = [p for m, s, p in r.recv_until(201, 112) if (m, s) == (202, 110)][0]
        self.assertEqual(struct.unpack_from("<H", me, 0)[0], 7)
        self.assertEqual(dict(packet.read_descriptors(me[169:]))[3], b"vp12345678")


def user_of(payload):
    """(user id, table, chair, status) of a 202/110 or 202/111."""
    if len(payload) == 9:
        return struct.unpack("<IHHB", payload)
    return (struct.unpack_from("<I", payload, 2)[0],) + struct.unpack_from("<HHB", payload, 29)


class GameServerTablePlayersTest(PeerCase):
    role = "game"
    script = {"world": {"room": {"tablePlayers": 2, "chairs": 2, "scene": "0102",
                                 "afterScene": [{"send": "400/100", "hex": "07"}]}}}

    def next_of(self, c, cmd):
        return c.recv_until(*cmd)[-1][2]

    def test_two_players_see_each_other_start_together_and_hear_each_others_moves(self):
        a, b = self.client(), self.client()
        a.send(201, 102, room_logon(1001))
        a.recv_until(201, 112)
        b.send(201, 102, room_logon(1002))
        got = b.recv_until(201, 112)
        entered = [user_of(p) for m, s, p in got if (m, s) == (202, 110)]
        self.assertEqual(entered, [(1002, US, US, 1), (1001, US, US, 1)])
        told = self.next_of(a, (202, 110))
        self.assertEqual(user_of(told)[0], 1002)
        self.assertEqual(dict(packet.read_descriptors(told[169:]))[3], b"player2")
        # Both sit down: the second at the other chair of the same table; each hears the other.
        a.send(202, 101, struct.pack("<HHB", 0xFFFF, 0xFFFF, 0))
        self.assertEqual(user_of(self.next_of(a, (202, 111))), (1001, 0, 0, 2))
        self.assertEqual(user_of(self.next_of(b, (202, 111))), (1001, 0, 0, 2))
        # Asking for the chair the other holds gives the next free one.
        b.send(202, 101, struct.pack("<HHB", 0, 0, 0))
        self.assertEqual(user_of(self.next_of(a, (202, 111))), (1002, 0, 1, 2))
        self.assertEqual(user_of(self.next_of(b, (202, 111))), (1002, 0, 1, 2))
        for c in (a, b):
            c.send(401, 1, bytes(67))
            self.next_of(c, (401, 101))
        # The round waits for both to be ready.
        a.send(401, 2, b"\x01")
        self.assertEqual(user_of(self.next_of(b, (202, 111))), (1001, 0, 0, 3))
        b.send(401, 2, b"\x01")
        for c in (a, b):
            got = c.recv_until(400, 100)
            self.assertEqual(got[-1][2], b"\x07")
            statuses = [user_of(p) for m, s, p in got if (m, s) == (202, 111)]
            self.assertIn((1001, 0, 0, 5), statuses)
            self.assertIn((1002, 0, 1, 5), statuses)
        # A move is the other player's message, byte for byte; a game chat line too.
        a.send(400, 1, b"\x10\x20")
        self.assertEqual(b.recv_until(400, 1)[-1][2], b"\x10\x20")
        b.send(400, 3, b"")
        self.assertEqual(a.recv_until(400, 3)[-1][2], b"")
        # One that leaves is gone for the other.
        a.close()
        self.assertEqual(user_of(self.next_of(b, (202, 111))), (1001, US, US, 0))


    def test_a_player_still_logging_on_hears_nothing_of_the_room_before_its_own_logon(self):
        # The second connects and has sent nothing yet when the first sits down: what the room
        # hears would be encoded with keys its seed has not given, so it hears it not.
        a, b = self.client(), self.client()
        a.send(201, 102, room_logon(1001))
        a.recv_until(201, 112)
        a.send(202, 101, struct.pack("<HHB", 0xFFFF, 0xFFFF, 0))
        self.assertEqual(user_of(self.next_of(a, (202, 111))), (1001, 0, 0, 2))
        b.sock.settimeout(0.5)
        with self.assertRaises(socket.timeout):
            b.sock.recv(1)
        b.sock.settimeout(None)
        b.send(201, 102, room_logon(1002))
        got = b.recv_until(201, 112)
        self.assertEqual(got[0][:2], (201, 110), "its logon's success comes first")
        entered = [user_of(p) for m, s, p in got if (m, s) == (202, 110)]
        self.assertIn((1001, 0, 0, 2), entered)


class GameServerListsTest(PeerCase):
    role = "game"
    script = {"world": {"room": {"gifts": [{"gift_id": 0, "charm": 10}, {"gift_id": 8, "charm": -5}],
                                 "props": [{"prop_id": 4}], "propCounts": [0, 0, 0, 0, 3]}}}

    def test_gift_and_prop_lists_follow_the_logon(self):
        c = self.client()
        c.send(201, 102, room_logon())
        c.recv_until(201, 112)
        main, sub, gifts = c.recv()
        self.assertEqual((main, sub, len(gifts)), (402, 500, 44))
        self.assertEqual(struct.unpack_from("<Ii", gifts, 22 + 0)[0], 8)
        self.assertEqual(struct.unpack_from("<i", gifts, 22 + 16)[0], -5)
        main, sub, props = c.recv()
        self.assertEqual((main, sub, len(props), struct.unpack_from("<I", props)[0]), (402, 553, 126, 4))
        main, sub, counts = c.recv()
        self.assertEqual((main, sub, struct.unpack("<15I", counts)[4]), (402, 552, 3))


class ScriptTest(PeerCase):
    role = "game"
    script = {"connections": [
        [{"expect": "201/102"}, {"msg": "roomLogonFailure", "args": {"code": 5, "text": "你在别的房间", "kind_id": 3,
                                                                      "server_id": 9}},
         {"msg": "systemMessage", "args": {"flags": 2, "text": "维护"}, "chunk": 1},
         {"batch": [{"send": "0/1", "hex": "aabb"}, {"msg": "roomMessage", "args": {"text": "结束"}}]},
         {"send": "400/7", "hex": "00", "fault": "badCheck"}],
        [{"msg": "roomLogonSuccess", "truncate": 5}],
        [{"send": "0/1", "fault": "badVersion"}],
        [{"send": "0/1", "fault": "oversize"}],
    ]}

    def test_scripted_replies_and_faults(self):
        c = self.client()
        c.send(201, 102, room_logon())
        main, sub, data = c.recv()
        self.assertEqual((main, sub, len(data)), (201, 111, 136))
        self.assertEqual(struct.unpack_from("<IHH", data[:4] + data[132:]), (5, 3, 9))
        self.assertEqual(c.recv()[:2], (206, 160))
        self.assertEqual(c.recv()[:3], (0, 1, b"\xaa\xbb"))
        self.assertEqual(c.recv()[:3], (202, 113, "结束".encode("gb2312") + b"\0"))
        with self.assertRaises(packet.PacketError):
            c.recv()

    def test_later_connections_get_their_own_script(self):
        first = self.client()
        first.send(1, 1)
        self.peer.request(op="wait", cmd="1/1")
        second = self.client()
        data = second.sock.recv(100)
        time.sleep(0.1)
        self.assertEqual(len(data) + len(second.sock.recv(100)), 5)  # then closed mid-packet
        third = self.client()
        with self.assertRaises(packet.PacketError):
            third.recv()
        fourth = Client(self.peer.port)
        self.addCleanup(fourth.close)
        head = fourth.sock.recv(4)
        self.assertEqual(struct.unpack_from("<H", head)[0], 5113)


class ControlRunTest(PeerCase):
    role = "game"
    script = {"auto": False}

    def test_run_sends_steps_on_a_live_connection(self):
        c = self.client()
        c.send(0, 1, b"")
        self.peer.request(op="wait", cmd="0/1")
        self.assertTrue(self.peer.request(op="run", steps=[{"msg": "giftNotice", "args": {"giver": 3}}])["ok"])
        main, sub, data = c.recv()
        self.assertEqual((main, sub, len(data)), (402, 501, 13))
        self.assertEqual(self.peer.request(op="connections")["count"], 1)

    def test_repeat_sends_every_copy_in_order(self):
        c = self.client()
        c.send(0, 1, b"")
        self.peer.request(op="wait", cmd="0/1")
        self.assertTrue(self.peer.request(op="run", wait=True, steps=[
            {"send": "100/1", "hex": "0102", "repeat": 2500}, {"send": "100/2"}])["ok"])
        got = c.recv_until(100, 2)
        self.assertEqual(len(got), 2501)
        self.assertTrue(all(p == (100, 1, b"\x01\x02") for p in got[:-1]))


class KeepAliveTest(PeerCase):
    role = "game"
    script = {"keepAlive": {"interval": 0.2, "hex": "0a0b"}}

    def test_keepalive_waits_for_first_packet_and_checks_echo(self):
        c = self.client()
        time.sleep(0.5)
        c.sock.setblocking(False)
        with self.assertRaises(BlockingIOError):
            c.sock.recv(1)  # nothing before the client's first packet
        c.sock.setblocking(True)
        c.send(400, 1)
        main, sub, data = c.recv()
        self.assertEqual((main, sub, data), (0, 1, b"\x0a\x0b"))
        c.send(0, 1, data)
        c.send(0, 1, b"wrong")
        first = self.peer.request(op="wait", cmd="0/1")["packet"]
        second = self.peer.request(op="wait", cmd="0/1", count=2)["packet"]
        self.assertTrue(first["echoOk"])
        self.assertFalse(second["echoOk"])


class SizeRulesTest(unittest.TestCase):
    def test_builders_keep_their_size_rules(self):
        for name, ((main, sub), _) in protocol.MESSAGES.items():
            with self.subTest(name):
                self.assertTrue(protocol.size_ok(main, sub, protocol.build(name)[2]))

    def test_cases_hold_valid_and_invalid_sizes(self):
        table = dict(((m, s), protocol.size_cases(m, s)) for m, s in protocol.SIZE_RULES)
        self.assertEqual([v for _, v in table[(202, 120)]], [True, False, False, False])
        self.assertEqual([len(p) for p, v in table[(204, 140)] if v], [2, 20])
        for key, cases in table.items():
            if protocol.SIZE_RULES[key][0] != "any":
                self.assertIn(False, [v for _, v in cases], key)

    def test_control_lists_cases(self):
        peer = Peer("lobby_server.py")
        self.addCleanup(peer.stop)
        cases = peer.request(op="sizeCases", cmd="402/554")["cases"]
        self.assertEqual([(c["cmd"], len(c["hex"]) // 2, c["valid"]) for c in cases],
                         [("402/554", 157, True), ("402/554", 156, False), ("402/554", 158, False)])


class RoomRecordsTest(unittest.TestCase):
    def test_gift_and_prop_records_put_each_field_at_its_offset(self):
        gift = protocol.gift_item(gift_id=2, charm=5, price=100, discount=80, display=1)
        self.assertEqual(len(gift), 22)
        self.assertEqual(struct.unpack_from("<IqIi", gift), (2, 100, 0, 5))
        self.assertEqual((gift[20], gift[21]), (80, 1))
        prop = protocol.prop_item(prop_id=4, count=10, price=5000, discount=80)
        self.assertEqual(len(prop), 126)
        self.assertEqual(struct.unpack_from("<Ii", prop), (4, 10))
        self.assertEqual(struct.unpack_from("<q", prop, 44), (5000,))
        self.assertEqual(prop[124], 80)
        self.assertEqual(protocol.gift_item(gift_id=3, charm=1, data="ff" * 22)[20:], b"\xff\xff", "kept as given")


class RoomLogonLayoutTest(unittest.TestCase):
    def test_room_logon_layout_is_checked_byte_by_byte(self):
        good = room_logon(1001)
        self.assertEqual(protocol.layout_problems(201, 102, good), [])
        cases = [
            (struct.pack("<I", 0x3000C) + good[4:], "logon version"),
            (good[:4] + b"\x01" + good[5:], "bytes 4-7"),
            (good[:12] + packet.cstr(DIGEST.upper(), 33) + good[45:], "hexadecimal"),
            (good[:12] + packet.cstr(DIGEST[:31], 33) + good[45:], "not 32"),
            (good[:45] + struct.pack("<I", 3) + good[49:], "value at 45"),
            (good[:60] + b"\x00\x41" + good[62:], "zero-padded"),
            (good[:49] + b"m" * 33, "terminator"),
        ]
        for payload, word in cases:
            problems = protocol.layout_problems(201, 102, payload)
            self.assertTrue(any(word in p for p in problems), (word, problems))
        self.assertEqual(protocol.layout_problems(202, 103, b""), [])


class ListenTest(unittest.TestCase):
    def test_refused_connect(self):
        peer = Peer("lobby_server.py", script={"listen": {"refuse": True}})
        self.addCleanup(peer.stop)
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", peer.port), timeout=2)

    def test_slow_connect(self):
        peer = Peer("lobby_server.py", script={"listen": {"connectDelay": 1.5}})
        self.addCleanup(peer.stop)
        start = time.monotonic()
        c = Client(peer.port, timeout=10)
        self.addCleanup(c.close)
        self.assertGreater(time.monotonic() - start, 0.9)
        c.send(1, 2)   # the late connection is a real one
        self.assertTrue(peer.request(op="wait", cmd="1/2", timeout=5)["ok"])

    def test_stops_after_its_lifetime(self):
        peer = Peer("lobby_server.py", control=False, lifetime=0.5)
        self.addCleanup(peer.stop)
        self.assertEqual(peer.proc.wait(5), 0)


if __name__ == "__main__":
    unittest.main()
