"""Seeds of the call-sequence fuzz target (fuzz/LuaCallSequenceFuzz.cpp): short programs over
the script API, written in the target's byte form, that play the sequences in which a callback
changes what the engine walks (widgets closing their dialog, enter and exit handlers, updates,
draw handlers, call-funcs, contact listeners, enumerations, queued saves), the links outside
the tree that lead back into a draw, and the values and forms of misuse a script reaches (edge
numbers given to physics, grids and bars, nil for the director's parts, gl draws after the
engine's own, tolua's functions, objects made with new and no init, objects that are gone).
Classes and methods are named by their place in the script API table
(tools/bindgen/catalogue.txt), and the functions of the gl, draw-primitive and tolua tables by
their place in name order, as the target reads them. Standard library only.
"""

import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
CATALOGUE = os.path.join(HERE, "bindgen", "catalogue.txt")
LUA_BINDINGS = os.path.join(TOP, "engine", "scripting", "lua")

# The target's tables, in its order.
NUMBERS = ["0", "1", "-1", "2", "3", "5", "20", "0.5", "-0.5", "100", "1000", "64", "32", "7", "5121", "5125"]
EDGES = ["0/0", "1/0", "-1/0", "1e30", "-1e30", "2e9", "-2e9", "3e38", "1e300", "1e6", "100000", "-100000", "1e-30",
         "-0"]
STRINGS = ["''", "'a'", "'//g'", "'g'", "'shot.png'", "'fire.png'", "'tiles.png'", "'enter'", "'exit'",
           "'//.*'", "'..'", "'x.plist'"]
HOOKS = ["registerScriptHandler", "scheduleUpdate", "addTouchEventListener", "addEventListener", "callFunc",
         "registerScriptDrawHandler", "enumerateChildren", "contact", "armatureEvent", "touchListener",
         "scheduleScriptFunc", "registerScriptHandlerOfKind", "saveToFile", "rayCast", "queryPoint",
         "addGESEventListener"]
OPS = {"mk": 0, "call": 1, "add": 3, "rm": 4, "hook": 5, "frames": 6, "touch": 7, "drop": 8, "gc": 9,
       "show": 10, "swap": 11, "lib": 12, "more": 13, "coroutine": 14, "end": 15}
# tolua++'s own table as the script state has it.
TOLUA = ["cast", "getpeer", "inherit", "releaseownership", "setpeer", "takeownership", "type"]


def _registered(source, table):
    """The names of a luaL_Reg table in a binding source, as registered."""
    with open(os.path.join(LUA_BINDINGS, source), encoding="utf-8") as f:
        text = f.read()
    body = text[text.index(table):]
    body = body[:body.index("};")]
    return re.findall(r'\{"(\w+)",', body)


def _libraries():
    return [sorted(_registered("LuaGLModule.cpp", "kGLEntries[]")),
            sorted(_registered("LuaDrawPrimitivesBindings.cpp", "entries[]")),
            sorted(TOLUA)]


