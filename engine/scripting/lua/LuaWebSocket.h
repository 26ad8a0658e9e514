// LuaWebSocket: the native side of the script class "ge.WebSocket": a WebSocket client that is
// its own delegate and turns open, message, close and error into calls of the script functions
// registered on it (handler types 16-19). Owned by its Lua value: the collector deletes it, and
// deleting closes the connection without calling any handler. Main thread only.
#pragma once

#include "network/WebSocket.h"

struct lua_State;

namespace ge {

class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    LuaWebSocket() = default;
    ~LuaWebSocket() override;

    void onOpen(network::WebSocket* ws) override;
    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override;
    void onClose(network::WebSocket* ws) override;
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& error) override;

    // The text as a text message when it holds no zero byte, else all its bytes as binary.
    void sendString(const char* bytes, size_t length);

private:
    void callNamedHandler(int type);
};

// "ge.WebSocket" with create, createByAProtocol, createByProtocolArray, getReadyState, close
// and sendString. Returns 1.
int register_all_ge_websocket(lua_State* L);
// Adds registerScriptHandler and unregisterScriptHandler to the class table. Returns 1.
int register_web_socket_manual(lua_State* L);

} // namespace ge
