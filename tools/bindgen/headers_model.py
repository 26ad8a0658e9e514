"""The engine's declarations as the generator sees them, read with libclang: classes with their
bases, and for a catalogue name the public overloads in declaration order with their argument
counts, default arguments and whether they are static."""
import collections
import json
import os
import shlex
import sys

try:
    import clang.cindex as ci
except ImportError:  # an interpreter of its own (a virtualenv) may not see Debian's module
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import clang.cindex as ci
    except ImportError:
        ci = None

Param = collections.namedtuple("Param", "type name has_default")
# subst: the template arguments by parameter name when the overload comes from a class template
# that a bound class derives from ({"Map": type of ge::TMXTiledMap}), else None.
Overload = collections.namedtuple("Overload", "name params required static result const ctor owner subst",
                                  defaults=(None,))


class HeaderError(Exception):
    pass


def available():
    return ci is not None


def qualified_name(cursor):
    parts = []
    c = cursor
    while c is not None and c.kind != ci.CursorKind.TRANSLATION_UNIT:
        if c.spelling:
            parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


def compile_arguments(repo, build_dir=None):
    """The include paths and defines of the script host's sources, from CMake's compilation
    database when a build folder is given, else the repository's own include roots."""
    args = ["-x", "c++", "-std=c++17", "-w"]
    database = os.path.join(build_dir, "compile_commands.json") if build_dir else None
    if database and os.path.exists(database):
        with open(database) as f:
            entries = json.load(f)
        entry = next((e for e in entries if "ge_lua.dir" in e.get("output", e["command"])
                      or "/scripting/lua/" in e["file"]), None)
        if entry:
            # A build folder of another checkout would have the generator read that checkout's
            # headers, whose paths this one's generated sources cannot include.
            source = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
            if not _inside(source, repo):
                raise HeaderError("%s was configured for the sources of another checkout (%s), not %s"
                                  % (build_dir, source, os.path.realpath(repo)))
            words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
            i = 0
            while i < len(words):
                w = words[i]
                if w in ("-I", "-isystem", "-D") and i + 1 < len(words):
                    args += [w, words[i + 1]]
                    i += 2
                    continue
                if w.startswith("-I") or w.startswith("-D"):
                    args.append(w)
                i += 1
            for previous, w in zip([""] + args, args):
                path = w if previous == "-I" else (w[2:] if w.startswith("-I") and len(w) > 2 else None)
                if path and not (_inside(path, repo) or _inside(path, build_dir) or _inside(path, "/usr")):
                    raise HeaderError("%s includes from %s, outside this checkout and its build folder"
                                      % (build_dir, path))
            return args
    engine = os.path.join(repo, "engine")
    args += ["-I" + os.path.join(engine, "scripting", "lua"), "-I" + os.path.join(engine, "editor-support"),
             "-I" + engine, "-I/usr/include/lua5.1"]
    for extra in ("/usr/include/freetype2", "/usr/include/AL", "/usr/include/libpng16", "/usr/include/minizip"):
        args += ["-isystem", extra]
    if build_dir:
        args.append("-I" + os.path.join(build_dir, "engine", "generated"))
    return args


def _inside(path, folder):
    path, folder = os.path.realpath(path), os.path.realpath(folder)
    return path == folder or path.startswith(folder.rstrip(os.sep) + os.sep)


