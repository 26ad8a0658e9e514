"""The type map: how a C++ parameter is read from the Lua stack and how a result is pushed.
Value types come from the typemap file; engine objects, enumerations and object vectors are
recognised from their declarations. A type neither covers stops the generator."""
import collections
import os
import re

import headers_model as hm

HERE = os.path.dirname(os.path.abspath(__file__))
TYPEMAP = os.path.join(HERE, "typemap")

# kind: value, object, native (a bound class that is not reference counted), enum, vector, map, none
Conversion = collections.namedtuple("Conversion", "kind local convert argument push cpp lua_type header",
                                    defaults=(None,))


class MissingType(Exception):
    pass


def load(path=TYPEMAP):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            cells = [c.strip() for c in line.split("|")]
            if len(cells) != 5:
                raise ValueError("%s:%d: expected five cells" % (path, number))
            cpp, local, convert, argument, push = cells
            entries[cpp] = Conversion("value", cpp if local == "=" else local, None if convert == "-" else convert,
                                      "{v}" if argument == "=" else argument, None if push == "-" else push, cpp, None)
    return entries


def _bare(spelling):
    s = spelling.strip()
    if s.startswith("const "):
        s = s[len("const "):]
    if s.endswith(" const"):
        s = s[:-len(" const")]
    return s.replace("std::basic_string<char>", "std::string")


class TypeMap:
    def __init__(self, headers, lua_types, entries=None):
        self.headers = headers
        self.lua_types = lua_types  # engine class -> (Lua type, registered-as-Ref)
        self.entries = load() if entries is None else entries
        self.missing = set()
        self.incomplete = set()

    def _class_lua_type(self, decl):
        """The Lua type of a class: its own row, else the nearest base that has one."""
        name = hm.qualified_name(decl)
        if name in self.lua_types:
            return self.lua_types[name]
        for base in self.headers.bases(decl):
            found = self._class_lua_type(base)
            if found:
                return found
        return None

    def _entry(self, *keys):
        for key in keys:
            if key in self.entries:
                return self.entries[key]
        # "name<*>" entries cover every instance of a template.
        for key in keys:
            if "<" in key:
                wild = key.split("<", 1)[0] + "<*>"
                if wild in self.entries:
                    return self.entries[wild]
        return None

    def resolve(self, t, subst=None):
        """The conversion of type t; subst binds the template parameters t may name."""
        kind = t.kind
        if kind == hm.ci.TypeKind.RVALUEREFERENCE:
            return Conversion("none", None, None, None, None, t.spelling, None)
        if kind == hm.ci.TypeKind.LVALUEREFERENCE:
            t = t.get_pointee()
        if t.kind == hm.ci.TypeKind.POINTER:
            pointee = t.get_pointee()
            if subst and _bare(pointee.spelling) in subst:
                pointee = subst[_bare(pointee.spelling)]
            canonical = pointee.get_canonical()
            if canonical.kind == hm.ci.TypeKind.RECORD:
                decl = canonical.get_declaration()
                cpp = hm.qualified_name(decl)
                if decl.get_definition() is None:
                    # Only declared in the headers read so far: the caller adds its header.
                    self.incomplete.add(cpp)
                    raise MissingType(cpp + " (only declared)")
                decl = decl.get_definition()
                is_ref = self.headers.derives_from(decl, "ge::Ref")
                found = self._class_lua_type(decl)
                header = self.headers.header_of(decl)
                if is_ref:
                    return Conversion("object", cpp + "*", None, None, None, cpp, found[0] if found else "ge.Ref", header)
                if found and hm.qualified_name(decl) in self.lua_types:
                    return Conversion("native", cpp + "*", None, None, None, cpp, found[0], header)
            # The pointee's const stays in the key ("const char *").
            found = self._entry(_bare(t.spelling), pointee.spelling + " *")
            if found:
                return found
            self.missing.add(_bare(t.spelling))
            raise MissingType(_bare(t.spelling))
        found = self._entry(_bare(t.spelling), _bare(t.get_canonical().spelling))
        canonical = t.get_canonical()
        if found:
            if canonical.kind == hm.ci.TypeKind.RECORD and found.header is None:
                # A value type of the engine's: its unit includes the header that defines it.
                found = found._replace(header=self.headers.header_of(canonical.get_declaration()))
            return found
        if canonical.kind == hm.ci.TypeKind.ENUM:
            cpp = _bare(canonical.spelling)
            return Conversion("enum", "int", 'luaval_to_int32(L, {lo}, &{v}, "{fn}")',
                              "static_cast<%s>({v})" % cpp, "tolua_pushnumber(L, (lua_Number)(int){r})", cpp, None,
                              self.headers.header_of(canonical.get_declaration()))
        m = re.match(r"^ge::Vector<(.+) \*>$", _bare(canonical.spelling))
        if m:
            element = canonical.get_template_argument_type(0).get_pointee().get_canonical().get_declaration()
            definition = element.get_definition()
            if definition is None:
                self.incomplete.add(hm.qualified_name(element))
                raise MissingType(m.group(1) + " (only declared)")
            found = self._class_lua_type(definition)
            element_type = found[0] if found else "ge.Ref"
            cpp = _bare(canonical.spelling)
            return Conversion("vector", cpp, 'luaval_to_ccvector(L, {lo}, "%s", &{v}, "{fn}")' % element_type, "{v}",
                              "ccvector_to_luaval(L, {r})", cpp, element_type, self.headers.header_of(definition))
        m = re.match(r"^ge::Map<std::(?:__cxx11::)?(?:string|basic_string<char>), (.+) \*>$", _bare(canonical.spelling))
        if m:
            # Scripts only receive these maps: a table by key of the objects under their own types.
            element = canonical.get_template_argument_type(1).get_pointee().get_canonical().get_declaration()
            definition = element.get_definition()
            if definition is None:
                self.incomplete.add(hm.qualified_name(element))
                raise MissingType(m.group(1) + " (only declared)")
            cpp = _bare(canonical.spelling)
            return Conversion("map", cpp, None, "{v}", "ccmap_string_key_to_luaval(L, {r})", cpp, None,
                              self.headers.header_of(definition))
        self.missing.add(_bare(t.spelling))
        raise MissingType(_bare(t.spelling))
