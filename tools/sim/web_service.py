#!/usr/bin/env python3
"""Web-service simulator: the form-encoded POST API with JSON replies, pages, faults, cookies.

  python3 tools/sim/web_service.py [--script FILE] [--control] [--lifetime S]

Prints the port on its first line; the client's base address is then http://127.0.0.1:PORT/.
Every request is recorded (method, path, Content-Type, raw body, decoded form, cookies).
"""

import struct
import sys
import zlib

import httpbase

S, N, A = 5, 6, 4   # the reply records' kinds: string, number, array

ITEMS = {
    "notice": [("classcode", N), ("id", N), ("newsdate", S), ("newstitle", S), ("siteid", N), ("newsdetail", S)],
    "activity": [("unid", N), ("name", S), ("starttime", S), ("endtime", S), ("imageurl", S), ("target", S),
                 ("kindid", N), ("serverid", N), ("discription", S)],
    "gift": [("giftid", S), ("giftmoney", N), ("gifttype", N), ("moneyorder", N), ("giftname", S), ("amount", N),
             ("giftpic", S)],
    "paylog": [("index", N), ("paychannel", S), ("date", S), ("detail", S)],
    "sortgold": [("rankid", N), ("faceid", N), ("gold", N), ("gameid", N), ("nickname", S)],
    "sortcharm": [("rankid", N), ("faceid", N), ("charm", N), ("gameid", N), ("nickname", S)],
    "spread": [("rewardid", N), ("nickname", S), ("gameid", N), ("rewarddesc", S), ("rewardgold", N), ("timer", S),
               ("getflag", N)],
    "mail": [("messageid", N), ("title", S), ("description", S), ("text", S), ("timer", S), ("readflag", N)],
    "suggest": [("id", N), ("replyflag", N), ("question", S), ("reply", S), ("timer", S), ("uptimer", S)],
}

ORDER = [("orderid", S), ("transid", S), ("giftid", S), ("giftmoney", N), ("gifttype", N), ("moneyorder", N),
         ("giftname", S), ("amount", N)]
QUICK = [("giftid", S), ("giftmoney", N), ("gifttype", N), ("moneyorder", N), ("giftname", S), ("amount", N)]

# path -> (parameter names in order, own reply keys, (count key, list key, item kind) or None)
U, P = "userid", "password"
API = {
    "appoptions": (["os", "website", "pv"], [("hv", N), ("iap", N), ("shareinfo", S), ("update", N)], None),
    "User/SmsCode": (["mobile", "logicscene", "website", "webcode"], [], None),
    "User/Register": (["accounts", "nickname", "password", "spreaderaccounts", "checkcode", "logicscene",
                       "userentrypoint", "cooperchannel", "devicetype", "machineserical"], [], None),
    "User/Visitor": (["accounts", "nickname", "password", "userentrypoint", "cooperchannel", "devicetype",
                      "machineserical"], [], None),
    "User/FindPass": (["mobile", "password", "checkcode", "logicscene"], [], None),
    "Topic/ListNotice": (["top", "website", "classcode"], [], ("itemcount", "itemlist", "notice")),
    "Topic/ListActivity": (["top", "website"], [], ("itemcount", "itemlist", "activity")),
    "Pay/GetGiftList/11": (["t"], [], ("itemcount", "itemlist", "gift")),
    "Pay/GetGiftListStoreId/13": (["t"], [], ("itemcount", "itemlist", "gift")),
    "Pay/GetGiftList/10": (["t"], [], ("itemcount", "itemlist", "gift")),
    "Pay/GetGiftListStoreId/12": (["t"], [], ("itemcount", "itemlist", "gift")),
    "Pay/GetPayLog": (["top", U, P], [], ("itemcount", "itemlist", "paylog")),
    "Pay/SetOrder": ([U, P, "giftid", "pid", "quickpay"], ORDER, None),
    "Pay/QuickPay": (["giftid", "pid"], QUICK, None),
    "Pay/IAPQuickPay": (["giftid", "pid"], QUICK, None),
    "Pay/IAPCheck": ([U, P, "giftid", "transreceipt"], [], None),
    "User/sortgold": (["top"], [], ("itemcount", "itemlist", "sortgold")),
    "User/sortcharm": (["top"], [], ("itemcount", "itemlist", "sortcharm")),
    "User/BangMobile": ([U, P, "mobile", "checkcode", "logicscene"], [], None),
    "User/GetSpreadInfo": ([U, P], [("totalcount", N), ("effectcount", N), ("totalreward", N), ("totalpay", N),
                                    ("totalpayreward", N), ("totalgame", N), ("totalgamereward", N)], None),
    "User/listspread": ([U, P, "top"], [], ("effectcount", "effectlist", "spread")),
    "User/getreward": ([U, P, "awardid"], [], None),
    "Match/getmatchdetail": (["kindid", "serverid", "matchstarttime"],
                             [("matchname", S), ("matchstarttime", S), ("timelength", N), ("matchreward", N),
                              ("matchdetail", S), ("matchflee", N), ("matchcount", N)], None),
    "Match/matchregister": ([U, P, "kindid", "serverid", "matchstarttime", "devicetype"], [], None),
    "User/MessageUserList": ([U, P, "getflag", "top", "website"], [], ("itemcount", "itemlist", "mail")),
    "User/SetMessageStatus": ([U, P, "openflag", "messageid"], [], None),
    "User/SetQuestion": ([U, P, "question", "mobile", "username"], [], None),
    "User/QusetionUserList": ([U, P, "top"], [], ("itemcount", "itemlist", "suggest")),
}

