// CUIMessageQueue: carries a socket's events from any thread to its sink, one per frame on
// the main thread, and answers the server's keep-alive. PostEvent, ResumePackets and
// DiscardPackets may be called from any thread; the rest runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

class IClientSocket;
class ISocketSink;

namespace ge {
class Scheduler;
}

enum : int32_t { kSocketEventConnect = 0, kSocketEventPacket = 1, kSocketEventClose = 2 };

struct tagConnectEventRecord {
    uint16_t socketId;
    uint32_t errorCode;
    char text[1024];   // zero-terminated UTF-8
};

// Holds only the payload's own bytes: a flood of small packets stays small.
struct tagPacketEventRecord {
    uint16_t socketId;
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> payload;
};

struct tagCloseEventRecord {
    uint16_t socketId;
    uint8_t reason;
};

// An event and its record, both on the heap; the queue frees them after dispatch.
struct tagSocketEvent {
    int32_t kind;
    void* record;
};

tagSocketEvent* NewConnectEvent(uint16_t socketId, uint32_t errorCode, const char* text);
tagSocketEvent* NewPacketEvent(uint16_t socketId, uint16_t mainCmd, uint16_t subCmd,
                               const void* payload, uint16_t size);
tagSocketEvent* NewCloseEvent(uint16_t socketId, uint8_t reason);
void FreeSocketEvent(tagSocketEvent* event);

class CUIMessageQueue : public ge::Ref {
public:
    // Events held before the socket stops reading; the kernel then pushes back on the peer.
    static constexpr size_t kMaxEvents = 1024;

    // Starts with packets discarded and its update scheduled on the director's scheduler.
    CUIMessageQueue();
    ~CUIMessageQueue() override;

    virtual void update(float dt);

    // Takes ownership of the event.
    void PostEvent(tagSocketEvent* event);
    void SetOwner(IClientSocket* socket, ISocketSink* sink);
    void ResumePackets();
    // Drops every queued event; packet events are dropped from now on until ResumePackets.
    void DiscardPackets();

    size_t GetEventCount();
    // True while a packet event that carries a message (main command not 0) waits.
    bool HasPendingMessages();
    // True while kMaxEvents or more wait: the socket reads nothing more meanwhile.
    bool IsFull();

private:
    std::mutex m_mutex;
    std::deque<tagSocketEvent*> m_events;   // guarded by m_mutex
    IClientSocket* m_socket = nullptr;
    ISocketSink* m_sink = nullptr;
    std::atomic<bool> m_discardPackets{true};
    // Held: the queue leaves it in its destructor, which may come after the director's.
    ge::RefPtr<ge::Scheduler> m_scheduler;
};
