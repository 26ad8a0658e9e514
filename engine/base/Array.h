// __Array: the reference-counted object array scripts see as "GEArray", over a RefArray.
// Main thread. Operations taking an index ignore one out of range (reads give null) with a log,
// since scripts pass them unchecked.
#pragma once

#include <string>
#include <sys/types.h>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefArray.h"

namespace ge {

class DataVisitor;

class __Array : public Ref, public Clonable {
public:
    __Array();
    ~__Array() override;

    static __Array* create();
    static __Array* createWithObject(Ref* object);
    static __Array* createWithArray(__Array* other);
    static __Array* createWithCapacity(ssize_t capacity);
    // A property-list array file; each element becomes a __String of its text form.
    static __Array* createWithContentsOfFile(const std::string& filename);

    bool init() { return initWithCapacity(7); }
    bool initWithCapacity(ssize_t capacity);

    ssize_t count() const { return data->count; }
    ssize_t capacity() const { return data->capacity; }
    ssize_t indexOfObject(const Ref* object) const;
    Ref* getObjectAtIndex(ssize_t index) const;
    Ref* getLastObject() const;
    Ref* randomObject() const;
    bool containsObject(const Ref* object) const;
    bool isEqualToArray(const __Array* other) const;

    void addObject(Ref* object);
    void addObjectsFromArray(const __Array* other);
    void insertObject(Ref* object, ssize_t index);

    void removeLastObject(bool releaseObject = true);
    void removeObject(Ref* object, bool releaseObject = true);
    void removeObjectAtIndex(ssize_t index, bool releaseObject = true);
    void removeObjectsInArray(const __Array* other);
    void removeAllObjects();
    void fastRemoveObject(Ref* object);
    void fastRemoveObjectAtIndex(ssize_t index);

    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(ssize_t index1, ssize_t index2);
    void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    virtual void acceptVisitor(DataVisitor& visitor);
    __Array* clone() const override;

    RefArray* data = nullptr;

private:
    bool checkIndex(ssize_t index, ssize_t limit, const char* operation) const;
};

} // namespace ge
