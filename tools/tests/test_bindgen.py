"""The script binding generator: the catalogue's counts, the hand-written calls' table against
the catalogue and the hand-written registrations, name lookup on small headers (overload order,
defaults, hiding, static), the names and types it must report, and that the committed sources
are what it writes today (which needs python3-clang-14: without it those tests fail)."""
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BINDGEN = os.path.join(TOOLS, "bindgen")
sys.path.insert(0, BINDGEN)

import catalogue  # noqa: E402
import headers_model  # noqa: E402

CLANG = headers_model.available()


class NeedsTheGenerator(unittest.TestCase):
    """What only the generator can check fails, rather than skips, where it cannot run: a check
    that passes without comparing anything would hide stale bindings."""

    @classmethod
    def setUpClass(cls):
        if not CLANG:
            raise AssertionError("python3-clang-14 is not installed (tools/install-deps.sh installs it); "
                                 "the generator cannot run")
LUA_SOURCES = os.path.join(TOOLS, "..", "engine", "scripting", "lua")


def hand_registrations():
    """{(luaType, name): [binding body, ...]} of what engine/scripting/lua registers by hand:
    luaExtendClass lists (the type as a literal or a constant of the file) and fields
    (tolua_variable inside a tolua_beginmodule of the class's short name)."""
    sources = {}
    for path in glob.glob(os.path.join(LUA_SOURCES, "*.cpp")):
        with open(path, encoding="utf-8") as f:
            sources[path] = f.read()
    constant = re.compile(r'constexpr const char\* (k\w+) = "([^"]+)"')
    everywhere = dict(m for text in sources.values() for m in constant.findall(text))
    bodies = {}
    for text in sources.values():
        for m in re.finditer(r"^(?:static )?int (\w+)\(lua_State\* ?\w*\) *\{", text, re.M):
            end, depth = m.end(), 1
            while depth and end < len(text):
                depth += {"{": 1, "}": -1}.get(text[end], 0)
                end += 1
            bodies.setdefault(m.group(1), text[m.end():end])
    found = collections.defaultdict(list)
    for text in sources.values():
        local = dict(constant.findall(text))
        for m in re.finditer(r"luaExtendClass\(\s*L,\s*([^,]+),\s*\{(.*?)\}\s*\)", text, re.S):
            named = m.group(1).strip()
            key = named.split("::")[-1]
            lua_type = named.strip('"') if named.startswith('"') else local.get(key, everywhere.get(key))
            for name, function in re.findall(r'\{\s*"([^"]+)",\s*([\w:<>]+)\s*\}', m.group(2)):
                found[(lua_type, name)].append(bodies.get(function.split("::")[-1].split("<")[0], ""))
        for module, block in re.findall(r'tolua_beginmodule\(L, "(\w+)"\);(.*?)tolua_endmodule', text, re.S):
            for name in re.findall(r'tolua_variable\(L, "(\w+)"', block):
                found[(module, name + "(field)")].append("")
    return found


