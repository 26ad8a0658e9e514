// The per-thread load budget: its ceilings from the environment and the counting of one load.
#include "base/LoadBudget.h"

#include "base/Log.h"
#include "base/SizeLimit.h"

namespace ge {

namespace {

SizeLimit& maxObjects() {
    static SizeLimit limit("GE_MAX_LOAD_OBJECTS", LoadBudget::kDefaultMaxObjects);
    return limit;
}

SizeLimit& maxBytes() {
    static SizeLimit limit("GE_MAX_LOAD_BYTES", LoadBudget::kDefaultMaxBytes);
    return limit;
}

struct OpenLoad {
    bool open = false;
    bool exceeded = false;
    std::string file;
    size_t objects = 0;
    size_t bytes = 0;
};

thread_local OpenLoad openLoad;

bool charge(size_t* used, size_t amount, size_t ceiling, const char* kind, const char* setting) {
    OpenLoad& load = openLoad;
    if (!load.open) return true;
    if (load.exceeded) return false;
    if (amount > ceiling - *used) {
        load.exceeded = true;
        logWarning("the load of %s builds more than %zu %s in all (%s); it fails", load.file.c_str(), ceiling, kind,
                   setting);
        return false;
    }
    *used += amount;
    return true;
}

} // namespace

size_t LoadBudget::getMaxObjects() { return maxObjects().get(); }
void LoadBudget::setMaxObjects(size_t objects) { maxObjects().set(objects); }
size_t LoadBudget::getMaxBytes() { return maxBytes().get(); }
void LoadBudget::setMaxBytes(size_t bytes) { maxBytes().set(bytes); }

LoadBudget::Scope::Scope(const std::string& file) {
    if (openLoad.open) return;
    openLoad = OpenLoad();
    openLoad.open = true;
    openLoad.file = file;
    outer = true;
}

LoadBudget::Scope::~Scope() {
    if (outer) openLoad = OpenLoad();
}

bool LoadBudget::Scope::exceeded() const { return openLoad.exceeded; }

bool LoadBudget::chargeObjects(size_t objects) {
    return charge(&openLoad.objects, objects, getMaxObjects(), "objects", "GE_MAX_LOAD_OBJECTS");
}

bool LoadBudget::chargeBytes(size_t bytes) {
    return charge(&openLoad.bytes, bytes, getMaxBytes(), "bytes", "GE_MAX_LOAD_BYTES");
}

bool LoadBudget::exhausted() { return openLoad.open && openLoad.exceeded; }

} // namespace ge
