// ISocketSink: receives a client socket's connect, close and packet events, one per frame,
// always on the main thread.
#pragma once

#include <cstdint>

class ISocketSink {
public:
    // errorCode 0 with "操作执行成功" when connected; otherwise the code and its text.
    virtual void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) = 0;
    // reason 4: connection lost or a bad packet; 1: every other close.
    virtual void OnSocketClose(uint16_t socketId, uint8_t reason) = 0;
    // command = main | sub << 16; data is valid only during the call. The result is ignored.
    virtual bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) = 0;

protected:
    virtual ~ISocketSink() = default;
};
