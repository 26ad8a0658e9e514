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

} // namespace luatest
