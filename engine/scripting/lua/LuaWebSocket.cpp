// LuaWebSocket and its script binding. Main thread only.
#include "LuaWebSocket.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>
#include <string>
#include <vector>

#include "LuaClassEvents.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "LuaVariant.h"
#include "ScriptHandlerMgr.h"
#include "base/ScriptSupport.h"
#include "tolua_fix.h"

namespace ge {

// Carries WebSocket events from native code to Lua functions. A create function makes a socket,
// starts it with itself as delegate and hands it to Lua's collector. Scripts then attach
// functions, which ScriptHandlerMgr keeps as ids under the socket's address and a type. The
// delegate callbacks look up their id there and call it through the LuaEngine, or do nothing when
// none is registered. register_all_ge_websocket has to run before register_web_socket_manual,
// which extends the class table made by the first.
constexpr const char* kWebSocketScriptType = "ge.WebSocket";

LuaWebSocket::~LuaWebSocket() {
    // Besides releasing the functions, this clears the entry for this address; a later socket
    // allocated at the same address would otherwise inherit the handlers.
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
    // Close while this object is still whole: the close notification must reach a delegate
    // that exists (and now finds no handler).
    close();
}

void LuaWebSocket::callNamedHandler(int type) {
    // The key is the LuaWebSocket address, the same one the bindings register under. The Delegate
    // base lies at another address, so a lookup through a pointer to that base would find nothing.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(this, type);
    if (handler == 0) return;
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return;
    CommonScriptData data(handler, "", nullptr);
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

void LuaWebSocket::onOpen(network::WebSocket* ws) {
    if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) self->callNamedHandler(ScriptHandlerMgr::kWebSocketOpen);
}

void LuaWebSocket::onClose(network::WebSocket* ws) {
    // The cast still works when ~LuaWebSocket calls close, because the object keeps its full
    // dynamic type until the destructor body ends.
    if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) self->callNamedHandler(ScriptHandlerMgr::kWebSocketClose);
}

// Handler 19 is called like open and close, so scripts hear about failed connections.
void LuaWebSocket::onError(network::WebSocket* ws, const network::WebSocket::ErrorCode&) {
    if (auto* self = dynamic_cast<LuaWebSocket*>(ws)) self->callNamedHandler(ScriptHandlerMgr::kWebSocketError);
}

void LuaWebSocket::onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) {
    auto* self = dynamic_cast<LuaWebSocket*>(ws);
    if (!self) return;
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(self, ScriptHandlerMgr::kWebSocketMessage);
    if (handler == 0) return;
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack || !stack->luaState()) return;
    if (data.isBinary) {
        LuaValueArray bytes;
        // A negative length reserves nothing and ends the loop at once; null bytes add nothing
        // either. In both cases the handler is still called, with an empty array.
        bytes.reserve(data.len > 0 ? static_cast<size_t>(data.len) : 0);
        for (ssize_t i = 0; data.bytes && i < data.len; ++i) {
            // Going through unsigned char keeps the values in 0 to 255: byte 0xFF reaches the
            // script as 255, where a signed char would give -1.
            bytes.push_back(LuaVariant::intValue(static_cast<unsigned char>(data.bytes[i])));
        }
        stack->pushVariantArray(bytes);
        stack->callHandler(handler, 1);
        stack->clearStack();
        return;
    }
    stack->pushString(data.bytes ? data.bytes : "", static_cast<int>(data.bytes ? data.len : 0));
    stack->callHandler(handler, 1);
}

void LuaWebSocket::sendString(const char* bytes, size_t length) {
    if (!bytes) return;
    // Needs a zero-terminated buffer, which Lua strings are. "abc" has strlen 3 and length 3, so
    // it goes as text; "a\0b" has strlen 1 but length 3, so all three bytes go as binary. An empty
    // string counts as text.
    if (std::strlen(bytes) == length) {
        send(std::string(bytes, length));
    } else {
        send(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(length));
    }
}

// [SECTION] Script binding

