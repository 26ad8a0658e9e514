// tolua's own class events, which sit in every class table, called by scripts with foreign
// values: a Lua error or nothing, never a read through a wrong pointer.
#include "LuaAppTestSupport.h"

#include "engine/base/DirectorTestSupport.h"

namespace {

class LuaClassEventsTest : public luatest::LuaAppFixture {
protected:
    // "ok", or the error of the chunk run in a protected call.
    std::string outcome(const std::string& code) {
        EXPECT_EQ(run("local f, err = loadstring([==[" + code + "]==])\n"
                      "if not f then result = err else\n"
                      "  local ok, e = pcall(f) result = ok and 'ok' or tostring(e) end"),
                  "")
            << code;
        return text("result");
    }
};

TEST_F(LuaClassEventsTest, eventsCalledWithForeignValuesRaiseOrDoNothing) {
    struct Case {
        const char* code;
        const char* expected;  // "ok", or a part of the error
    };
    const Case cases[] = {
        {"ge.Node.__gc(nil)", "ok"},
        {"ge.Node.__gc({})", "ok"},
        {"ge.Node.__gc(5)", "ok"},
        {"ge.Node.__gc()", "ok"},
        {"GEPoint.__gc(GEPoint)", "ok"},
        {"ge.Node.__gc(io.stdout) assert(io.type(io.stdout) == 'file')", "ok"},
        {"getmetatable(ge.Ref).__gc(nil)", "ok"},
        {"rawget(ge.Node, '__newindex')({}, {})", "ok"},
        {"rawget(ge.Node, '__newindex')()", "ok"},
        {"rawget(ge.Node, '__newindex')(io.stdout, '__close', 5)", "only be set on an object of a script class"},
        {"rawget(ge.Node, '__index')({})", "ok"},
        {"rawget(ge.Node, '__index')()", "ok"},
        {"assert(rawget(ge.Node, '__index')(io.stdout, 'x') == nil)", "ok"},
        {"rawget(ge.Node, '__newindex')(ge.Node:create(), 'mark', 1)", "ok"},
        {"local n = ge.Node:create() ge.Node.__gc(n) assert(n:getTag() == -1)", "ok"},
        {"ge.AABB['.collector']({})", "ok"},
        {"ge.AABB['.collector'](ge.Node:create())", "ok"},
    };
    for (const Case& c : cases) {
        const std::string got = outcome(c.code);
        if (std::string(c.expected) == "ok") {
            EXPECT_EQ(got, "ok") << c.code;
        } else {
            EXPECT_NE(got.find(c.expected), std::string::npos) << c.code << ": " << got;
        }
    }
    // The file the foreign write aimed at still closes through its own function.
    ASSERT_EQ(run("local f = io.tmpfile() f:close()"), "");
}

// Every class metatable tolua made, through its raw events, with the values a script has at hand.
TEST_F(LuaClassEventsTest, everyClassMetatableTakesForeignValues) {
    ASSERT_EQ(run("metatables = 0\n"
                  "local values = {nil, 5, 'x', {}, true, print, io.stdout, ge.Node, GEPoint}\n"
                  "for mt, name in pairs(debug.getregistry()) do\n"
                  "  if type(mt) == 'table' and type(name) == 'string' then\n"
                  "    metatables = metatables + 1\n"
                  "    for _, event in ipairs({'__gc', '__index', '__newindex', '.collector'}) do\n"
                  "      local f = rawget(mt, event)\n"
                  "      if type(f) == 'function' then\n"
                  "        pcall(f) \n"
                  "        for i = 1, 9 do pcall(f, values[i]) pcall(f, values[i], 'k') pcall(f, values[i], values[i], 1) end\n"
                  "      end\n"
                  "    end\n"
                  "  end\n"
                  "end"),
              "");
    EXPECT_GT(number("metatables"), 700);
}

TEST_F(LuaClassEventsTest, anOwnedValueCollectedByHandIsGoneForLaterCalls) {
    for (const char* collect : {"ge.AABB.__gc(box)", "ge.AABB['.collector'](box)", "getmetatable(box).__gc(box)"}) {
        const std::string code = std::string("box = ge.AABB.new() ") + collect + "\n"
                                 "ge.AABB.__gc(box) ge.AABB['.collector'](box)";
        ASSERT_EQ(run(code), "") << collect;
        EXPECT_EQ(run("box:isEmpty()"), "invalid 'self' in function 'ge.AABB:isEmpty'") << collect;
        EXPECT_EQ(run("local v = box._min"), "invalid 'self' in function 'lua_get_field'") << collect;
        // The real collection finds nothing left to free.
        ASSERT_EQ(run("box = nil collectgarbage('collect')"), "") << collect;
    }
    ASSERT_EQ(run("fresh = ge.AABB.new() empty = tostring(fresh:isEmpty())"), "");
    EXPECT_EQ(text("empty"), "true");
}

// tolua.takeownership hands a counted object to tolua's fallback collector, which would free()
// what the engine allocated and counts.
TEST_F(LuaClassEventsTest, takingOwnershipOfACountedObjectFreesNothing) {
    ASSERT_EQ(run("n = ge.Node:create() n:retain() tolua.takeownership(n) getmetatable(n).__gc(n)\n"
                  "tag = n:getTag()"),
              "");
    EXPECT_EQ(number("tag"), -1);
    ASSERT_EQ(run("tolua.takeownership(ge.Node:create()) collectgarbage('collect') n:release()"), "");
}

} // namespace
