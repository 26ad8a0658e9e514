// RefArray and PlainArray: growable C-style arrays of retained object pointers (timers,
// actions, parallax children) and of plain pointer-sized values (tile-map atlas indices).
// Main thread. Indexes are the caller's to keep below the count.
#pragma once

#include <sys/types.h>

namespace ge {

class Ref;

struct RefArray {
    ssize_t count;
    ssize_t capacity;
    Ref** items;   // each stored pointer holds one reference
};

RefArray* refArrayNew(ssize_t capacity);
void refArrayFree(RefArray*& array);
bool refArrayDoubleCapacity(RefArray* array);
bool refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra);
void refArrayShrink(RefArray* array);
ssize_t refArrayGetIndexOfObject(const RefArray* array, const Ref* object);
bool refArrayContainsObject(const RefArray* array, const Ref* object);
// No growth: the caller has ensured the capacity.
void refArrayAppendObject(RefArray* array, Ref* object);
void refArrayAppendObjectWithResize(RefArray* array, Ref* object);
void refArrayAppendArray(RefArray* array, const RefArray* other);
void refArrayAppendArrayWithResize(RefArray* array, const RefArray* other);
void refArrayInsertObjectAtIndex(RefArray* array, Ref* object, ssize_t index);
void refArraySwapObjectsAtIndexes(RefArray* array, ssize_t index1, ssize_t index2);
void refArrayRemoveAllObjects(RefArray* array);
void refArrayRemoveObjectAtIndex(RefArray* array, ssize_t index, bool releaseObject = true);
void refArrayFastRemoveObjectAtIndex(RefArray* array, ssize_t index);
void refArrayFastRemoveObject(RefArray* array, Ref* object);
void refArrayRemoveObject(RefArray* array, Ref* object, bool releaseObject = true);
void refArrayRemoveArray(RefArray* array, const RefArray* other);

struct PlainArray {
    ssize_t count;
    ssize_t capacity;
    void** items;   // not retained
};

PlainArray* plainArrayNew(ssize_t capacity);
void plainArrayFree(PlainArray*& array);
// Doubles the capacity first when count + 1 equals it, so one slot always stays free.
void plainArrayInsertValueAtIndex(PlainArray* array, void* value, ssize_t index);
void plainArrayRemoveValueAtIndex(PlainArray* array, ssize_t index);

} // namespace ge
