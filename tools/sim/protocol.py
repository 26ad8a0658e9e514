"""Message records of the lobby and game-server protocol, as the servers see them.

Builders make server-to-client payloads from keyword fields; parsers turn client-to-server
payloads into dicts for the recordings. Little-endian throughout; texts are GB2312.
"""

import struct

from packet import cstr, descriptors, field, gb, untext

PLAZA_VERSION = 0x3000D
CHAT_TEXT_MAX = 127


def _u8(v):
    return struct.pack("<B", v & 0xFF)


def _u16(v):
    return struct.pack("<H", v & 0xFFFF)


def _u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def _i32(v):
    return struct.pack("<i", v)


def _i64(v):
    return struct.pack("<q", v)


def _hex_or_bytes(v, width=None):
    if isinstance(v, str):
        v = bytes.fromhex(v)
    v = bytes(v or b"")
    if width is not None:
        v = v[:width].ljust(width, b"\0")
    return v


# == lobby (server to client) ===============================================================

def user_record(face_id=1, gender=1, member_order=0, user_id=1001, game_id=501001, experience=0,
                charm=0, value20=0, byte24=0, profile=0, level_block=b"", byte42=0, byte43=0,
                value44=0, value48=0, gold=0, member_expiry=(0, 0, 0, 0, 0, 0, 0, 0),
                signin_rewards=(100, 200, 300, 400, 500, 600, 700), member_rewards=(10, 20, 30, 40),
                signin_days=0, signed_today=0, level=None, accounts="player", password="",
                text9="", bank_password="", mobile="", text301="", extra_descriptors=()):
    """101/110: the 145-byte fixed part and the descriptor chain."""
    block = bytearray(_hex_or_bytes(level_block, 16))
    if level is not None:
        struct.pack_into("<I", block, 12, level)
    expiry = list(member_expiry) + [0] * (8 - len(member_expiry))
    out = (_u16(face_id) + _u8(gender) + _u8(member_order) + _u32(user_id) + _u32(game_id) +
           _u32(experience) + _u32(charm) + _u32(value20) + _u8(byte24) + _u8(profile) + bytes(block) +
           _u8(byte42) + _u8(byte43) + _u32(value44) + _u32(value48) + _i64(gold) + bytes(20) +
           b"".join(_u16(v) for v in expiry[:8]) +
           b"".join(_u32(v) for v in (list(signin_rewards) + [0] * 7)[:7]) +
           b"".join(_u32(v) for v in (list(member_rewards) + [0] * 4)[:4]) +
           _u32(signin_days) + _u8(signed_today))
    assert len(out) == 145
    chain = []
    for dtype, text in ((3, accounts), (4, password), (9, text9), (11, bank_password), (12, mobile),
                        (301, text301)):
        if text:
            chain.append((dtype, gb(text)))
    chain.extend((int(t), _hex_or_bytes(d)) for t, d in extra_descriptors)
    return out + descriptors(chain)


def logon_failure(code=0, text=""):
    """101/111: a uint32 and a GB2312 text (no text: exactly 4 bytes)."""
    return _u32(code) + (gb(text) + b"\0" if text else b"")


def game_type(type_id=1, name="棋牌", sort=0):
    return _u16(sort) + _u16(type_id) + field(name, 32)


def game_kind(kind_id=1, type_id=1, name="游戏", folder="demo", online=0, flags=4, sort=0, second_name=""):
    """A 210-byte kind record; bit 2 (value 4) of flags marks a kind the client keeps."""
    out = (_u16(sort) + _u16(type_id) + _u16(kind_id) + bytes(4) + _u32(online) + field(name, 32) +
           field(second_name, 32) + cstr(folder, 128) + _u32(flags))
    assert len(out) == 210
    return out


def game_node(node_id=1, kind_id=1, parent=0, name="节点", sort=0):
    return _u16(sort) + _u16(kind_id) + _u16(parent) + _u16(node_id) + field(name, 32)


def ipv4(address):
    """The four octets in order, as the client hands them to its connect-by-address."""
    return bytes(int(x) for x in address.split("."))