class HandCallsTest(unittest.TestCase):
    """Every hand-added name of the catalogue has its call in hand.txt, from which the script
    reference gives its arguments and result, and the table cannot drift from the bindings."""

    @classmethod
    def setUpClass(cls):
        cls.rows = catalogue.load()
        cls.hand = catalogue.load_hand()

    def test_every_hand_added_name_has_its_call_and_no_other(self):
        names = [(r.lua_type, h) for r in self.rows for h in r.hand]
        self.assertEqual(sorted(self.hand), sorted(names))
        for (lua_type, name), call in self.hand.items():
            with self.subTest(lua_type=lua_type, name=name):
                # A call on the class table for what the catalogue's registration makes static.
                self.assertEqual(call.call.split(":")[-1].split(".")[-1], name.replace("(field)", ""))

    def test_each_call_is_registered_by_hand_with_a_count_its_forms_take(self):
        registered = hand_registrations()
        for (lua_type, name), call in self.hand.items():
            with self.subTest(lua_type=lua_type, name=name):
                if call.forms == "field":
                    self.assertIn((lua_type.split(".", 1)[1], name), registered)
                    continue
                self.assertIn((lua_type, name), registered)
                counts = catalogue.form_counts(call.forms)
                for body in registered[(lua_type, name)]:
                    # Exact counts it tests and the count its count error says it expects.
                    told = re.findall(r"argc [!=]= (\d+)", body) + re.findall(r"argc, (\d+)\)", body)
                    for count in told:
                        self.assertIn(int(count), counts, "%s:%s takes %s arguments" % (lua_type, name, count))

    def test_malformed_lines_are_refused_with_their_line(self):
        for text, says in [
            ("ge.Node obj:a | (x: number)", "expected 'luaType call | forms | result'"),
            ("ge.Node obj.a | (x: number) | number", "a field's forms are 'field'"),
            ("ge.Node obj:a | x: number | nothing", "each form is an argument list"),
            ("ge.Node ge.Sprite:a | () | nothing", "neither obj:name"),
            ("ge.Node obj:a | () | nothing\nge.Node ge.Node:a | () | nothing", "hand.txt:2: ge.Node a listed twice"),
        ]:
            with self.subTest(text=text):
                with self.assertRaises(catalogue.CatalogueError) as raised:
                    catalogue.parse_hand(text)
                self.assertIn(says, str(raised.exception))

    def test_form_counts_follow_optional_and_repeated_arguments(self):
        cases = [
            (["()"], {0}),
            (["(points: table of tables {x, y}, count: number)"], {2}),
            (["(handler: function, [multiTouches: boolean, priority: number])"], {1, 2, 3}),
            (["()", "(normal: string, selected: string, [disabled: string])"], {0, 2, 3}),
            (["(count: number, ...)"], set(range(1, 12))),
        ]
        for forms, counts in cases:
            with self.subTest(forms=forms):
                self.assertEqual(catalogue.form_counts(forms), counts)


def generated_classes():
    """[(file's registration, luaType, luaBase or None, [name, ...])] of every class the
    committed generated sources register; a file's registration is its name's part after
    "Lua" (LuaExperimentalVideoClasses1.cpp: experimental_video)."""
    found = []
    for path in sorted(glob.glob(os.path.join(LUA_SOURCES, "generated", "*.cpp"))):
        part = re.match(r"Lua(\w+?)(?:Classes\d+|Module)\.cpp$", os.path.basename(path)).group(1)
        registration = re.sub(r"(?<!^)([A-Z])", r"_\1", part).lower()
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in re.finditer(r'luaRegisterClass<[^>]*>\(L, "\w+", "([\w.]+)", (nullptr|"([\w.]+)"), \{(.*?)\n    \}',
                             text, re.S):
            found.append((registration, m.group(1), m.group(3), re.findall(r'\{"(\w+)", ', m.group(4))))
    return found


def generated_registrations():
    """{luaType: [name, ...]} of what the committed generated sources register."""
    return {lua_type: names for _, lua_type, _, names in generated_classes()}


