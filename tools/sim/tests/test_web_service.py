import http.client
import json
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
            if path in self.script["routes"]:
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


if __name__ == "__main__":
    unittest.main()
