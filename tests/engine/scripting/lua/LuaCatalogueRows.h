// The rows of the script API table (tools/bindgen/catalogue.txt) whose groups are enabled, read
// by the tests that check what the generated registrations put into a Lua state.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace luatest {

struct CatalogueRow {
    std::string group, registration, luaType, luaBase;
    std::vector<std::string> generated, hand;
};

inline std::vector<std::string> catalogueLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (words >> word) out.push_back(line);
    }
    return out;
}

// The enabled rows of one generated registration ("core", "extension", ...), in table order.
inline std::vector<CatalogueRow> enabledCatalogueRows(const std::string& registration) {
    const std::string dir = ge::test::sourceDir() + "/tools/bindgen/";
    std::vector<std::string> enabled;
    for (const std::string& line : catalogueLines(dir + "enabled.txt")) {
        std::istringstream words(line);
        std::string group;
        words >> group;
        enabled.push_back(group);
    }
    std::vector<CatalogueRow> rows;
    for (const std::string& line : catalogueLines(dir + "catalogue.txt")) {
        std::istringstream words(line);
        CatalogueRow row;
        std::string engineClass, colon;
        words >> row.group >> row.registration >> row.luaType >> engineClass >> row.luaBase >> colon;
        if (row.luaBase == "-") row.luaBase.clear();
        for (std::string name; words >> name && name != "|";) row.generated.push_back(name);
        for (std::string name; words >> name;) row.hand.push_back(name);
        bool on = false;
        // A group, or a single row (by Lua type) enabled ahead of its group.
        for (const std::string& e : enabled) on = on || e == row.group || e == row.luaType;
        if (on && row.registration == registration) rows.push_back(row);
    }
    return rows;
}

// A chunk that raises unless the row's class table is its type's, inherits from its Lua base
// (from tolua's common class for a root) and holds a function under each generated name, and
// under each hand-added one as well when asked.
inline std::string registeredRowChunk(const CatalogueRow& row, bool withHandAdded) {
    std::string code = "local reg = debug.getregistry()\n"
                       "local cls = " + row.luaType + "\n"
                       "assert(type(cls) == 'table', 'no class table')\n"
                       "assert(cls == reg['" + row.luaType + "'], 'class table is not the type')\n";
    code += row.luaBase.empty() ? "assert(getmetatable(cls) == reg['tolua_commonclass'], 'a root has a base')\n"
                                : "assert(getmetatable(cls) == reg['" + row.luaBase + "'], 'wrong base')\n";
    std::vector<std::string> names = row.generated;
    if (withHandAdded) names.insert(names.end(), row.hand.begin(), row.hand.end());
    for (const std::string& name : names) {
        code += "assert(type(rawget(cls, '" + name + "')) == 'function', 'no function " + name + "')\n";
    }
    return code;
}

// A chunk that makes objects of the class with each maker (a static function, given each
// argument list of a Lua table of tables) and calls each named function without arguments on
// every object made, in protected calls; it leaves the counts in "objects" and "calls".
inline std::string callsOnMadeObjects(const std::string& luaType, const std::string& makers,
                                      const std::string& argumentLists, const std::string& names) {
    return "local cls = " + luaType + "\n"
           "objects, calls = 0, 0\n"
           "for _, args in ipairs(" + argumentLists + ") do\n"
           "  for _, maker in ipairs(" + makers + ") do\n"
           "    local f = rawget(cls, maker)\n"
           "    local ok, object = false, nil\n"
           "    if f then ok, object = pcall(f, cls, unpack(args)) end\n"
           "    if ok and type(object) == 'userdata' then\n"
           "      objects = objects + 1\n"
           "      for _, name in ipairs({" + names + "}) do\n"
           "        if name ~= maker then pcall(cls[name], object) calls = calls + 1 end\n"
           "      end\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// A chunk that makes an object with each maker of the class (create, new, getInstance)
// that succeeds without arguments and calls every generated getter (get..., is...) on it in a
// protected call, leaving the counts in the globals objects and calls: only a crash fails it.
inline std::string freshObjectGettersChunk(const CatalogueRow& row) {
    std::string names;
    for (const std::string& name : row.generated) {
        if (name.rfind("get", 0) == 0 || name.rfind("is", 0) == 0) names += "'" + name + "', ";
    }
    return callsOnMadeObjects(row.luaType, "{'create', 'new', 'getInstance'}", "{{}}", names);
}

// A chunk that makes one object with a maker of the class (its name, called without arguments)
// and calls every other generated function on it (makers and release left out) with each of
// the argument lists (a Lua table of tables, which may name "object", the object itself), in
// protected calls; the names left out are not called. prepare runs on the object first (a
// chunk naming "cls" and "object"). Counts in "objects" and "calls".
inline std::string objectCallsChunk(const CatalogueRow& row, const std::string& maker,
                                    const std::string& argumentLists,
                                    const std::vector<std::string>& leftOut = {},
                                    const std::string& prepare = "") {
    std::string names;
    for (const std::string& name : row.generated) {
        bool skipped = name == "new" || name.rfind("create", 0) == 0 || name == "getInstance" ||
                       name == "destroyInstance" || name == "release";
        for (const std::string& out : leftOut) skipped = skipped || name == out;
        if (!skipped) names += "'" + name + "', ";
    }
    return "objects, calls = 0, 0\n"
           "local cls = " + row.luaType + "\n"
           "local ok, object = pcall(cls." + maker + ", cls)\n"
           "if ok and type(object) == 'userdata' then\n"
           "  objects = 1\n"
           "  if object.retain then object:retain() end\n" +
           prepare + "\n"
           "  for _, args in ipairs(" + argumentLists + ") do\n"
           "    for _, name in ipairs({" + names + "}) do pcall(cls[name], object, unpack(args)) calls = calls + 1 end\n"
           "  end\n"
           "  if object.release then object:release() end\n"
           "end\n";
}

// Simple values: what a script most often passes by mistake.
inline const char* simpleArgumentLists() { return "{{}, {1}, {'a'}, {1, 1}, {true}, {0, 0, 0}}"; }

} // namespace luatest
