// AutoreleasePool and PoolManager: objects awaiting one release at the end of the frame.
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace ge {

class Ref;

class AutoreleasePool {
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    void addObject(Ref* object);
    // Releases every listed object once, in order of addition. Objects autoreleased by the
    // destructors that run here go to the next clear.
    void clear();

    bool contains(const Ref* object) const;
    size_t size() const { return managedObjects.size(); }
    size_t capacity() const { return managedObjects.capacity(); }
    const std::string& getName() const { return name; }

private:
    std::vector<Ref*> managedObjects;
    std::vector<Ref*> spareObjects;  // the list clear walks, kept for reuse
    std::string name;
};

class PoolManager {
public:
    static PoolManager* getInstance();
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const { return pools.back(); }

private:
    friend class AutoreleasePool;
    PoolManager();
    ~PoolManager();
    void push(AutoreleasePool* pool);
    void pop();

    std::vector<AutoreleasePool*> pools;
};

} // namespace ge