class CatalogueCountsTest(unittest.TestCase):
    """Every figure is the generated sources': the classes each registration registers, with
    their bases and functions, row by row, so binding one more class or method changes no
    number here."""

    @classmethod
    def setUpClass(cls):
        cls.rows = catalogue.load()
        cls.generated = generated_classes()

    def test_every_row_is_what_the_generated_sources_register(self):
        registered = generated_registrations()
        self.assertEqual(len(registered), len(self.generated), "a class registered twice")
        self.assertEqual(set(registered), {r.lua_type for r in self.rows})
        for row in self.rows:
            self.assertEqual(sorted(registered[row.lua_type]), sorted(row.generated), row.lua_type)

    def test_every_registration_registers_its_rows_with_their_bases(self):
        by_registration = collections.defaultdict(set)
        bases = {}
        for registration, lua_type, base, _ in self.generated:
            by_registration[registration].add(lua_type)
            bases[lua_type] = base
        for reg in catalogue.REGISTRATIONS:
            rows = {r.lua_type for r in self.rows if r.registration == reg}
            self.assertEqual(by_registration.get(reg, set()), rows, reg)
            modules = {catalogue.module_of(r) for r in self.rows if r.registration == reg}
            self.assertLessEqual(len(modules), 1, reg)
        self.assertEqual(set(by_registration) - set(catalogue.REGISTRATIONS), set())
        for row in self.rows:
            self.assertEqual(bases[row.lua_type], row.lua_base, row.lua_type)

    def test_every_row_has_a_line_of_the_headers(self):
        with open(os.path.join(TOOLS, "bindgen", "headers.txt"), encoding="utf-8") as f:
            lines = {line.split()[0] for line in f if line.strip() and not line.startswith("#")}
        # A row is parsed with its group's line or a line of its own (enabled ahead of it).
        for row in self.rows:
            self.assertTrue(row.group in lines or row.lua_type in lines, row.lua_type)

    def test_shape_of_the_catalogue(self):
        # Every Lua base is a row of its own, and ges.ProcessBase, the studio base, has no
        # functions of its own.
        known = {r.lua_type for r in self.rows}
        self.assertEqual({r.lua_type for r in self.rows if r.lua_base and r.lua_base not in known}, set())
        self.assertEqual([r.generated for r in self.rows if r.lua_type == "ges.ProcessBase"], [[]])

    def test_malformed_lines_are_refused_with_their_line(self):
        cases = [
            ("core core ge.A ge::A - : a", "expected"),
            ("core nowhere ge.A ge::A - : a |", "unknown registration"),
            ("core core A ge::A - : a |", "no module"),
            ("core core ge.A ge::A - : a a |", "listed twice"),
            ("core core ge.A ge::A - : |\ncore core ge.A ge::A - : |", "listed twice"),
            ("core ge.A ge::A - : |", "five fields"),
        ]
        for text, message in cases:
            with self.assertRaises(catalogue.CatalogueError) as caught:
                catalogue.parse(text, "t.txt")
            self.assertIn(message, str(caught.exception), text)
            self.assertIn("t.txt:", str(caught.exception))


class BuildFolderTest(unittest.TestCase):
    """A build folder's flags are only taken when it was configured for this checkout."""

    REPO = os.path.dirname(os.path.dirname(TOOLS if os.path.isabs(TOOLS) else os.path.abspath(TOOLS)))

    def flags_of(self, source, includes):
        with tempfile.TemporaryDirectory() as build:
            command = "c++ %s -DX=1 -o x.o -c %s" % (" ".join("-I" + i for i in includes), source)
            with open(os.path.join(build, "compile_commands.json"), "w") as f:
                f.write('[{"directory": "%s", "command": "%s", "file": "%s"}]' % (build, command, source))
            return headers_model.compile_arguments(self.REPO, build), build

    def test_another_checkouts_build_folder_is_refused(self):
        lua = os.path.join(self.REPO, "engine", "scripting", "lua")
        other = tempfile.gettempdir() + "/other-checkout"
        cases = [
            (other + "/engine/scripting/lua/generated/LuaCoreModule.cpp", [lua], "another checkout"),
            (lua + "/generated/LuaCoreModule.cpp", [other + "/engine", lua], "outside this checkout"),
        ]
        for source, includes, message in cases:
            with self.assertRaises(headers_model.HeaderError) as caught:
                self.flags_of(source, includes)
            self.assertIn(message, str(caught.exception), source)

    def test_this_checkouts_build_folder_gives_its_flags(self):
        lua = os.path.join(self.REPO, "engine", "scripting", "lua")
        args, _ = self.flags_of(lua + "/generated/LuaCoreModule.cpp", [lua, "/usr/include/lua5.1"])
        self.assertIn("-I" + lua, args)
        self.assertIn("-DX=1", args)


