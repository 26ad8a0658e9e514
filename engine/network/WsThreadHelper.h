// ge::network::WsThreadHelper: the two message queues between a WebSocket's main thread and its
// network thread, the network thread itself, and the per-frame update that hands the network
// thread's messages to the WebSocket, one per frame. Queues: any thread; the rest: main thread.
#pragma once

#include <deque>
#include <mutex>
#include <thread>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class Scheduler;

namespace network {

class WebSocket;
struct WsThreadMessage;

class WsThreadHelper : public Ref {
public:
    // Registers the per-frame update with the director's scheduler.
    WsThreadHelper();
    // Removes the update, waits for the network thread and discards what is still queued.
    ~WsThreadHelper() override;

    // Starts the network thread for ws.
    bool createThread(WebSocket& ws);
    // Waits for the network thread to end, when it runs; never from the network thread.
    void joinThread();

    // Take ownership of msg.
    void sendMessageToMainThread(WsThreadMessage* msg);
    void sendMessageToNetworkThread(WsThreadMessage* msg);

    // Main thread, once per frame: at most one message to the WebSocket.
    virtual void update(float dt);
    // No message is delivered after this.
    void stopDelivery();

    // Network thread: the queue of messages to send, used under its mutex.
    std::mutex& networkQueueMutex() { return networkMutex; }
    std::deque<WsThreadMessage*>& networkQueue() { return toNetwork; }

    void setQuit() { quit = true; }

private:
    void networkThreadEntry();

    std::deque<WsThreadMessage*> toMain;     // owned
    std::deque<WsThreadMessage*> toNetwork;  // owned
    std::mutex mainMutex;
    std::mutex networkMutex;
    std::thread thread;
    WebSocket* ws = nullptr;
    bool quit = false;  // network thread only
    RefPtr<Scheduler> scheduler;
};

} // namespace network
} // namespace ge