class Headers:
    def __init__(self, repo, headers, build_dir=None):
        if ci is None:
            raise HeaderError("python3-clang-14 is not installed")
        source = "".join('#include "%s"\n' % h for h in headers)
        index = ci.Index.create()
        self.unit = index.parse("bindgen_headers.cpp", args=compile_arguments(repo, build_dir),
                                unsaved_files=[("bindgen_headers.cpp", source)],
                                options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
        errors = [d for d in self.unit.diagnostics if d.severity >= ci.Diagnostic.Error]
        if errors:
            raise HeaderError("the headers do not parse:\n" + "\n".join(str(d) for d in errors[:20]))
        self.engine = os.path.realpath(os.path.join(repo, "engine"))
        self.classes = {}
        # A class's children and bases are read by every lookup on it and on its subclasses;
        # libclang walks them anew on each call, so they are read once a class.
        self._children = {}
        self._bases = {}
        self._collect(self.unit.cursor)

    @staticmethod
    def _cached(table, cursor, make):
        # Keyed by libclang's cursor hash, which two cursors may share: equal cursors only.
        bucket = table.setdefault(cursor.hash, [])
        for known, value in bucket:
            if known == cursor:
                return value
        value = make()
        bucket.append((cursor, value))
        return value

    def children(self, cursor):
        """(children in declaration order, {spelling: [children of that name]}) of cursor."""
        def read():
            listed = list(cursor.get_children())
            by_name = collections.defaultdict(list)
            for child in listed:
                by_name[child.spelling].append(child)
            return listed, by_name
        return self._cached(self._children, cursor, read)

    def _collect(self, cursor):
        for child in cursor.get_children():
            if child.kind == ci.CursorKind.NAMESPACE:
                self._collect(child)
            elif child.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and child.is_definition():
                self.classes.setdefault(qualified_name(child), child)
                self._collect(child)

    def header_of(self, cursor):
        """The engine header that declares cursor, relative to the engine folder; None for others."""
        location = cursor.location.file if cursor is not None else None
        if location is None:
            return None
        path = os.path.realpath(location.name)
        if not path.startswith(self.engine + os.sep):
            return None
        return os.path.relpath(path, self.engine)

    def find_class(self, name):
        return self.classes.get(name)

    def bases(self, cls):
        return [base for base, _ in self.bases_with_arguments(cls)]

    def bases_with_arguments(self, cls, subst=None):
        """[(base cursor, template arguments by parameter name or None)]. A base that is an
        instance of a class template is read from the template itself (libclang shows no members
        of an implicit instance), its parameters bound to the instance's arguments."""
        if subst is None:
            return self._cached(self._bases, cls, lambda: self._read_bases(cls, None))
        return self._read_bases(cls, subst)

    def _read_bases(self, cls, subst):
        out = []
        for child in self.children(cls)[0]:
            if child.kind != ci.CursorKind.CXX_BASE_SPECIFIER:
                continue
            canonical = child.type.get_canonical()
            decl = canonical.get_declaration()
            definition = decl.get_definition() if decl is not None else None
            if definition is None:
                continue
            template = ci.conf.lib.clang_getSpecializedCursorTemplate(definition)
            if template is not None and template.kind == ci.CursorKind.CLASS_TEMPLATE:
                names = [c.spelling for c in template.get_children()
                         if c.kind == ci.CursorKind.TEMPLATE_TYPE_PARAMETER]
                arguments = {}
                for i, param in enumerate(names):
                    if i < canonical.get_num_template_arguments():
                        arg = canonical.get_template_argument_type(i)
                        # An argument that is itself a parameter of the class being read.
                        arguments[param] = (subst or {}).get(arg.spelling, arg)
                out.append((template, arguments))
            else:
                out.append((definition, subst))
        return out

    def derives_from(self, cls, base_name):
        if qualified_name(cls) == base_name:
            return True
        return any(self.derives_from(b, base_name) for b in self.bases(cls))

    def is_abstract(self, cls):
        return cls.is_abstract_record()

    def _overload(self, cursor, owner, ctor=False, subst=None):
        params = []
        for arg in cursor.get_arguments():
            # A default argument is the parameter's expression child (tokens would not do inside a
            # macro, whose extent is its whole definition).
            has_default = any(c.kind.is_expression() for c in arg.get_children())
            params.append(Param(arg.type, arg.spelling, has_default))
        required = 0
        for p in params:
            if p.has_default:
                break
            required += 1
        return Overload(cursor.spelling, params, required, False if ctor else cursor.is_static_method(),
                        None if ctor else cursor.result_type, False if ctor else cursor.is_const_method(),
                        ctor, owner, subst)

    def _is_deleted(self, cursor):
        # Declarations end "= delete" (the extent stops before the semicolon).
        tokens = [t.spelling for t in cursor.get_tokens()]
        return tokens[-2:] == ["=", "delete"]

    def constructors(self, cls):
        """Public constructors other than copy and move, in declaration order; a class without a
        declared one has its implicit default constructor."""
        found, declared = [], False
        name = qualified_name(cls)
        for child in self.children(cls)[0]:
            if child.kind != ci.CursorKind.CONSTRUCTOR:
                continue
            declared = True
            if child.is_copy_constructor() or child.is_move_constructor() or self._is_deleted(child):
                continue
            if child.access_specifier == ci.AccessSpecifier.PUBLIC:
                found.append(self._overload(child, name, ctor=True))
        if not declared:
            found.append(Overload(cls.spelling, [], 0, False, None, False, True, name))
        return found

    def lookup(self, cls, name, subst=None):
        """(overloads, problem): the public overloads of name as C++ finds it on cls (its own
        declarations hide those of its bases), or why there are none. subst binds the parameters
        of cls when it is a class template reached as a base."""
        own, hidden = [], False
        for child in self.children(cls)[1].get(name, ()):
            if child.kind == ci.CursorKind.CXX_METHOD:
                hidden = True
                if child.access_specifier == ci.AccessSpecifier.PUBLIC and not self._is_deleted(child):
                    own.append(self._overload(child, qualified_name(cls), subst=subst))
            elif child.kind == ci.CursorKind.FUNCTION_TEMPLATE:
                hidden = True
            elif child.kind == ci.CursorKind.USING_DECLARATION:
                pass  # brings the base's overloads in beside the class's own
        if own:
            # A const and a non-const overload with the same parameters are one for a script.
            unique, keys = [], set()
            for o in own:
                key = tuple(p.type.spelling for p in o.params)
                if key not in keys:
                    keys.add(key)
                    unique.append(o)
            inherited = []
            if any(c.kind == ci.CursorKind.USING_DECLARATION for c in self.children(cls)[1].get(name, ())):
                for base, arguments in self.bases_with_arguments(cls, subst):
                    more, _ = self.lookup(base, name, arguments)
                    inherited += [o for o in more if tuple(p.type.spelling for p in o.params) not in keys]
            return unique + inherited, None
        if hidden:
            return [], "declares it only as non-public or as a template (in %s)" % qualified_name(cls)
        for base, arguments in self.bases_with_arguments(cls, subst):
            found, problem = self.lookup(base, name, arguments)
            if found or problem:
                return found, problem
        return [], None