FIXTURE = """
#pragma once
#include <functional>
#include <string>
namespace ge {
class Ref { public: virtual ~Ref() {} void retain(); int getReferenceCount() const; };
class Base : public Ref {
public:
    void setName(const std::string& name);
    void tick(float dt);
    virtual void draw();
protected:
    void secret();
};
class Thing : public Base {
public:
    Thing();
    static Thing* create();
    static Thing* create(int size, bool fill = true);
    void add(Thing* child);
    void add(Thing* child, int z);
    void add(Thing* child, int z, const std::string& name);
    void resize(int w, int h = 2, float scale = 1);
    void draw() override;
    const std::string& getLabel() const;
    std::string& getLabel();
    void onDone(const std::function<void()>& callback);
    bool save(const std::string& name, bool rgba = true, const std::function<void()>& done = nullptr);
    bool save(const std::string& name, int format, const std::function<void()>& done = nullptr);
    void secret();
    void takes(std::wstring text);
private:
    void tick(float dt, int n);
};
template <class T> class Vector { T first; };
template <class K, class V> class Map { K key; V value; };
class Piece : public Ref {};
// Members of a class template reached as a base, named by its parameters.
template <class Self, class Part>
class Maker : public Base {
public:
    static Self* make(const std::string& name) { return nullptr; }
    Part* part(int index) const { return nullptr; }
};
class Kit : public Maker<Kit, Piece> {
public:
    void setParts(const Vector<Piece*>& parts);
    const Map<std::string, Piece*>& getPieces() const;
    void setPieces(const Map<std::string, Piece*>& pieces);
};
// A class of a macro family: the "= default" of its constructor is no default argument.
#define GE_FIXTURE_CLASS(Name) \
    class Name : public Ref { public: static Name* create(Thing* t, float rate = 0.5f); protected: Name() = default; };
GE_FIXTURE_CLASS(Made)
// A plain class: scripts hold its objects as bare user objects.
class Link { public: virtual ~Link() {} void join(Link* other, bool firm = true); };
}
"""


