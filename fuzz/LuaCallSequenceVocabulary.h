// The call-sequence target's vocabulary: the rows of the script API table (tools/bindgen's
// catalogue, compiled in as text), each with its Lua type, Lua base and every name it registers.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "LuaCatalogueText.h"

namespace fuzzvocab {

struct Row {
    std::string luaType, luaBase;
    std::vector<std::string> names;  // generated, then hand-added
};

inline std::vector<Row> rows() {
    std::vector<Row> out;
    std::istringstream lines(kCatalogueText);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string group, registration, engineClass, colon;
        Row row;
        if (!(words >> group >> registration >> row.luaType >> engineClass >> row.luaBase >> colon)) continue;
        if (row.luaBase == "-") row.luaBase.clear();
        for (std::string name; words >> name;) {
            if (name == "|" || name.find('(') != std::string::npos) continue;  // fields are no calls
            row.names.push_back(name);
        }
        out.push_back(row);
    }
    return out;
}

} // namespace fuzzvocab
