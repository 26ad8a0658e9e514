// Director: the process-wide object that drives frames; here it owns the main loop's
// scheduler, which the frame loop, nodes and the client's sockets share. Main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class Scheduler;

class Director : public Ref {
public:
    // The single director, created on first use.
    static Director* getInstance();

    Scheduler* getScheduler() const { return scheduler; }
    // Retains the new scheduler and releases the old one; nothing when they are the same.
    void setScheduler(Scheduler* newScheduler);

    ~Director() override;

protected:
    Director();
    virtual bool init();

    Scheduler* scheduler = nullptr;
};

} // namespace ge
