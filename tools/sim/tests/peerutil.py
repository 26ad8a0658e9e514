"""Starts a peer as a child process the way the C++ fixtures do: port from the first line."""

import json
import os
import subprocess
import sys
import tempfile

SIM = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if SIM not in sys.path:
    sys.path.insert(0, SIM)


class Peer:
    def __init__(self, program, *args, script=None, control=True, lifetime=60):
        self.script_file = None
        cmd = [sys.executable, os.path.join(SIM, program), "--lifetime", str(lifetime)]
        if control:
            cmd.append("--control")
        if script is not None:
            fd, self.script_file = tempfile.mkstemp(suffix=".json")
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                json.dump(script, f, ensure_ascii=False)
            cmd += ["--script", self.script_file]
        cmd += list(args)
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True, encoding="utf-8")
        line = self.proc.stdout.readline()
        if not line:
            err = self.proc.stderr.read()
            raise RuntimeError("peer %s did not start: %s" % (program, err))
        self.port = int(line.split()[0])
        self.first_line = line.strip()

    def request(self, **req):
        self.proc.stdin.write(json.dumps(req, ensure_ascii=False) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.request(op="quit")
            except (OSError, ValueError):
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            f.close()
        if self.script_file:
            os.unlink(self.script_file)