def game_server(server_id=1, kind_id=1, node_id=0, port=0, address="127.0.0.1", online=0,
                name="房间", server_type=0, sort=0, value14=0, value56=0):
    out = (_u16(sort) + _u16(kind_id) + _u16(server_id) + _u16(node_id) + _u16(port) + ipv4(address) +
           _u32(value14) + _u32(online) + field(name, 32) + _u16(server_type) + _u16(value56))
    assert len(out) == 58
    return out


def records(builder, items):
    return b"".join(builder(**it) for it in items)


def modify_reply(result=1, text=""):
    """104/146: result byte, then a message on failure."""
    return _u8(result) + (gb(text) + b"\0" if text or result != 1 else b"")


def signin_reply(result=0, text="签到成功"):
    """104/150: u32 result, a byte, the message."""
    return _u32(result) + _u8(0) + gb(text) + b"\0"


# == game server (server to client) =========================================================

def room_logon_failure(code=0, text="", kind_id=0, server_id=0):
    """201/111: code, 128-byte text, kind and server ids (136 bytes)."""
    return _u32(code) + cstr(text, 128) + _u16(kind_id) + _u16(server_id)


def table_info(table_count=10, chairs=3, value=7600, first=0):
    """203/130: at least 31 bytes."""
    return _u16(first) + _u16(table_count) + _u16(chairs) + _u32(value) + bytes(21)


def table_status(tables=()):
    """204/140: n, then 18 bytes per table (locked, playing, 16 unread)."""
    out = _u16(len(tables))
    for t in tables:
        locked, playing = (t.get("locked", 0), t.get("playing", 0)) if isinstance(t, dict) else t
        out += _u8(locked) + _u8(playing) + bytes(16)
    return out


def table_one(table_id=0, locked=0, playing=0):
    return _u16(table_id) + _u8(locked) + _u8(playing)


def score_block(score=0, gold=0, score2=0, win=0, lost=0, draw=0, flee=0, experience=0):
    return _i64(score) + _i64(gold) + _i64(score2) + b"".join(_u32(v) for v in (win, lost, draw, flee, experience))


def user_enter(user_id=1001, face_id=1, game_id=501001, value10=0, value14=0, charm=0, value22=0,
               gender=1, member_order=0, byte28=0, table_id=0xFFFF, chair_id=0xFFFF, status=1,
               score=0, gold=0, score2=0, win=0, lost=0, draw=0, flee=0, experience=0, value78=0,
               value82=0, bank_flag=0, value147=0, level=0, byte155=0, byte160=0, value161=0,
               value165=0, accounts="player", text9="", text301="", extra_descriptors=()):
    """202/110: the 169-byte fixed part, then descriptors 3, 9 and 301."""
    out = (_u16(face_id) + _u32(user_id) + _u32(game_id) + _u32(value10) + _u32(value14) + _u32(charm) +
           _u32(value22) + _u8(gender) + _u8(member_order) + _u8(byte28) + _u16(table_id) + _u16(chair_id) +
           _u8(status) + _i64(score) + _i64(gold) + _i64(score2) +
           b"".join(_u32(v) for v in (win, lost, draw, flee, experience, value78, value82)) + bytes(60) +
           _u8(bank_flag) + _u32(value147) + _u32(level) + _u8(byte155) + bytes(4) + _u8(byte160) +
           _u32(value161) + _u32(value165))
    assert len(out) == 169, len(out)
    chain = [(t, gb(v)) for t, v in ((3, accounts), (9, text9), (301, text301)) if v]
    chain.extend((int(t), _hex_or_bytes(d)) for t, d in extra_descriptors)
    return out + descriptors(chain)


def user_status(user_id=1001, table_id=0, chair_id=0, status=2):
    """202/111: 9 bytes."""
    return _u32(user_id) + _u16(table_id) + _u16(chair_id) + _u8(status)


def user_score(user_id=1001, charm=0, **score):
    """202/112: charm, user id, 44-byte score block."""
    return _u32(charm) + _u32(user_id) + score_block(**score)


def zero_text(text=""):
    """A zero-terminated text (202/113 and 208 sign-up texts)."""
    return gb(text) + b"\0"


