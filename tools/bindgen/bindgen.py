#!/usr/bin/env python3
"""The script binding generator: reads the catalogue, resolves every name of the enabled groups
on the engine's headers (libclang) and writes the binding sources under
engine/scripting/lua/generated, and the per-class script reference docs/script-classes.md. Names the headers lack and types the type map lacks are
reported and stop it; nothing is skipped silently.

  bindgen.py [--build-dir DIR]          regenerate (flags from DIR/compile_commands.json)
  bindgen.py --check [--build-dir DIR]  regenerate in memory and compare with the committed files
  bindgen.py --survey GROUP...          what those groups (or rows, by Lua type) still lack in the
                                        headers (writes nothing)
"""
import argparse
import collections
import os
import re
import sys

import catalogue
import emit
import reference
import headers_model as hm
import typemap as tm

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
OUTPUT = os.path.join(REPO, "engine", "scripting", "lua", "generated")
PENDING = os.path.join(HERE, "pending.txt")
REFERENCE = os.path.join(REPO, "docs", "script-classes.md")

# Functions per translation unit: a unit holds whole classes, so a large class stands alone.
UNIT_FUNCTIONS = 60


def read_list(name):
    out = []
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                out.append(line)
    return out


def enabled_groups():
    """The enabled groups, and single rows (by Lua type) enabled ahead of their group."""
    return read_list("enabled.txt")


def is_enabled(row, enabled):
    return row.group in enabled or row.lua_type in enabled


def group_headers():
    out = collections.OrderedDict()
    for line in read_list("headers.txt"):
        group, *headers = line.split()
        out[group] = headers
    return out


CLASS_DEFINITION = re.compile(r"^\s*(?:class|struct)\s+(?:GE_DLL\s+)?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", re.M)
# Families of small classes defined by a macro of their header, one use a line: GE_X_CLASS(Name...).
MACRO_CLASS_DEFINITION = re.compile(r"^GE_\w+_CLASS\((\w+)", re.M)


def class_header_candidates():
    """{class name: every engine header defining a class of that name}, host headers last."""
    engine = os.path.join(REPO, "engine")
    found = collections.defaultdict(list)
    for folder, _, names in os.walk(engine):
        for name in sorted(names):
            if not name.endswith(".h"):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in list(CLASS_DEFINITION.finditer(text)) + list(MACRO_CLASS_DEFINITION.finditer(text)):
                found[m.group(1)].append(os.path.relpath(path, engine))
    for paths in found.values():
        paths.sort(key=lambda p: ("/host/" in p, p))
    return found


def class_headers():
    """{class name: engine header defining it}; of several, the header named after the class."""
    out = {}
    for cls, paths in class_header_candidates().items():
        named = [p for p in paths if os.path.basename(p) == cls + ".h" and "/host/" not in p]
        out[cls] = (named or [p for p in paths if "/host/" not in p] or paths)[0]
    return out


