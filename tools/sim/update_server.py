#!/usr/bin/env python3
"""Update server: static files with Range (206/416), redirects, 404s, hot-update manifests,
version files and zip packages; optional TLS with a test certificate made at start.

  python3 tools/sim/update_server.py [--root DIR] [--script FILE] [--tls [--cert-dir D]] [--control]

Prints the port on its first line. Also serves as the plain HTTP peer of the script
XMLHttpRequest tests (routes with any status, reason, headers and body; slow replies).
"""

import io
import json
import os
import random
import sys
import zipfile

import httpbase


def content(source):
    """Bytes of a file source: a text, {"hex"}, {"text"}, {"size", "seed"} or {"zip": {name: source}}."""
    if isinstance(source, str):
        return source.encode("utf-8")
    if "hex" in source:
        return bytes.fromhex(source["hex"])
    if "text" in source:
        return source["text"].encode(source.get("encoding", "utf-8"))
    if "size" in source:
        rnd = random.Random(source.get("seed", 1))
        return bytes(rnd.randrange(256) for _ in range(int(source["size"])))
    if "zip" in source:
        return make_zip(source["zip"])
    if "json" in source:
        return json.dumps(source["json"], indent=4, ensure_ascii=False).encode("utf-8")
    raise ValueError("unknown file source %r" % (source,))


def make_zip(entries):
    """A zip archive; names ending in "/" are folder entries, the rest files (raw names kept,
    so a test can also put ".." or absolute names into a package)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, source in entries.items():
            info = zipfile.ZipInfo(name)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = (0o40755 << 16 | 0x10) if name.endswith("/") else 0o644 << 16
            z.writestr(info, b"" if name.endswith("/") else content(source))
    return buf.getvalue()


class UpdateServer(httpbase.HttpPeer):
    def __init__(self, script, args=None):
        super().__init__(dict(script, cookie=script.get("cookie", None)))
        if args is not None and getattr(args, "root", None):
            self.root = args.root
        for path, source in (script.get("files") or {}).items():
            self.files[path.lstrip("/")] = content(source)
        self.trees = script.get("trees") or {}
        self.base = None

    def serve(self, port=0, tls=False, cert_dir=None):
        port = super().serve(port, tls, cert_dir)
        # Manifests name full URLs, so they are made once the port is known.
        scheme = "https" if tls else "http"
        self.base = "%s://127.0.0.1:%d/" % (scheme, port)
        for name, tree in self.trees.items():
            self.add_tree(name.strip("/"), tree, self.base)
        return port

    def control(self, req):
        if req.get("op") == "tree":
            # Publishes a tree again (a new version, files changed on disk), dropping its old files.
            name = str(req.get("name", "")).strip("/")
            if not name or self.base is None:
                return {"ok": False, "error": "tree needs a name"}
            for path in [p for p in self.files if p.startswith(name + "/")]:
                del self.files[path]
            try:
                self.add_tree(name, req.get("tree") or {}, self.base)
            except (OSError, ValueError) as e:
                return {"ok": False, "error": str(e)}
            return {"ok": True}
        return super().control(req)

    def dir_files(self, folder):
        """Files below FOLDER of the served root, as {relative path: bytes}, in sorted order."""
        if not self.root:
            raise ValueError("a tree \"dir\" needs --root")
        top = os.path.realpath(os.path.join(self.root, folder))
        root = os.path.realpath(self.root)
        if top != root and not top.startswith(root + os.sep):
            raise ValueError("tree dir %r is outside the root" % folder)
        found = {}
        for here, dirs, names in os.walk(top):
            dirs.sort()
            for n in sorted(names):
                full = os.path.join(here, n)
                with open(full, "rb") as f:
                    found[os.path.relpath(full, top).replace(os.sep, "/")] = f.read()
        return found

    def add_tree(self, name, tree, base):
        """Files of a resource tree under NAME/, with NAME/project.manifest and NAME/version.manifest."""
        prefix = name + "/"
        assets = {}
        lower = tree.get("md5Case") == "lower"

        def digest(data):
            d = httpbase.md5_upper(data)
            return d.lower() if lower else d

        marked = set(tree.get("compressedFiles") or [])
        if "dir" in tree:
            for path, data in self.dir_files(tree["dir"]).items():
                self.files[prefix + path] = data
                assets[path] = {"md5": digest(data)}
                if path in marked:
                    assets[path]["compressed"] = True
        for path, source in (tree.get("files") or {}).items():
            data = content(source)
            self.files[prefix + path] = data
            assets[path] = {"md5": digest(data)}
        for path, entries in (tree.get("compressed") or {}).items():
            data = make_zip(entries)
            self.files[prefix + path] = data
            assets[path] = {"md5": digest(data), "compressed": True}
        for path, change in (tree.get("assets") or {}).items():
            assets.setdefault(path, {}).update(change)   # e.g. a wrong md5 on purpose
        version = {
            "packageUrl": base + prefix,
            "remoteManifestUrl": base + prefix + "project.manifest",
            "remoteVersionUrl": base + prefix + "version.manifest",
            "version": tree.get("version", "1.0.0"),
            "engineVersion": tree.get("engineVersion", "ge 1.0"),
        }
        if "groupVersions" in tree:
            version["groupVersions"] = tree["groupVersions"]
        project = dict(version, assets=assets, searchPaths=tree.get("searchPaths", []))
        project.update(tree.get("manifest") or {})
        version_only = {k: v for k, v in project.items() if k not in ("assets", "searchPaths")}
        self.files[prefix + "project.manifest"] = json.dumps(project, indent=4, ensure_ascii=False).encode()
        self.files[prefix + "version.manifest"] = json.dumps(version_only, indent=4, ensure_ascii=False).encode()


def main(argv=None):
    def extra(p):
        p.add_argument("--root", help="folder served as it is (only files inside it)")
    return httpbase.run_peer(UpdateServer, __doc__.splitlines()[1], extra, argv)


if __name__ == "__main__":
    sys.exit(main())
