import hashlib
import http.client
import io
import json
import os
import shutil
import ssl
import tempfile
import threading
import unittest
import zipfile

from peerutil import Peer


def get(port, path, headers=None, tls_context=None):
    if tls_context:
        conn = http.client.HTTPSConnection("127.0.0.1", port, timeout=10, context=tls_context)
    else:
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    conn.request("GET", "/" + path, headers=headers or {})
    r = conn.getresponse()
    data = r.read()
    conn.close()
    return r, data


class UpdateServerTest(unittest.TestCase):
    script = {
        "files": {"version.txt": "1.0.2\n", "pkg.zip": {"zip": {"dir/": "", "dir/a.txt": "hello", "x/y/z.txt": "deep"}},
                  "big.bin": {"size": 10000, "seed": 3}, "data.json": {"json": {"a": [1, 2]}}},
        "trees": {"hot": {"version": "2.0", "files": {"src/main.lua": "print(1)"},
                          "compressed": {"res.zip": {"res/a.txt": "A"}}, "searchPaths": ["src", "res"]}},
        "routes": {"moved": {"redirect": "/version.txt"}, "cut.bin": [{"file": "big.bin", "dropAfter": 100, "times": 1}, {"file": "big.bin"}],
                   "reason": {"status": 204, "reason": "No Content"},
                   "custom": {"text": "hi", "headers": [["Content-Type", "text/plain"], ["X-Test", "1"]]}},
    }

    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.root = os.path.join(self.top, "root")
        os.mkdir(self.root)
        with open(os.path.join(self.root, "static.txt"), "w") as f:
            f.write("static")
        with open(os.path.join(self.top, "secret.txt"), "w") as f:
            f.write("secret")
        self.peer = Peer("update_server.py", "--root", self.root, script=self.script)
        self.addCleanup(self.peer.stop)
        self.addCleanup(shutil.rmtree, self.top)

    def test_files_ranges_and_errors(self):
        r, whole = get(self.peer.port, "big.bin")
        self.assertEqual((r.status, len(whole), r.getheader("Accept-Ranges")), (200, 10000, "bytes"))
        cases = [("bytes=100-", 206, whole[100:], "bytes 100-9999/10000"),
                 ("bytes=0-9", 206, whole[:10], "bytes 0-9/10000"),
                 ("bytes=-5", 206, whole[-5:], "bytes 9995-9999/10000"),
                 ("bytes=20000-", 416, b"", "bytes */10000")]
        for rng, status, body, content_range in cases:
            with self.subTest(rng):
                r, data = get(self.peer.port, "big.bin", {"Range": rng})
                self.assertEqual((r.status, data, r.getheader("Content-Range")), (status, body, content_range))
        self.assertEqual(get(self.peer.port, "static.txt")[1], b"static")
        self.assertEqual(get(self.peer.port, "nothing")[0].status, 404)
        for path in ("../secret.txt", "%2e%2e/secret.txt", self.top + "/secret.txt"):
            self.assertEqual(get(self.peer.port, path)[0].status, 404, path)
        r, _ = get(self.peer.port, "moved")
        self.assertEqual((r.status, r.getheader("Location")), (302, "/version.txt"))

    def test_interrupted_transfer_then_resume(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.peer.port, timeout=10)
        conn.request("GET", "/cut.bin")
        r = conn.getresponse()
        with self.assertRaises(http.client.IncompleteRead):
            r.read()
        conn.close()
        r, data = get(self.peer.port, "cut.bin", {"Range": "bytes=100-"})
        self.assertEqual((r.status, len(data)), (206, 9900))

    def test_package_and_manifests(self):
        _, data = get(self.peer.port, "pkg.zip")
        z = zipfile.ZipFile(io.BytesIO(data))
        self.assertEqual(z.namelist(), ["dir/", "dir/a.txt", "x/y/z.txt"])
        self.assertEqual(get(self.peer.port, "version.txt")[1], b"1.0.2\n")
        _, data = get(self.peer.port, "hot/project.manifest")
        m = json.loads(data)
        base = "http://127.0.0.1:%d/hot/" % self.peer.port
        self.assertEqual((m["packageUrl"], m["version"], m["searchPaths"]), (base, "2.0", ["src", "res"]))
        self.assertEqual(m["remoteVersionUrl"], base + "version.manifest")
        lua = get(self.peer.port, "hot/src/main.lua")[1]
        self.assertEqual(m["assets"]["src/main.lua"], {"md5": hashlib.md5(lua).hexdigest().upper()})
        self.assertTrue(m["assets"]["res.zip"]["compressed"])
        v = json.loads(get(self.peer.port, "hot/version.manifest")[1])
        self.assertNotIn("assets", v)
        self.assertEqual(v["version"], "2.0")

    def test_status_reason_and_headers(self):
        r, data = get(self.peer.port, "reason")
        self.assertEqual((r.status, r.reason, data), (204, "No Content", b""))
        r, data = get(self.peer.port, "custom")
        self.assertEqual((r.getheader("X-Test"), r.getheader("Content-Type"), data), ("1", "text/plain", b"hi"))
        r, data = get(self.peer.port, "data.json", {"Accept": "a,b"})
        self.assertEqual((r.getheader("Content-Type"), json.loads(data)), ("application/json", {"a": [1, 2]}))
        self.assertIn(["Accept", "a,b"], self.peer.request(op="wait", path="data.json")["request"]["headers"])
        rec = self.peer.request(op="wait", path="custom")["request"]
        self.assertEqual(rec["method"], "GET")


class TreeFromFolderTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "tree", "src", "game"))
        self.files = {"src/game/main.lua": b"return 1", "res.zip": b"PK-not-really", "top.txt": b"top"}
        for path, data in self.files.items():
            with open(os.path.join(self.root, "tree", path), "wb") as f:
                f.write(data)

    def manifest(self, peer, name):
        return json.loads(get(peer.port, name + "/project.manifest")[1])

    def test_folder_tree_with_marked_archives_lower_case_digests_and_republishing(self):
        peer = Peer("update_server.py", "--root", self.root, script={"trees": {
            "hot": {"dir": "tree", "compressedFiles": ["res.zip"], "version": "3"},
            "low": {"dir": "tree", "md5Case": "lower"}}})
        self.addCleanup(peer.stop)
        m = self.manifest(peer, "hot")
        self.assertEqual(sorted(m["assets"]), sorted(self.files))
        for path, data in self.files.items():
            self.assertEqual(m["assets"][path]["md5"], hashlib.md5(data).hexdigest().upper())
            self.assertEqual(get(peer.port, "hot/" + path)[1], data)
        self.assertTrue(m["assets"]["res.zip"]["compressed"])
        self.assertNotIn("compressed", m["assets"]["top.txt"])
        low = self.manifest(peer, "low")
        self.assertEqual(low["assets"]["top.txt"]["md5"], hashlib.md5(b"top").hexdigest())

        os.remove(os.path.join(self.root, "tree", "top.txt"))
        self.assertTrue(peer.request(op="tree", name="hot", tree={"dir": "tree", "version": "4"})["ok"])
        m = self.manifest(peer, "hot")
        self.assertEqual((m["version"], "top.txt" in m["assets"]), ("4", False))
        self.assertEqual(get(peer.port, "hot/top.txt")[0].status, 404)
        self.assertFalse(peer.request(op="tree", name="bad", tree={"dir": "../.."})["ok"])


class ConcurrencyTest(unittest.TestCase):
    script = {"files": {"f/%d" % i: "file %d" % i for i in range(5)},
              "routes": {"f/*": [{"file": True, "barrier": 3, "times": 3}, {"file": True}],
                         "lone": {"text": "x", "barrier": 2, "barrierTimeout": 0.5}}}

    def test_barrier_holds_replies_until_requests_meet_and_counts_bursts(self):
        peer = Peer("update_server.py", script=self.script)
        self.addCleanup(peer.stop)
        results = {}

        def fetch(i):
            results[i] = get(peer.port, "f/%d" % i)[1]

        threads = [threading.Thread(target=fetch, args=(i,)) for i in range(3)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(20)
        self.assertEqual(results, {i: b"file %d" % i for i in range(3)})
        self.assertEqual(get(peer.port, "f/4")[1], b"file 4")
        stats = peer.request(op="concurrency")
        self.assertEqual((stats["maxActive"], stats["active"], stats["bursts"]), (3, 0, 2))
        recs = peer.request(op="requests")["requests"]
        self.assertEqual(sorted(r["burst"] for r in recs), [1, 1, 1, 2])
        # A barrier nobody else reaches gives way after its time-out.
        self.assertEqual(get(peer.port, "lone")[1], b"x")

    def test_chunked_body_has_no_length(self):
        peer = Peer("update_server.py", script={"files": {"c.bin": {"size": 10000, "seed": 2}},
                                                 "routes": {"c.bin": {"file": True, "chunked": True}}})
        self.addCleanup(peer.stop)
        r, data = get(peer.port, "c.bin")
        self.assertEqual((r.getheader("Transfer-Encoding"), r.getheader("Content-Length"), len(data)),
                         ("chunked", None, 10000))


@unittest.skipUnless(shutil.which("openssl"), "needs the openssl tool")
class TlsTest(unittest.TestCase):
    def test_serves_https_with_test_certificate(self):
        peer = Peer("update_server.py", "--tls", script={"files": {"a.txt": "secure"}})
        self.addCleanup(peer.stop)
        cert = peer.request(op="info")["cert"]
        ctx = ssl.create_default_context(cafile=cert)
        r, data = get(peer.port, "a.txt", tls_context=ctx)
        self.assertEqual(data, b"secure")
        with self.assertRaises(ssl.SSLError):
            get(peer.port, "a.txt", tls_context=ssl.create_default_context())


if __name__ == "__main__":
    unittest.main()
