// bench_lua_calls: what a game script pays for the engine's common calls, each timed as a loop
// of calls from Lua through the engine's script host and generated bindings, less the same loop
// empty; a new two-field table also in a bare Lua state of the same library, side by side in
// one run. Prints nanoseconds of the thread's CPU time a call, the median of the rounds.
// Usage: bench_lua_calls [rounds] [text]   (text: only the cases whose name holds it, for a profiler)
#include <lua.hpp>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/node/Node.h"
#include "LuaAppModules.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "base/ScriptSupport.h"
#include "platform/Image.h"

namespace {

// Each case a function of the loop count; `s` a sprite on `root`, `label` a label.
const char* const kScript = R"lua(
local s, root, label, path
function setUp(r, file)
    root, path = r, file
    s = ge.Sprite:create(path)
    root:addChild(s)
    label = ge.Label:createWithSystemFont("0", "Arial", 20)
    root:addChild(label)
    return 1
end
cases = {
    {"empty loop", 1000000, function(n) for i = 1, n do end end},
    {"s:setPosition(x, y)", 1000000, function(n) for i = 1, n do s:setPosition(i, i) end end},
    {"s:getPosition()", 1000000, function(n) for i = 1, n do s:getPosition() end end},
    {"s:getContentSize()", 1000000, function(n) for i = 1, n do s:getContentSize() end end},
    {"s:setRotation(r)", 1000000, function(n) for i = 1, n do s:setRotation(i) end end},
    {"new table {x, y}", 1000000, function(n) local t for i = 1, n do t = {x = i, y = i} end end},
    {"s:runAction(MoveBy) + stopAction", 100000, function(n)
        for i = 1, n do local a = ge.MoveBy:create(1, {x = 1, y = 1}) s:runAction(a) s:stopAction(a) end
    end},
    {"ge.Sprite:create(file)", 50000, function(n) for i = 1, n do ge.Sprite:create(path) end end},
    {"addChild + removeFromParent", 200000, function(n)
        local c = ge.Node:create()
        for i = 1, n do root:addChild(c) c:removeFromParent() end
    end},
    {"label:setString(text)", 5000, function(n)
        for i = 1, n do label:setString(i % 2 == 0 and "even" or "odd") end
    end},
}
function oneTable() local t = {x = 1, y = 2} end
function runCase(k)
    cases[k][3](cases[k][2])
    collectgarbage("collect")
    return 1
end
)lua";

// The cases that need no engine, for a state that has none. Their names must match those in the
// engine's script letter for letter, because main pairs the two lists by name; a renamed case
// would silently lose its bare column.
const char* const kBareScript = R"lua(
cases = {
    {"empty loop", 1000000, function(n) for i = 1, n do end end},
    {"new table {x, y}", 1000000, function(n) local t for i = 1, n do t = {x = i, y = i} end end},
}
function oneTable() local t = {x = 1, y = 2} end
function runCase(k)
    cases[k][3](cases[k][2])
    collectgarbage("collect")
    return 1
end
)lua";

// The calling thread's CPU time: what the calls cost, whatever else a shared machine runs.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// since must come from threadSeconds on the same thread, as each thread has its own CPU clock.
double seconds(double since) { return threadSeconds() - since; }

// Returns the path of a new picture in a folder of its own, or an empty string when a step fails.
// mkdtemp writes the final name into its argument, so folder has to be a writable array. main
// removes the file and then the folder.
std::string writePng() {
    char folder[] = "/tmp/bench_lua_calls.XXXXXX";
    if (!mkdtemp(folder)) return "";
    const std::string path = std::string(folder) + "/checker.png";
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    ge::Image image;
    if (!image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), rawquads::kQuadSize,
                               rawquads::kQuadSize, 8) ||
        !image.saveToFile(path, false))
        return "";
    return path;
}

