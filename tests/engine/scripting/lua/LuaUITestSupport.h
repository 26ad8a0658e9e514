// Fixture of the UI module's tests: a Lua engine on another fixture (a GL context, the device
// view) with the UI module registered, a Lua function note(...) that logs its arguments as one
// line, and a look into the stored handler functions.
#pragma once

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "LuaTestSupport.h"
#include "tolua_fix.h"

namespace luatest {

template <class Base>
class UiModuleFixture : public LuaFixtureOn<Base> {
protected:
    using Lua = LuaFixtureOn<Base>;

    void SetUp() override {
        Lua::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_EQ(ge::registerUiModuleExtras(this->L), 1);
        ASSERT_EQ(lua_gettop(this->L), 0);
        ASSERT_EQ(this->run("log = {}\n"
                            "function note(...) local parts = {} for i = 1, select('#', ...) do "
                            "parts[#parts + 1] = tostring((select(i, ...))) end log[#log + 1] = "
                            "table.concat(parts, ' ') end"),
                  "");
    }

    // The lines noted so far; the log starts again.
    std::vector<std::string> log() {
        std::vector<std::string> out = this->strings("log");
        this->run("log = {}");
        return out;
    }

    // Whether the handler id still names a stored function.
    bool stored(int handler) {
        toluafix_push_function(this->L, handler);
        const bool isFunction = lua_isfunction(this->L, -1);
        lua_pop(this->L, 1);
        return isFunction;
    }

    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
};

} // namespace luatest