def user_value(user_id=1001, value=0):
    return _u32(user_id) + _u32(value)


def member_order(user_id=1001, order=0):
    return _u32(user_id) + _u8(order)


def chat(text="", sender=0, target=0, flag=0):
    """202/120, 202/121, 401/200: n, u32, sender, target, text of n bytes with its zero."""
    t = gb(text)[:CHAT_TEXT_MAX] + b"\0"
    return _u16(len(t)) + _u32(flag) + _u32(sender) + _u32(target) + t


def invitation(table_id=0, inviter=0):
    return _u16(table_id) + _u32(inviter)


def active_option(user_id=1001, text="", first=0, second=0):
    """202/132: 26 bytes; the text sits at 6..21."""
    return _u32(user_id) + bytes(2) + cstr(text, 16) + _u16(first) + _u16(second)


def system_message(flags=0x0001, text=""):
    """206/160 and 401/300: flags, n, text with its zero."""
    t = gb(text) + b"\0"
    return _u16(flags) + _u16(len(t)) + t


def kind_online(kinds=()):
    """207/170: {kind id, online count} pairs."""
    out = b""
    for k in kinds:
        kid, count = (k.get("kind_id", 0), k.get("online", 0)) if isinstance(k, dict) else k
        out += _u16(kid) + _u32(count)
    return out


def match_signup(text=""):
    """208/101: at least 75 bytes, the text from offset 2."""
    return bytes(2) + cstr(text, 73)


def game_status(status=0, allow_lookon=0):
    return _u8(status) + _u8(allow_lookon)


def lookon_flag(allowed=1):
    return bytes(4) + _u8(allowed)


def match_waiting(hide=0):
    return _u8(hide)


def gift_item(gift_id=1, charm=1, data=b"", price=None, discount=None, display=None):
    """22-byte gift record: id at 0, price of one gift (int64) at 4, charm change at 16, member
    discount in percent at 20 (0 means none), display flag at 21; the rest is kept as given."""
    rec = bytearray(_hex_or_bytes(data, 22))
    struct.pack_into("<I", rec, 0, gift_id)
    struct.pack_into("<i", rec, 16, charm)
    if price is not None:
        struct.pack_into("<q", rec, 4, price)
    if discount is not None:
        rec[20] = discount
    if display is not None:
        rec[21] = display
    return bytes(rec)


def gift_list(gifts=()):
    return b"".join(gift_item(**g) for g in gifts)


def gift_notice(kind=2, giver=0, receiver=0, gift_id=1, count=1):
    """402/501 from the server: 13 bytes."""
    return _u8(kind) + _u32(giver) + _u32(receiver) + _u16(gift_id) + _u16(count)


def prop_counts(counts=()):
    """402/552: 15 uint32 counts."""
    c = (list(counts) + [0] * 15)[:15]
    return b"".join(_u32(v) for v in c)


def prop_item(prop_id=4, data=b"", count=None, price=None, discount=None):
    """126-byte prop record: id at 0 (4 the loudspeaker), items in the offer (int32) at 4, the
    offer's price in gold (int64) at 44, member discount in percent at 124."""
    rec = bytearray(_hex_or_bytes(data, 126))
    struct.pack_into("<I", rec, 0, prop_id)
    if count is not None:
        struct.pack_into("<i", rec, 4, count)
    if price is not None:
        struct.pack_into("<q", rec, 44, price)
    if discount is not None:
        rec[124] = discount
    return bytes(rec)


def prop_list(props=()):
    return b"".join(prop_item(**p) for p in props)


def loudspeaker(name="", text="", place=2):
    """402/554: 157 bytes."""
    return _u8(place) + field(name, 32) + _u32(0) + field(text, 120)