# Pages opened in the web view or the browser (prefix routes), not form calls.
PAGES = ["topic/gamerule/", "topic/match_", "match/rank", "sys/protocol/", "iosdown/", "user/reg/"]

SAMPLES = {
    "shareinfo": "快来和我一起玩", "hv": 0, "iap": 0, "update": 0,
    "matchname": "每日赛", "matchstarttime": "2026-12-15 20:00:00", "timelength": 30, "matchreward": 10000,
    "matchdetail": "前三名有奖", "matchflee": 0, "matchcount": 12,
    "orderid": "O20261215001", "transid": "T20261215001", "giftid": "1", "giftmoney": 6, "gifttype": 1,
    "moneyorder": 0, "giftname": "6万金币", "amount": 60000,
}


def sample(key, kind, i=None):
    if i is None and key in SAMPLES:
        return SAMPLES[key]
    n = 0 if i is None else i + 1
    if kind == N:
        if key in ("gold",):
            return 1000000 * (10 - min(n, 9))
        return n if i is not None else 1
    return "%s%d" % (key, n) if i is not None else "%s" % key


def item(kind, i):
    return {k: sample(k, t, i) for k, t in ITEMS[kind]}


def png(width=4, height=2, rgba=(200, 40, 40, 255)):
    """A small PNG made with zlib only (the graphic verification code)."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    row = b"\0" + bytes(rgba) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class WebService(httpbase.HttpPeer):
    def __init__(self, script, args=None):
        super().__init__(script)
        self.encoding = script.get("encoding", "gb2312")
        self.files["sys/ValidCode"] = png()
        self.files["sys/SpreadImg/1"] = png(8, 8, (40, 120, 200, 255))

    def api_reply(self, path, answer):
        """The JSON object of an API path: defaults, then the answer's variants."""
        _, keys, listing = API[path]
        obj = {"errorcode": 0, "errordesc": ""}
        for k, t in keys:
            obj[k] = sample(k, t)
        if listing:
            count_key, list_key, kind = listing
            items = answer.get("itemList")
            if items is None:
                items = [item(kind, i) for i in range(int(answer.get("items", 2)))]
            for change in answer.get("itemMerge", []):
                items[int(change["index"])].update(change["set"])
            for change in answer.get("itemOmit", []):
                items[int(change["index"])].pop(change["key"], None)
            obj[count_key] = len(items)
            obj[list_key] = items
        if "error" in answer:
            obj["errorcode"] = int(answer.get("errorcode", 1))
            obj["errordesc"] = answer["error"]
        obj.update(answer.get("merge", {}))
        for k in answer.get("omit", []):
            obj.pop(k, None)
        return obj

    def reply_from_spec(self, answer, request):
        path = request["path"].split("?", 1)[0]
        if path in API and not any(k in answer for k in ("json", "text", "hex", "file")):
            answer = dict(answer, json=self.api_reply(path, answer))
        answer = dict(answer)
        answer.setdefault("encoding", self.encoding)
        return super().reply_from_spec(answer, request)

    def default_reply(self, request):
        path = request["path"].split("?", 1)[0]
        if path in API:
            return self.reply_from_spec({}, request)
        if path in self.files:
            return httpbase.Reply(200, body=self.files[path], content_type="image/png")
        if any(request["path"].startswith(p) for p in PAGES):
            html = "<html><body><p>%s</p></body></html>" % request["path"]
            return httpbase.Reply(200, body=html.encode("utf-8"), content_type="text/html; charset=utf-8")
        return httpbase.Reply(404, body=b"not found", content_type="text/plain")

    def annotate(self, request):
        """Marks whether the form carries exactly the API's parameter names, in order."""
        path = request["path"].split("?", 1)[0]
        if path in API:
            names = [k for k, _ in request["form"]]
            request["expectedParams"] = API[path][0]
            request["paramsOk"] = names == API[path][0] and request["method"] == "POST"


def main(argv=None):
    return httpbase.run_peer(WebService, __doc__.splitlines()[1], argv=argv)


if __name__ == "__main__":
    sys.exit(main())
