// What the studio module's script tests share: the generated core classes and the studio module
// registered, a script log that handlers write to through the global note(...), and the count
// of Lua functions that handler ids keep.
#pragma once

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "LuaTestSupport.h"
#include "generated/LuaGeneratedModules.h"

namespace luatest {

template <class Base>
class StudioScriptFixture : public LuaFixtureOn<Base> {
protected:
    // note(...) adds its arguments, as text joined by blanks, to log.
    void SetUp() override {
        LuaFixtureOn<Base>::SetUp();
        if (this->HasFatalFailure()) return;
        ge::registerGeneratedCoreModule(this->L);
        ASSERT_EQ(ge::registerStudioModuleExtras(this->L), 1);
        ASSERT_EQ(lua_gettop(this->L), 0);
        ASSERT_EQ(this->run("log = {}\n"
                            "function note(...) local parts = {} for i = 1, select('#', ...) do "
                            "parts[#parts + 1] = tostring((select(i, ...))) end log[#log + 1] = table.concat(parts, ' ') end"),
                  "");
    }

    // The lines noted so far; the log starts again.
    std::vector<std::string> heard() {
        std::vector<std::string> out = this->strings("log");
        this->run("log = {}");
        return out;
    }

    // How many Lua functions handler ids keep.
    int storedFunctions() {
        lua_State* L = this->L;
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        int count = 0;
        for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) ++count;
        lua_settop(L, 0);
        return count;
    }
};

} // namespace luatest
