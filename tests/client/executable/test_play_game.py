"""tools/play-game.sh as a game developer meets it: a game folder of one's own (the first game of
docs/script-api.md: a scene with a picture of its own folder, a label and a touch handler) and
the demo, by name, run headless straight to their table and a screenshot; a script that does not
load ends the run with its error; in a window the client seats itself and the game's touch
handler hears a click, and a game that does not start leaves the window to mend it and sit
again; folders and seconds it cannot run are refused naming them; what a game asks for and is
not there is named, its music plays, and its own protocol is answered by the game server; two
clients play one game against each other, headless and in two windows.

Read from the environment (set by CTest): PLAZA (the executable), PLAZA_RESOURCES (its resource
tree), PLAZA_OUT (a scratch folder for this test)."""
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import unittest
import zlib

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
PLAZA = os.environ["PLAZA"]
RESOURCES = os.environ["PLAZA_RESOURCES"]
OUT = os.environ["PLAZA_OUT"]
PLAY = os.path.join(TOP, "tools", "play-game.sh")
sys.path.insert(0, os.path.join(TOP, "tests", "client", "window"))

def first_game_script():
    """The first game of docs/script-api.md, as a developer copies it."""
    with open(os.path.join(TOP, "docs", "script-api.md"), encoding="utf-8") as f:
        text = f.read()
    section = text.split("## A first game\n", 1)[1]
    return section.split("```lua\n", 1)[1].split("```", 1)[0]


def several_files_game():
    """The game of several files of docs/script-api.md, its files as the document gives them
    and its pictures of the sizes it names."""
    with open(os.path.join(TOP, "docs", "script-api.md"), encoding="utf-8") as f:
        section = f.read().split("## A game of several files\n", 1)[1].split("\n## ", 1)[0]
    def block(kind, index=0):
        return section.split("```%s\n" % kind)[index + 1].split("```", 1)[0]
    folder = os.path.join(OUT, "games", "several")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    files = {"hud.json": block("json"), "board.tmx": block("xml"), "pieces.plist": block("xml", 1),
             "main.lua": block("lua")}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    for name, (width, height, rgba) in {"tiles.png": (64, 32, (200, 170, 110, 255)),
                                        "pieces.png": (64, 32, (30, 30, 30, 255)),
                                        "button.png": (120, 40, (180, 40, 40, 255))}.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(width, height, rgba))
    return folder


def png(width, height, rgba):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def first_game():
    """The first game's folder, outside the resource tree."""
    folder = os.path.join(OUT, "games", "first")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "main.lua"), "w") as f:
        f.write(first_game_script())
    with open(os.path.join(folder, "card.png"), "wb") as f:
        f.write(png(60, 80, (240, 230, 200, 255)))
    return folder


def play_env(extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GE_HOST_") and k != "DISPLAY"}
    env.update(PLAZA=PLAZA, GE_RESOURCE_ROOT=RESOURCES, LIBGL_ALWAYS_SOFTWARE="1", ALSOFT_DRIVERS="null")
    env.update(extra or {})
    return env


def play(args, timeout=200, env_extra=None):
    return subprocess.run(["bash", PLAY] + args, env=play_env(env_extra), capture_output=True, text=True,
                          timeout=timeout)


def children(pid):
    """Every process below pid."""
    below = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid:
            below.append(int(entry))
            below.extend(children(int(entry)))
    return below


def game_of_its_own(name, update, start=""):
    """A game whose scheduled update is the given Lua body, a second into the game."""
    folder = os.path.join(OUT, "games", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "main.lua"), "w") as f:
        f.write("local scene\n"
                "function lua_InitGameScene()\n"
                "    scene = ge.Scene:create()\n"
                "    scene:addChild(ge.LayerColor:create({r = 0, g = 90, b = 40, a = 255}))\n"
                "    return scene\n"
                "end\n"
                "function lua_StartGameScene()\n"
                "    ge.Director:getInstance():pushScene(scene)\n"
                "%s\n"
                "    local started = false\n"
                "    ge.Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
                "        if started then return end\n"
                "        started = true\n"
                "        release_print('%s: running away')\n"
                "%s\n"
                "    end, 1, false)\n"
                "    return true\n"
                "end\n" % (start, name, update))
    return folder


