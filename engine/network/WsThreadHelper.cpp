// ge::network::WsThreadHelper. See the header for the threads of each operation.
#include "network/WsThreadHelper.h"

#include "base/Director.h"
#include "base/Scheduler.h"
#include "network/WebSocket.h"

namespace ge {
namespace network {

// Carries messages between a WebSocket's network thread and the main thread through two queues,
// each under its own mutex. The network thread runs the WebSocket's loop and queues events; the
// scheduler calls update, which takes the oldest event and hands it to the WebSocket. createThread
// sets the WebSocket that both sides call, and the destructor ends the updates and joins the
// thread before it empties the queues.
WsThreadHelper::WsThreadHelper() {
    scheduler = Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(this, 0, false);
}

WsThreadHelper::~WsThreadHelper() {
    scheduler->unscheduleAllForTarget(this);
    scheduler.reset();
    // The network thread may push messages until it ends, so the join must come before the queues
    // are emptied without their mutexes.
    joinThread();
    for (WsThreadMessage* m : toMain) delete m;
    for (WsThreadMessage* m : toNetwork) delete m;
}

bool WsThreadHelper::createThread(WebSocket& socket) {
    // Set before the thread starts, because its entry calls ws at once.
    ws = &socket;
    thread = std::thread(&WsThreadHelper::networkThreadEntry, this);
    return true;
}

void WsThreadHelper::joinThread() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void WsThreadHelper::sendMessageToMainThread(WsThreadMessage* msg) {
    std::lock_guard<std::mutex> lock(mainMutex);
    toMain.push_back(msg);
}

void WsThreadHelper::sendMessageToNetworkThread(WsThreadMessage* msg) {
    std::lock_guard<std::mutex> lock(networkMutex);
    toNetwork.push_back(msg);
}

void WsThreadHelper::stopDelivery() {
    scheduler->unscheduleAllForTarget(this);
}

void WsThreadHelper::update(float /*dt*/) {
    WsThreadMessage* msg = nullptr;
    {
        // The lock covers only the pop, so the network thread can queue more while the delegate
        // handles this event.
        std::lock_guard<std::mutex> lock(mainMutex);
        if (toMain.empty()) return;
        msg = toMain.front();
        toMain.pop_front();
    }
    // The delegate may destroy the WebSocket, and with it this helper, while it hears the event.
    RefPtr<WsThreadHelper> keep(this);
    ws->onMainThreadMessage(msg);
    delete msg;
}

void WsThreadHelper::networkThreadEntry() {
    ws->onNetworkThreadStarted();
    while (!quit && !ws->onNetworkThreadLoop()) {
    }
    ws->destroyContext();
    ws->onNetworkThreadEnded();
}

} // namespace network
} // namespace ge