def bind(rows, headers, types, all_rows=None):
    """The bound classes of rows, and the problems found (each a line of the report); Lua bases
    are looked up among all_rows (rows when not given)."""
    problems, classes = [], []
    lua_names = {r.lua_type: r for r in (all_rows or rows)}
    for row in rows:
        decl = headers.find_class(row.engine_class)
        if decl is None:
            problems.append("%s: engine class %s is not declared" % (row.lua_type, row.engine_class))
            continue
        if headers.header_of(decl) is None:
            # Its unit could not include it: a header read from elsewhere (another checkout).
            problems.append("%s: engine class %s is declared outside this checkout's engine folder (%s)"
                            % (row.lua_type, row.engine_class, decl.location.file))
            continue
        if row.lua_base:
            base_row = lua_names.get(row.lua_base)
            if base_row is None or not headers.derives_from(decl, base_row.engine_class):
                problems.append("%s: %s does not derive from the engine class of %s"
                                % (row.lua_type, row.engine_class, row.lua_base))
        is_ref = headers.derives_from(decl, "ge::Ref")
        functions = []
        for name in row.generated:
            if name == "new":
                if headers.is_abstract(decl):
                    problems.append("%s.new: %s is abstract" % (row.lua_type, row.engine_class))
                    continue
                overloads, why = headers.constructors(decl), None
                if not overloads:
                    why = "has no public constructor"
            else:
                overloads, why = headers.lookup(decl, name)
            if not overloads:
                problems.append("%s.%s: %s %s" % (row.lua_type, name, row.engine_class, why or "has no such name"))
                continue
            statics = {o.static for o in overloads}
            if len(statics) > 1:
                problems.append("%s.%s: both static and instance overloads" % (row.lua_type, name))
                continue
            bounds = []
            for o in overloads:
                try:
                    params = [types.resolve(p.type, o.subst) for p in o.params]
                    result = None
                    if o.result is not None and o.result.kind != hm.ci.TypeKind.VOID:
                        result = types.resolve(o.result, o.subst)
                except tm.MissingType as missing:
                    problems.append("%s.%s: type %s is not in the type map" % (row.lua_type, name, missing))
                    params, result = None, None
                if params is None:
                    continue
                # Scripts give the leading parameters that convert; a defaulted one without a
                # conversion (a callback, say) and those after it keep their defaults.
                count = next((i for i, p in enumerate(params) if p.kind == "none" or (
                    p.kind in ("value", "vector", "map") and p.convert is None)), len(params))
                unbindable = count < o.required or (
                    result is not None and (result.kind == "none" or (result.kind in ("value", "vector", "map") and result.push is None)))
                if unbindable:
                    count = len(params)  # every count the method takes is refused alike
                bounds.append(emit.Bound(o, params, result, unbindable, count))
            if len(bounds) == len(overloads):
                functions.append(emit.Function(name, overloads[0].static, bounds))
        classes.append(emit.BoundClass(row, row.engine_class, is_ref, functions, headers.header_of(decl)))
    return classes, problems


def split_units(classes):
    units, current, size = [], [], 0
    for cls in classes:
        n = len(cls.functions)
        if current and size + n > UNIT_FUNCTIONS:
            units.append(current)
            current, size = [], 0
        current.append(cls)
        size += n
    if current:
        units.append(current)
    return units


def unit_stem(registration):
    return "Lua" + "".join(p[:1].upper() + p[1:] for p in registration.split("_"))


def bind_on_headers(rows, chosen, header_names, build_dir, declared_in=None):
    """Binds the chosen rows on the headers; classes the headers only declare are looked up
    and their headers read as well, until every class a binding names is complete."""
    lua_types = {}
    for row in rows:
        lua_types.setdefault(row.engine_class, (row.lua_type,))
    header_names = list(header_names)
    while True:
        headers = hm.Headers(REPO, header_names, build_dir)
        types = tm.TypeMap(headers, lua_types)
        classes, problems = bind(chosen, headers, types, rows)
        if not types.incomplete:
            return classes, problems
        declared_in = declared_in or class_headers()
        more = [declared_in[name.split("::")[-1]] for name in sorted(types.incomplete)
                if name.split("::")[-1] in declared_in]
        more = [h for h in dict.fromkeys(more) if h not in header_names]
        if not more:
            return classes, problems
        header_names += more


def survey(groups, build_dir=None):
    """The problems the named groups would have if they were enabled now, their headers found
    by class name: what the engine still lacks of the script API."""
    rows = catalogue.load()
    chosen = [r for r in rows if is_enabled(r, groups)]
    declared_in = class_headers()
    # Classes of one name in several namespaces: every header of the name is read.
    candidates = class_header_candidates()
    problems, header_names = [], []
    for row in chosen:
        paths = candidates.get(row.engine_class.split("::")[-1], [])
        headers = [h for h in paths if "/host/" not in h] or paths
        if not headers:
            problems.append("%s: no engine header defines %s" % (row.lua_type, row.engine_class))
        header_names += [h for h in headers if h not in header_names]
    present = [r for r in chosen if candidates.get(r.engine_class.split("::")[-1])]
    _, more = bind_on_headers(rows, present, header_names, build_dir, declared_in)
    return problems + more


