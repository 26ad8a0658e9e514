// Fuzz target: call sequences over the script API. The input is a program, translated into Lua
// and run through the bindings: make objects of any bound class, call any bound method (the
// vocabulary is the script API table) or any function of the gl, draw-primitive and tolua
// tables with arguments drawn from the objects made so far, from edge values (not a number,
// the infinities, numbers past a float or an int, negatives, nil), objects whose native object
// is gone, objects made with new and never initialised and tables whose field reads run a
// program, register handlers whose bodies are programs themselves (also from inside a
// coroutine), arm finalizers whose bodies are programs, add and remove children, run frames,
// touch the screen, drop references, collect garbage, loop or allocate into the time and
// memory budgets (kept small here) and into the game's memory with engine objects, run programs
// under xpcall with programs as message handlers, match backtracking patterns, and reach for the
// registry, the libraries' environments and metatables and the shell.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "LuaAppModules.h"
#include "LuaBudget.h"
#include "LuaCallSequenceVocabulary.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "2d/node/Scene.h"
#include "base/ScriptSupport.h"
#include "base/Scheduler.h"
#include "base/FileUtils.h"
#include "platform/FileUtilsLinux.h"

namespace {

// The input read as a byte stream; past its end every read is 0 and ends the block.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned word() { return byte() | (byte() << 8); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Values a script can pass besides objects and functions.
// The last two are the GL index types of unsigned bytes and ints.
const char* const kNumbers[] = {"0",    "1",  "-1", "2",  "3",  "5", "20",   "0.5",
                                "-0.5", "100", "1000", "64", "32", "7", "5121", "5125"};
// Values ordinary game code meets that the engine must not take on trust: not a number, the
// infinities, numbers past a float or a 32-bit int, huge counts and sizes, negatives, tiny ones.
const char* const kEdges[] = {"0/0", "1/0", "-1/0", "1e30", "-1e30", "2e9",     "-2e9",
                              "3e38", "1e300", "1e6", "100000", "-100000", "1e-30", "-0"};
const char* const kStrings[] = {"''",       "'a'",     "'//g'",     "'g'",        "'shot.png'", "'fire.png'",
                                "'tiles.png'", "'enter'", "'exit'", "'//.*'",     "'..'",       "'x.plist'"};

constexpr int kMaxDepth = 3;        // nesting of handler bodies in the text
constexpr int kMaxStatements = 64;  // per block

std::string pick(const char* const* table, size_t count, unsigned at) { return table[at % count]; }

std::string block(Reader& in, int depth);

std::string argument(Reader& in, int depth) {
    const unsigned kind = in.byte() % 16;
    switch (kind) {
        case 0: return "o(" + std::to_string(in.byte()) + ")";
        case 1: return pick(kNumbers, std::size(kNumbers), in.byte());
        case 2: return pick(kStrings, std::size(kStrings), in.byte());
        case 3: return "nil";
        case 4: return (in.byte() & 1) ? "true" : "false";
        case 5: {
            const std::string x = pick(kNumbers, std::size(kNumbers), in.byte());
            return "{x=" + x + ",y=" + pick(kNumbers, std::size(kNumbers), in.byte()) + "}";
        }
        case 6: {
            const std::string w = pick(kNumbers, std::size(kNumbers), in.byte());
            return "{width=" + w + ",height=" + pick(kNumbers, std::size(kNumbers), in.byte()) + "}";
        }
        case 7:
            if (depth < kMaxDepth) return "fn(function(...) " + block(in, depth + 1) + " end)";
            return "nil";
        case 8: return "{r=255,g=" + std::to_string(in.byte()) + ",b=0,a=255}";
        case 9: return pick(kEdges, std::size(kEdges), in.byte());
        case 10: {
            const std::string x = pick(kEdges, std::size(kEdges), in.byte());
            return "{x=" + x + ",y=" + pick(kNumbers, std::size(kNumbers), in.byte()) + "}";
        }
        case 11: {
            // A size or a rectangle with an edge value on one side.
            const std::string w = pick(kNumbers, std::size(kNumbers), in.byte());
            const std::string h = pick(kEdges, std::size(kEdges), in.byte());
            if (in.byte() & 1) return "{width=" + w + ",height=" + h + "}";
            return "{x=0,y=0,width=" + w + ",height=" + h + "}";
        }
        case 12: return "dead(" + std::to_string(in.byte()) + ")";
        case 13: return "nw(" + std::to_string(in.word()) + ")";
        case 14: {
            // An array (of indices, say) holding an edge value.
            const std::string e = pick(kEdges, std::size(kEdges), in.byte());
            return "{" + e + "," + pick(kNumbers, std::size(kNumbers), in.byte()) + "}";
        }
        case 15:
            // A point, size or colour whose every field read runs a program.
            if (depth < kMaxDepth) return "bomb(fn(function(...) " + block(in, depth + 1) + " end))";
            return "nil";
        default: return "o(" + std::to_string(in.byte()) + ")";
    }
}

std::string arguments(Reader& in, int depth) {
    const unsigned count = in.byte() % 8;  // a joint takes six
    std::string out;
    for (unsigned i = 0; i < count; ++i) out += "," + argument(in, depth);
    return out;
}

// One statement; every helper it calls runs its work protected (see kPrelude).
std::string statement(Reader& in, int depth, bool& end) {
    const unsigned op = in.byte() % 16;
    switch (op) {
        case 0: {
            const unsigned cls = in.word();
            const unsigned maker = in.byte();
            return "mk(" + std::to_string(cls) + "," + std::to_string(maker) + arguments(in, depth) + ")";
        }
        case 1:
        case 2: {
            const unsigned object = in.byte();
            const unsigned name = in.word();
            return "call(" + std::to_string(object) + "," + std::to_string(name) + arguments(in, depth) + ")";
        }
        case 3: {
            const unsigned parent = in.byte();
            return "add(" + std::to_string(parent) + "," + std::to_string(in.byte()) + ")";
        }
        case 4: return "rm(" + std::to_string(in.byte()) + ")";
        case 5: {
            const unsigned kind = in.byte();
            const unsigned object = in.byte();
            const unsigned extra = in.byte();
            if (depth >= kMaxDepth) return "";
            return "hk(" + std::to_string(kind) + "," + std::to_string(object) + "," + std::to_string(extra) +
                   ",fn(function(...) " + block(in, depth + 1) + " end))";
        }
        case 6: return "frames(" + std::to_string(1 + in.byte() % 4) + ")";
        case 7: {
            const unsigned x = in.byte();
            const unsigned y = in.byte();
            return "touch(" + std::to_string(x % fuzzgl::kSize) + "," + std::to_string(y % fuzzgl::kSize) + "," +
                   std::to_string(in.byte() % 5) + ")";
        }
        case 8: return "drop(" + std::to_string(in.byte()) + ")";
        case 9: return "collectgarbage('collect')";
        case 10: return "show(" + std::to_string(in.byte()) + ")";
        case 11: return "swap(" + std::to_string(in.byte()) + ")";
        case 12: {
            const unsigned table = in.byte();
            const unsigned name = in.byte();
            return "lib(" + std::to_string(table) + "," + std::to_string(name) + arguments(in, depth) + ")";
        }
        case 13: {
            // A finalizer that re-arms itself and runs its program at its n-th run, in the middle
            // of whatever allocates then; or a loop or allocation into the budgets.
            const unsigned form = in.byte();
            switch (form % 8) {
            case 2: return "spin(" + std::to_string(in.byte()) + ")";
            case 3: return "hog(" + std::to_string(in.byte()) + ")";
            case 4:
                // A program whose message handler is a program: neither outlives a stop.
                if (depth >= kMaxDepth) return "";
                return "xp(fn(function(...) " + block(in, depth + 1) + " end),fn(function(...) " +
                       block(in, depth + 1) + " end))";
            case 5: return "pat(" + std::to_string(in.byte()) + "," + std::to_string(in.byte()) + ")";
            case 6: return "reg(" + std::to_string(in.byte()) + ")";
            case 7: return "eng(" + std::to_string(in.byte()) + ")";
            default: break;
            }
            if (depth >= kMaxDepth) return "";
            return "fin(" + std::to_string(1 + (form >> 3) % 8) + ",fn(function(...) " + block(in, depth + 1) + " end))";
        }
        case 14:
            // The program inside a coroutine: what it registers outlives the coroutine's thread.
            if (depth >= kMaxDepth) return "";
            return "co(fn(function(...) " + block(in, depth + 1) + " end))";
        case 15: end = true; return "";
        default: {
            const unsigned object = in.byte();
            const unsigned name = in.word();
            return "call(" + std::to_string(object) + "," + std::to_string(name) + arguments(in, depth) + ")";
        }
    }
}

std::string block(Reader& in, int depth) {
    std::string out;
    bool end = false;
    for (int i = 0; i < kMaxStatements && !in.done() && !end; ++i) out += statement(in, depth, end) + "\n";
    return out;
}

// The helpers the programs call. O holds the objects made so far (the scene first); each
// helper swallows the errors a wrong call raises, as a careful script would with pcall.
const char* const kPrelude = R"lua(
local function classTable(name)
  local t = _G
  for part in string.gmatch(name, "[^.]+") do
    if type(t) ~= "table" then return nil end
    t = rawget(t, part) or t[part]
  end
  if type(t) == "table" then return t end
end
local byType = {}
for _, row in ipairs(CATALOGUE) do byType[row[1]] = row end
local function methodsOf(name, out, seen)
  local row = byType[name]
  if not row or seen[name] then return out end
  seen[name] = true
  for _, m in ipairs(row[3]) do out[#out + 1] = m end
  return methodsOf(row[2], out, seen)
end
CLASSES, MAKERS, METHODS, NEWABLE = {}, {}, {}, {}
for _, row in ipairs(CATALOGUE) do
  local t = classTable(row[1])
  if t and not DENIED_CLASSES[row[1]] then
    CLASSES[#CLASSES + 1] = row[1]
    local makers = {}
    for _, m in ipairs(row[3]) do
      if (m == "new" or m:sub(1, 6) == "create" or m == "getInstance" or m == "construct")
          and type(t[m]) == "function" then
        makers[#makers + 1] = m
      end
    end
    MAKERS[row[1]] = makers
    METHODS[row[1]] = methodsOf(row[1], {}, {})
    if type(t.new) == "function" then NEWABLE[#NEWABLE + 1] = row[1] end
  end
end
-- The hand-written function tables, each function by its place in name order.
LIBS = {}
for _, name in ipairs({"gl", "ge.DrawPrimitives", "tolua"}) do
  local t, names = classTable(name), {}
  for k, v in pairs(t or {}) do
    if type(v) == "function" and not DENIED_METHODS[k] then names[#names + 1] = k end
  end
  table.sort(names)
  if #names > 0 then LIBS[#LIBS + 1] = {t, names} end
end
O = {}
DEPTH = 0
local function keep(...)
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    if type(v) == "userdata" and #O < 64 then
      local known = false
      for _, k in ipairs(O) do known = known or rawequal(k, v) end
      if not known then O[#O + 1] = v end
    end
  end
end
function o(b) if #O > 0 then return O[b % #O + 1] end end
function mk(c, m, ...)
  if #CLASSES == 0 then return end
  -- A row of the table; one the scripts cannot make is replaced by one they can.
  local name = CATALOGUE[c % #CATALOGUE + 1][1]
  if not MAKERS[name] then name = CLASSES[c % #CLASSES + 1] end
  local makers = MAKERS[name]
  if #makers == 0 then return end
  local t = classTable(name)
  keep(select(2, pcall(t[makers[m % #makers + 1]], t, ...)))
end
-- An object whose native object is gone (made before the program and freed with the pool).
function dead(b) if #DEAD > 0 then return DEAD[b % #DEAD + 1] end end
-- An object made with new and never initialised: of a row of the table, or one that has new.
function nw(c)
  if #NEWABLE == 0 then return end
  local name = CATALOGUE[c % #CATALOGUE + 1][1]
  if not MAKERS[name] or not classTable(name).new then name = NEWABLE[c % #NEWABLE + 1] end
  local t = classTable(name)
  local ok, v = pcall(t.new, t)
  if ok then keep(v) return v end
end
function lib(l, n, ...)
  if #LIBS == 0 then return end
  local entry = LIBS[l % #LIBS + 1]
  keep(select(2, pcall(entry[1][entry[2][n % #entry[2] + 1]], ...)))
end
local DYING = {
  function() return ge.Node:create() end,
  function() return ge.Sprite:create() end,
  function() return ge.Layer:create() end,
  function() return ge.Scene:createWithPhysics() end,
  function() return ge.DelayTime:create(1) end,
  function() return ge.CallFunc:create(function() end) end,
  function() return ge.EventListenerTouchOneByOne:create() end,
  function() return ge.PhysicsBody:createCircle(5) end,
  function() return geui.Button:create() end,
  function() return geui.ListView:create() end,
  function() return ge.DrawNode:create() end,
  function() return ge.LabelAtlas:create() end,
}
-- Made before each program; the harness frees them with the pool.
function makeDead()
  DEAD = {}
  for _, make in ipairs(DYING) do
    local ok, v = pcall(make)
    if ok and v then DEAD[#DEAD + 1] = v end
  end
end
function call(b, n, ...)
  local obj = o(b)
  if type(obj) ~= "userdata" then return end
  local list = METHODS[tolua.type(obj)]
  if not list or #list == 0 then return end
  local name = NAMES[n % #NAMES + 1]
  if obj[name] == nil then name = list[n % #list + 1] end
  if DENIED_METHODS[name] or type(obj[name]) ~= "function" then return end
  keep(select(2, pcall(obj[name], obj, ...)))
end
function add(p, c)
  local parent, child = o(p), o(c)
  if parent and child then pcall(function() parent:addChild(child) end) end
end
function rm(b)
  local obj = o(b)
  if obj then pcall(function() obj:removeFromParent() end) end
end
function drop(b) if #O > 1 then table.remove(O, b % (#O - 1) + 2) end end
function show(b)
  local obj = o(b)
  if obj then pcall(function() O[1]:addChild(obj) end) end
end
function swap(b)
  local s = ge.Scene:create()
  if s then O[1] = s pcall(function() ge.Director:getInstance():replaceScene(s) end) end
end
function fn(body)
  return function(...)
    if DEPTH >= 3 then return end
    DEPTH = DEPTH + 1
    keep(...)
    pcall(body, ...)
    DEPTH = DEPTH - 1
  end
end
local function seq(f)
  return ge.Sequence:create(ge.DelayTime:create(0), ge.CallFunc:create(f))
end
local HOOKS = {
  function(obj, x, f) obj:registerScriptHandler(f) end,
  function(obj, x, f) obj:scheduleUpdateWithPriorityLua(f, x % 3) end,
  function(obj, x, f) obj:addTouchEventListener(f) end,
  function(obj, x, f) obj:addEventListener(f) end,
  function(obj, x, f) obj:runAction(seq(f)) end,
  function(obj, x, f)
    -- Any node gets a GL node drawn first among its children to carry the handler.
    local g = obj
    if not obj.registerScriptDrawHandler then
      g = ge.GLNode:create()
      obj:addChild(g, -1)
      keep(g)
    end
    g:registerScriptDrawHandler(f)
  end,
  function(obj, x, f) obj:enumerateChildren(({"//.*", "//g", "g", "..", "*"})[x % 5 + 1], f) end,
  function(obj, x, f)
    local l = ge.EventListenerPhysicsContact:create()
    l:registerScriptHandler(f, x)
    obj:getEventDispatcher():addEventListenerWithSceneGraphPriority(l, obj)
  end,
  function(obj, x, f)
    local a = obj:getAnimation()
    if x % 2 == 0 then a:setFrameEventCallFunc(f) else a:setMovementEventCallFunc(f) end
  end,
  function(obj, x, f)
    local l = ge.EventListenerTouchOneByOne:create()
    l:registerScriptHandler(f, x)
    l:registerScriptHandler(f, x + 1)
    obj:getEventDispatcher():addEventListenerWithSceneGraphPriority(l, obj)
  end,
  function(obj, x, f)
    local s = ge.Director:getInstance():getScheduler()
    SCRIPT_ENTRIES[#SCRIPT_ENTRIES + 1] = s:scheduleScriptFunc(f, (x % 3) * 0.02, false)
  end,
  function(obj, x, f) obj:registerScriptHandler(f, x) end,
  function(obj, x, f) obj:saveToFile(({"shot.png", "shot.jpg"})[x % 2 + 1], x % 2 == 0 and 1 or 0, false, f) end,
  function(obj, x, f) obj:rayCast(f, {x = 0, y = 0}, {x = 64, y = x % 64}) end,
  function(obj, x, f) obj:queryPoint(f, {x = x % 64, y = 32}) end,
  function(obj, x, f) obj:addGESEventListener(f) end,
}
-- Any field read of the table runs f and answers a number.
function bomb(f)
  return setmetatable({}, {__index = function(t, k) f(k) return 10 end})
end
function fin(runs, f)
  local left = runs
  local function arm()
    local p = newproxy(true)
    getmetatable(p).__gc = function()
      left = left - 1
      if left > 0 then arm() else pcall(f) end
    end
  end
  arm()
end
function co(f)
  local c = coroutine.create(f)
  pcall(coroutine.resume, c)
  pcall(coroutine.resume, c)
end
-- Past the time budget for large n; the stop goes up through every pcall.
function spin(n)
  local x = 0
  for i = 1, (n % 4) * 2000000 do x = x + i end
  if n % 16 == 15 then while true do end end
  return x
end
-- Past the memory budget for large n.
function hog(n)
  local t = {}
  for i = 1, n % 64 do t[i] = string.rep(string.char(65 + i % 26), 524288) end
  return #t
end
function xp(f, h) pcall(xpcall, f, h) end
-- The string library's pattern functions, backtracking ones among them.
local PATTERNS = {"a-a-a-a-a-a-a-a-a-a-a-a-b", "(a*)*b", "%b()", "%f[%w]%w+", "(.-)%1", "[%a-z]+", "^(%d+)$",
  "((((((((a))))))))", "%", "[a", "(()", "%g", "(a)%2", "x*$"}
local SUBJECTS = {string.rep("a", 40), string.rep("(", 2000), "key = value", "", string.rep("ab", 5000)}
local PATTERN_CALLS = {string.find, string.match, string.gsub, function(s, p)
  for _ in string.gmatch(s, p) do end end}
function pat(a, b)
  local p = PATTERNS[a % #PATTERNS + 1]
  pcall(PATTERN_CALLS[b % #PATTERN_CALLS + 1], SUBJECTS[b % #SUBJECTS + 1], p, b % 3 == 0 and "%0" or nil)
end
-- What a game must not reach: the registry, the libraries' environments and metatables, a shell.
local REACHES = {
  function() return debug.getregistry() end,
  function() debug.getfenv(io.open).__close = 1 end,
  function() debug.getfenv(io.tmpfile()).__close = 1 end,
  function() local f = io.tmpfile() getmetatable(f).__gc = function() while true do end end f:close() end,
  function() getmetatable(ge.Node:create()).__gc = function() while true do end end collectgarbage() end,
  function() return os.execute("true") end,
  function() return io.popen("true") end,
  function() debug.setfenv(print, {}) end,
}
function reg(n) pcall(REACHES[n % #REACHES + 1]) end
-- Engine memory the scripts' heap hardly sees, up to the game's ceiling.
function eng(n)
  local keep = {}
  for i = 1, (n % 8) * 20000 do keep[i] = ge.Node:create() end
  return #keep
end
SCRIPT_ENTRIES = {}
function hk(k, b, x, f)
  local obj = o(b)
  if obj then pcall(HOOKS[k % #HOOKS + 1], obj, x, f) end
end
function finish()
  local s = ge.Director:getInstance():getScheduler()
  for _, id in ipairs(SCRIPT_ENTRIES) do pcall(s.unscheduleScriptEntry, s, id) end
  SCRIPT_ENTRIES = {}
end
)lua";

// Calls that leave the sandbox (files outside the run's folder, sockets, other programs) or end
// the harness's director rather than the script's scene.
const char* const kDeniedMethods[] = {
    "endToLua", "end", "setOpenGLView", "listenOnTCP", "listenOnFileDescriptor", "openURL", "removeFile",
    "removeDirectory", "renameFile", "writeToFile", "createDirectory", "destroyInstance", "setSearchPaths",
    "addSearchPath", "setWritablePath", "popScene", "popToSceneStackLevel", "setFilenameLookupDictionary",
    "loadFilenameLookup", "purgeCachedEntries", "setSearchResolutionsOrder", "addSearchResolutionsOrder",
    "runWithScene", "pushScene", "setDefaultValues", "init"};
const char* const kDeniedClasses[] = {"ge.AssetsManager", "ge.AssetsManagerEx", "ge.Console", "ge.FileUtils",
                                      "ge.Manifest", "ge.EventAssetsManagerEx", "ge.EventListenerAssetsManagerEx",
                                      "ge.UserDefault", "ge.Application", "ge.GLViewImpl"};

std::string luaList(const char* const* names, size_t count) {
    std::string out = "{";
    for (size_t i = 0; i < count; ++i) out += std::string("[\"") + names[i] + "\"]=true,";
    return out + "}";
}

// The vocabulary as Lua tables: CATALOGUE rows {luaType, luaBase, {names}} and NAMES, every
// distinct name in table order.
std::string vocabularyChunk() {
    std::string rows = "CATALOGUE = {\n";
    std::string names = "NAMES = {";
    std::vector<std::string> seen;
    for (const fuzzvocab::Row& row : fuzzvocab::rows()) {
        rows += "{\"" + row.luaType + "\",\"" + row.luaBase + "\",{";
        for (const std::string& name : row.names) {
            rows += "\"" + name + "\",";
            bool known = false;
            for (const std::string& s : seen) known = known || s == name;
            if (!known) {
                seen.push_back(name);
                names += "\"" + name + "\",";
            }
        }
        rows += "}},\n";
    }
    return rows + "}\n" + names + "}\n" + "DENIED_METHODS = " + luaList(kDeniedMethods, std::size(kDeniedMethods)) +
           "\nDENIED_CLASSES = " + luaList(kDeniedClasses, std::size(kDeniedClasses)) + "\n";
}

ge::Scene* g_scene = nullptr;

void stepFrames(int count) {
    ge::Director* director = ge::Director::getInstance();
    for (int i = 0; i < count; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, fuzzgl::context().framebuffer);
        director->getScheduler()->update(1.0f / 30);
        director->mainLoop();
    }
}

int luaFrames(lua_State* L) {
    static int nested = 0;
    // A handler that runs frames from inside a frame is bounded like the handlers themselves.
    if (nested < 2) {
        ++nested;
        stepFrames(static_cast<int>(luaL_optinteger(L, 1, 1)));
        --nested;
    }
    return 0;
}

int luaTouch(lua_State* L) {
    ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
    if (!view) return 0;
    const intptr_t id = 1;
    const float x = static_cast<float>(luaL_checknumber(L, 1));
    const float y = static_cast<float>(luaL_checknumber(L, 2));
    switch (luaL_checkinteger(L, 3)) {
        case 0: view->handleTouchesBegin(1, &id, &x, &y); break;
        case 1: view->handleTouchesMove(1, &id, &x, &y); break;
        case 2: view->handleTouchesEnd(1, &id, &x, &y); break;
        case 3: view->handleTouchesCancel(1, &id, &x, &y); break;
        default:
            view->handleTouchesBegin(1, &id, &x, &y);
            view->handleTouchesEnd(1, &id, &x, &y);
            break;
    }
    return 0;
}

void startDirector() {
    fuzzgl::Context& c = fuzzgl::context();
    ge::Director* director = ge::Director::getInstance();
    if (!director->getOpenGLView()) {
        auto* view = new fuzzgl::FuzzGLView();
        view->setFrameSize(fuzzgl::kSize, fuzzgl::kSize);
        director->setOpenGLView(view);
        view->release();
        director->setProjection(ge::Director::Projection::_2D);
        c.renderer = director->getRenderer();
        c.renderer->setupForGLView();
    }
    g_scene = ge::Scene::create();
    director->runWithScene(g_scene);
    stepFrames(1);
}

// Everything an input made goes with the director: its scheduler, action manager, event
// dispatcher and caches.
void stopDirector() {
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ge::Director::getInstance()->end();
    ge::Director::getInstance()->mainLoop();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    g_scene = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string vocabulary = vocabularyChunk();
    static const bool once = [] {
        fuzzgl::context();
        // Saves land in the run's own folder.
        if (auto* files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance()))
            files->setWritablePath(fuzzgl::context().folder);
        ge::FileUtils::getInstance()->addSearchPath(fuzzgl::context().folder);
        return true;
    }();
    (void)once;

    Reader in(data, size);
    const std::string program = block(in, 0);
    if (std::getenv("GE_FUZZ_PRINT")) std::fprintf(stderr, "%s\n", program.c_str());

    startDirector();
    // One script host for the run (its bindings take long to register); each input starts
    // from fresh globals of the helpers and an empty handler table.
    static ge::LuaEngine* const engine = [] {
        ge::LuaEngine* made = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(made);
        lua_State* state = made->luaStack()->luaState();
        ge::registerApplicationModules(state);
        lua_register(state, "frames", luaFrames);
        lua_register(state, "touch", luaTouch);
        if (luaL_dostring(state, vocabulary.c_str()) != 0 || luaL_dostring(state, kPrelude) != 0) {
            std::fprintf(stderr, "prelude: %s\n", lua_tostring(state, -1));
            abort();
        }
        lua_settop(state, 0);
        // Budgets an input reaches in a fraction of the per-input timeout and memory limit: the
        // heap the bindings and the prelude take, and 40 MiB for the program.
        made->luaStack()->getBudget().setMaxSeconds(0.5);
        made->luaStack()->getBudget().setMaxGameMemory(size_t{64} << 20);
        made->luaStack()->getBudget().setMaxMemory((static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) << 10) +
                                                   (size_t{16} << 20));
        return made;
    }();
    lua_State* L = engine->luaStack()->luaState();
    // Each input a game of its own: a stop the last one left holds no more.
    engine->luaStack()->getBudget().beginSession();
    luaL_dostring(L, "O = {} DEPTH = 0 SCRIPT_ENTRIES = {} makeDead()");
    // The objects makeDead made are autoreleased and held by nothing else.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    engine->luaStack()->pushObject(g_scene, "ge.Scene");
    lua_getglobal(L, "O");
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_settop(L, 0);

    // As a script runs: through the host's protected call.
    engine->luaStack()->runString(program.c_str());
    lua_settop(L, 0);
    stepFrames(2);
    // Through the host as well: the collection runs the program's finalizers, under the budget.
    engine->luaStack()->runString("finish() O = {} DEAD = {} collectgarbage('collect')");
    lua_settop(L, 0);
    stopDirector();
    fuzzgl::endInput();
    return 0;
}
