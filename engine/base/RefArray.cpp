// RefArray and PlainArray; growth always doubles the capacity.
#include "base/RefArray.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"
#include "base/Ref.h"

namespace ge {

// Implements two malloc-backed arrays whose items pointer, count and capacity change together. The
// RefArray functions retain an object as it enters and normally release it as it leaves, while the
// PlainArray ones only move pointer values. Insertions and the WithResize appends make room first,
// then store; the plain appends rely on the caller having done so. The array returned here is
// empty, with at least one slot, and is given back through refArrayFree, which drops the remaining
// references before the memory.
RefArray* refArrayNew(ssize_t capacity) {
    if (capacity <= 0) capacity = 7;
    auto* array = static_cast<RefArray*>(malloc(sizeof(RefArray)));
    if (!array) return nullptr;
    array->items = static_cast<Ref**>(calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (!array->items) {
        free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void refArrayFree(RefArray*& array) {
    if (!array) return;
    refArrayRemoveAllObjects(array);
    free(array->items);
    free(array);
    array = nullptr;
}

bool refArrayDoubleCapacity(RefArray* array) {
    ssize_t grown = array->capacity * 2;
    // The result stays in a local until it is checked: a failed realloc leaves the old block
    // valid, so the array remains usable at its old capacity.
    auto* items = static_cast<Ref**>(realloc(array->items, static_cast<size_t>(grown) * sizeof(Ref*)));
    if (!items) {
        logWarning("RefArray: out of memory growing to %zd", grown);
        return false;
    }
    array->items = items;
    array->capacity = grown;
    return true;
}

bool refArrayEnsureExtraCapacity(RefArray* array, ssize_t extra) {
    // Doubles until the extra slots fit: with capacity 7, count 6 and extra 10, it goes 7, 14, 28,
    // since 16 are needed. If a later doubling fails, the growth already made stays.
    while (array->capacity < array->count + extra) {
        if (!refArrayDoubleCapacity(array)) return false;
    }
    return true;
}

void refArrayShrink(RefArray* array) {
    if (array->capacity <= array->count || (array->count == 0 && array->capacity == 1)) return;
    // Never shrinks below one slot, because doubling a capacity of 0 would stay at 0 and the
    // growth loop would not end.
    ssize_t target = array->count > 0 ? array->count : 1;
    auto* items = static_cast<Ref**>(realloc(array->items, static_cast<size_t>(target) * sizeof(Ref*)));
    if (!items) return;
    array->items = items;
    array->capacity = target;
}

// Compares by pointer identity and returns the lowest match; searching for null finds the first
// null slot.
ssize_t refArrayGetIndexOfObject(const RefArray* array, const Ref* object) {
    for (ssize_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) return i;
    }
    return -1;
}

bool refArrayContainsObject(const RefArray* array, const Ref* object) {
    return refArrayGetIndexOfObject(array, object) != -1;
}

void refArrayAppendObject(RefArray* array, Ref* object) {
    assert(array->count < array->capacity);
    // Null may be stored: it takes a slot and counts as an entry, which is why the removals check
    // before releasing.
    if (object) object->retain();
    array->items[array->count++] = object;
}

void refArrayAppendObjectWithResize(RefArray* array, Ref* object) {
    // When growth fails the object is neither stored nor retained, and the caller gets no result
    // to tell it so.
    if (!refArrayEnsureExtraCapacity(array, 1)) return;
    refArrayAppendObject(array, object);
}

void refArrayAppendArray(RefArray* array, const RefArray* other) {
    for (ssize_t i = 0; i < other->count; ++i) refArrayAppendObject(array, other->items[i]);
}

void refArrayAppendArrayWithResize(RefArray* array, const RefArray* other) {
    if (!refArrayEnsureExtraCapacity(array, other->count)) return;
    refArrayAppendArray(array, other);
}

void refArrayInsertObjectAtIndex(RefArray* array, Ref* object, ssize_t index) {
    assert(index >= 0 && index <= array->count);
    if (!refArrayEnsureExtraCapacity(array, 1)) return;
    // Entries from index on move up one slot; an index equal to count moves nothing and appends.
    ssize_t tail = array->count - index;
    if (tail > 0)
        memmove(&array->items[index + 1], &array->items[index], static_cast<size_t>(tail) * sizeof(Ref*));
    if (object) object->retain();
    array->items[index] = object;
    ++array->count;
}

void refArraySwapObjectsAtIndexes(RefArray* array, ssize_t index1, ssize_t index2) {
    assert(index1 >= 0 && index1 < array->count && index2 >= 0 && index2 < array->count);
    // Both references stay within the array, so no count changes.
    Ref* first = array->items[index1];
    array->items[index1] = array->items[index2];
    array->items[index2] = first;
}

void refArrayRemoveAllObjects(RefArray* array) {
    while (array->count > 0) {
        // Takes entries from the end and lowers count before each release, so a destructor that
        // reads the array no longer finds the dying object in it.
        Ref* object = array->items[--array->count];
        if (object) object->release();
    }
}

// Keeps the order of the remaining entries. With releaseObject false the array's reference is not
// dropped but passes to the caller, who must release it.
void refArrayRemoveObjectAtIndex(RefArray* array, ssize_t index, bool releaseObject) {
    assert(index >= 0 && index < array->count);
    Ref* object = array->items[index];
    --array->count;
    ssize_t tail = array->count - index;
    if (tail > 0)
        memmove(&array->items[index], &array->items[index + 1], static_cast<size_t>(tail) * sizeof(Ref*));
    // Released after the array is consistent, so a destructor that looks at it sees no hole.
    if (releaseObject && object) object->release();
}

void refArrayFastRemoveObjectAtIndex(RefArray* array, ssize_t index) {
    assert(index >= 0 && index < array->count);
    Ref* object = array->items[index];
    ssize_t last = --array->count;
    // Fills the gap with the last entry instead of shifting, so the order changes: removing index
    // 1 from A, B, C, D leaves A, D, C. A forward loop must look at the same index again.
    array->items[index] = array->items[last];
    if (object) object->release();
}

void refArrayFastRemoveObject(RefArray* array, Ref* object) {
    ssize_t index = refArrayGetIndexOfObject(array, object);
    if (index != -1) refArrayFastRemoveObjectAtIndex(array, index);
}

void refArrayRemoveObject(RefArray* array, Ref* object, bool releaseObject) {
    ssize_t index = refArrayGetIndexOfObject(array, object);
    if (index != -1) refArrayRemoveObjectAtIndex(array, index, releaseObject);
}

void refArrayRemoveArray(RefArray* array, const RefArray* other) {
    // Each entry of other removes at most one match, the first: taking {A} from A, A, B leaves A,
    // B. Entries not found are skipped.
    for (ssize_t i = 0; i < other->count; ++i) refArrayRemoveObject(array, other->items[i]);
}

PlainArray* plainArrayNew(ssize_t capacity) {
    if (capacity <= 0) capacity = 7;
    auto* array = static_cast<PlainArray*>(malloc(sizeof(PlainArray)));
    if (!array) return nullptr;
    array->items = static_cast<void**>(malloc(static_cast<size_t>(capacity) * sizeof(void*)));
    if (!array->items) {
        free(array);
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    return array;
}

void plainArrayFree(PlainArray*& array) {
    if (!array) return;
    array->count = 0;
    free(array->items);
    free(array);
    array = nullptr;
}

void plainArrayInsertValueAtIndex(PlainArray* array, void* value, ssize_t index) {
    assert(index >= 0 && index <= array->count);
    // With capacity 7, the seventh insert finds count 6 and grows to 14 before storing. The
    // equality test suffices because count rises by one per insert.
    if (array->count + 1 == array->capacity) {
        ssize_t grown = array->capacity * 2;
        auto* items = static_cast<void**>(realloc(array->items, static_cast<size_t>(grown) * sizeof(void*)));
        if (!items) {
            logWarning("PlainArray: out of memory growing to %zd", grown);
            // The value is dropped and the array left unchanged; only the log tells.
            return;
        }
        array->items = items;
        array->capacity = grown;
    }
    ssize_t tail = array->count - index;
    if (tail > 0)
        memmove(&array->items[index + 1], &array->items[index], static_cast<size_t>(tail) * sizeof(void*));
    array->items[index] = value;
    ++array->count;
}

void plainArrayRemoveValueAtIndex(PlainArray* array, ssize_t index) {
    assert(index >= 0 && index < array->count);
    // Count is lowered first, so tail is the number of entries behind the removed one: removing
    // index 1 of 4 moves 2.
    --array->count;
    ssize_t tail = array->count - index;
    if (tail > 0)
        memmove(&array->items[index], &array->items[index + 1], static_cast<size_t>(tail) * sizeof(void*));
}

} // namespace ge
