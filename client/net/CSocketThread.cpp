// CSocketThread: the connect thread's body and the per-frame poll.
#include "client/net/CSocketThread.h"

#include <cstring>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "client/net/CClientSocket.h"

// Runs a socket's connect on a worker thread and then polls the socket from the scheduler's
// per-frame update. SetHost or SetAddr stores the target, Start registers update, the first update
// launches the worker, and once the worker has set m_connected, updates call PollRead. Stop joins
// the worker before it resets the fields, which lets the worker read them without a lock.
CSocketThread::CSocketThread() = default;

CSocketThread::~CSocketThread() {
    Stop();
    *m_alive = false;
}

void CSocketThread::SetHost(CClientSocket* socket, const char* hostName, uint16_t port) {
    m_socket = socket;
    m_address = kResolveName;
    m_port = port;
    memset(m_hostName, 0, sizeof(m_hostName));
    size_t length = hostName ? strlen(hostName) : 0;
    // A name that leaves no room for the terminating zero is refused whole rather than cut, since
    // a shortened name could mean another host.
    m_hostRefused = length >= sizeof(m_hostName);
    if (!m_hostRefused && length) memcpy(m_hostName, hostName, length);
}

void CSocketThread::SetAddr(CClientSocket* socket, uint32_t address, uint16_t port) {
    m_socket = socket;
    m_address = address;
    m_port = port;
    memset(m_hostName, 0, sizeof(m_hostName));
    m_hostRefused = false;
}

bool CSocketThread::Start() {
    m_owner = this;
    ++m_generation;
    if (!m_scheduler) m_scheduler = ge::Director::getInstance()->getScheduler();
    m_scheduler->scheduleUpdate(this, 0, false);
    m_scheduled = true;
    return true;
}

void CSocketThread::update(float dt) {
    (void)dt;
    if (!m_started) {
        m_started = true;
        // Assigning to a std::thread that is still joinable terminates the program, so a finished
        // worker must be joined first.
        if (m_worker.joinable()) m_worker.join();
        m_worker = std::thread(&CSocketThread::ThreadMain, this, m_generation);
    }
    if (m_connected.load() && m_socket) {
        if (!m_socket->PollRead()) Stop();
    }
}

void CSocketThread::Stop() {
    m_stopping.store(true);
    if (m_worker.joinable()) m_worker.join();
    resetFields();
    m_stopping.store(false);
    // m_scheduler is null until the first Start, so a Stop before that, as from the destructor,
    // must not reach it.
    if (m_scheduled) {
        m_scheduler->unscheduleUpdate(this);
        m_scheduled = false;
    }
}

void CSocketThread::resetFields() {
    m_owner = nullptr;
    m_socket = nullptr;
    m_address = kResolveName;
    m_port = 0;
    memset(m_hostName, 0, sizeof(m_hostName));
    m_hostRefused = false;
    m_connected.store(false);
    m_started = false;
}

void CSocketThread::ThreadMain(uint32_t generation) {
    // The fields were set on the main thread before this thread was created and stay put
    // until Stop has joined it.
    CClientSocket* socket = m_socket;
    if (!socket) return;
    int result;
    if (m_address != kResolveName) {
        result = socket->ConnectByAddr(m_address, m_port);
    } else if (m_hostRefused) {
        result = socket->ConnectByAddr(kResolveName, m_port);
    } else {
        result = socket->ConnectByName(m_hostName, m_port);
    }
    if (result == 0) {
        // Hands the socket over to polling; update sees the flag on a later frame.
        m_connected.store(true);
        return;
    }
    // The main thread stops the object; this thread touches no scheduler state but the queue.
    std::shared_ptr<bool> alive = m_alive;
    // Stop joins this thread, so calling it from here would make the thread wait for itself.
    m_scheduler->performFunctionInMainThread([alive, this, generation] {
        // The shared flag is tested first because the members may be read only while the object
        // exists. The generation then drops stale failures: one posted by run 1 does nothing once
        // Start has moved on to 2.
        if (*alive && m_generation == generation && m_owner) Stop();
    });
}
