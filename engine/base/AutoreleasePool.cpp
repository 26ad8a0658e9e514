// AutoreleasePool and PoolManager. Main thread only.
#include "base/AutoreleasePool.h"

#include <algorithm>
#include <new>

#include "base/Ref.h"

namespace ge {

namespace {
PoolManager* g_poolManager = nullptr;
constexpr size_t kPoolReserve = 150;
constexpr size_t kStackReserve = 10;
}

AutoreleasePool::AutoreleasePool(const std::string& poolName) : name(poolName) {
    managedObjects.reserve(kPoolReserve);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) {
    managedObjects.push_back(object);
}

void AutoreleasePool::clear() {
    // Swap the list out first: a destructor running below may autorelease into this pool,
    // which would otherwise invalidate the walk.
    // The spare list keeps its capacity from clear to clear, so a frame allocates nothing; a
    // clear nested in a destructor finds no spare and simply makes its own list.
    std::vector<Ref*> releasing(std::move(spareObjects));
    releasing.clear();
    if (releasing.capacity() < kPoolReserve) releasing.reserve(kPoolReserve);
    releasing.swap(managedObjects);
    for (Ref* object : releasing) object->release();
    releasing.clear();
    if (spareObjects.capacity() == 0) spareObjects = std::move(releasing);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(managedObjects.begin(), managedObjects.end(), object) != managedObjects.end();
}

PoolManager* PoolManager::getInstance() {
    if (!g_poolManager) {
        g_poolManager = new (std::nothrow) PoolManager();
        if (!g_poolManager) return nullptr;
        new AutoreleasePool("ge autorelease pool");
    }
    return g_poolManager;
}

void PoolManager::destroyInstance() {
    delete g_poolManager;
    g_poolManager = nullptr;
}

PoolManager::PoolManager() {
    pools.reserve(kStackReserve);
}

PoolManager::~PoolManager() {
    // Each pool's destructor clears it and pops itself off the stack.
    while (!pools.empty()) delete pools.back();
}

void PoolManager::push(AutoreleasePool* pool) {
    pools.push_back(pool);
}

void PoolManager::pop() {
    pools.pop_back();
}

} // namespace ge
