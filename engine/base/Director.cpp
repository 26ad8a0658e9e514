// Director: creation of the single instance and its scheduler.
#include "base/Director.h"

#include "base/Scheduler.h"

namespace ge {

namespace {
Director* directorInstance = nullptr;
}

Director* Director::getInstance() {
    if (!directorInstance) {
        // Published before init, so code inside init that asks for the director gets this one.
        directorInstance = new Director();
        directorInstance->init();
    }
    return directorInstance;
}

Director::Director() = default;

Director::~Director() {
    safeRelease(scheduler);
    if (directorInstance == this) directorInstance = nullptr;
}

bool Director::init() {
    scheduler = new Scheduler();
    return true;
}

void Director::setScheduler(Scheduler* newScheduler) {
    if (scheduler == newScheduler) return;
    safeAssign(scheduler, newScheduler);
}

} // namespace ge
