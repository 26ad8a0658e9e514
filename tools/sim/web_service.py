#!/usr/bin/env python3
"""Web-service simulator: the form-encoded POST API with JSON replies, pages, faults, cookies.

  python3 tools/sim/web_service.py [--script FILE] [--control] [--lifetime S]

Prints the port on its first line; the client's base address is then http://127.0.0.1:PORT/.
Every request is recorded (method, path, Content-Type, raw body, decoded form, cookies).
"Pay/IAPCheck" verifies the store receipt it is given (see check_receipt) with the receipt key of
the script ("receiptKey"), of --receipt-key-file, or of GE_HOST_STORE_RECEIPT_KEY.
"""

import base64
import binascii
import hashlib
import hmac
import json
import os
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
    "User/FindPass": (["mobile", "password", "checkcode", "logicscene", "findpass"], [], None),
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
PAGES = ["topic/gamerule/", "topic/match_", "match/rank", "sys/protocol/", "iosdown/", "user/reg/",
         "topic/activity/"]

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


# Receipt-check failures: (errorcode, errordesc).
RECEIPT_NOT_CONFIGURED = (3, "收据校验未配置")
RECEIPT_MALFORMED = (1, "收据格式错误")
RECEIPT_BAD_SIGNATURE = (2, "收据签名无效")
RECEIPT_OTHER_PRODUCT = (4, "收据与商品不符")
RECEIPT_USED = (5, "该订单已处理")
PAYLOAD_TEXTS = ("transactionId", "productId", "appUserName", "bundleId")


def check_receipt(key, transreceipt, giftid):
    """Verifies a store receipt as the store defines it: base64 (standard alphabet, "=" padding)
    of the JSON document {"payload": text, "signature": hex}, where signature is the lower-case hex
    HMAC-SHA256 of the payload text's UTF-8 bytes under the receipt key, and the payload text is a
    JSON object {"transactionId", "productId", "quantity", "purchaseTime", "appUserName",
    "bundleId"}. Returns (None, payload) when valid, else ((errorcode, errordesc), None). The
    product must be the one the check names (giftid)."""
    if not key:
        return RECEIPT_NOT_CONFIGURED, None
    try:
        raw = base64.b64decode(transreceipt.encode("ascii"), validate=True)
        doc = json.loads(raw.decode("utf-8"))
    except (ValueError, UnicodeError, binascii.Error):
        return RECEIPT_MALFORMED, None
    if not isinstance(doc, dict) or not isinstance(doc.get("payload"), str) or \
            not isinstance(doc.get("signature"), str):
        return RECEIPT_MALFORMED, None
    expected = hmac.new(key.encode("utf-8"), doc["payload"].encode("utf-8"), hashlib.sha256).hexdigest()
    if not hmac.compare_digest(expected, doc["signature"]):
        return RECEIPT_BAD_SIGNATURE, None
    try:
        payload = json.loads(doc["payload"])
    except ValueError:
        return RECEIPT_MALFORMED, None
    if not isinstance(payload, dict) or any(not isinstance(payload.get(k), str) for k in PAYLOAD_TEXTS) or \
            not isinstance(payload.get("quantity"), int) or not isinstance(payload.get("purchaseTime"), int):
        return RECEIPT_MALFORMED, None
    if payload["productId"] != giftid:
        return RECEIPT_OTHER_PRODUCT, None
    return None, payload


def receipt_key(script, args):
    if script.get("receiptKey"):
        return str(script["receiptKey"])
    path = getattr(args, "receipt_key_file", None)
    if path:
        with open(path, "r", encoding="utf-8") as f:
            return f.read().strip()
    return os.environ.get("GE_HOST_STORE_RECEIPT_KEY", "")


class WebService(httpbase.HttpPeer):
    def __init__(self, script, args=None):
        super().__init__(script)
        self.encoding = script.get("encoding", "gb2312")
        self.receipt_key = receipt_key(script, args)
        self.credited = []          # payloads of the receipts accepted, in order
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
        if path == "Pay/IAPCheck" and "error" not in answer and \
                not any(k in answer for k in ("json", "text", "hex", "file", "status", "drop")):
            answer = dict(answer, **self.credit(request))
        if path in API and not any(k in answer for k in ("json", "text", "hex", "file")):
            answer = dict(answer, json=self.api_reply(path, answer))
            if path == "Topic/ListActivity" and "itemList" not in answer:
                # An activity's target is a page of the web service: this peer's own.
                host = dict((k.lower(), v) for k, v in request.get("headers", [])).get("host", "127.0.0.1")
                for i, activity in enumerate(answer["json"].get("itemlist", [])):
                    activity["target"] = "http://%s/topic/activity/%d" % (host, i + 1)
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

    def credit(self, request):
        """The reply variant of a receipt check; a valid receipt is credited once only."""
        form = dict(request["form"])
        failure, payload = check_receipt(self.receipt_key, form.get("transreceipt", ""), form.get("giftid", ""))
        with self.lock:
            if failure is None and any(p["transactionId"] == payload["transactionId"] for p in self.credited):
                failure = RECEIPT_USED
            if failure is None:
                self.credited.append(dict(payload, userid=form.get("userid", "")))
            request["receiptCheck"] = {"ok": failure is None, "errorcode": failure[0] if failure else 0}
        if failure:
            return {"error": failure[1], "errorcode": failure[0]}
        return {}

    def control(self, req):
        if req.get("op") == "credits":
            with self.lock:
                return {"ok": True, "credits": list(self.credited)}
        return super().control(req)

    def annotate(self, request):
        """Marks whether the form carries exactly the API's parameter names, in order."""
        path = request["path"].split("?", 1)[0]
        if path in API:
            names = [k for k, _ in request["form"]]
            request["expectedParams"] = API[path][0]
            request["paramsOk"] = names == API[path][0] and request["method"] == "POST"


def main(argv=None):
    def extra(p):
        p.add_argument("--receipt-key-file", help="file holding the store's receipt key (a setting)")
    return httpbase.run_peer(WebService, __doc__.splitlines()[1], extra_args=extra, argv=argv)


if __name__ == "__main__":
    sys.exit(main())
