// Hand-written functions of the debug console, the application, the GL view, the camera and the
// layer multiplexer: script commands of the console (run on the main thread), replies to its
// clients, the platform test, the view's touches, unprojection and a multiplexer of any number
// of layers. Main thread, except the console command callback, which runs on the console thread
// and only hands the call over.
#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "2d/node/Camera.h"
#include "2d/node/LayerMultiplex.h"
#include "base/Console.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "base/Value.h"
#include "platform/Application.h"
#include "platform/GLView.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_console_view_manual {
namespace {

int consoleArgumentCount(lua_State* L, const char* luaName, int argc, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d", luaName, argc, expected);
}

int lua_ge_Console_wait(lua_State* L) {
    luaSelf<Console>(L, "ge.Console", "lua_ge_Console_wait");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return consoleArgumentCount(L, "ge.Console:wait", argc, 1);
    int seconds = 0;
    if (lua_type(L, 2) == LUA_TNUMBER && luaval_to_int32(L, 2, &seconds) && seconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(seconds) * 1000));
    }
    return 0;
}

// Only to a client of this console: the number could name any socket of the process.
int lua_ge_Console_send(lua_State* L) {
    auto* self = luaSelf<Console>(L, "ge.Console", "lua_ge_Console_send");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return consoleArgumentCount(L, "ge.Console:send", argc, 2);
    int fd = -1;
    if (lua_type(L, 2) != LUA_TNUMBER || !luaval_to_int32(L, 2, &fd) || lua_type(L, 3) != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, 3, &length);
    self->sendToClient(fd, std::string(text, length));
    return 0;
}

std::string textOf(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

// The command's handler runs on the main thread, when the scheduler drains its queue; the
// console thread only hands over the client's socket and the argument text.
int lua_ge_Console_addCommand(lua_State* L) {
    auto* self = luaSelf<Console>(L, "ge.Console", "lua_ge_Console_addCommand");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return consoleArgumentCount(L, "ge.Console:addCommand", argc, 2);
    ValueMap table;
    if (!lua_istable(L, 2) || !luaval_to_ccvaluemap(L, 2, &table, "lua_ge_Console_addCommand")) return 0;
    const int handler = toluafix_ref_function(L, 3, 0);
    ScriptHandlerMgr::getInstance()->registerCustomHandler(self, handler);
    Console::Command command;
    command.name = textOf(table, "name");
    command.help = textOf(table, "help");
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    command.callback = [scheduler, handler](int fd, const std::string& args) {
        if (!scheduler || handler == 0) return;
        scheduler->performFunctionInMainThread([handler, fd, args] {
            LuaEngine* engine = LuaEngine::existingInstance();
            if (!engine || !engine->luaStack()) return;
            LuaStack* stack = engine->luaStack();
            stack->pushInt(fd);
            stack->pushString(args.c_str(), static_cast<int>(args.size()));
            stack->callHandler(handler, 2);
        });
    };
    self->addCommand(command);
    return 0;
}

int lua_ge_Application_isIOS64bit(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "ge.Application:isIOS64bit", argc, 0);
    Application* application = Application::getInstance();
    bool answer = false;
    if (application) {
        const ApplicationProtocol::Platform platform = application->getTargetPlatform();
        answer = platform == ApplicationProtocol::Platform::OS_IPHONE ||
                 platform == ApplicationProtocol::Platform::OS_IPAD;
    }
    lua_pushboolean(L, answer);
    return 1;
}

int lua_ge_GLView_getAllTouches(lua_State* L) {
    auto* self = luaSelf<GLView>(L, "ge.GLView", "lua_ge_GLView_getAllTouches");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "ge.GLView:getAllTouches", argc, 0);
    std_vector_objects_to_luaval(L, "ge.Touch", self->getAllTouches());
    return 1;
}

int lua_ge_Camera_unproject(lua_State* L) {
    auto* self = luaSelf<Camera>(L, "ge.Camera", "lua_ge_Camera_unproject");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "ge.Camera:unproject", argc, 3);
    Size viewport;
    Vec3 source;
    Vec3 destination;
    if (!luaval_to_size(L, 2, &viewport, "lua_ge_Camera_unproject") ||
        !luaval_to_vec3(L, 3, &source, "lua_ge_Camera_unproject") ||
        !luaval_to_vec3(L, 4, &destination, "lua_ge_Camera_unproject")) {
        return 0;
    }
    self->unproject(viewport, &source, &destination);
    vec3_to_luaval(L, destination);
    return 1;
}

// Values that are no engine object are skipped; a user object of a class outside the engine's
// raises; engine objects that are no layer are skipped, since the multiplexer holds layers.
int tolua_ge_LayerMultiplex_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc < 1) return luaErrorManualArgumentCount(L, "ge.LayerMultiplex:create", argc, 1);
    std::vector<Layer*> layers;
    for (int index = 2; index <= argc + 1; ++index) {
        if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) continue;
        Ref* object = nullptr;
        if (!luaval_to_object(L, index, "ge.Ref", &object)) {
            return luaL_error(L, "error in tolua_ge_LayerMultiplex_create \n");
        }
        if (auto* layer = dynamic_cast<Layer*>(object)) layers.push_back(layer);
    }
    object_to_luaval(L, "ge.LayerMultiplex", layers.empty() ? nullptr : LayerMultiplex::create(layers));
    return 1;
}

} // namespace

void registerAll(lua_State* L) {
    luaExtendClass(L, "ge.Console",
                   {
                       {"wait", lua_ge_Console_wait},
                       {"send", lua_ge_Console_send},
                       {"addCommand", lua_ge_Console_addCommand},
                   });
    luaExtendClass(L, "ge.Application", {{"isIOS64bit", lua_ge_Application_isIOS64bit}});
    luaExtendClass(L, "ge.GLView", {{"getAllTouches", lua_ge_GLView_getAllTouches}});
    luaExtendClass(L, "ge.Camera", {{"unproject", lua_ge_Camera_unproject}});
    luaExtendClass(L, "ge.LayerMultiplex", {{"create", tolua_ge_LayerMultiplex_create}});
}

} // namespace lua_console_view_manual

void registerConsoleViewBindings(lua_State* L) { lua_console_view_manual::registerAll(L); }

} // namespace ge
