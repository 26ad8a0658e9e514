#!/usr/bin/env python3
"""What the main road sent, as the local peers recorded it (tools/sim/run_peers.py --record-dir):

  tools/check-road-wire.py RECORD_DIR

Each road step that sends something has its expectations here: the request or packet, its
parameters or fields. Prints one line per failed expectation, naming the step, and exits 1 when
there is any; 0 otherwise.
"""

import hashlib
import json
import os
import sys

# What the road types (client/road/AccountRoadSteps.h) and the room's balances (tools/run-road.sh).
MOBILE, PASSWORD, NICKNAME, SMS_CODE, PICTURE_CODE = "13800138000", "road2026ok", "路上的玩家", "123456", "1234"
BANK_NEW = "bank5678"
ANY = object()


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def read(folder, name):
    path = os.path.join(folder, name + ".jsonl")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


class Wire:
    def __init__(self, folder):
        self.web = read(folder, "web")
        self.lobby = [r for r in read(folder, "lobby") if "main" in r]
        self.game = [r for r in read(folder, "game") if "main" in r]
        self.failures = []

    def fail(self, step, what):
        self.failures.append("%s: %s" % (step, what))

    def requests(self, path):
        return [r for r in self.web if r.get("path") == path]

    def form(self, step, path, expected, nth=0):
        """The nth request to path carries exactly its parameter names, with these values."""
        found = self.requests(path)
        if len(found) <= nth:
            self.fail(step, "no request %d to %s" % (nth + 1, path))
            return
        request = found[nth]
        if request.get("paramsOk") is False:
            self.fail(step, "%s does not carry its parameters in order" % path)
        form = dict(request.get("form") or [])
        for key, value in expected.items():
            # ANY: present and not empty.
            if (not form.get(key)) if value is ANY else form.get(key) != value:
                self.fail(step, "%s: %s is %r, not %r" % (path, key, form.get(key), "any text" if value is ANY else value))

    def packet(self, step, packets, main, sub, expected, nth=0):
        """The nth packet main/sub with these fields, within its size rule."""
        found = [p for p in packets if p.get("main") == main and p.get("sub") == sub]
        if len(found) <= nth:
            self.fail(step, "no packet %d of %d/%d" % (nth + 1, main, sub))
            return
        packet = found[nth]
        if packet.get("sizeOk") is False:
            self.fail(step, "%d/%d breaks its size rule" % (main, sub))
        fields = packet.get("fields") or {}
        for key, value in expected.items():
            if fields.get(key) != value:
                self.fail(step, "%d/%d: %s is %r, not %r" % (main, sub, key, fields.get(key), value))


def check(wire):
    w = wire
    w.form("03a-register", "User/SmsCode", {"mobile": MOBILE, "logicscene": "regedit", "webcode": PICTURE_CODE})
    w.form("03a-register", "User/Register", {"accounts": MOBILE, "nickname": NICKNAME, "password": PASSWORD,
                                              "checkcode": SMS_CODE, "devicetype": "4"})
    w.packet("03a1-registered", w.lobby, 101, 101, {"accounts": MOBILE, "password": md5(PASSWORD)})
    w.form("03b-find-password", "User/SmsCode", {"mobile": MOBILE, "logicscene": "findpass", "webcode": PICTURE_CODE}, 1)
    w.form("03b-find-password", "User/FindPass", {"mobile": MOBILE, "password": PASSWORD, "checkcode": SMS_CODE})
    w.packet("05g-bank-password", w.lobby, 104, 145, {"newBankPassword": md5(BANK_NEW)}, 1)
    w.form("05-plaza-shop-gold", "Pay/GetGiftListStoreId/13", {"t": "11"})
    w.form("05-plaza-purchase", "Pay/IAPCheck", {"giftid": "gold.60k", "transreceipt": ANY})
    w.form("05-plaza-shop-member", "Pay/GetGiftListStoreId/12", {"t": "10"})
    w.form("05-plaza-shop-record", "Pay/GetPayLog", {"top": "20"})
    w.form("07a-match-sign-up", "Match/getmatchdetail", {"kindid": "1", "serverid": "2",
                                                         "matchstarttime": "2026-12-20 20:00:00"})
    w.form("07a-match-sign-up", "Match/matchregister", {"kindid": "1", "serverid": "2", "devicetype": "4"})
    w.packet("07b-match-room", w.game, 201, 102, {"userId": 1001}, 1)
    w.form("07b-match-room", "Match/getmatchdetail", {"kindid": "1", "serverid": "2", "matchstarttime": ""}, 1)
    w.packet("12b-bank", w.game, 403, 450, {"amount": 2000, "bankPassword": md5(BANK_NEW)})
    w.packet("12c-bank-deposited", w.game, 403, 451, {"amount": 500, "bankPassword": md5(BANK_NEW)})
    w.packet("13-game", w.game, 400, 1, {})
    return w.failures


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    failures = check(Wire(argv[1]))
    for line in failures:
        sys.stderr.write("error: run road: wire: %s\n" % line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
