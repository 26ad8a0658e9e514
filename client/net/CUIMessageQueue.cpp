// CUIMessageQueue: event records and the one-event-per-frame delivery.
#include "client/net/CUIMessageQueue.h"

#include <cstdio>
#include <cstring>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "client/net/IClientSocket.h"
#include "client/net/ISocketSink.h"

// Turns socket happenings into heap-allocated events, queues them under a mutex and hands them to
// a sink one per update. An event pairs a kind with an untyped record, so the kind alone decides
// which type the record is cast back to for reading and freeing. Ownership passes through
// PostEvent to the queue, which frees the event after dispatch, on discard or in its destructor.
// Packets are dropped until ResumePackets clears the flag, while connect and close events ignore
// it.
tagSocketEvent* NewConnectEvent(uint16_t socketId, uint32_t errorCode, const char* text) {
    auto* record = new tagConnectEventRecord();
    record->socketId = socketId;
    record->errorCode = errorCode;
    // The record is zero-initialized, so a null text reads as an empty string; longer texts are
    // cut to 1023 bytes plus the terminator.
    if (text) snprintf(record->text, sizeof(record->text), "%s", text);
    return new tagSocketEvent{kSocketEventConnect, record};
}

tagSocketEvent* NewPacketEvent(uint16_t socketId, uint16_t mainCmd, uint16_t subCmd,
                               const void* payload, uint16_t size) {
    auto* record = new tagPacketEventRecord();
    record->socketId = socketId;
    record->mainCmd = mainCmd;
    record->subCmd = subCmd;
    if (payload && size) {
        const auto* bytes = static_cast<const uint8_t*>(payload);
        record->payload.assign(bytes, bytes + size);
    }
    return new tagSocketEvent{kSocketEventPacket, record};
}

tagSocketEvent* NewCloseEvent(uint16_t socketId, uint8_t reason) {
    auto* record = new tagCloseEventRecord();
    record->socketId = socketId;
    record->reason = reason;
    return new tagSocketEvent{kSocketEventClose, record};
}

// The record is a void pointer, so it must be cast back to the type it was created with before
// delete; a new kind needs its own case here.
void FreeSocketEvent(tagSocketEvent* event) {
    if (!event) return;
    switch (event->kind) {
    case kSocketEventConnect: delete static_cast<tagConnectEventRecord*>(event->record); break;
    case kSocketEventPacket: delete static_cast<tagPacketEventRecord*>(event->record); break;
    case kSocketEventClose: delete static_cast<tagCloseEventRecord*>(event->record); break;
    default: break;   // records of unknown kinds are not ours to free
    }
    delete event;
}

CUIMessageQueue::CUIMessageQueue() {
    m_scheduler = ge::Director::getInstance()->getScheduler();
    m_scheduler->scheduleUpdate(this, 0, false);
}

CUIMessageQueue::~CUIMessageQueue() {
    // Unscheduling comes first, so the scheduler cannot call update on a queue that is being torn
    // down.
    m_scheduler->unscheduleUpdate(this);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (tagSocketEvent* event : m_events) FreeSocketEvent(event);
    m_events.clear();
}

void CUIMessageQueue::PostEvent(tagSocketEvent* event) {
    if (!event) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

void CUIMessageQueue::SetOwner(IClientSocket* socket, ISocketSink* sink) {
    m_socket = socket;
    m_sink = sink;
}

void CUIMessageQueue::ResumePackets() {
    m_discardPackets.store(false);
}

void CUIMessageQueue::DiscardPackets() {
    // The flag is set before draining: a packet posted too late for the loop below is still
    // dropped when update reaches it. Connect and close events already queued are lost as well,
    // but later ones are delivered.
    m_discardPackets.store(true);
    for (;;) {
        tagSocketEvent* event = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_events.empty()) break;
            event = m_events.front();
            m_events.pop_front();
        }
        FreeSocketEvent(event);
    }
}

size_t CUIMessageQueue::GetEventCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}

bool CUIMessageQueue::HasPendingMessages() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const tagSocketEvent* event : m_events) {
        // The discard flag is not consulted, so packets that update will drop count as pending
        // too.
        if (event->kind == kSocketEventPacket && static_cast<const tagPacketEventRecord*>(event->record)->mainCmd != 0)
            return true;
    }
    return false;
}

bool CUIMessageQueue::IsFull() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // PostEvent does not enforce the limit, so the count can pass it; hence the comparison is not
    // for equality.
    return m_events.size() >= kMaxEvents;
}

void CUIMessageQueue::update(float dt) {
    (void)dt;
    tagSocketEvent* event = nullptr;
    {
        // The lock ends with this block, before the sink runs: a callback that posts or discards
        // would otherwise lock the same non-recursive mutex again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_events.empty()) return;
        event = m_events.front();
        m_events.pop_front();
    }
    // A sink may close or even destroy the socket (and this queue) from its callback, so
    // nothing below touches a member after the call.
    ISocketSink* sink = m_sink;
    IClientSocket* socket = m_socket;
    switch (event->kind) {
    case kSocketEventConnect: {
        auto* r = static_cast<tagConnectEventRecord*>(event->record);
        if (sink) sink->OnSocketConnect(r->socketId, r->errorCode, r->text);
        break;
    }
    case kSocketEventPacket: {
        auto* r = static_cast<tagPacketEventRecord*>(event->record);
        // A discarded packet, keep-alive included, still uses up this frame's turn and is freed
        // below.
        if (m_discardPackets.load()) break;
        // Sinks copy from the pointer even for an empty payload: never hand them null.
        static const uint8_t kNoPayload = 0;
        const uint8_t* payload = r->payload.empty() ? &kNoPayload : r->payload.data();
        const auto size = static_cast<uint16_t>(r->payload.size());
        if (r->mainCmd != 0) {
            if (sink) {
                // Main command 202 with sub command 120 gives 0x007800CA.
                uint32_t command = r->mainCmd | static_cast<uint32_t>(r->subCmd) << 16;
                sink->OnSocketRead(r->socketId, command, payload, size);
            }
        } else if (r->subCmd == 1 && socket) {
            // Keep-alive: echo it, payload and all; other transport packets are dropped.
            socket->SendData(0, 1, payload, size);
        }
        break;
    }
    case kSocketEventClose: {
        auto* r = static_cast<tagCloseEventRecord*>(event->record);
        if (sink) sink->OnSocketClose(r->socketId, r->reason);
        break;
    }
    default:
        break;
    }
    // The event is a local pointer, so this works even if the queue is gone; text and payload
    // handed to the sink stay valid until here.
    FreeSocketEvent(event);
}