def other_call_shows(pic):
    """The demo's gold chip for the other player's call, at the felt's upper left."""
    pixels = pic.region(260, 222, 320, 272)
    gold = sum(1 for r, g, b in pixels if r > 200 and 150 < g < 220 and b < 90)
    return gold >= 0.6 * max(1, len(pixels))


class Headless(unittest.TestCase):
    def test_aGameFolderOfItsOwnAndTheDemoRunToTheirScreenshot(self):
        for name, folder, says in (("first", first_game(), ["first: sprite true", "first: started"]), ("demo", "demo", [])):
            with self.subTest(game=name):
                out = os.path.join(OUT, "headless-" + name)
                shutil.rmtree(out, ignore_errors=True)
                done = play([folder, "--seconds", "1", "--out", out])
                log = done.stdout + done.stderr
                self.assertEqual(done.returncode, 0, log)
                self.assertIn("run road: finished", done.stdout)
                self.assertTrue(os.path.getsize(os.path.join(out, "game.png")) > 0, log)
                for line in says:
                    self.assertIn("[LUA-print] " + line, done.stdout)
                # Straight to the game: no screen of the main road was taken on the way.
                self.assertEqual(sorted(f for f in os.listdir(out) if f.endswith(".png")), ["game.png"])
                self.assertNotIn("error:", done.stderr)

    def test_theGameOfSeveralFilesLoadsEachOnTheFirstTry(self):
        out = os.path.join(OUT, "headless-several")
        shutil.rmtree(out, ignore_errors=True)
        done = play([several_files_game(), "--seconds", "1", "--out", out])
        log = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, log)
        self.assertIn("[LUA-print] several: map true, hud true, piece true, leave true", done.stdout, log)
        # Nothing it names is missing or refused.
        self.assertEqual([line for line in done.stderr.splitlines()
                          if "several" in line and ("warning" in line or "error" in line)], [])

    def test_everyFileNameAManifestHoldsDownloads(self):
        names = ["with space.png", "pct%41.png", "hash#1.png", "q?.png", "a+b.png", "\u68cb\u5b50.png", "sub/in.png"]
        lines = "\n".join("        release_print('names: %s ' .. tostring(ge.Sprite:create('src/game/names/%s') ~= nil))"
                          % (n, n) for n in names)
        folder = game_of_its_own("names", lines)
        for n in names:
            os.makedirs(os.path.dirname(os.path.join(folder, n)), exist_ok=True)
            with open(os.path.join(folder, n), "wb") as f:
                f.write(png(8, 8, (200, 40, 40, 255)))
        done = play([folder, "--seconds", "2", "--out", os.path.join(OUT, "headless-names")])
        log = done.stdout + done.stderr
        self.assertNotIn("更新失败", log)
        for n in names:
            self.assertIn("[LUA-print] names: %s true" % n, done.stdout, log)

    def test_theOwnChairIsKnownAsTheGameBuildsItsScreen(self):
        folder = game_of_its_own("chair", "        release_print('chair: timer ' .. cxx_GetMeChairID())",
                                 start="    release_print('chair: start ' .. cxx_GetMeChairID() .. ' ' .. "
                                       "cxx_SwitchViewChairID(cxx_GetMeChairID()))")
        done = play([folder, "--seconds", "2", "--out", os.path.join(OUT, "headless-chair")])
        log = done.stdout + done.stderr
        self.assertIn("[LUA-print] chair: timer 1", done.stdout, log)
        self.assertIn("[LUA-print] chair: start 1 ", done.stdout, log)
        self.assertNotIn("65535", done.stdout)

    def test_aGameThatPopsItsOwnSceneIsEnded(self):
        ticks = ("    ge.Director:getInstance():getScheduler():scheduleScriptFunc(function()\n"
                 "        if popped then release_print('popper: tick after the pop') end\n"
                 "    end, 0.1, false)")
        folder = game_of_its_own("popper", "        ge.Director:getInstance():popScene() popped = true", start=ticks)
        done = play([folder, "--seconds", "3", "--out", os.path.join(OUT, "headless-popper")])
        log = done.stdout + done.stderr
        ended = "CRoomSocketSink: the game's scenes left the scene stack while it ran; the game is ended"
        self.assertIn(ended, done.stderr, log)
        # Its timers stop with it, at the latest a frame after the pop.
        self.assertLessEqual(done.stdout.count("popper: tick after the pop"), 1, log)

    def test_whatAGameKeepsInItsGlobalsGoesWithTheClientsShutdown(self):
        # The state's close at the exit collects them; their collectors release their handlers.
        keeps = ("    scene:addChild(ge.LayerColor:create({r = 200, g = 0, b = 0, a = 255}, 100, 100))\n"
                 "    WS = ge.WebSocket:create('ws://127.0.0.1:9/x')\n"
                 "    WS:registerScriptHandler(function() end, 3)\n"
                 "    XHR = ge.XMLHttpRequest:new() XHR:registerScriptHandler(function() end)")
        folder = game_of_its_own("keeps", "        release_print('keeps: kept')", start=keeps)
        done = play([folder, "--seconds", "2", "--out", os.path.join(OUT, "headless-keeps")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("plaza: exit 0", done.stdout + done.stderr)

    def test_aGameWhoseScriptDoesNotLoadEndsTheRunWithItsError(self):
        folder = os.path.join(OUT, "games", "broken")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "main.lua"), "w") as f:
            f.write("function lua_InitGameScene(\n    return nil\nend\n")
        done = play([folder, "--out", os.path.join(OUT, "headless-broken")])
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("error loading module 'src/game/broken/main.lua'", done.stderr)
        # Ended by the start the client gave up, not by the step's wait running out.
        self.assertIn("failed: the game did not start", done.stderr)
        self.assertNotIn("did not come within", done.stderr)

    def test_aGameThatNeverReturnsOrEatsMemoryIsEndedAndThePlayerGoesOn(self):
        cases = (
            ("loops", "        while true do end", {"GE_MAX_SCRIPT_SECONDS": "1"},
             "ran for more than 1 s (GE_MAX_SCRIPT_SECONDS) in the callback defined at",
             "游戏脚本运行超时，已退出游戏！"),
            ("hoards", "        local t = {}\n        for i = 1, 100000 do t[i] = string.rep('x', 1048576) .. i end",
             {"GE_MAX_SCRIPT_MEMORY": str(64 * 1024 * 1024)},
             "not enough memory: the scripts' heap reached 67108864 bytes (GE_MAX_SCRIPT_MEMORY)",
             "游戏脚本内存不足，已退出游戏！"),
            # The message handler of a stopped call never runs: it would run with hooks off.
            ("handles", "        xpcall(function() while true do end end, function(e) while true do end end)",
             {"GE_MAX_SCRIPT_SECONDS": "1"}, "ran for more than 1 s (GE_MAX_SCRIPT_SECONDS)",
             "游戏脚本运行超时，已退出游戏！"),
            # A backtracking pattern spends its time inside one C function.
            ("backtracks", "        string.find(string.rep('a', 60), 'a-a-a-a-a-a-a-a-a-a-a-a-b')",
             {"GE_MAX_SCRIPT_SECONDS": "1"}, "ran for more than 1 s (GE_MAX_SCRIPT_SECONDS)",
             "游戏脚本运行超时，已退出游戏！"),
            # Engine memory the Lua heap never sees: the nodes' own bytes.
            ("builds", "        local keep = {}\n        for i = 1, 3000000 do keep[i] = ge.Node:create() scene:addChild(keep[i]) end",
             {"GE_MAX_GAME_MEMORY": str(64 * 1024 * 1024)}, "(GE_MAX_GAME_MEMORY)",
             "游戏脚本内存不足，已退出游戏！"),
            # Bodies at one point: what they cost grows with the square of their count, in the
            # physics step of this very frame as well, which stands still once the game is stopped.
            ("collides", "        local world = ge.Scene:createWithPhysics()\n"
                         "        ge.Director:getInstance():pushScene(world)\n"
                         "        for i = 1, 10000 do\n"
                         "            local n = ge.Node:create()\n"
                         "            n:setPhysicsBody(ge.PhysicsBody:createBox({width = 20, height = 20}))\n"
                         "            n:setPosition(200, 200) world:addChild(n)\n"
                         "        end\n"
                         # Stepped in the call too (with work between the steps, where the
                         # budget looks), so the stop does not wait for the frames' steps.
                         "        for i = 1, 30 do world:getPhysicsWorld():step(1 / 60) for j = 1, 30000 do end end",
             {"GE_MAX_GAME_MEMORY": str(64 * 1024 * 1024)}, "(GE_MAX_GAME_MEMORY)",
             "游戏脚本内存不足，已退出游戏！"),
        )
        for name, update, variables, stopped, told in cases:
            with self.subTest(game=name):
                folder = game_of_its_own(name, update)
                out = os.path.join(OUT, "headless-" + name)
                # The game's seconds outlast any stop on a loaded machine; the run ends at the stop.
                done = play([folder, "--seconds", "60", "--out", out], env_extra=variables)
                log = done.stdout + done.stderr
                self.assertIn("[LUA-print] %s: running away" % name, done.stdout)
                self.assertIn(stopped, done.stderr)
                # The game ended as a failed one: the player is back in the room, told why, and
                # the road says its game did not last.
                self.assertIn("CRoomSocketSink: the game was ended: " + told, done.stderr)
                self.assertEqual(done.returncode, 1, log)
                # At once, not once the game's seconds are up.
                self.assertIn("failed: the game was ended by the client: " + told, done.stderr)
                self.assertNotIn("the running game's scene", done.stderr)

    def test_aSignalEndsARunThatIsInsideAScript(self):
        folder = game_of_its_own("stuck", "        while true do end")
        out = os.path.join(OUT, "headless-stuck")
        env = play_env({"GE_MAX_SCRIPT_SECONDS": "3600"})
        game = subprocess.Popen(["bash", PLAY, folder, "--seconds", "60", "--out", out], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
        try:
            seen = ""
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline and "stuck: running away" not in seen:
                line = game.stdout.readline()
                if not line:
                    break
                seen += line
            self.assertIn("stuck: running away", seen)
            plaza = [pid for pid in children(game.pid) if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == "plaza"]
            self.assertTrue(plaza, seen)
            os.kill(plaza[0], signal.SIGTERM)
            rest, _ = game.communicate(timeout=60)
        finally:
            if game.poll() is None:
                os.killpg(game.pid, signal.SIGKILL)
                game.wait()
        text = seen + rest
        self.assertIn("stopped, the run was asked to end (signal 15)", text)
        self.assertIn("host: stop requested by signal 15", text)
        self.assertIn("director frames drawn", text)

    def test_twoPlayersAtOneTableHearEachOthersMoves(self):
        # Each sends its move when the round starts, which the game server does once both are ready.
        folder = os.path.join(OUT, "games", "duel")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "main.lua"), "w") as f:
            f.write("local scene\n"
                    "function lua_InitGameScene()\n"
                    "    scene = ge.Scene:create()\n"
                    "    scene:addChild(ge.LayerColor:create({r = 0, g = 90, b = 40, a = 255}))\n"
                    "    local label = ge.Label:createWithSystemFont('duel', '', 40)\n"
                    "    label:setPosition(300, 300)\n"
                    "    scene:addChild(label)\n"
                    "    return scene\n"
                    "end\n"
                    "function lua_StartGameScene() ge.Director:getInstance():pushScene(scene) return true end\n"
                    "function lua_OnEventGameScene(status, lookon, data, size)\n"
                    "    local ready = cxx_GetBuffer(1)\n"
                    "    cxx_WriteByte(ready, 1)\n"
                    "    cxx_SendUserReady(ready, 1)\n"
                    "    return true\n"
                    "end\n"
                    "function lua_OnEventGameMessage(sub, data, size)\n"
                    "    if sub == 50 then\n"
                    "        local move = cxx_GetBuffer(2)\n"
                    "        cxx_WriteWord(move, cxx_GetMeChairID())\n"
                    "        cxx_SendData(7, move, 2)\n"
                    "        release_print('duel: the round starts at chair ' .. cxx_GetMeChairID())\n"
                    "    elseif sub == 7 then\n"
                    "        release_print('duel: heard chair ' .. (cxx_ReadWord(data)))\n"
                    "    end\n"
                    "    return true\n"
                    "end\n")
        script = os.path.join(OUT, "games", "duel.json")
        with open(script, "w") as f:
            json.dump({"world": {"room": {"scene": "00", "afterScene": [{"send": "400/50", "hex": "00"}]}}}, f)
        out = os.path.join(OUT, "headless-duel")
        shutil.rmtree(out, ignore_errors=True)
        done = play([folder, "--seconds", "8", "--out", out, "--players", "2", "--peer-game-script", script])
        with open(os.path.join(out, "player-2", "client.log"), encoding="utf-8", errors="replace") as f:
            second = f.read()
        logs = done.stdout + done.stderr + second
        self.assertEqual(done.returncode, 0, logs[-6000:])
        chairs = []
        for log in (done.stdout, second):
            started = re.search(r"duel: the round starts at chair (\d+)", log)
            heard = re.search(r"duel: heard chair (\d+)", log)
            self.assertTrue(started and heard, log[-3000:])
            chairs.append((int(started.group(1)), int(heard.group(1))))
        # Two chairs of one table, each hearing the other's.
        self.assertEqual(sorted(chairs), [(0, 1), (1, 0)])
        for picture in ("game.png", "game-2.png"):
            self.assertTrue(os.path.getsize(os.path.join(out, picture)) > 0, picture)
        with open(os.path.join(out, "game.jsonl"), encoding="utf-8") as f:
            logons = {rec["fields"]["userId"] for rec in map(json.loads, f)
                      if rec.get("main") == 201 and rec.get("sub") == 102}
        self.assertEqual(logons, {1001, 1002})

    def test_whatCannotBePlayedIsRefusedNamingIt(self):
        empty = os.path.join(OUT, "games", "empty")
        os.makedirs(empty, exist_ok=True)
        cases = [
            ([empty], 2, "empty/main.lua does not exist"),
            (["no-such-game"], 2, "res/src/game/no-such-game/main.lua does not exist"),
            ([os.path.join(OUT, "games", "a.b")], 2, "a.b is no game folder name"),
            (["demo", "--seconds"], 2, "usage:"),
            (["demo", "--seconds", "soon", "--out", os.path.join(OUT, "refused")], 2,
             'PLAZA_PLAY_GAME: "soon" is not a number of seconds above 0'),
        ]
        for args, code, says in cases:
            with self.subTest(args=args):
                done = play(args, timeout=60)
                self.assertEqual(done.returncode, code, done.stdout + done.stderr)
                self.assertIn(says, done.stderr)
                self.assertNotIn("run road:", done.stdout)


