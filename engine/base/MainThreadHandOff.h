// ge::MainThreadHandOff: how worker threads reach the main thread without touching the
// director: the director publishes its scheduler's queue and its console here when it starts
// and withdraws them, under the hand-off lock, while it purges. Owners of worker threads listen
// for the withdrawal to stop their workers before the engine's services go. Any thread.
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
    // True on the thread that published the running director's queue, and anywhere while none
    // is published (there is no main thread to hand work to then).
    static bool isMainThread();
    // What is published now (null for none): for code that publishes its own queue for a while
    // and puts the previous one back, and for starts that are refused when nobody would run them.
    static Scheduler* publishedScheduler();
    static Console* publishedConsole();

    // Main thread: the director's side. Null withdraws.
    static void publish(Scheduler* scheduler, Console* console);
    // Withdraws, then calls every withdrawal listener (outside the lock, so that a listener may
    // wait for workers that are handing work over at that moment).
    static void withdraw();

    // Main thread: fn runs at each withdrawal until the owner removes it. One per owner.
    static void addWithdrawListener(const void* owner, const std::function<void()>& fn);
    static void removeWithdrawListener(const void* owner);
};

} // namespace ge