# Builders a script can name, with their default main/sub.
MESSAGES = {
    # lobby
    "userRecord": ((101, 110), user_record),
    "logonFailure": ((101, 111), logon_failure),
    "logonFinished": ((101, 112), None),
    "gameTypes": ((102, 120), lambda items=(): records(game_type, items)),
    "gameKinds": ((102, 121), lambda items=(): records(game_kind, items)),
    "gameNodes": ((102, 122), lambda items=(): records(game_node, items)),
    "gameServers": ((102, 123), lambda items=(): records(game_server, items)),
    "listFinished": ((102, 124), None),
    "updateRequired": ((103, 130), lambda: bytes(2)),
    "modifyReply": ((104, 146), modify_reply),
    "signInReply": ((104, 150), signin_reply),
    # game server
    "roomLogonSuccess": ((201, 110), None),
    "roomLogonFailure": ((201, 111), room_logon_failure),
    "roomLogonFinished": ((201, 112), None),
    "userEnter": ((202, 110), user_enter),
    "userStatus": ((202, 111), user_status),
    "userScore": ((202, 112), user_score),
    "roomMessage": ((202, 113), zero_text),
    "userValue": ((202, 114), user_value),
    "memberOrder": ((202, 115), member_order),
    "chat": ((202, 120), chat),
    "whisper": ((202, 121), chat),
    "invitation": ((202, 130), invitation),
    "activeOption": ((202, 132), active_option),
    "tableInfo": ((203, 130), table_info),
    "tableStatus": ((204, 140), table_status),
    "tableOne": ((204, 141), table_one),
    "systemMessage": ((206, 160), system_message),
    "kindOnline": ((207, 170), kind_online),
    "matchSignUp": ((208, 101), match_signup),
    "lookOnFlag": ((401, 3), lookon_flag),
    "gameStatus": ((401, 100), game_status),
    "gameChat": ((401, 200), chat),
    "gameSystemMessage": ((401, 300), system_message),
    "matchWaiting": ((401, 400), match_waiting),
    "giftList": ((402, 500), gift_list),
    "giftNotice": ((402, 501), gift_notice),
    "propCounts": ((402, 552), prop_counts),
    "propList": ((402, 553), prop_list),
    "loudspeaker": ((402, 554), loudspeaker),
}


def build(name, args=None):
    """(main, sub, payload) of a named message."""
    if name not in MESSAGES:
        raise KeyError("unknown message %r" % name)
    (main, sub), fn = MESSAGES[name]
    payload = fn(**(args or {})) if fn else b""
    return main, sub, payload


# == client to server: parsers for the recordings ===========================================