// engine gains one entry for each round in which the case is selected. bare stays empty for a case
// without a counterpart in the bare state, and the report then prints dashes.
struct Case {
    std::string name;
    long count = 0;
    std::vector<double> engine, bare;  // seconds a round
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// of four, the third smallest.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The cases' names and counts from the script's table.
std::vector<Case> readCases(lua_State* L) {
    std::vector<Case> out;
    lua_getglobal(L, "cases");
    // Lua arrays start at 1, and the first entry that is not a table, nil after the last case,
    // ends the loop.
    for (int k = 1;; ++k) {
        lua_rawgeti(L, -1, k);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        Case c;
        lua_rawgeti(L, -1, 1);
        c.name = lua_tostring(L, -1);
        // The name now lies on top, so the case's table has moved from -1 to -2.
        lua_rawgeti(L, -2, 2);
        c.count = static_cast<long>(lua_tonumber(L, -1));
        // Drops the count, the name and the case's table, leaving cases on top for the next turn.
        // The name was copied before this, since Lua may free the string once nothing refers to
        // it.
        lua_pop(L, 3);
        out.push_back(c);
    }
    lua_pop(L, 1);
    return out;
}

// The engine's side of a callback: calls of a script function that makes one table, as the
// scheduler and the event dispatcher call, against lua_pcall in the bare state.
constexpr int kEngineCalls = 200000;

// Fetching the global and resetting the stack are timed too, but timeBareCalls does the same, so
// the two differ in how the function is called.
double timeEngineCalls(ge::LuaStack* stack, lua_State* L) {
    const double start = threadSeconds();
    for (int i = 0; i < kEngineCalls; ++i) {
        lua_getglobal(L, "oneTable");
        stack->callFunction(0);
        // Empties the whole stack so that leftovers cannot pile up over 200,000 calls; the caller
        // must keep nothing on it.
        lua_settop(L, 0);
    }
    return seconds(start);
}

double timeBareCalls(lua_State* L) {
    const double start = threadSeconds();
    for (int i = 0; i < kEngineCalls; ++i) {
        lua_getglobal(L, "oneTable");
        lua_pcall(L, 0, 0, 0);
        lua_settop(L, 0);
    }
    return seconds(start);
}

// Runs case k, counted from 1, in the bare state. The time is stored even if the script fails. The
// full garbage collection in runCase falls inside the timed span, as it does on the engine's side,
// so each case pays for its own garbage.
bool timeBare(lua_State* L, int k, double* took) {
    lua_getglobal(L, "runCase");
    lua_pushinteger(L, k);
    const double start = threadSeconds();
    const bool ok = lua_pcall(L, 1, 1, 0) == 0;
    *took = seconds(start);
    // Removes the result, or the error message after a failure.
    lua_settop(L, 0);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // At least one round, so the medians of the empty loop have a value to work on.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    const std::string png = writePng();
    if (png.empty()) return 1;
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    ge::LuaStack* stack = engine->luaStack();
    ge::registerApplicationModules(stack->luaState());
    lua_State* L = stack->luaState();
    ge::Node* root = ge::Node::create();
    // The pool is cleared after each case, which would otherwise take the root and the nodes the
    // script put on it.
    root->retain();
    if (stack->runString(kScript) != 0) return 1;
    lua_getglobal(L, "setUp");
    stack->pushObject(root, "ge.Node");
    stack->pushString(png.c_str());
    // setUp returns 1 at its end, so any other value means that the script did not get that far.
    if (stack->callFunction(2) != 1) {
        std::fprintf(stderr, "the set-up script failed\n");
        return 1;
    }
    std::vector<Case> cases = readCases(L);

    lua_State* bare = luaL_newstate();
    // The bare script calls collectgarbage, which comes from the standard libraries.
    luaL_openlibs(bare);
    if (luaL_dostring(bare, kBareScript) != 0) return 1;
    const std::vector<Case> bareCases = readCases(bare);

    bool failed = false;
    std::vector<double> engineCalls, bareCalls;
    for (int round = 0; round < rounds; ++round) {
        if (only.empty() || std::string("engine call").find(only) != std::string::npos) {
            // The two sides run straight after each other in every round, so a change in the
            // machine's speed tends to touch both.
            engineCalls.push_back(timeEngineCalls(stack, L));
            bareCalls.push_back(timeBareCalls(bare));
        }
        for (size_t k = 0; k < cases.size(); ++k) {
            // Case 0 ignores the filter because the empty loop is subtracted from every other
            // result. With the text "setRotation", cases 0 and 4 run and the rest are skipped.
            if (k > 0 && cases[k].name.find(only) == std::string::npos) continue;
            lua_getglobal(L, "runCase");
            stack->pushInt(static_cast<int>(k + 1));
            const double start = threadSeconds();
            // A failed case still records its time and the run goes on; the failure shows in the
            // exit code.
            if (stack->callFunction(1) != 1) failed = true;
            cases[k].engine.push_back(seconds(start));
            // Frees what the case left in the pool, up to 50,000 sprites for the create case. The
            // clock has already stopped, so this is not charged to the call.
            ge::PoolManager::getInstance()->getCurrentPool()->clear();
            for (size_t b = 0; b < bareCases.size(); ++b) {
                if (bareCases[b].name != cases[k].name) continue;
                double took = 0;
                if (!timeBare(bare, static_cast<int>(b + 1), &took)) failed = true;
                cases[k].bare.push_back(took);
            }
        }
    }
    // The loop's own cost in seconds per turn, to be taken off each case below.
    const double emptyEngine = median(cases[0].engine) / cases[0].count;
    double emptyBare = 0;
    for (const Case& c : cases)
        if (c.name == "empty loop" && !c.bare.empty()) emptyBare = median(c.bare) / c.count;
    std::printf("%-36s %12s %12s %8s\n", "call from Lua", "engine ns", "bare ns", "ratio");
    for (size_t k = 1; k < cases.size(); ++k) {
        const Case& c = cases[k];
        if (c.engine.empty()) continue;
        // For example, a median of 0.25 s over 1,000,000 calls is 250 ns a turn; with an empty
        // loop of 10 ns the call costs 240 ns.
        const double ns = (median(c.engine) / c.count - emptyEngine) * 1e9;
        if (c.bare.empty()) {
            std::printf("%-36s %12.0f %12s %8s\n", c.name.c_str(), ns, "-", "-");
        } else {
            const double bareNs = (median(c.bare) / c.count - emptyBare) * 1e9;
            // Noise can bring a very cheap case down to zero or below once the empty loop is
            // subtracted, so the ratio is then printed as 0.
            std::printf("%-36s %12.0f %12.0f %8.2f\n", c.name.c_str(), ns, bareNs, bareNs > 0 ? ns / bareNs : 0.0);
        }
    }
    if (!engineCalls.empty()) {
        // No empty loop is subtracted here: both figures include the global look-up and the stack
        // reset.
        const double ns = median(engineCalls) / kEngineCalls * 1e9, bareNs = median(bareCalls) / kEngineCalls * 1e9;
        std::printf("%-36s %12.0f %12.0f %8.2f\n", "engine call of f() making a table", ns, bareNs, ns / bareNs);
    }
    lua_close(bare);
    // The node goes while the script engine is still installed, and the engine's surface closes
    // last.
    root->release();
    std::remove(png.c_str());
    // rmdir removes only an empty folder, so the picture has to be deleted first.
    rmdir(png.substr(0, png.rfind('/')).c_str());
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    enginebench::closeEngine(surface);
    if (failed) std::fprintf(stderr, "a case's script failed\n");
    return failed ? 1 : 0;
}
