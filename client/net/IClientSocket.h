// IClientSocket: the operations of a lobby or game-server connection (CClientSocket).
// ConnectByAddr and ConnectByName run on the connect thread; the rest on the main thread.
#pragma once

#include <cstdint>

class ISocketSink;

class IClientSocket {
public:
    virtual void CloseSocket() = 0;
    // address in network byte order. 0 connected, 1 failed with an error code, 2 unexpected.
    virtual int ConnectByAddr(uint32_t address, uint16_t port) = 0;
    // No host or port 0: 0 without connecting and without an event.
    virtual int ConnectByName(const char* host, uint16_t port) = 0;
    virtual bool SendCmd(uint16_t mainCmd, uint16_t subCmd) = 0;
    virtual bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t size) = 0;
    virtual ~IClientSocket() = default;
    virtual uint16_t GetSocketID() = 0;
    virtual void SetSocketID(uint16_t socketId) = 0;
    virtual bool SetSocketSink(ISocketSink* sink) = 0;
    virtual uint8_t GetSocketStatus() = 0;
    virtual uint32_t GetLastSendTick() = 0;
    virtual uint32_t GetLastRecvTick() = 0;
    virtual uint32_t GetSendPacketCount() = 0;
    virtual uint32_t GetRecvPacketCount() = 0;
};
