#!/usr/bin/env python3
"""The layer check: every `#include "..."` in engine/ and client/ points down its layer order,
or is listed below with its reason, and the client's classes include each other in no circle
but the listed ones. Prints each offending file and line and exits 1 otherwise.

    tools/check-layers.py [--root DIR]    check the tree at DIR (default: this repository)
    tools/check-layers.py --scan          list every upward include, listed or not

A folder may include its own folder and any folder before it in its order; the client may
include the engine, the engine never the client. Folders below engine/ and client/ that the
order does not name are reported, so a new folder gets its place.
"""
import argparse
import os
import re
import sys

# The engine, bottom up. 2d is laid out by role, the node tree first: sprites are nodes,
# effects draw with sprites, actions drive nodes (a grid or progress action drives an effect),
# labels are sprite batches, menus are labels and actions, and transitions are made of all of
# them. 3d and physics stand above 2d: their nodes and world are made of Node, Scene and
# DrawNode. audio uses only base and could sit anywhere above it.
ENGINE_ORDER = [
    "math", "base", "platform", "renderer",
    "2d/node", "2d/sprites", "2d/effects", "2d/actions", "2d/labels", "2d/menus", "2d/particles",
    "2d/tilemaps", "2d/transitions",
    "3d", "physics", "audio", "network", "ui", "extensions", "editor-support", "core", "plugin",
    "scripting",
]

# The client, bottom up. The screens come in three families: the room's screens, the plaza
# and its pages (which open the room list and the room), and the account screens (the login
# opens the plaza). road drives the whole application headless for the executable.
CLIENT_ORDER = [
    "base", "settings", "net", "web", "runtime", "data", "game", "ui",
    "screens/room", "screens/plaza", "screens/account", "app", "road",
]

# Folders laid out in sub-folders by role: their layers are the sub-folders.
SPLIT_FOLDERS = ("2d", "screens")

# Where a lower layer must reach a higher one, it holds the declaration and the higher layer
# the definition: (declaring file, defining file, reason). The check keeps both files there and
# the definition above the declaration.
DOORS = [
    ("engine/base/Director.h", "engine/core/Director.cpp",
     "every layer asks the director for its scheduler, dispatcher, renderer and window size; "
     "the director itself drives all of them"),
    ("engine/base/Utils.h", "engine/2d/node/UtilsFindChildren.cpp",
     "utils::findChildren searches the node tree"),
    ("engine/base/Utils.h", "engine/core/UtilsCapture.cpp",
     "utils::captureScreen reads the frame through the GL view and the renderer"),
    ("engine/base/FileUtils.h", "engine/platform/FileUtilsLinux.cpp",
     "FileUtils::getInstance makes the platform's file utilities"),
    ("engine/2d/node/Node.h", "engine/physics/NodePhysics.cpp",
     "a node's physics body glue calls PhysicsBody and PhysicsWorld, forward-declared in Node.h"),
    ("engine/2d/node/Scene.h", "engine/physics/ScenePhysics.cpp",
     "a physics scene makes, steps and destroys its PhysicsWorld, forward-declared in Scene.h"),
    ("engine/renderer/RenderEnvironment.h", "engine/core/SceneRenderEnvironment.cpp",
     "culling against the window and the lights come from the running scene; the director "
     "installs the scene's side"),
    ("client/base/IScreenOverlays.h", "client/ui/ScreenOverlaysDefault.cpp",
     "the game layer shows toasts and message boxes through IScreenOverlays::GetDefault, which "
     "the overlay layers in ui answer"),
]
# Doors that are interfaces need no entry: the interface is declared low (IAppSettingsHost in
# settings, IPlazaNotices in data, IGameWindows in game, IPlazaNavigation and IAccountScreens in
# ui, NodeTreeWalk in the engine's base) and the higher layer installs its answer.

# Upward includes that stay, each with its reason: (including file, included file, reason).
ENGINE_ALLOWED = [
    ("engine/2d/node/Node.cpp", "engine/2d/actions/ActionManager.h",
     "a node runs, pauses and stops its actions through the action manager it holds"),
]
CLIENT_ALLOWED = [
]
ENGINE_CAP = 10
CLIENT_CAP = 5

# Include circles in the client that stay: classes (a header and its source are one) that
# include each other, each an owner and its part. Any other circle is reported.
CLIENT_CIRCLES = [
    (("client/net/CClientSocket", "client/net/CSocketThread"),
     "a socket and the thread that connects and polls it"),
    (("client/screens/room/CChatLayer", "client/screens/room/CRoomLayer"),
     "the room and its chat dialog, which tells the room it closed"),
]

