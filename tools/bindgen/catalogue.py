"""Reads the script API table (catalogue.txt): one class per line with its group, registration,
Lua type, engine class, Lua base, generated names and hand-added names."""
import collections
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.join(HERE, "catalogue.txt")
HAND = os.path.join(HERE, "hand.txt")

# The generated registrations, each with its module part of the binding names ("lua_ge_" +
# part + class + "_" + method) and the name of its registration function.
REGISTRATIONS = collections.OrderedDict([
    ("core", ("", "registerGeneratedCoreModule")),
    ("experimental", ("experimental_", "registerGeneratedTileMapModule")),
    ("physics", ("physics_", "registerGeneratedPhysicsModule")),
    ("labels", ("", "registerGeneratedLabelModule")),
    ("sound", ("sound_", "registerGeneratedSoundModule")),
    ("builder", ("builder_", "registerGeneratedBuilderModule")),
    ("studio", ("studio_", "registerGeneratedStudioModule")),
    ("studioloader", ("studioloader_", "registerGeneratedStudioLoaderModule")),
    ("ui", ("ui_", "registerGeneratedUiModule")),
    ("experimental_video", ("experimental_video_", "registerGeneratedVideoPlayerModule")),
    ("extension", ("extension_", "registerGeneratedExtensionModule")),
    ("spine", ("spine_", "registerGeneratedSpineModule")),
    ("3d", ("3d_", "registerGeneratedModule3D")),
    ("audioengine", ("audioengine_", "registerGeneratedAudioEngineModule")),
])

Row = collections.namedtuple("Row", "group registration lua_type engine_class lua_base generated hand line")
# A hand-written binding as scripts call it (hand.txt): the call ("obj:name", "Type:name" or
# "obj.name"), its argument lists ("field" for a field) and its result.
HandCall = collections.namedtuple("HandCall", "lua_type name call forms result line")


class CatalogueError(Exception):
    pass


def parse(text, source="catalogue.txt"):
    rows = []
    seen = set()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = "%s:%d" % (source, number)
        if " : " not in line + " " or "|" not in line:
            raise CatalogueError("%s: expected 'group registration type class base : names | names'" % where)
        head, rest = (line + " ").split(" : ", 1)
        generated_text, hand_text = rest.split("|", 1)
        fields = head.split()
        if len(fields) != 5:
            raise CatalogueError("%s: expected five fields before ':'" % where)
        group, registration, lua_type, engine_class, lua_base = fields
        if registration not in REGISTRATIONS:
            raise CatalogueError("%s: unknown registration %r" % (where, registration))
        if "." not in lua_type:
            raise CatalogueError("%s: Lua type %r has no module" % (where, lua_type))
        if lua_type in seen:
            raise CatalogueError("%s: %s listed twice" % (where, lua_type))
        seen.add(lua_type)
        generated = generated_text.split()
        if len(set(generated)) != len(generated):
            raise CatalogueError("%s: a generated name is listed twice" % where)
        rows.append(Row(group, registration, lua_type, engine_class,
                        None if lua_base == "-" else lua_base, generated, hand_text.split(), number))
    return rows


def parse_hand(text, source="hand.txt"):
    """{(luaType, hand-added name): HandCall}; a field's name carries "(field)" as in the catalogue."""
    calls = collections.OrderedDict()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = "%s:%d" % (source, number)
        parts = [p.strip() for p in line.split(" | ")]
        if len(parts) != 3 or len(parts[0].split()) != 2 or not all(parts):
            raise CatalogueError("%s: expected 'luaType call | forms | result'" % where)
        (lua_type, call), forms, result = parts[0].split(), parts[1], parts[2]
        if call.startswith("obj."):
            if forms != "field":
                raise CatalogueError("%s: a field's forms are 'field'" % where)
            name = call[4:] + "(field)"
        elif call.startswith("obj:") or call.startswith(lua_type + ":"):
            name = call.split(":", 1)[1]
            forms = [f.strip() for f in forms.split(" ; ")]
            if not all(f.startswith("(") and f.endswith(")") for f in forms):
                raise CatalogueError("%s: each form is an argument list in parentheses" % where)
        else:
            raise CatalogueError("%s: call %r is neither obj:name, %s:name nor obj.name" % (where, call, lua_type))
        if (lua_type, name) in calls:
            raise CatalogueError("%s: %s %s listed twice" % (where, lua_type, name))
        calls[(lua_type, name)] = HandCall(lua_type, name, call, forms, result, number)
    return calls


def load_hand(path=HAND):
    with open(path, encoding="utf-8") as f:
        return parse_hand(f.read(), path)


def _arguments(text):
    """The arguments of a form's text, split at the commas outside braces."""
    args, depth, current = [], 0, ""
    for ch in text:
        depth += {"{": 1, "}": -1}.get(ch, 0)
        if ch == "," and depth == 0:
            args.append(current.strip())
            current = ""
        else:
            current += ch
    args.append(current.strip())
    return [a for a in args if a]


def form_counts(forms):
    """The argument counts a script may give for these forms ("..." adds up to ten more)."""
    counts = set()
    for form in forms:
        inner = form[1:-1]
        required, _, optional = inner.partition("[")
        need = [a for a in _arguments(required) if a != "..."]
        extra = [a for a in _arguments(optional.rstrip("]")) if a.strip(" ]") != "..."]
        more = 10 if "..." in inner else 0
        counts.update(range(len(need), len(need) + len(extra) + more + 1))
    return counts


def load(path=CATALOGUE):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)


def module_of(row):
    return row.lua_type.split(".", 1)[0]


def short_name(row):
    return row.lua_type.split(".", 1)[1]


def is_field(hand_name):
    return hand_name.endswith("(field)")


def counts(rows, key):
    """{key value: (classes, generated functions, hand-added names)}."""
    out = collections.OrderedDict()
    for row in rows:
        classes, functions, hand = out.get(getattr(row, key), (0, 0, 0))
        out[getattr(row, key)] = (classes + 1, functions + len(row.generated), hand + len(row.hand))
    return out
