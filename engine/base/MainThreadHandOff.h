// ge::MainThreadHandOff: how worker threads reach the main thread without touching the
// director: the director publishes its scheduler's queue and its console here when it starts
// and withdraws them, under the hand-off lock, while it purges. Any thread.
#pragma once

#include <functional>

namespace ge {

class Console;
class Scheduler;

class MainThreadHandOff {
public:
    // Queues fn for the main thread's next scheduler update. Answers false, and drops fn,
    // when no director is running (before the first or after a purge).
    static bool performInMainThread(const std::function<void()>& fn);
    // Runs fn with the published console while holding the lock; false when none is published.
    static bool withConsole(const std::function<void(Console*)>& fn);

    // Main thread: the director's side. Null withdraws.
    static void publish(Scheduler* scheduler, Console* console);
    static void withdraw();
};

} // namespace ge
