// CClientSocket: the client's TCP connection to the lobby or a game server. It connects on
// its socket thread, queues sends on the main thread and flushes them without blocking,
// polls once per frame on the main thread, cuts and decodes packets and hands every event to
// its sink through its bounded message queue. A mutex serialises descriptor, status and
// report flag between the connect thread and the main thread; it is never held across a
// wait, and the connect thread is joined before the socket goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "client/net/CPacketScrambler.h"
#include "client/net/CSocketThread.h"
#include "client/net/CUIMessageQueue.h"
#include "client/net/IClientSocket.h"

class CClientSocket : public IClientSocket {
public:
    static constexpr uint32_t kReceiveBufferSize = 51200;
    static constexpr uint16_t kSendBufferSize = 5128;
    // Encoded bytes waiting for the kernel; a packet that does not fit is refused whole.
    static constexpr size_t kSendQueueSize = 64 * 1024;
    static constexpr int kConnectTimeoutMs = 5000;
    // A queued packet not wholly taken by the kernel this long after it was queued closes
    // the connection (reason 4).
    static constexpr int kSendTimeoutMs = 2000;

    enum : uint8_t { kStatusIdle = 0, kStatusConnecting = 1, kStatusConnected = 2 };
    enum : uint8_t { kCloseNormal = 1, kCloseLost = 4 };
    // Codes of the connect event: the socket's own (1-5), then the platform's errno values as
    // users and scripts know them (49 address not available, 51 network unreachable, 60 timed
    // out, 61 refused, 65 host unreachable); any other errno passes through unchanged.
    enum ConnectError : uint32_t {
        kConnectOk = 0,
        kConnectUnknown = 1,
        kConnectAlreadyOpen = 2,
        kConnectBusy = 3,
        kConnectNoAddress = 4,
        kConnectNoSocket = 5,
        kConnectAddressNotAvailable = 49,
        kConnectNetworkUnreachable = 51,
        kConnectTimedOut = 60,
        kConnectRefused = 61,
        kConnectHostUnreachable = 65,
    };

    CClientSocket();
    // Closes the connection (the close notice dies with the queue, undelivered).
    ~CClientSocket() override;
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    void CloseSocket() override;
    int ConnectByAddr(uint32_t address, uint16_t port) override;
    int ConnectByName(const char* host, uint16_t port) override;
    // True when the whole packet was queued (and as much sent as the kernel took at once);
    // false, with nothing queued and the scrambler untouched, when it does not fit.
    bool SendCmd(uint16_t mainCmd, uint16_t subCmd) override;
    bool SendData(uint16_t mainCmd, uint16_t subCmd, const void* data, uint16_t size) override;
    uint16_t GetSocketID() override;
    void SetSocketID(uint16_t socketId) override;
    bool SetSocketSink(ISocketSink* sink) override;
    uint8_t GetSocketStatus() override;
    uint32_t GetLastSendTick() override;
    uint32_t GetLastRecvTick() override;
    uint32_t GetSendPacketCount() override;
    uint32_t GetRecvPacketCount() override;
    // Packets cut since the connect that carry a message (main command not 0): what a server
    // answers, keep-alives and other transport packets left out.
    uint32_t GetRecvMessageCount();

    // Close any current connection, then connect on the socket thread; true at once.
    bool AsyncConnectByName(const char* host, uint16_t port);
    bool AsyncConnectByAddr(uint32_t address, uint16_t port);

    // Once per frame while connected: flushes queued sends, then reads while the message
    // queue has room. False when the socket failed or has no descriptor.
    bool PollRead();
    // -1 on failure (already closed), 1 when bytes of a packet wait, 0 otherwise.
    int OnSocketNotifyRead();

    // Address in network byte order, or 0xFFFFFFFF when the name does not resolve.
    static uint32_t ResolveHost(const char* host);
    static void GetConnectErrorText(uint32_t errorCode, char* buffer, size_t bufferSize);
    // The platform's errno values as the ConnectError codes users and scripts know.
    static uint32_t MapSocketError(int error);

    uint16_t EncodePacket(uint8_t* buffer, uint16_t length);
    // The length, or -1 with "数据包效验码错误" as the last error.
    int32_t DecodePacket(uint8_t* buffer, uint16_t length);

    // Why the connection last failed ("" when it did not); for logs and tests, never shown.
    std::string GetLastErrorText();
    // Encoded bytes queued and not yet taken by the kernel.
    size_t GetPendingSendBytes();
    CUIMessageQueue& GetMessageQueue() { return m_queue; }
    CSocketThread& GetSocketThread() { return m_thread; }

private:
    int failConnectLocked(uint32_t errorCode, int result);
    void closeLocked();
    void clearStateLocked();
    int failConnection(std::unique_lock<std::mutex>& lock, const char* text);
    // Cuts, decodes and posts the whole packets held while the queue has room.
    int cutPacketsLocked(std::unique_lock<std::mutex>& lock);
    // Sends what the kernel takes now; false on a dead connection (the queue is dropped).
    bool flushLocked();
    void dropSendQueueLocked();

    // Declared first so that it outlives every member that a connect thread might touch.
    std::mutex m_mutex;   // descriptor, status, ids, counters, buffers, scrambler state
    std::string m_lastError;

    uint16_t m_socketId = 0;
    uint8_t m_status = kStatusIdle;
    uint8_t m_closeReason = kCloseNormal;
    int m_fd = -1;
    CUIMessageQueue m_queue;
    std::atomic<bool> m_report{false};
    uint16_t m_recvFill = 0;
    uint8_t m_recvBuffer[kReceiveBufferSize];
    CPacketScrambler m_scrambler;
    uint32_t m_lastSendTick = 0;
    uint32_t m_lastRecvTick = 0;
    uint32_t m_recvPacketCount = 0;
    uint32_t m_recvMessageCount = 0;
    std::vector<uint8_t> m_sendQueue;
    // Each queued packet's end, counted in bytes queued since the connect, and when it was
    // queued: the send time-out counts from the oldest one still waiting.
    struct QueuedPacket {
        uint64_t end;
        double queuedAt;  // on the engine's clock
    };
    std::deque<QueuedPacket> m_queuedPackets;
    uint64_t m_bytesQueued = 0;
    uint64_t m_bytesFlushed = 0;
    bool m_sendBroken = false;
    CSocketThread m_thread;
};
