import base64
import hashlib
import hmac
import http.client
import json
import os
import signal
import unittest
import urllib.parse

from peerutil import Peer
import web_service


def post(port, path, body="", headers=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    h = {"Content-Type": "application/x-www-form-urlencoded"}
    h.update(headers or {})
    conn.request("POST", "/" + path, body=body.encode("utf-8") if isinstance(body, str) else body, headers=h)
    r = conn.getresponse()
    data = r.read()
    conn.close()
    return r, data


def reply(data):
    return json.loads(data.decode("gb2312"))


def form(pairs):
    return "&".join("%s=%s" % (urllib.parse.quote(k, safe="-._~"), urllib.parse.quote(v, safe="-._~"))
                    for k, v in pairs)


class WebServiceTest(unittest.TestCase):
    script = {"routes": {
        "Pay/GetGiftList/11": {"items": 3, "itemOmit": [{"index": 2, "key": "giftpic"}]},
        "User/Register": {"error": "帐号已存在"},
        "appoptions": [{"status": 500, "text": "oops", "times": 1}, {"merge": {"hv": 1}}],
        "User/sortgold": {"itemMerge": [{"index": 0, "set": {"gold": 5000000000}}]},
        "Topic/ListNotice": {"body": "x", "text": "not json"},
        "User/GetSpreadInfo": {"omit": ["totalpay"], "delay": 0.3},
        "Pay/GetPayLog": {"merge": {"errordesc": "好😀"}, "items": 0},
    }}

    def setUp(self):
        self.peer = Peer("web_service.py", script=self.script)
        self.addCleanup(self.peer.stop)

    def test_every_api_path_answers_all_keys_of_its_record(self):
        for path, (params, keys, listing) in web_service.API.items():
            if path in self.script["routes"] or path == "Pay/IAPCheck":  # receipts: ReceiptCheckTest
                continue
            with self.subTest(path):
                r, data = post(self.peer.port, path, form((p, "1") for p in params))
                self.assertEqual(r.status, 200)
                obj = json.loads(data.decode("gb2312"))
                self.assertEqual(obj["errorcode"], 0)
                for k, kind in keys:
                    self.assertIsInstance(obj[k], str if kind == 5 else int, k)
                if listing:
                    count, lst, item = listing
                    self.assertEqual(obj[count], len(obj[lst]))
                    for element in obj[lst]:
                        self.assertEqual(set(element), {k for k, _ in web_service.ITEMS[item]})
                rec = self.peer.request(op="wait", path=path)["request"]
                self.assertTrue(rec["paramsOk"], rec["form"])

    def test_records_form_exactly_and_checks_encoding(self):
        body = "mobile=%E4%BD%A0%20%26%3D%2B%25&logicscene=regedit&website=1&webcode="
        post(self.peer.port, "User/SmsCode", body)
        rec = self.peer.request(op="wait", path="User/SmsCode")["request"]
        self.assertEqual(rec["form"], [["mobile", "你 &=+%"], ["logicscene", "regedit"], ["website", "1"],
                                       ["webcode", ""]])
        self.assertTrue(rec["formStrict"])
        self.assertTrue(rec["paramsOk"])
        self.assertEqual(rec["contentType"], "application/x-www-form-urlencoded")
        post(self.peer.port, "User/SmsCode", "mobile=a+b&logicscene=%2b")
        rec = self.peer.request(op="wait", path="User/SmsCode", count=2)["request"]
        self.assertFalse(rec["formStrict"])
        self.assertFalse(rec["paramsOk"])

    def test_record_file_gets_every_request_as_a_json_line(self):
        import tempfile
        folder = tempfile.mkdtemp()
        path = os.path.join(folder, "web.jsonl")
        peer = Peer("web_service.py", "--record", path)
        self.addCleanup(peer.stop)
        post(peer.port, "User/SmsCode", "mobile=1&logicscene=regedit&website=1&webcode=2")
        post(peer.port, "Pay/GetPayLog", "top=20&userid=1&password=x")
        peer.request(op="wait", path="Pay/GetPayLog")
        peer.stop()
        with open(path, encoding="utf-8") as f:
            lines = [json.loads(line) for line in f]
        os.remove(path)
        os.rmdir(folder)
        self.assertEqual([r["path"] for r in lines], ["User/SmsCode", "Pay/GetPayLog"])
        self.assertEqual(lines[0]["form"][0], ["mobile", "1"])
        self.assertTrue(lines[1]["paramsOk"])

    def test_variants_of_replies(self):
        _, data = post(self.peer.port, "Pay/GetGiftList/11", "t=11")
        obj = reply(data)
        self.assertEqual(obj["itemcount"], 3)
        self.assertNotIn("giftpic", obj["itemlist"][2])
        self.assertIn("giftpic", obj["itemlist"][1])
        _, data = post(self.peer.port, "User/Register", "")
        self.assertIn("帐号已存在".encode("gb2312"), data)
        self.assertEqual(json.loads(data.decode("gb2312"))["errorcode"], 1)
        r, _ = post(self.peer.port, "appoptions", "")
        self.assertEqual(r.status, 500)
        r, data = post(self.peer.port, "appoptions", "")
        self.assertEqual(reply(data)["hv"], 1)
        _, data = post(self.peer.port, "User/sortgold", "top=10")
        self.assertEqual(reply(data)["itemlist"][0]["gold"], 5000000000)
        _, data = post(self.peer.port, "Topic/ListNotice", "")
        self.assertEqual(data, b"not json")
        _, data = post(self.peer.port, "Pay/GetPayLog", "")
        self.assertIn("好".encode("gb2312"), data)
        self.assertEqual((reply(data)["errordesc"], reply(data)["itemlist"]), ("好😀", []))
        _, data = post(self.peer.port, "User/GetSpreadInfo", "")
        self.assertNotIn("totalpay", reply(data))

    def test_sets_session_cookie_once_and_records_it(self):
        r, _ = post(self.peer.port, "User/sortcharm", "top=10")
        cookie = r.getheader("Set-Cookie").split(";")[0]
        r2, _ = post(self.peer.port, "User/sortcharm", "top=10", {"Cookie": cookie})
        self.assertIsNone(r2.getheader("Set-Cookie"))
        rec = self.peer.request(op="wait", path="User/sortcharm", count=2)["request"]
        self.assertEqual(rec["cookies"], dict([cookie.split("=")]))

    def test_pages_and_verification_image(self):
        r, data = post(self.peer.port, "sys/ValidCode", "")
        self.assertEqual((r.status, data[:8]), (200, b"\x89PNG\r\n\x1a\n"))
        conn = http.client.HTTPConnection("127.0.0.1", self.peer.port, timeout=5)
        conn.request("GET", "/match/rank?kindid=1&serverid=2&top=10&userid=3&pass=abc")
        r = conn.getresponse()
        self.assertEqual(r.status, 200)
        r.read()
        conn.request("GET", "/no/such/page")
        self.assertEqual(conn.getresponse().status, 404)
        conn.close()

    def test_route_set_at_run_time(self):
        self.peer.request(op="route", path="User/Visitor", answer={"status": 204})
        r, data = post(self.peer.port, "User/Visitor", "")
        self.assertEqual((r.status, data), (204, b""))


class TlsCertificateFolderTest(unittest.TestCase):
    def test_the_folder_made_for_the_certificate_goes_with_the_peer(self):
        for end in ("quit", "SIGTERM"):
            with self.subTest(end=end):
                peer = Peer("web_service.py", "--tls", script={})
                folder = os.path.dirname(peer.request(op="info")["cert"])
                self.assertTrue(os.path.isdir(folder))
                if end == "SIGTERM":
                    peer.proc.send_signal(signal.SIGTERM)
                    self.assertEqual(peer.proc.wait(5), 0)
                peer.stop()
                self.assertFalse(os.path.exists(folder))


def make_receipt(key, payload, signature=None):
    """A store receipt made from the format alone (base64 of {"payload", "signature"})."""
    text = json.dumps(payload, separators=(",", ":"))
    if signature is None:
        signature = hmac.new(key.encode(), text.encode(), hashlib.sha256).hexdigest()
    doc = json.dumps({"payload": text, "signature": signature})
    return base64.b64encode(doc.encode()).decode()


class ReceiptCheckTest(unittest.TestCase):
    KEY = "3f1c0e9a7b5d4c2e8f6a1b0c9d8e7f60"

    def setUp(self):
        self.peer = Peer("web_service.py", script={"receiptKey": self.KEY})
        self.addCleanup(self.peer.stop)

    def check(self, receipt, giftid="gold6"):
        r, data = post(self.peer.port, "Pay/IAPCheck",
                       form([("userid", "1001"), ("password", "d" * 32), ("giftid", giftid), ("transreceipt", receipt)]))
        self.assertEqual(r.status, 200)
        return reply(data)

    def payload(self, trans="7", product="gold6"):
        return {"transactionId": trans, "productId": product, "quantity": 1, "purchaseTime": 1765800000000,
                "appUserName": "1001", "bundleId": "plaza"}

    def test_valid_receipt_is_credited_once(self):
        good = make_receipt(self.KEY, self.payload())
        self.assertEqual(self.check(good)["errorcode"], 0)
        again = self.check(good)
        self.assertEqual((again["errorcode"], again["errordesc"]), web_service.RECEIPT_USED)
        credits = self.peer.request(op="credits")["credits"]
        self.assertEqual([(c["transactionId"], c["userid"]) for c in credits], [("7", "1001")])

    def test_bad_receipts_are_refused(self):
        wrong_key = make_receipt("0" * 32, self.payload("8"))
        tampered = json.loads(base64.b64decode(make_receipt(self.KEY, self.payload("9"))))
        tampered["payload"] = tampered["payload"].replace('"gold6"', '"gold60"')
        cases = [
            ("not base64", "@@@", web_service.RECEIPT_MALFORMED),
            ("not json", base64.b64encode(b"plain").decode(), web_service.RECEIPT_MALFORMED),
            ("no signature", base64.b64encode(b'{"payload": "{}"}').decode(), web_service.RECEIPT_MALFORMED),
            ("wrong key", wrong_key, web_service.RECEIPT_BAD_SIGNATURE),
            ("tampered payload", base64.b64encode(json.dumps(tampered).encode()).decode(),
             web_service.RECEIPT_BAD_SIGNATURE),
            ("empty signature", make_receipt(self.KEY, self.payload("10"), signature=""),
             web_service.RECEIPT_BAD_SIGNATURE),
            ("payload lacks fields", make_receipt(self.KEY, {"transactionId": "11"}), web_service.RECEIPT_MALFORMED),
            ("empty", "", web_service.RECEIPT_MALFORMED),
        ]
        for name, receipt, expected in cases:
            with self.subTest(name):
                obj = self.check(receipt)
                self.assertEqual((obj["errorcode"], obj["errordesc"]), expected)
        self.assertEqual(self.peer.request(op="credits")["credits"], [])

    def test_receipt_for_another_product_is_refused(self):
        obj = self.check(make_receipt(self.KEY, self.payload("12", "member30")), giftid="gold6")
        self.assertEqual((obj["errorcode"], obj["errordesc"]), web_service.RECEIPT_OTHER_PRODUCT)

    def test_without_a_key_nothing_is_accepted(self):
        bare = Peer("web_service.py", script={})
        self.addCleanup(bare.stop)
        r, data = post(bare.port, "Pay/IAPCheck",
                       form([("userid", "1"), ("password", "p"), ("giftid", "gold6"),
                             ("transreceipt", make_receipt(self.KEY, self.payload()))]))
        obj = reply(data)
        self.assertEqual((obj["errorcode"], obj["errordesc"]), web_service.RECEIPT_NOT_CONFIGURED)


if __name__ == "__main__":
    unittest.main()