class Developer(unittest.TestCase):
    """What a game's developer meets: missing assets named, music, the game's own protocol."""

    def test_whatAGameAsksForThatIsNotThereIsNamed(self):
        folder = os.path.join(OUT, "games", "asks")
        os.makedirs(folder, exist_ok=True)
        asks = [
            ("ge.SpriteFrameCache:getInstance():addSpriteFrames('src/game/asks/none.plist')",
             "sprite sheet src/game/asks/none.plist: no such file"),
            ("ge.Sprite:createWithSpriteFrameName('nope.png')", 'no sprite frame named "nope.png"'),
            ("ge.Sprite:create():setSpriteFrame('nope2.png')", 'no sprite frame named "nope2.png"'),
            ("ge.Label:createWithBMFont('src/game/asks/none.fnt', 'x')",
             'cannot load the bitmap font "src/game/asks/none.fnt"'),
            ("ge.Label:createWithBMFont(nil, 'x')", "no bitmap font file given (nil or empty)"),
            ("ge.Label:createWithTTF('x', nil, 20)", "the font file (argument 2) is nil"),
            ("ge.ParticleSystemQuad:create('src/game/asks/none.plist')",
             "particle system src/game/asks/none.plist: no such file"),
            ("ge.Director:getInstance():getTextureCache():addImage('src/game/asks/none.png')",
             'cannot load the image "src/game/asks/none.png": no such file'),
            ("ge.SimpleAudioEngine:getInstance():playEffect('src/game/asks/none.wav')",
             'playEffect: no sound file "src/game/asks/none.wav"'),
            ("ge.SimpleAudioEngine:getInstance():playEffect(nil)", "playEffect: no sound file given"),
            ("ge.SimpleAudioEngine:getInstance():playMusic('src/game/asks/none.mp3', true)",
             'playMusic: no sound file "src/game/asks/none.mp3"'),
        ]
        with open(os.path.join(folder, "main.lua"), "w") as f:
            f.write("local scene\n"
                    "function lua_InitGameScene()\n"
                    "    scene = ge.Scene:create()\n"
                    "    scene:addChild(ge.LayerColor:create({r = 0, g = 90, b = 40, a = 255}))\n"
                    "    local label = ge.Label:createWithSystemFont('asks', '', 40)\n"
                    "    label:setPosition(300, 300)\n"
                    "    scene:addChild(label)\n"
                    + "".join("    %s\n" % call for call, _ in asks) +
                    "    return scene\n"
                    "end\n"
                    "function lua_StartGameScene()\n"
                    "    ge.Director:getInstance():pushScene(scene)\n"
                    "    return true\n"
                    "end\n")
        done = play([folder, "--seconds", "1", "--out", os.path.join(OUT, "headless-asks")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for call, warning in asks:
            self.assertIn(warning, done.stderr, call)

    def test_musicAGameStartsAsItStartsPlaysOn(self):
        # Started in lua_StartGameScene, before the room's screen goes under the game's scene.
        folder = game_of_its_own(
            "music", "        release_print('music: playing ' .. tostring(ge.SimpleAudioEngine:getInstance():isMusicPlaying()))",
            start="    ge.SimpleAudioEngine:getInstance():playMusic('effect_horn.mp3', true)")
        done = play([folder, "--seconds", "3", "--out", os.path.join(OUT, "headless-music")])
        self.assertIn("[LUA-print] music: playing true", done.stdout, done.stdout + done.stderr)

    def test_aGamesOwnProtocolIsAnsweredInTurnAndATablePlayingAsksBeforeClosing(self):
        folder = os.path.join(OUT, "games", "proto")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "main.lua"), "w") as f:
            f.write("local scene\n"
                    "function lua_InitGameScene()\n"
                    "    scene = ge.Scene:create()\n"
                    "    scene:addChild(ge.LayerColor:create({r = 0, g = 90, b = 40, a = 255}))\n"
                    "    local label = ge.Label:createWithSystemFont('proto', '', 40)\n"
                    "    label:setPosition(300, 300)\n"
                    "    scene:addChild(label)\n"
                    "    return scene\n"
                    "end\n"
                    "function lua_StartGameScene() ge.Director:getInstance():pushScene(scene) return true end\n"
                    "function lua_OnEventGameScene(status, lookon, data, size)\n"
                    "    release_print('proto: scene ' .. size .. ' ' .. (cxx_ReadByte(data)))\n"
                    "    cxx_SendEmptyData(7)\n"
                    "    cxx_SendEmptyData(7)\n"
                    # The demo's call: with a game's own rules the demo's are off.
                    "    cxx_SendEmptyData(1)\n"
                    "    return true\n"
                    "end\n"
                    "function lua_OnEventGameMessage(sub, data, size)\n"
                    "    local answer = cxx_ReadByte(data)\n"
                    "    release_print('proto: message ' .. sub .. ' ' .. answer)\n"
                    "    if answer == 2 then cxx_CloseGame() end\n"
                    "    return true\n"
                    "end\n")
        script = os.path.join(OUT, "games", "proto.json")
        with open(script, "w") as f:
            json.dump({"world": {"room": {"scene": "2a00", "afterScene": []}},
                       "on": [{"when": "400/7", "steps": [{"send": "400/8", "hex": "01"}], "times": 1},
                              {"when": "400/7", "steps": [{"send": "400/8", "hex": "02"}], "times": 1}]}, f)
        # Closing a table that does not play closes the game (before its seconds are up); a
        # playing one asks first, and the game goes on.
        for playing, code in ((False, 1), (True, 0)):
            with self.subTest(playing=playing):
                args = [folder, "--seconds", "2", "--out", os.path.join(OUT, "headless-proto"),
                        "--peer-game-script", script] + (["--peer-table-playing"] if playing else [])
                done = play(args)
                log = done.stdout + done.stderr
                self.assertEqual(done.returncode, code, log)
                for line in ("proto: scene 2 42", "proto: message 8 1", "proto: message 8 2"):
                    self.assertIn("[LUA-print] " + line, done.stdout, log)
                self.assertNotIn("proto: message 8 0", done.stdout)
                self.assertNotIn("proto: message 101", done.stdout)
        refused = os.path.join(OUT, "games", "refused.json")
        with open(refused, "w") as f:
            f.write('{"on": {"when": "400/7"}}')
        done = play([folder, "--out", os.path.join(OUT, "headless-proto"), "--peer-game-script", refused])
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("run-road: --peer-game-script %s: world.room must be an object" % refused, done.stderr)