def _rows():
    rows = []
    with open(CATALOGUE, encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if len(words) < 6:
                continue
            names = [w for w in words[6:] if w != "|" and "(" not in w]
            rows.append((words[2], names))
    return rows


class Program:
    """A program in the target's byte form; objects are numbered as the target's list O holds
    them (0 is the scene, then each object made, in order)."""

    def __init__(self):
        rows = _rows()
        self.classes = {lua_type: i for i, (lua_type, _) in reversed(list(enumerate(rows)))}
        self.makers = {}
        for lua_type, names in rows:
            self.makers.setdefault(lua_type, [n for n in names if n == "new" or n.startswith("create")
                                              or n == "getInstance" or n == "construct"])
        self.names = []
        for _, names in rows:
            for n in names:
                if n not in self.names:
                    self.names.append(n)
        self.libraries = _libraries()
        self.out = bytearray()

    @staticmethod
    def _word(value):
        return bytes([value & 0xFF, (value >> 8) & 0xFF])

    def _args(self, args):
        out = bytearray([len(args)])
        for a in args:
            kind = a[0]
            if kind == "obj":
                out += bytes([0, a[1]])
            elif kind == "num":
                out += bytes([1, NUMBERS.index(a[1])])
            elif kind == "str":
                out += bytes([2, STRINGS.index("'%s'" % a[1])])
            elif kind == "nil":
                out += bytes([3])
            elif kind == "bool":
                out += bytes([4, 1 if a[1] else 0])
            elif kind == "point":
                out += bytes([5, NUMBERS.index(a[1]), NUMBERS.index(a[2])])
            elif kind == "size":
                out += bytes([6, NUMBERS.index(a[1]), NUMBERS.index(a[2])])
            elif kind == "fn":
                out += bytes([7]) + a[1].out + bytes([OPS["end"]])
            elif kind == "edge":
                out += bytes([9, EDGES.index(a[1])])
            elif kind == "epoint":
                out += bytes([10, EDGES.index(a[1]), NUMBERS.index(a[2])])
            elif kind == "esize":
                out += bytes([11, NUMBERS.index(a[1]), EDGES.index(a[2]), 1])
            elif kind == "dead":
                out += bytes([12, a[1]])
            elif kind == "new":
                out += bytes([13]) + self._word(self.classes[a[1]])
            elif kind == "earray":
                out += bytes([14, EDGES.index(a[1]), NUMBERS.index(a[2])])
            elif kind == "bomb":
                out += bytes([15]) + a[1].out + bytes([OPS["end"]])
            else:
                raise ValueError(kind)
        return bytes(out)

    def mk(self, lua_type, maker="create", *args):
        self.out += bytes([OPS["mk"]]) + self._word(self.classes[lua_type])
        self.out += bytes([self.makers[lua_type].index(maker)]) + self._args(args)
        return self

    def call(self, obj, name, *args):
        self.out += bytes([OPS["call"], obj]) + self._word(self.names.index(name)) + self._args(args)
        return self

    def lib(self, table, name, *args):
        index = ["gl", "ge.DrawPrimitives", "tolua"].index(table)
        self.out += bytes([OPS["lib"], index, self.libraries[index].index(name)]) + self._args(args)
        return self

    def add(self, parent, child):
        self.out += bytes([OPS["add"], parent, child])
        return self

    def rm(self, obj):
        self.out += bytes([OPS["rm"], obj])
        return self

    def hook(self, kind, obj, extra, body):
        self.out += bytes([OPS["hook"], HOOKS.index(kind), obj, extra]) + body.out + bytes([OPS["end"]])
        return self

    def frames(self, n):
        self.out += bytes([OPS["frames"], n - 1])
        return self

    def touch(self, x, y, phase=4):
        self.out += bytes([OPS["touch"], x, y, phase])
        return self

    def drop(self, obj):
        self.out += bytes([OPS["drop"], obj])
        return self

    def gc(self):
        self.out += bytes([OPS["gc"]])
        return self

    def show(self, obj):
        self.out += bytes([OPS["show"], obj])
        return self

    def swap(self):
        self.out += bytes([OPS["swap"], 0])
        return self

    def finalizer(self, runs, body):
        """A finalizer running body at its runs-th run (1 to 8)."""
        form = (runs - 1) * 8
        self.out += bytes([OPS["more"], form]) + body.out + bytes([OPS["end"]])
        return self

    def spin(self, n):
        self.out += bytes([OPS["more"], 2, n])
        return self

    def hog(self, n):
        self.out += bytes([OPS["more"], 3, n])
        return self

    def xpcall(self, body, handler):
        self.out += bytes([OPS["more"], 4]) + body.out + bytes([OPS["end"]]) + handler.out + bytes([OPS["end"]])
        return self

    def pattern(self, pattern, call):
        self.out += bytes([OPS["more"], 5, pattern, call])
        return self

    def reach(self, n):
        self.out += bytes([OPS["more"], 6, n])
        return self

    def engine_memory(self, n):
        self.out += bytes([OPS["more"], 7, n])
        return self

    def coroutine(self, body):
        self.out += bytes([OPS["coroutine"]]) + body.out + bytes([OPS["end"]])
        return self


def _body():
    return Program()


def seeds():
    s = {}
    # A dialog (1) holding a list (2) of two buttons (3, 4) whose selection closes the dialog.
    p = Program().mk("ge.Node").show(1).mk("geui.ListView").add(1, 2)
    p.call(2, "ignoreContentAdaptWithSize", ("bool", False)).call(2, "setContentSize", ("size", "64", "64"))
    for index in (3, 4):
        p.mk("geui.Button").call(index, "ignoreContentAdaptWithSize", ("bool", False))
        p.call(index, "setContentSize", ("size", "64", "32")).call(index, "setTouchEnabled", ("bool", True))
        p.call(2, "pushBackCustomItem", ("obj", index))
    p.call(2, "doLayout").hook("addEventListener", 2, 0, _body().rm(1)).frames(2).touch(10, 10).touch(10, 50)
    s["list-view-closes-dialog"] = bytes(p.out)

    # A check box (2) in a dialog (1) whose own event closes it, and a scroll view (3) whose own
    # touch event does.
    p = Program().mk("ge.Node").show(1).mk("geui.CheckBox").add(1, 2)
    p.call(2, "ignoreContentAdaptWithSize", ("bool", False)).call(2, "setContentSize", ("size", "64", "64"))
    p.hook("addEventListener", 2, 0, _body().rm(1)).frames(1).touch(20, 20).frames(1)
    p.mk("ge.Node").show(3).mk("geui.ScrollView").add(3, 4)
    p.call(4, "setContentSize", ("size", "64", "64")).hook("addTouchEventListener", 4, 0, _body().rm(3))
    p.frames(1).touch(30, 30)
    s["widgets-close-dialog"] = bytes(p.out)

    # Enter handlers emptying the scene at the first frame of a new one; exit handlers taking
    # their parent away.
    p = Program().swap().mk("ge.Node").show(1)
    p.hook("registerScriptHandler", 1, 0, _body().call(0, "removeAllChildren")).frames(3)
    p.mk("ge.Node").show(2)
    for child in (3, 4, 5, 6):
        p.mk("ge.Node").add(2, child).hook("registerScriptHandler", child, 0,
                                           _body().rm(2).call(2, "removeAllChildren"))
    p.frames(1).rm(2).frames(1)
    s["enter-exit-handlers"] = bytes(p.out)

    # Enumerations that empty the root, remove what they got, and add beside it; an update
    # removing its own node; a call-func running the main loop.
    p = Program().mk("ge.Node").show(1)
    for child in (2, 3, 4):
        p.mk("ge.Node").call(child, "setName", ("str", "g")).add(1, child)
    p.frames(1).hook("enumerateChildren", 1, 1, _body().call(1, "removeAllChildren"))
    p.mk("ge.Node").show(5).hook("scheduleUpdate", 5, 0, _body().rm(5)).frames(2)
    p.mk("ge.Director", "getInstance").mk("ge.Node").show(7).hook("callFunc", 7, 0, _body().call(6, "mainLoop"))
    p.frames(3)
    s["enumerate-update-call-func"] = bytes(p.out)

    # A draw handler (on a GL node the target puts first under the layer) removing the sprites
    # drawn after it.
    p = Program().mk("ge.Layer").show(1)
    for child in range(2, 12):
        p.mk("ge.Sprite", "create", ("str", "fire.png")).add(1, child)
    p.frames(1).hook("registerScriptDrawHandler", 1, 0, _body().call(1, "removeAllChildren")).frames(2)
    s["draw-handler-removes-nodes"] = bytes(p.out)

    # A physics scene (2) under a holder (1), freed by its own contact listener.
    p = Program().mk("ge.Node").show(1).mk("ge.Scene", "createWithPhysics").add(1, 2)
    for index in (3, 5):
        p.mk("ge.Node").call(index, "setPosition", ("point", "32", "32"))
        p.mk("ge.PhysicsBody", "createCircle", ("num", "7"))
        p.call(index + 1, "setContactTestBitmask", ("num", "1"))
        p.call(index, "setPhysicsBody", ("obj", index + 1)).add(2, index)
    p.frames(1).hook("contact", 2, 53, _body().call(1, "removeAllChildren")).frames(3)
    s["contact-frees-physics-scene"] = bytes(p.out)

    # A render texture removed with a save queued; a clipping node under its own stencil; a
    # grid node under its target.
    p = Program().mk("ge.RenderTexture", "create", ("num", "32"), ("num", "32")).show(1).frames(1)
    p.call(1, "saveToFile", ("str", "shot.png")).rm(1).frames(2)
    p.mk("ge.Sprite", "create", ("str", "fire.png")).show(2).mk("ge.ClippingNode", "create", ("obj", 2))
    p.add(2, 3).frames(1)
    p.mk("ge.Sprite", "create", ("str", "fire.png")).show(4).mk("ge.NodeGrid").call(5, "setTarget", ("obj", 4))
    p.add(4, 5).frames(1)
    s["save-and-draw-cycles"] = bytes(p.out)

    # Particles: a batch node set by hand, and a system that shrinks, joins, leaves and grows.
    p = Program().mk("ge.ParticleSystemQuad", "createWithTotalParticles", ("num", "20")).show(1)
    p.mk("ge.ParticleBatchNode", "create", ("str", "fire.png")).call(1, "setBatchNode", ("obj", 2)).frames(2)
    p.call(1, "setTotalParticles", ("num", "5")).rm(1).show(2).add(2, 1).rm(1)
    p.call(1, "setTotalParticles", ("num", "20")).show(1).frames(2)
    s["particle-batch-links"] = bytes(p.out)

    # Edge values given to a physics scene's bodies, shapes, world and joints: a spring on a
    # 1e30 lever, then the steps.
    p = Program().mk("ge.Scene", "createWithPhysics").show(1)
    for index in (2, 4):
        p.mk("ge.Node").call(index, "setPosition", ("point", "32", "32"))
        p.mk("ge.PhysicsBody", "createCircle", ("num", "7")).call(index, "setPhysicsBody", ("obj", index + 1))
        p.add(1, index)
    p.frames(1).call(3, "setVelocity", ("epoint", "0/0", "0")).call(3, "applyForce", ("epoint", "1/0", "0"))
    p.call(2, "setRotation", ("edge", "1/0")).call(3, "getFirstShape").call(6, "setFriction", ("edge", "-100000"))
    p.call(1, "getPhysicsWorld").call(7, "setGravity", ("epoint", "0/0", "1")).call(7, "setSpeed", ("edge", "1/0"))
    p.call(7, "setSubsteps", ("edge", "2e9"))
    p.mk("ge.PhysicsJointSpring", "construct", ("obj", 3), ("obj", 5), ("epoint", "1e30", "0"), ("point", "0", "0"),
         ("num", "1"), ("num", "1"))
    p.call(7, "addJoint", ("obj", 8)).frames(4)
    s["physics-edge-values"] = bytes(p.out)

    # The director without its parts, and the view it holds.
    p = Program().mk("ge.Director", "getInstance").call(1, "setScheduler", ("nil",))
    p.call(1, "setEventDispatcher", ("nil",)).call(1, "setActionManager", ("nil",)).call(1, "getOpenGLView")
    p.frames(2)
    s["director-without-parts"] = bytes(p.out)

    # A draw handler's gl draws after a draw primitive, with counts and indices past any array.
    body = _body().lib("ge.DrawPrimitives", "drawPoint", ("point", "0", "0"))
    body.lib("gl", "drawArrays", ("num", "0"), ("num", "0"), ("edge", "1e6"))
    body.lib("gl", "drawElements", ("num", "0"), ("num", "1"), ("num", "5125"), ("num", "1"), ("earray", "2e9", "0"))
    body.lib("gl", "drawElements", ("num", "0"), ("num", "1"), ("num", "5121"), ("num", "0"))
    p = Program().mk("ge.Layer").show(1).hook("registerScriptDrawHandler", 1, 0, body).frames(2)
    s["gl-draws-after-primitives"] = bytes(p.out)

    # tolua's own functions given numbers for tables and objects for peers.
    p = Program().mk("ge.Node").show(1).lib("tolua", "setpeer", ("obj", 1), ("num", "5"))
    p.lib("tolua", "inherit", ("num", "5"), ("num", "7")).lib("tolua", "getpeer", ("obj", 1))
    p.lib("tolua", "cast", ("obj", 1), ("str", "a")).lib("tolua", "takeownership", ("obj", 1)).gc().frames(1)
    s["tolua-functions"] = bytes(p.out)

    # Objects made with new and never initialised, drawn, touched and given as arguments.
    p = Program().mk("geui.Slider", "new").show(1).call(1, "setBright", ("bool", False))
    p.call(1, "setBrightStyle", ("num", "1")).call(1, "setHighlighted", ("bool", True))
    p.call(1, "hitTest", ("point", "0", "0")).frames(1)
    p.mk("ge.ControlSlider", "new").show(2).call(2, "onTouchEnded", ("nil",), ("nil",))
    p.call(0, "addChild", ("new", "geui.Button")).frames(1).touch(10, 10)
    s["new-without-init"] = bytes(p.out)

    # Numbers that are not numbers, and sizes a script chooses, for a bar and a grid effect.
    p = Program().mk("geui.LoadingBar").show(1).call(1, "setPercent", ("edge", "0/0"))
    p.mk("ge.Waves3D", "create", ("num", "1"), ("esize", "1000", "100000"), ("num", "1"), ("num", "1"))
    p.mk("ge.NodeGrid").show(3).call(3, "runAction", ("obj", 2)).frames(2)
    s["edge-values-bar-and-grid"] = bytes(p.out)

    # Objects whose native object is gone, as arguments and as the object called.
    p = Program().mk("ge.Node").show(1).call(1, "addChild", ("dead", 0)).call(1, "runAction", ("dead", 4))
    p.mk("ge.Node").frames(1).call(2, "setPosition", ("point", "1", "1")).call(2, "addChild", ("obj", 1))
    p.call(1, "addChild", ("obj", 2)).call(1, "setPhysicsBody", ("dead", 7)).frames(1)
    s["objects-that-are-gone"] = bytes(p.out)

    # Argument tables whose field reads take the called object away.
    p = Program().mk("ge.Sprite", "create", ("str", "fire.png")).show(1)
    p.call(1, "setPosition", ("bomb", _body().rm(1).call(1, "removeFromParent").gc()))
    p.call(1, "setContentSize", ("bomb", _body().rm(1).gc()))
    p.mk("ge.DrawNode").show(2).call(2, "drawDot", ("bomb", _body().rm(2).gc()), ("num", "5"), ("bomb", _body().gc()))
    s["argument-tables-that-free-the-object"] = bytes(p.out)

    # Finalizers emptying what a binding walks or frees what it returns.
    p = Program().mk("ge.Node").show(1)
    for child in range(2, 12):
        p.mk("ge.Node").add(1, child)
    p.drop(2).drop(2).gc().finalizer(5, _body().call(1, "removeAllChildren")).call(1, "getChildren")
    p.finalizer(1, _body().rm(1)).call(1, "getName").frames(1)
    s["finalizers-inside-bindings"] = bytes(p.out)

    # Listeners and call-funcs registered from a coroutine.
    p = Program().mk("geui.Button").show(1).call(1, "setTouchEnabled", ("bool", True))
    p.coroutine(_body().hook("addTouchEventListener", 1, 0, _body().rm(1)))
    p.coroutine(_body().hook("callFunc", 1, 0, _body().gc())).frames(2).touch(5, 5)
    s["registered-in-a-coroutine"] = bytes(p.out)

    # Loops and allocations past the budgets, inside a handler and at the top.
    p = Program().mk("ge.Node").show(1).hook("scheduleUpdate", 1, 0, _body().spin(15)).frames(2)
    p.hog(63).spin(3).hog(5).gc()
    s["time-and-memory-budgets"] = bytes(p.out)

    # The other paths to the same budgets: a looping message handler, backtracking patterns,
    # the registry and the libraries' tables, engine objects past the game's memory.
    p = Program().mk("ge.Node").show(1).xpcall(_body().spin(15), _body().spin(15))
    for n in range(14):
        p.pattern(n, n)
    for n in range(8):
        p.reach(n)
    p.engine_memory(7).frames(1).gc()
    s["budget-paths"] = bytes(p.out)
    return s
