// CSocketThread: waits for a socket's connect on a thread of its own and, once connected,
// polls the socket once per frame on the main thread. Everything but ThreadMain runs on the
// main thread. The connect thread is joined by Stop, so the socket may be destroyed at any time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "base/Ref.h"
#include "base/RefPtr.h"

class CClientSocket;

namespace ge {
class Scheduler;
}

class CSocketThread : public ge::Ref {
public:
    static constexpr uint32_t kResolveName = 0xFFFFFFFFu;
    static constexpr size_t kHostNameSize = 32;

    CSocketThread();
    ~CSocketThread() override;

    virtual void update(float dt);

    // A name of 32 bytes or more does not fit: the connect then fails as unresolvable.
    void SetHost(CClientSocket* socket, const char* hostName, uint16_t port);
    void SetAddr(CClientSocket* socket, uint32_t address, uint16_t port);
    // Schedules the update; the first update creates the connect thread.
    bool Start();
    // Cancels and joins a running connect, resets every field and unschedules the update.
    void Stop();

    // True while Stop waits for the connect thread: a connect in progress gives up.
    bool IsStopping() const { return m_stopping.load(); }
    bool IsScheduled() const { return m_scheduled; }
    bool IsConnected() const { return m_connected.load(); }

private:
    void ThreadMain(uint32_t generation);
    void resetFields();

    CSocketThread* m_owner = nullptr;   // not held: this object itself, set while started
    CClientSocket* m_socket = nullptr;
    uint32_t m_address = kResolveName;
    uint16_t m_port = 0;
    char m_hostName[kHostNameSize] = {};
    bool m_hostRefused = false;
    std::atomic<bool> m_connected{false};
    bool m_started = false;

    std::thread m_worker;
    std::atomic<bool> m_stopping{false};
    bool m_scheduled = false;
    uint32_t m_generation = 0;
    // Held: the connect thread hands its failure to it, and Stop leaves it, perhaps after the
    // director has gone.
    ge::RefPtr<ge::Scheduler> m_scheduler;
    // Lets a failure handed to the main thread find out that this object is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