class Window(unittest.TestCase):
    def test_theClientSeatsItselfAndTheGameHearsAClick(self):
        import windowdriver
        out = os.path.join(OUT, "window")
        shutil.rmtree(out, ignore_errors=True)
        server = windowdriver.XServer()
        client = None
        try:
            command = ["env", "PLAZA=" + PLAZA, "GE_RESOURCE_ROOT=" + RESOURCES, "bash", PLAY, first_game(), "--out", out]
            client = windowdriver.Client(PLAZA, RESOURCES, out, server.display, command=command)
            deadline = time.monotonic() + 90
            while "play game: seated" not in client.log_text():
                self.assertIsNone(client.proc.poll(), client.log_text())
                self.assertLess(time.monotonic(), deadline, client.log_text()[-3000:])
                time.sleep(0.3)
            self.assertIn("[LUA-print] first: started", client.log_text())
            # The game is the player's: the road took nothing more, and a click reaches the game.
            while "first: touched" not in client.log_text():
                self.assertLess(time.monotonic(), deadline, client.log_text()[-3000:])
                client.click(568, 320)
                time.sleep(0.5)
            client.close_window()
            self.assertEqual(client.wait_exit(60), 0, client.log_text()[-3000:])
            self.assertNotIn("error:", client.log_text())
        finally:
            if client:
                client.stop()
            server.stop()

    def test_twoPeopleAtOneMachinePlayTheDemoAgainstEachOther(self):
        # One X server, two windows one above the other; a call in one shows in the other.
        import windowdriver
        from window_road import GAME_CALL, felt_shows
        out = os.path.join(OUT, "window-two")
        shutil.rmtree(out, ignore_errors=True)
        server = windowdriver.XServer(size="1200x1320x24")
        client = second = None
        try:
            command = ["env", "PLAZA=" + PLAZA, "GE_RESOURCE_ROOT=" + RESOURCES, "bash", PLAY, "demo", "--out", out,
                       "--players", "2"]
            client = windowdriver.Client(PLAZA, RESOURCES, out, server.display, command=command, windows=2)
            second = client.other_window(os.path.join(out, "player-2"), (0, 660))
            for player in (client, second):
                player.wait_log("seated", "that it sat down", r"play game: seated", seconds=90)
            tables = [player.wait_picture("table", "the demo's table", felt_shows, seconds=30)
                      for player in (client, second)]
            self.assertTrue(all(tables))
            client.click(*GAME_CALL)
            second.wait_picture("other-call", "the other player's call as a gold chip", other_call_shows, seconds=10)
            client.close_window()
            second.close_window()
            self.assertEqual(client.wait_exit(60), 0, client.log_text()[-3000:] + second.log_text()[-3000:])
        finally:
            if second:
                second.log.close()
            if client:
                client.stop()
            server.stop()

    def test_aGameWithoutBackHandlingStillLetsThePlayerAskToLeave(self):
        # The first game has no back handler of its own; its table plays.
        import windowdriver
        from window_road import dimmed, settled
        out = os.path.join(OUT, "window-back")
        shutil.rmtree(out, ignore_errors=True)
        server = windowdriver.XServer()
        client = None
        try:
            command = ["env", "PLAZA=" + PLAZA, "GE_RESOURCE_ROOT=" + RESOURCES, "bash", PLAY, first_game(), "--out", out,
                       "--peer-table-playing", "--window"]
            client = windowdriver.Client(PLAZA, RESOURCES, out, server.display, command=command)
            deadline = time.monotonic() + 90
            while "play game: seated" not in client.log_text():
                self.assertIsNone(client.proc.poll(), client.log_text()[-3000:])
                self.assertLess(time.monotonic(), deadline, client.log_text()[-3000:])
                time.sleep(0.3)
            table = settled(client)
            self.assertIsNotNone(table, "the table never settled")
            client.key("Escape")
            client.wait_picture("asked", "the question whether to leave the playing table", dimmed(table), seconds=30)
            client.close_window()
            self.assertEqual(client.wait_exit(60), 0, client.log_text()[-3000:])
        finally:
            if client:
                client.stop()
            server.stop()

    def test_aGameThatDoesNotStartLeavesTheWindowToMendItAndSitAgain(self):
        import windowdriver
        folder = os.path.join(OUT, "games", "mend")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "main.lua"), "w") as f:
            f.write("function lua_InitGameScene(\n    return nil\nend\n")
        out = os.path.join(OUT, "window-mend")
        shutil.rmtree(out, ignore_errors=True)
        server = windowdriver.XServer()
        client = None
        try:
            command = ["env", "PLAZA=" + PLAZA, "GE_RESOURCE_ROOT=" + RESOURCES, "bash", PLAY, folder, "--out", out,
                       "--window"]
            client = windowdriver.Client(PLAZA, RESOURCES, out, server.display, command=command)
            deadline = time.monotonic() + 90
            while "the window stays" not in client.log_text():
                self.assertIsNone(client.proc.poll(), client.log_text()[-3000:])
                self.assertLess(time.monotonic(), deadline, client.log_text()[-3000:])
                time.sleep(0.3)
            self.assertIn("the game did not start", client.log_text())
            # The downloaded copy mended, the seat taken again: the new version is what starts.
            with open(os.path.join(out, "writable", "update", "src", "game", "mend", "main.lua"), "w") as f:
                f.write("local scene\n"
                        "function lua_InitGameScene()\n"
                        "    scene = ge.Scene:create()\n"
                        "    scene:addChild(ge.LayerColor:create({r = 0, g = 90, b = 40, a = 255}))\n"
                        "    return scene\n"
                        "end\n"
                        "function lua_StartGameScene()\n"
                        "    ge.Director:getInstance():pushScene(scene)\n"
                        "    release_print('mend: started')\n"
                        "    return true\n"
                        "end\n")
            while "mend: started" not in client.log_text():
                self.assertIsNone(client.proc.poll(), client.log_text()[-3000:])
                self.assertLess(time.monotonic(), deadline, client.log_text()[-3000:])
                client.click(970, 540)  # the room's start button
                time.sleep(1)
            client.close_window()
            self.assertEqual(client.wait_exit(60), 0, client.log_text()[-3000:])
        finally:
            if client:
                client.stop()
            server.stop()


if __name__ == "__main__":
    unittest.main()
