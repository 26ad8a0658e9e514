// The per-thread load budget: its ceilings from the environment and the counting of one load.
#include "base/LoadBudget.h"

#include "base/Log.h"
#include "base/SizeLimit.h"
#include "base/ThreadHeap.h"

#include <algorithm>
#include <unordered_set>

namespace ge {

namespace {

// Counts what one load builds in a record that each thread has for itself. The outermost Scope
// resets the record and starts the heap count; inner scopes share both. chargeObjects and
// admitBytes first check whether the heap has passed its ceiling, then test their own amount. The
// first refusal logs and sets exceeded, which stays set until the outermost scope closes, so later
// charges fail without another line.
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
    // Admitted bytes, charged only where the heap is not counted (a sanitizer's allocator).
    size_t estimatedBytes = 0;
    std::unordered_set<std::string> tried;
};

thread_local OpenLoad openLoad;

void refuse(const char* kind, size_t ceiling, const char* setting) {
    OpenLoad& load = openLoad;
    load.exceeded = true;
    logWarning("the load of %s builds more than %zu %s in all (%s); it fails", load.file.c_str(), ceiling, kind,
               setting);
}

// The heap count passed the ceiling since the last look: the load is over.
bool heapOver() {
    OpenLoad& load = openLoad;
    // Answers without logging when nothing is new: false with no load open, true for a load
    // already refused.
    if (!load.open || load.exceeded || !ThreadHeap::current().over) return load.open && load.exceeded;
    refuse("bytes", LoadBudget::getMaxBytes(), "GE_MAX_LOAD_BYTES");
    return true;
}

// The heap's share of the byte ceiling once estimated bytes are taken off: of 384 MiB with 100 MiB
// estimated, 284 MiB remain. The test for 0 comes first because the unsigned subtraction would
// wrap.
int64_t heapCeiling(size_t estimatedBytes) {
    const size_t ceiling = LoadBudget::getMaxBytes();
    return estimatedBytes >= ceiling ? 0 : static_cast<int64_t>(std::min<size_t>(ceiling - estimatedBytes, INT64_MAX));
}

} // namespace

size_t LoadBudget::getMaxObjects() { return maxObjects().get(); }
void LoadBudget::setMaxObjects(size_t objects) { maxObjects().set(objects); }
size_t LoadBudget::getMaxBytes() { return maxBytes().get(); }
void LoadBudget::setMaxBytes(size_t bytes) { maxBytes().set(bytes); }

LoadBudget::Scope::Scope(const std::string& file) {
    // An inner scope leaves outer false, so its destructor neither stops the heap count nor clears
    // the record.
    if (openLoad.open) return;
    openLoad = OpenLoad();
    openLoad.open = true;
    openLoad.file = file;
    outer = true;
    ThreadHeap::start(heapCeiling(0));
}

LoadBudget::Scope::~Scope() {
    if (!outer) return;
    ThreadHeap::stop();
    openLoad = OpenLoad();
}

bool LoadBudget::Scope::exceeded() const { return heapOver(); }

size_t LoadBudget::Scope::bytes() const {
    return openLoad.estimatedBytes + static_cast<size_t>(ThreadHeap::current().peak);
}

bool LoadBudget::chargeObjects(size_t objects) {
    OpenLoad& load = openLoad;
    if (!load.open) return true;
    if (heapOver()) return false;
    const size_t ceiling = getMaxObjects();
    // Compared with what is left rather than as a sum, which a huge count could overflow. With a
    // ceiling of 1000000 and 999990 counted, 10 more pass and 11 are refused.
    if (objects > ceiling - load.objects) {
        refuse("objects", ceiling, "GE_MAX_LOAD_OBJECTS");
        return false;
    }
    load.objects += objects;
    return true;
}

bool LoadBudget::admitBytes(size_t bytes) {
    OpenLoad& load = openLoad;
    if (!load.open) return true;
    if (heapOver()) return false;
    const size_t ceiling = getMaxBytes();
    ThreadHeap& heap = ThreadHeap::current();
    // A negative net counts as 0, so it gives the load no extra room.
    const size_t used = load.estimatedBytes + static_cast<size_t>(std::max<int64_t>(0, heap.net));
    if (used > ceiling || bytes > ceiling - used) {
        refuse("bytes", ceiling, "GE_MAX_LOAD_BYTES");
        return false;
    }
    // Where the heap is counted the bytes are charged as they are allocated.
    if (!ThreadHeap::counts()) load.estimatedBytes += bytes;
    // Set again because a larger estimate leaves the heap less room.
    heap.ceiling = heapCeiling(load.estimatedBytes);
    return true;
}

bool LoadBudget::exhausted() { return heapOver(); }

// insert reports false for a key already in the set. The set goes with the load, so the next load
// tries the file again.
bool LoadBudget::firstTry(const std::string& key) { return !openLoad.open || openLoad.tried.insert(key).second; }

void LoadBudget::outOfMemory(const char* kind, const std::string& name) {
    logWarning("cannot load the %s \"%s\": out of memory; it is left out", kind, name.c_str());
}

} // namespace ge