# Still to remove: upward includes a change has to leave behind for a while (none today). Not
# counted against the cap; each one removed goes off this list too.
CLIENT_STILL_TO_REMOVE = [
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
# Include roots after the includer's own folder, as the libraries declare them.
INCLUDE_ROOTS = ["engine", "", "engine/plugin", "engine/scripting/lua", "engine/editor-support"]


def layer_of(rel):
    """(part, folder, rank) of a repository-relative path; None outside engine/ and client/
    folders. rank is None for a folder the order does not name."""
    parts = rel.split("/")
    if len(parts) < 3 or parts[0] not in ("engine", "client"):
        return None
    order = ENGINE_ORDER if parts[0] == "engine" else CLIENT_ORDER
    folder = parts[1]
    if folder in SPLIT_FOLDERS and len(parts) > 3:
        folder = "%s/%s" % (parts[1], parts[2])
    rank = order.index(folder) if folder in order else None
    return parts[0], folder, rank


def resolve(files, including, name):
    """The file of the tree an include names, or None for headers elsewhere (system,
    third-party, generated): only files of engine/ and client/ have a layer."""
    for base in [os.path.dirname(including)] + INCLUDE_ROOTS:
        rel = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if rel in files:
            return rel
    return None


def sources(root):
    for part in ("engine", "client"):
        for folder, dirs, files in os.walk(os.path.join(root, part)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def scan(root):
    """([(file, line, included file, why)] for every include against the order, [folders the
    order does not place])."""
    found, unplaced = [], set()
    files = set(sources(root))
    for rel in sorted(files):
        src = layer_of(rel)
        if src is None:
            continue
        if src[2] is None:
            unplaced.add("%s/%s" % src[:2])
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                target = resolve(files, rel, m.group(1)) if m else None
                dst = layer_of(target) if target else None
                if dst is None or dst[:2] == src[:2]:
                    continue
                if src[0] == "engine" and dst[0] == "client":
                    found.append((rel, number, target, "the engine includes the client"))
                elif src[0] == dst[0] and dst[2] is not None and dst[2] > src[2]:
                    found.append((rel, number, target, "%s includes %s, above it" % (src[1], dst[1])))
    return found, sorted(unplaced)


def circles(root):
    """The include circles among the client's classes, each a sorted tuple of classes (a path
    without its suffix), found as the strongly connected parts of the include graph."""
    files = set(sources(root))
    unit = lambda rel: os.path.splitext(rel)[0]
    graph = {}
    for rel in sorted(files):
        if not rel.startswith("client/"):
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for text in f:
                m = INCLUDE.match(text)
                target = resolve(files, rel, m.group(1)) if m else None
                if target and target.startswith("client/") and unit(target) != unit(rel):
                    graph.setdefault(unit(rel), set()).add(unit(target))
    # Tarjan's algorithm, without recursion.
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    found.append(tuple(sorted(part)))
    return sorted(found)


def check(root, engine_allowed, client_allowed, still_to_remove, doors, engine_cap, client_cap,
          allowed_circles=()):
    """Every problem as a printable line; none when the tree keeps its order."""
    problems = []
    listed_circles = {tuple(sorted(classes)): reason for classes, reason in allowed_circles}
    present = set(circles(root))
    for circle in sorted(present):
        if circle not in listed_circles:
            problems.append("include circle: %s include each other; break it with an interface" %
                            ", ".join(circle))
        elif not listed_circles[circle].strip():
            problems.append("include circle %s: a listed circle needs its reason" % ", ".join(circle))
    for circle in sorted(set(listed_circles) - present):
        problems.append("include circle %s is gone; take it off the list" % ", ".join(circle))
    found, unplaced = scan(root)
    for folder in unplaced:
        problems.append("%s: a folder the layer order does not place" % folder)
    listed = {(e[0], e[1]) for e in engine_allowed + client_allowed + still_to_remove}
    used = set()
    for rel, number, target, why in found:
        if (rel, target) in listed:
            used.add((rel, target))
        else:
            problems.append("%s:%d: #include of %s: %s" % (rel, number, target, why))
    for key in sorted(listed - used):
        problems.append("%s: no longer includes %s upwards; take it off the list" % key)
    for name, entries, cap in (("engine", engine_allowed, engine_cap), ("client", client_allowed, client_cap)):
        if len(entries) > cap:
            problems.append("%d upward includes listed for the %s, more than %d" % (len(entries), name, cap))
        for entry in entries:
            if len(entry) < 3 or not entry[2].strip():
                problems.append("%s -> %s: a listed upward include needs its reason" % entry[:2])
    for declaring, defining, reason in doors:
        missing = [p for p in (declaring, defining) if not os.path.isfile(os.path.join(root, p))]
        for path in missing:
            problems.append("door %s -> %s: %s is missing" % (declaring, defining, path))
        low, high = layer_of(declaring), layer_of(defining)
        if not missing and (low is None or high is None or low[0] != high[0] or low[2] is None or
                            high[2] is None or high[2] <= low[2]):
            problems.append("door %s -> %s: the definition is not above the declaration" % (declaring, defining))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--scan", action="store_true")
    args = parser.parse_args(argv)
    if args.scan:
        found, unplaced = scan(args.root)
        for rel, number, target, why in found:
            print("%s:%d: %s (%s)" % (rel, number, target, why))
        for folder in unplaced:
            print("%s: not placed in the order" % folder)
        print("%d upward includes" % len(found))
        return 0
    problems = check(args.root, ENGINE_ALLOWED, CLIENT_ALLOWED, CLIENT_STILL_TO_REMOVE, DOORS,
                     ENGINE_CAP, CLIENT_CAP, CLIENT_CIRCLES)
    for line in problems:
        print(line)
    if CLIENT_STILL_TO_REMOVE:
        print("layers: %d client includes still to remove" % len(CLIENT_STILL_TO_REMOVE))
    if problems:
        print("layers: %d problems" % len(problems))
        return 1
    print("layers: the engine and the client keep their order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