namespace {

int tolua_collect_LuaWebSocket(lua_State* L) {
    delete static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

LuaWebSocket* luaWebSocketCreate(lua_State* L, const std::string& url, const std::vector<std::string>* protocols) {
    auto* ws = new LuaWebSocket();
    // A URL that init refuses still gives the object; its state says what happened.
    ws->init(*ws, url, protocols);
    // From here Lua owns the socket, and tolua_collect_LuaWebSocket deletes it. The object stays
    // on top of the stack, which is why the create functions return 1.
    tolua_pushusertype_and_takeownership(L, ws, kWebSocketScriptType);
    return ws;
}

std::string luaWebSocketString(lua_State* L, int index) {
    size_t length = 0;
    // Reading with the length keeps zero bytes inside the string. A value that is neither string
    // nor number gives null, and so an empty result.
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

int lua_ge_WebSocket_create(lua_State* L) {
    tolua_Error err;
    // Argument 1 is the class table, as in ge.WebSocket:create(url). tolua_error leaves through a
    // Lua error, so the checks run before any std::string exists whose destructor could be
    // skipped.
    if (!tolua_isusertable(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    luaWebSocketCreate(L, luaWebSocketString(L, 2), nullptr);
    return 1;
}

int lua_ge_WebSocket_createByAProtocol(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isstring(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'createByAProtocol'.", &err);
        return 0;
    }
    const std::vector<std::string> protocols{luaWebSocketString(L, 3)};
    luaWebSocketCreate(L, luaWebSocketString(L, 2), &protocols);
    return 1;
}

int lua_ge_WebSocket_createByProtocolArray(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_istable(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'createByProtocolArray'.", &err);
        return 0;
    }
    std::vector<std::string> protocols;
    // Reads from index 1 to the first nil, so {"a", "b", nil, "c"} yields only "a" and "b".
    for (int i = 1;; ++i) {
        lua_rawgeti(L, 3, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        // Lua counts numbers as strings: {"chat", 7, true} gives "chat" and "7", and true is
        // skipped. The conversion changes the copy on the stack, not the script's table.
        if (lua_isstring(L, -1)) protocols.push_back(luaWebSocketString(L, -1));
        lua_pop(L, 1);
    }
    luaWebSocketCreate(L, luaWebSocketString(L, 2), &protocols);
    return 1;
}

int lua_ge_WebSocket_getReadyState(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getReadyState'.", &err);
        return 0;
    }
    auto* self = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    lua_pushinteger(L, self ? static_cast<int>(self->getReadyState()) : -1);
    return 1;
}

int lua_ge_WebSocket_close(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'close'.", &err);
        return 0;
    }
    // Handlers stay registered here, unlike in the destructor, so a close notification can still
    // reach the script.
    if (auto* self = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr))) self->close();
    return 0;
}

int lua_ge_WebSocket_sendString(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'sendString'.", &err);
        return 0;
    }
    auto* self = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    if (self && bytes) self->sendString(bytes, length);
    return 0;
}

int tolua_ge_WebSocket_registerScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kWebSocketScriptType, 0, &err) || !toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    auto* self = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    // Tested before the function is stored, so that no id is made without an object to register it
    // on.
    if (!self) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    // Scripts count from 0 and the offset moves that into the WebSocket range: 0 becomes 16
    // (open), 1 becomes 17 (message), 2 becomes 18 (close) and 3 becomes 19 (error).
    const int type = static_cast<int>(tolua_tonumber(L, 3, 0)) + ScriptHandlerMgr::kWebSocketOpen;
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self, handler, type);
    return 0;
}

int tolua_ge_WebSocket_unregisterScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kWebSocketScriptType, 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    auto* self = static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr));
    if (!self) return 0;
    // Must use the same offset as registerScriptHandler, or the entry would not be found.
    const int type = static_cast<int>(tolua_tonumber(L, 2, 0)) + ScriptHandlerMgr::kWebSocketOpen;
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self, type);
    return 0;
}

} // namespace

int register_all_ge_websocket(lua_State* L) {
    if (!L) return 0;
    tolua_open(L);
    tolua_usertype(L, kWebSocketScriptType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ge", 0);
    tolua_beginmodule(L, "ge");
    tolua_cclass(L, "WebSocket", kWebSocketScriptType, "", tolua_collect_LuaWebSocket);
    ge::luaGuardClassEvents(L, kWebSocketScriptType);
    tolua_beginmodule(L, "WebSocket");
    tolua_function(L, "create", lua_ge_WebSocket_create);
    tolua_function(L, "createByAProtocol", lua_ge_WebSocket_createByAProtocol);
    tolua_function(L, "createByProtocolArray", lua_ge_WebSocket_createByProtocolArray);
    tolua_function(L, "getReadyState", lua_ge_WebSocket_getReadyState);
    tolua_function(L, "close", lua_ge_WebSocket_close);
    tolua_function(L, "sendString", lua_ge_WebSocket_sendString);
    // The three calls close WebSocket, ge and the global table in turn, matching each
    // tolua_beginmodule to keep the stack balanced.
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

int register_web_socket_manual(lua_State* L) {
    if (!L) return 0;
    // The class table is stored in the registry under its type name. If the class has not been
    // registered yet, the lookup gives nil, nothing is added and the result is still 1.
    lua_pushstring(L, kWebSocketScriptType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "registerScriptHandler");
        lua_pushcfunction(L, tolua_ge_WebSocket_registerScriptHandler);
        lua_rawset(L, -3);
        lua_pushstring(L, "unregisterScriptHandler");
        lua_pushcfunction(L, tolua_ge_WebSocket_unregisterScriptHandler);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace ge