def generate(build_dir=None):
    """{relative path: text} of every generated file, and the problems found."""
    rows = catalogue.load()
    enabled = enabled_groups()
    header_lists = group_headers()
    missing_headers = [g for g in enabled if g not in header_lists]
    if missing_headers:
        return {}, ["%s is enabled but has no headers listed" % g for g in missing_headers]
    unknown = [e for e in enabled if "." in e and e not in {r.lua_type for r in rows}]
    if unknown:
        return {}, ["row %s is enabled but not in the catalogue" % e for e in unknown]
    header_names = list(dict.fromkeys(h for g in enabled for h in header_lists[g]))
    chosen = [r for r in rows if is_enabled(r, enabled)]
    # A row's class whose header its group's line does not name (a new class) is read from the
    # header that defines it.
    declared_in = class_headers()
    for row in chosen:
        header = declared_in.get(row.engine_class.split("::")[-1])
        if header and header not in header_names:
            header_names.append(header)
    classes, problems = bind_on_headers(rows, chosen, header_names, build_dir, declared_in)
    files = collections.OrderedDict()
    by_registration = collections.OrderedDict()
    for reg in catalogue.REGISTRATIONS:
        regs = [c for c in classes if c.row.registration == reg]
        if regs:
            by_registration[reg] = regs
    for reg, regs in by_registration.items():
        modules = {catalogue.module_of(c.row) for c in regs}
        if len(modules) != 1:
            problems.append("registration %s spans modules %s" % (reg, ", ".join(sorted(modules))))
            continue
        stem = unit_stem(reg)
        files["%sModule.cpp" % stem] = emit.module_file(reg, [c.row for c in regs])
        for i, unit in enumerate(split_units(regs), 1):
            files["%sClasses%d.cpp" % (stem, i)] = emit.classes_file(reg, unit, emit.unit_includes(unit))
    files["LuaGeneratedModules.h"] = emit.modules_header(
        list(by_registration), {reg: [c.row for c in regs] for reg, regs in by_registration.items()})
    pending = ["# Generated by tools/bindgen: the catalogue rows whose group is not enabled yet.\n"]
    pending += ["%s %s %s\n" % (r.group, r.lua_type, r.engine_class) for r in rows if not is_enabled(r, enabled)]
    files[os.path.relpath(PENDING, OUTPUT)] = "".join(pending)
    files[os.path.relpath(REFERENCE, OUTPUT)] = reference.reference([c for regs in by_registration.values() for c in regs],
                                                                    catalogue.load_hand())
    return files, problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed sources")
    parser.add_argument("--build-dir", help="build folder whose compile_commands.json gives the flags")
    parser.add_argument("--survey", nargs="+", metavar="GROUP",
                        help="list what the groups lack in the engine's headers; writes nothing")
    args = parser.parse_args(argv)
    if not hm.available():
        print("bindgen: python3-clang-14 is not installed", file=sys.stderr)
        return 2
    if args.survey:
        try:
            problems = survey(args.survey, args.build_dir)
        except hm.HeaderError as error:
            print("bindgen: %s" % error, file=sys.stderr)
            return 1
        for p in problems:
            print(p)
        print("bindgen: %d problem(s) in %s" % (len(problems), ", ".join(args.survey)))
        return 1 if problems else 0
    try:
        files, problems = generate(args.build_dir)
    except hm.HeaderError as error:
        print("bindgen: %s" % error, file=sys.stderr)
        return 1
    if problems:
        print("bindgen: %d problem(s):" % len(problems), file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        return 1
    stale = []
    existing = {f for f in os.listdir(OUTPUT)} if os.path.isdir(OUTPUT) else set()
    for rel, text in files.items():
        path = os.path.normpath(os.path.join(OUTPUT, rel))
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            stale.append(rel)
            if not args.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    extra = sorted(existing - {r for r in files if "/" not in r})
    for rel in extra:
        stale.append(rel + " (no longer generated)")
        if not args.check:
            os.remove(os.path.join(OUTPUT, rel))
    if args.check:
        if stale:
            print("bindgen: the committed sources differ from the generator's output:", file=sys.stderr)
            for rel in stale:
                print("  " + rel, file=sys.stderr)
            return 1
        print("bindgen: %d files up to date" % len(files))
    else:
        print("bindgen: wrote %d of %d files" % (len(stale), len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
