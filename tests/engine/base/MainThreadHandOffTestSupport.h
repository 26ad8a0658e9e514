// ge_test::PublishedQueue: a test's own scheduler (or, for null, none) published as the main
// thread's queue for the life of the object, after which what was published before comes back. A director made by an
// earlier test lives on in the process, and the workers it serves must still reach its queue.
#pragma once

#include "base/Console.h"
#include "base/MainThreadHandOff.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"

namespace ge_test {

class PublishedQueue {
public:
    explicit PublishedQueue(ge::Scheduler* scheduler)
        : scheduler_(scheduler),
          previousScheduler_(ge::MainThreadHandOff::publishedScheduler()),
          previousConsole_(ge::MainThreadHandOff::publishedConsole()) {
        if (scheduler)
            ge::MainThreadHandOff::publish(scheduler, nullptr);
        else
            ge::MainThreadHandOff::withdraw();
    }
    // Withdraws first, so that the owners of worker threads stop handing work to the queue
    // that goes away. Puts back only what still lives, and only when nobody published since.
    ~PublishedQueue() {
        const bool stillOurs = ge::MainThreadHandOff::publishedScheduler() == scheduler_;
        ge::MainThreadHandOff::withdraw();
        if (stillOurs && previousScheduler_) ge::MainThreadHandOff::publish(previousScheduler_, previousConsole_);
    }
    PublishedQueue(const PublishedQueue&) = delete;
    PublishedQueue& operator=(const PublishedQueue&) = delete;

private:
    ge::Scheduler* scheduler_;
    // Observed: a director destroyed meanwhile is not brought back.
    ge::WeakRef<ge::Scheduler> previousScheduler_;
    ge::WeakRef<ge::Console> previousConsole_;
};

} // namespace ge_test
