// ge::MainThreadHandOff. Any thread.
// The lock is held across the queueing call, so a purge that withdraws the scheduler waits
// for a hand-over in flight and no worker ever touches a released scheduler.
#include "base/MainThreadHandOff.h"

#include <atomic>
#include <mutex>

#include "base/Scheduler.h"

namespace ge {

namespace {
// Recursive: a console callback may log, and the log may forward to the console.
std::recursive_mutex g_handOffMutex;
std::atomic<Scheduler*> g_handOffScheduler{nullptr};
std::atomic<Console*> g_handOffConsole{nullptr};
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

void MainThreadHandOff::publish(Scheduler* scheduler, Console* console) {
    std::lock_guard<std::recursive_mutex> lock(g_handOffMutex);
    g_handOffScheduler.store(scheduler);
    g_handOffConsole.store(console);
}

void MainThreadHandOff::withdraw() {
    publish(nullptr, nullptr);
}

} // namespace ge