class Reader:
    def __init__(self, data):
        self.d = bytes(data)
        self.pos = 0

    def take(self, n):
        b = self.d[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return struct.unpack("<B", self.take(1))[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i64(self):
        return struct.unpack("<q", self.take(8))[0]

    def text(self, n):
        return untext(self.take(n))


def _p_lobby_logon(r):
    return {"version": r.u32(), "accounts": r.text(32), "password": r.text(33), "reserved": r.take(36).hex(),
            "entry": r.text(16), "deviceType": r.u32(), "machineId": r.text(33)}


def _p_modify(r):
    d = {"userId": r.u32(), "password": r.text(33), "newBankPassword": r.text(33), "profileText": r.text(64),
         "faceId": r.u16()}
    r.take(2)
    d.update({"gender": r.u8(), "oldBankPassword": r.text(33), "profile": r.u8()})
    return d


def _p_signin(r):
    return {"flag": r.u8(), "userId": r.u32(), "password": r.text(33)}


def _p_room_logon(r):
    return {"version": r.u32(), "zero": r.u32(), "userId": r.u32(), "password": r.text(33), "four": r.u32(),
            "machineId": r.text(33)}


def _p_sit(r):
    table, chair, n = r.u16(), r.u16(), r.u8()
    raw = r.take(n)
    return {"tableId": table, "chairId": chair, "passwordLength": n, "password": untext(raw)}


def _p_chat(r):
    n = r.u16()
    return {"length": n, "flag": r.u32(), "sender": r.u32(), "target": r.u32(), "text": untext(r.take(n))}


def _p_game_start(r):
    return {"allowLookOn": r.u8(), "machineId": r.text(33), "password": r.text(33)}


def _p_gift(r):
    return {"place": r.u8(), "giver": r.u32(), "receiver": r.u32(), "giftId": r.u16(), "count": r.u16(),
            "bankPassword": r.text(33)}


def _p_loudspeaker(r):
    return {"place": r.u8(), "name": r.text(32), "zero": r.u32(), "text": r.text(120)}


def _p_bank(r):
    return {"amount": r.i64(), "zero": r.u8(), "bankPassword": r.text(33)}


def _p_raw(r):
    return {}


# (main, sub) -> (name, size rule, parser); rule is an exact size, ("min", n) or ("chat", base).
CLIENT_MESSAGES = {
    (0, 1): ("keepAlive", None, _p_raw),
    (101, 101): ("logon", 158, _p_lobby_logon),
    (104, 145): ("modifyUserInfo", 173, _p_modify),
    (104, 149): ("signIn", 38, _p_signin),
    (201, 102): ("roomLogon", 82, _p_room_logon),
    (202, 101): ("sitDown", ("sit", 5), _p_sit),
    (202, 103): ("standUp", 0, _p_raw),
    (202, 104): ("leaveGame", 0, _p_raw),
    (202, 120): ("chat", ("chat", 14), _p_chat),
    (401, 1): ("gameStart", 67, _p_game_start),
    (401, 2): ("userReady", None, _p_raw),
    (401, 200): ("gameChat", ("chat", 14), _p_chat),
    (402, 501): ("giveGift", 46, _p_gift),
    (402, 554): ("loudspeaker", 157, _p_loudspeaker),
    (403, 450): ("bankDeposit", 42, _p_bank),
    (403, 451): ("bankWithdraw", 42, _p_bank),
}


def parse_client(main, sub, payload):
    """(name, fields, size_ok) of a client packet; unknown ones give (None, {}, True)."""
    if main == 400:
        return "gameMessage", {}, True
    entry = CLIENT_MESSAGES.get((main, sub))
    if not entry:
        return None, {}, True
    name, rule, parser = entry
    size = len(payload)
    if rule is None:
        ok = True
    elif isinstance(rule, int):
        ok = size == rule
    elif rule[0] == "sit":
        ok = size >= 5 and size == 5 + payload[4]
    else:
        ok = size >= rule[1] and size == rule[1] + struct.unpack_from("<H", payload, 0)[0]
    try:
        fields = parser(Reader(payload))
    except struct.error:
        fields, ok = {}, False
    return name, fields, ok


def _text_field_problems(payload, offset, width, label, exact=None, hex_digest=False):
    """A zero-terminated text in a field of width bytes: terminator inside, zeros after it."""
    field = payload[offset:offset + width]
    end = field.find(b"\0")
    if end < 0:
        return ["%s has no terminator" % label]
    problems = []
    if any(field[end:]):
        problems.append("%s is not zero-padded after its text" % label)
    text = field[:end]
    if exact is not None and end != exact:
        problems.append("%s is %d bytes, not %d" % (label, end, exact))
    if hex_digest and not all(c in b"0123456789abcdef" for c in text):
        problems.append("%s is not lower-case hexadecimal" % label)
    return problems


LAYOUT_CHECKED = {(201, 102)}


def layout_problems(main, sub, payload):
    """Byte-level checks beyond the size rule, for the messages whose layout is fixed in full."""
    if (main, sub) == (201, 102) and len(payload) == 82:
        version, zero, _user = struct.unpack_from("<III", payload, 0)
        four = struct.unpack_from("<I", payload, 45)[0]
        problems = []
        if version != 0x3000D:
            problems.append("logon version is 0x%X, not 0x3000D" % version)
        if zero != 0:
            problems.append("bytes 4-7 are not zero")
        if four != 4:
            problems.append("the value at 45 is %d, not 4" % four)
        problems += _text_field_problems(payload, 12, 33, "password digest", exact=32, hex_digest=True)
        problems += _text_field_problems(payload, 49, 33, "machine id")
        return problems
    return []


# == size rules of the server-to-client messages, as the client checks them =================

# (main, sub) -> rule: ("any",), ("exact", n), ("min", n), ("multiple", k), ("count", k, base):
# a uint16 n at offset 0 and exactly base + k*n bytes, ("chat",): 14 + the uint16 at 0,
# ("text", least): 4 + the uint16 at offset 2 and at least `least` bytes.
SIZE_RULES = {
    (101, 110): ("min", 145), (101, 111): ("min", 4), (101, 112): ("any",),
    (102, 120): ("multiple", 36), (102, 121): ("multiple", 210), (102, 122): ("multiple", 40),
    (102, 123): ("multiple", 58), (102, 124): ("any",), (103, 130): ("min", 2), (104, 150): ("min", 5),
    (201, 110): ("any",), (201, 111): ("min", 8), (201, 112): ("any",),
    (202, 110): ("min", 169), (202, 111): ("min", 9), (202, 112): ("min", 52), (202, 113): ("any",),
    (202, 114): ("exact", 8), (202, 115): ("exact", 5), (202, 120): ("chat",), (202, 121): ("chat",),
    (202, 130): ("exact", 6), (202, 132): ("min", 26), (202, 133): ("exact", 81), (202, 134): ("exact", 132),
    (203, 130): ("min", 31), (203, 133): ("count", 20, 2),
    (204, 140): ("count", 18, 2), (204, 141): ("min", 4), (204, 142): ("min", 19),
    (206, 160): ("text", 5), (207, 170): ("multiple", 6), (208, 101): ("min", 75), (208, 102): ("any",),
    (210, 100): ("exact", 16), (210, 101): ("exact", 2), (210, 102): ("exact", 2),
    (401, 3): ("exact", 5), (401, 100): ("exact", 2), (401, 101): ("any",), (401, 200): ("chat",),
    (401, 300): ("text", 5), (401, 400): ("exact", 1),
    (402, 500): ("multiple", 22), (402, 501): ("exact", 13), (402, 552): ("exact", 60),
    (402, 553): ("multiple", 126), (402, 554): ("exact", 157),
}


def size_ok(main, sub, payload):
    """Whether a server-to-client payload keeps its size rule (True for messages without one)."""
    rule = SIZE_RULES.get((main, sub), ("any",))
    n = len(payload)
    kind = rule[0]
    if kind == "any":
        return True
    if kind == "exact":
        return n == rule[1]
    if kind == "min":
        return n >= rule[1]
    if kind == "multiple":
        return n % rule[1] == 0
    if kind == "count":
        return n >= 2 and n == rule[2] + rule[1] * struct.unpack_from("<H", payload, 0)[0]
    if kind == "chat":
        return n >= 14 and n == 14 + struct.unpack_from("<H", payload, 0)[0]
    if kind == "text":
        return n >= rule[1] and n >= 4 and n == 4 + struct.unpack_from("<H", payload, 2)[0]
    raise ValueError(rule)


def size_cases(main, sub):
    """Payloads around the size rule of one message: [(payload, valid)], for table-driven tests."""
    rule = SIZE_RULES[(main, sub)]
    kind = rule[0]
    cases = []
    if kind == "exact":
        cases = [bytes(rule[1]), bytes(rule[1] - 1), bytes(rule[1] + 1)]
    elif kind == "min":
        cases = [bytes(rule[1]), bytes(rule[1] - 1), bytes(rule[1] + 7)]
    elif kind == "multiple":
        cases = [b"", bytes(rule[1]), bytes(rule[1] * 2), bytes(rule[1] + 1), bytes(rule[1] - 1)]
    elif kind == "count":
        k, base = rule[1], rule[2]
        one = _u16(1) + bytes(base - 2 + k)
        cases = [_u16(0) + bytes(base - 2), one, one[:-1], one + b"\0", _u16(2) + bytes(base - 2 + k)]
    elif kind == "chat":
        good = chat("hi", 1, 0)
        cases = [good, good[:-1], good + b"\0", _u16(200) + bytes(12)]
    elif kind == "text":
        good = system_message(1, "x")
        cases = [good, good[:-1], good + b"\0", _u16(1) + _u16(0) + b"\0"[:0]]
    else:
        cases = [b"", bytes(3)]
    return [(c, size_ok(main, sub, c)) for c in cases]
