// ge::MainThreadHandOff: the published queue and console, withdrawal and its listeners. Any thread.
// The lock is held across the queueing call, so a purge that withdraws the scheduler waits
// for a hand-over in flight and no worker ever touches a released scheduler.
#include "base/MainThreadHandOff.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Scheduler.h"

namespace ge {

namespace {
// Recursive: a console callback may log, and the log may forward to the console.
std::recursive_mutex g_handOffMutex;
std::atomic<Scheduler*> g_handOffScheduler{nullptr};
std::atomic<Console*> g_handOffConsole{nullptr};
std::atomic<std::thread::id> g_handOffMainThread{};

std::mutex& withdrawListenersMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<const void*, std::function<void()>>& withdrawListeners() {
    static std::map<const void*, std::function<void()>> listeners;
    return listeners;
}
}

bool MainThreadHandOff::performInMainThread(const std::function<void()>& fn) {
    if (!fn) return false;
    std::lock_guard<std::recursive_mutex> lock(g_handOffMutex);
    Scheduler* scheduler = g_handOffScheduler.load();
    if (!scheduler) return false;
    scheduler->performFunctionInMainThread(fn);
    return true;
}

bool MainThreadHandOff::withConsole(const std::function<void(Console*)>& fn) {
    if (!fn) return false;
    std::lock_guard<std::recursive_mutex> lock(g_handOffMutex);
    Console* console = g_handOffConsole.load();
    if (!console) return false;
    fn(console);
    return true;
}

bool MainThreadHandOff::isMainThread() {
    if (!g_handOffScheduler.load()) return true;
    return g_handOffMainThread.load() == std::this_thread::get_id();
}

Scheduler* MainThreadHandOff::publishedScheduler() { return g_handOffScheduler.load(); }

Console* MainThreadHandOff::publishedConsole() { return g_handOffConsole.load(); }

void MainThreadHandOff::publish(Scheduler* scheduler, Console* console) {
    std::lock_guard<std::recursive_mutex> lock(g_handOffMutex);
    if (scheduler) g_handOffMainThread.store(std::this_thread::get_id());
    g_handOffScheduler.store(scheduler);
    g_handOffConsole.store(console);
}

void MainThreadHandOff::withdraw() {
    publish(nullptr, nullptr);
    std::vector<const void*> owners;
    {
        std::lock_guard<std::mutex> lock(withdrawListenersMutex());
        for (const auto& entry : withdrawListeners()) owners.push_back(entry.first);
    }
    // One at a time, looked up again each time: a listener may remove itself or another.
    for (const void* owner : owners) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(withdrawListenersMutex());
            auto it = withdrawListeners().find(owner);
            if (it == withdrawListeners().end()) continue;
            fn = it->second;
        }
        if (fn) fn();
    }
}

void MainThreadHandOff::addWithdrawListener(const void* owner, const std::function<void()>& fn) {
    std::lock_guard<std::mutex> lock(withdrawListenersMutex());
    withdrawListeners()[owner] = fn;
}

void MainThreadHandOff::removeWithdrawListener(const void* owner) {
    std::lock_guard<std::mutex> lock(withdrawListenersMutex());
    withdrawListeners().erase(owner);
}

} // namespace ge