class LookupTest(NeedsTheGenerator):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        import bindgen
        import typemap
        cls.bindgen, cls.typemap = bindgen, typemap
        cls.tmp = tempfile.TemporaryDirectory()
        os.makedirs(os.path.join(cls.tmp.name, "engine", "fixture"))
        with open(os.path.join(cls.tmp.name, "engine", "fixture", "Thing.h"), "w") as f:
            f.write(FIXTURE)
        cls.headers = headers_model.Headers(cls.tmp.name, ["fixture/Thing.h"])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def bind(self, names):
        row = catalogue.parse("core core ge.Thing ge::Thing ge.Ref : %s |\ncore core ge.Ref ge::Ref - : |" % names)[0]
        types = self.typemap.TypeMap(self.headers, {"ge::Thing": ("ge.Thing",), "ge::Ref": ("ge.Ref",)})
        classes, problems = self.bindgen.bind([row, catalogue.parse("core core ge.Ref ge::Ref - : |")[0]],
                                              self.headers, types)
        return {f.name: f for f in classes[0].functions}, problems

    def test_overloads_keep_declaration_order_counts_and_static(self):
        functions, problems = self.bind("add create resize getLabel new")
        self.assertEqual(problems, [])
        add = functions["add"]
        self.assertFalse(add.static)
        self.assertEqual([(len(b.overload.params), b.overload.required) for b in add.overloads],
                         [(1, 1), (2, 2), (3, 3)])
        self.assertEqual([b.params[-1].kind for b in add.overloads], ["object", "value", "value"])
        create = functions["create"]
        self.assertTrue(create.static)
        self.assertEqual([(len(b.overload.params), b.overload.required) for b in create.overloads], [(0, 0), (2, 1)])
        self.assertEqual(create.overloads[0].result.lua_type, "ge.Thing")
        resize = functions["resize"].overloads
        self.assertEqual((len(resize), resize[0].overload.required, len(resize[0].overload.params)), (1, 1, 3))
        # A const and a non-const form with the same parameters are one overload.
        self.assertEqual(len(functions["getLabel"].overloads), 1)
        self.assertTrue(functions["new"].overloads[0].overload.ctor)

    def test_own_declarations_hide_the_bases_and_bases_are_searched_next(self):
        functions, problems = self.bind("setName retain draw tick")
        self.assertEqual(problems, ["ge.Thing.tick: ge::Thing declares it only as non-public or as a template (in ge::Thing)"])
        self.assertEqual(functions["setName"].overloads[0].overload.owner, "ge::Base")
        self.assertEqual(functions["retain"].overloads[0].overload.owner, "ge::Ref")
        self.assertEqual(functions["draw"].overloads[0].overload.owner, "ge::Thing")

    def bind_row(self, line, lua_types):
        rows = catalogue.parse(line + "\ncore core ge.Ref ge::Ref - : |")
        types = self.typemap.TypeMap(self.headers, dict(lua_types, **{"ge::Ref": ("ge.Ref",)}))
        classes, problems = self.bindgen.bind(rows[:1], self.headers, types, rows)
        return {f.name: f for f in classes[0].functions}, problems, classes[0]

    def test_a_template_base_binds_with_its_arguments_and_macro_classes_keep_their_defaults(self):
        functions, problems, _ = self.bind_row(
            "core core ge.Kit ge::Kit ge.Ref : make part setParts setName getPieces setPieces |",
            {"ge::Kit": ("ge.Kit",), "ge::Piece": ("ge.Piece",)})
        self.assertEqual(problems, [])
        self.assertTrue(functions["make"].static)
        self.assertEqual(functions["make"].overloads[0].result.lua_type, "ge.Kit")
        self.assertEqual(functions["part"].overloads[0].result.lua_type, "ge.Piece")
        self.assertEqual(functions["setName"].overloads[0].overload.owner, "ge::Base")
        parts = functions["setParts"].overloads[0].params[0]
        self.assertEqual((parts.kind, parts.lua_type), ("vector", "ge.Piece"))
        self.assertIn('luaval_to_ccvector(L, {lo}, "ge.Piece"', parts.convert)
        # A map of objects by name is pushed as a table; scripts cannot give one.
        pieces = functions["getPieces"].overloads[0]
        self.assertEqual((pieces.result.kind, pieces.unbindable), ("map", False))
        self.assertIn("ccmap_string_key_to_luaval", pieces.result.push)
        self.assertTrue(functions["setPieces"].overloads[0].unbindable)
        functions, problems, _ = self.bind_row("core core ge.Made ge::Made ge.Ref : create |", {"ge::Made": ("ge.Made",)})
        self.assertEqual(problems, [])
        create = functions["create"].overloads[0].overload
        self.assertEqual((len(create.params), create.required), (2, 1))

    def test_objects_of_a_plain_class_are_given_and_taken_as_bare_user_objects(self):
        import emit
        rows = catalogue.parse("core core ge.Link ge::Link - : join |\ncore core ge.Ref ge::Ref - : |")
        types = self.typemap.TypeMap(self.headers, {"ge::Link": ("ge.Link",), "ge::Ref": ("ge.Ref",)})
        classes, problems = self.bindgen.bind(rows[:1], self.headers, types, rows)
        self.assertEqual(problems, [])
        join = {f.name: f for f in classes[0].functions}["join"]
        self.assertEqual([(p.kind, p.lua_type) for p in join.overloads[0].params],
                         [("native", "ge.Link"), ("value", None)])
        _, source = emit.function_source(classes[0], join)
        self.assertIn('luaval_to_native<ge::Link>(L, 2, "ge.Link", &arg0, "ge.Link:join")', source)
        self.assertIn('static_cast<ge::Link*>(ge::luaSelfPointer(L, "ge.Link", "lua_ge_Link_join"))', source)

    def test_trailing_defaults_without_a_conversion_keep_their_defaults(self):
        import emit
        functions, problems = self.bind("save")
        self.assertEqual(problems, [])
        save = functions["save"]
        self.assertEqual([(b.unbindable, b.overload.required, b.count) for b in save.overloads],
                         [(False, 1, 2), (False, 2, 2)])
        _, source = emit.function_source(self.bind_row("core core ge.Thing ge::Thing ge.Ref : save |",
                                                       {"ge::Thing": ("ge.Thing",)})[2], save)
        self.assertIn("self->save(arg0);", source)
        self.assertIn("self->save(arg0, arg1);", source)
        self.assertNotIn("if (argc == 3)", source)
        self.assertIn('luaErrorArgumentCount(L, "ge.Thing:save", argc, 2)', source)

    def test_new_reports_a_wrong_count_in_the_static_form(self):
        import emit
        functions, _ = self.bind("new")
        cls = self.bind_row("core core ge.Thing ge::Thing ge.Ref : new |", {"ge::Thing": ("ge.Thing",)})[2]
        _, source = emit.function_source(cls, functions["new"])
        self.assertIn('luaErrorArgumentCountStatic(L, "ge.Thing:Thing", argc, 0)', source)

    def test_a_failed_read_is_recorded_with_what_the_script_should_have_given(self):
        import emit
        cls = self.bind_row("core core ge.Thing ge::Thing ge.Ref : add resize |", {"ge::Thing": ("ge.Thing",)})[2]
        functions = {f.name: f for f in cls.functions}
        _, add = emit.function_source(cls, functions["add"])
        self.assertIn('ge::luaArgumentRead(luaval_to_object<ge::Thing>(L, 2, "ge.Thing", &arg0, "ge.Thing:add"), '
                      'L, 2, "ge.Thing")', add)
        self.assertIn('ge::luaArgumentRead(luaval_to_std_string(L, 4, &arg2, "ge.Thing:add"), L, 4, "string")', add)
        _, resize = emit.function_source(cls, functions["resize"])
        self.assertIn('L, 2, "number")', resize)
        self.assertIn('(argc <= 2 || ge::luaArgumentRead(luaval_to_number(L, 4, &arg2, "ge.Thing:resize"), L, 4, '
                      '"number"))', resize)

    def test_the_reference_lists_each_form_with_its_arguments_and_result(self):
        import reference
        cls = self.bind_row("core core ge.Thing ge::Thing ge.Ref : add create resize onDone new | extra",
                            {"ge::Thing": ("ge.Thing",)})[2]
        text = "\n".join(reference.class_section(cls))
        self.assertIn("## ge.Thing", text)
        self.assertIn("Base: `ge.Ref`. Engine class: `ge::Thing`.", text)
        self.assertIn("| `obj:add` | (child: ge.Thing)<br>(child: ge.Thing, z: number)<br>"
                      "(child: ge.Thing, z: number, name: string) | nothing |", text)
        self.assertIn("| `ge.Thing:create` | ()<br>(size: number, [fill: boolean]) | ge.Thing or nil |", text)
        self.assertIn("| `obj:resize` | (w: number, [h: number, scale: number]) | nothing |", text)
        self.assertIn("| `obj:onDone` | refused: no script conversion for its arguments | - |", text)
        self.assertIn("| `ge.Thing:new` | () | ge.Thing (new) |", text)
        # Without its line in the table it is only named.
        self.assertIn("| `extra` (hand-written) | - | - |", text)
        hand = {"extra": catalogue.HandCall("ge.Thing", "extra", "obj:extra", ["(a: number)", "()"], "boolean", 1)}
        text = "\n".join(reference.class_section(cls, hand))
        self.assertIn("| `obj:extra` (hand-written) | (a: number)<br>() | boolean |", text)
        # Rows stay in name order with the hand-written one among them.
        names = [c.split(":")[-1] for c in re.findall(r"^\| `([^`]+)`", text, re.M)]
        self.assertEqual(names, ["add", "create", "extra", "new", "onDone", "resize"])

    def test_missing_names_and_unmapped_types_are_reported_not_skipped(self):
        functions, problems = self.bind("noSuchThing takes onDone")
        self.assertEqual(problems, ["ge.Thing.noSuchThing: ge::Thing has no such name",
                                    "ge.Thing.takes: type std::wstring is not in the type map"])
        # A function object has no conversion: bound, but always refused.
        self.assertTrue(functions["onDone"].overloads[0].unbindable)
        self.assertNotIn("takes", functions)


class CommittedSourcesTest(NeedsTheGenerator):
    def test_rows_enabled_ahead_of_their_group_are_generated_and_others_pending(self):
        import bindgen
        enabled = bindgen.enabled_groups()
        rows = catalogue.load()
        alone = [e for e in enabled if "." in e]
        self.assertTrue(alone)
        for lua_type in alone:
            row = next(r for r in rows if r.lua_type == lua_type)
            self.assertNotIn(row.group, enabled)
        with open(bindgen.PENDING, encoding="utf-8") as f:
            pending = {line.split()[1] for line in f if not line.startswith("#")}
        self.assertFalse(pending & set(alone))
        self.assertEqual(len(pending), sum(not bindgen.is_enabled(r, enabled) for r in rows))

    def test_the_enabled_group_lacks_nothing_when_its_headers_are_found_by_class_name(self):
        import bindgen
        self.assertEqual(bindgen.survey(bindgen.enabled_groups()), [])

    def test_regenerating_gives_the_committed_sources(self):
        result = subprocess.run([sys.executable, os.path.join(BINDGEN, "bindgen.py"), "--check"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
