// __Array: the array's reads, writes and removals, an index out of range logged. Main thread.
#include "base/Array.h"

#include <cstdlib>

#include "base/DataVisitor.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/String.h"
#include "base/Value.h"

namespace ge {

// Wraps a RefArray held in data: the factories allocate it, the methods check their arguments and
// pass the work on to the refArray functions. data stays null until initWithCapacity succeeds, and
// most methods read data->count without testing it, so an array built with plain new must be
// initialised before use. The factories do this themselves and return an autoreleased array, or
// null if the storage could not be made. Methods taking an index go through checkIndex first,
// because nothing below it in this code looks at the range again.
__Array::__Array() = default;

__Array::~__Array() { refArrayFree(data); }

bool __Array::initWithCapacity(ssize_t capacity) {
    // The old storage goes first, so a second init drops the previous contents instead of leaking
    // them. On the first call data is still null.
    refArrayFree(data);
    data = refArrayNew(capacity);
    return data != nullptr;
}

__Array* __Array::create() { return createWithCapacity(7); }

__Array* __Array::createWithObject(Ref* object) {
    __Array* array = createWithCapacity(7);
    // A null object leaves the array empty, with addObject's warning in the log.
    if (array) array->addObject(object);
    return array;
}

// Goes through clone, so the elements are copied too and not shared with other; a null other gives
// a new empty array.
__Array* __Array::createWithArray(__Array* other) { return other ? other->clone() : create(); }

__Array* __Array::createWithCapacity(ssize_t capacity) {
    auto* array = new __Array();
    if (!array->initWithCapacity(capacity)) {
        // The array is not yet in the autorelease pool here, so it can be deleted directly.
        delete array;
        return nullptr;
    }
    // The pool now owes the array one release, so a caller that wants it beyond the pool's next
    // clear must retain it.
    array->autorelease();
    return array;
}

__Array* __Array::createWithContentsOfFile(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    ValueVector values = files ? files->getValueVectorFromFile(filename) : ValueVector();
    __Array* array = createWithCapacity(static_cast<ssize_t>(values.size()));
    if (!array) return nullptr;
    for (const Value& value : values) array->addObject(__String::create(value.asString()));
    return array;
}

// limit is exclusive and may differ from the count: insertObject passes count + 1, so that with 3
// elements index 3 is accepted and appends. The log line still prints the count itself.
bool __Array::checkIndex(ssize_t index, ssize_t limit, const char* operation) const {
    if (index >= 0 && index < limit) return true;
    logWarning("__Array::%s: index %zd out of range (count %zd)", operation, index, data->count);
    return false;
}

ssize_t __Array::indexOfObject(const Ref* object) const { return refArrayGetIndexOfObject(data, object); }

Ref* __Array::getObjectAtIndex(ssize_t index) const {
    if (!checkIndex(index, data->count, "getObjectAtIndex")) return nullptr;
    return data->items[index];
}

Ref* __Array::getLastObject() const { return data->count > 0 ? data->items[data->count - 1] : nullptr; }

Ref* __Array::randomObject() const {
    if (data->count == 0) return nullptr;
    // Scales by 2^-31, so a rand() of 1073741824 gives r = 0.5, and with 5 elements 2.5 is cut to
    // index 2.
    float r = static_cast<float>(rand()) * (1.0f / 2147483648.0f);
    // 2147483647 has no exact float and rounds up to 2^31, which makes r exactly 1 and the index
    // equal to the count, one past the end.
    if (r == 1.0f) r = 0.0f;   // rounding of the largest rand() values
    return data->items[static_cast<int>(static_cast<float>(data->count) * r)];
}

bool __Array::containsObject(const Ref* object) const { return refArrayContainsObject(data, object); }

bool __Array::isEqualToArray(const __Array* other) const {
    if (!other) return false;
    for (ssize_t i = 0; i < data->count; ++i) {
        // Elements are matched by address, so two __String objects with the same text count as
        // different.
        if (i >= other->data->count || data->items[i] != other->data->items[i]) return false;
    }
    return true;
}

void __Array::addObject(Ref* object) {
    if (!object) {
        logWarning("__Array::addObject: null object ignored");
        return;
    }
    refArrayAppendObjectWithResize(data, object);
}

void __Array::addObjectsFromArray(const __Array* other) {
    if (!other) return;
    refArrayAppendArrayWithResize(data, other->data);
}

void __Array::insertObject(Ref* object, ssize_t index) {
    if (!object) {
        logWarning("__Array::insertObject: null object ignored");
        return;
    }
    if (!checkIndex(index, data->count + 1, "insertObject")) return;
    refArrayInsertObjectAtIndex(data, object, index);
}

void __Array::removeLastObject(bool releaseObject) {
    if (data->count == 0) return;
    refArrayRemoveObjectAtIndex(data, data->count - 1, releaseObject);
}

void __Array::removeObject(Ref* object, bool releaseObject) { refArrayRemoveObject(data, object, releaseObject); }

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObject) {
    if (!checkIndex(index, data->count, "removeObjectAtIndex")) return;
    refArrayRemoveObjectAtIndex(data, index, releaseObject);
}

void __Array::removeObjectsInArray(const __Array* other) {
    if (!other) return;
    refArrayRemoveArray(data, other->data);
}

void __Array::removeAllObjects() { refArrayRemoveAllObjects(data); }

void __Array::fastRemoveObject(Ref* object) { refArrayFastRemoveObject(data, object); }

void __Array::fastRemoveObjectAtIndex(ssize_t index) {
    if (!checkIndex(index, data->count, "fastRemoveObjectAtIndex")) return;
    refArrayFastRemoveObjectAtIndex(data, index);
}

void __Array::exchangeObject(Ref* object1, Ref* object2) {
    ssize_t index1 = refArrayGetIndexOfObject(data, object1);
    // Both objects must be in the array before anything is swapped; otherwise the call does
    // nothing and logs nothing.
    if (index1 == -1) return;
    ssize_t index2 = refArrayGetIndexOfObject(data, object2);
    if (index2 == -1) return;
    refArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::exchangeObjectAtIndex(ssize_t index1, ssize_t index2) {
    // The second index is checked only if the first passes, so a call with two bad indexes logs
    // one warning.
    if (!checkIndex(index1, data->count, "exchangeObjectAtIndex") ||
        !checkIndex(index2, data->count, "exchangeObjectAtIndex"))
        return;
    refArraySwapObjectsAtIndexes(data, index1, index2);
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject) {
    if (!object) {
        logWarning("__Array::replaceObjectAtIndex: null object ignored");
        return;
    }
    if (!checkIndex(index, data->count, "replaceObjectAtIndex")) return;
    // Inserting first pushes the old element up by one, which is why the removal uses index + 1:
    // replacing index 1 of [a, b, c] with x gives [a, x, b, c], then [a, x, c].
    refArrayInsertObjectAtIndex(data, object, index);
    refArrayRemoveObjectAtIndex(data, index + 1, releaseObject);
}

void __Array::reverseObjects() {
    if (data->count < 2) return;
    // With an odd count the middle element stays put: 5 elements give half = 2, swapping 0 with 4
    // and 1 with 3.
    ssize_t half = data->count / 2;
    for (ssize_t i = 0; i < half; ++i) refArraySwapObjectsAtIndexes(data, i, data->count - 1 - i);
}

void __Array::reduceMemoryFootprint() { refArrayShrink(data); }

void __Array::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

// Copies element by element through Clonable. Objects that are not Clonable are left out, so the
// copy can be shorter than the source and its indexes can differ.
__Array* __Array::clone() const {
    __Array* copy = createWithCapacity(data->count > 0 ? data->count : 1);
    if (!copy) return nullptr;
    for (ssize_t i = 0; i < data->count; ++i) {
        Ref* object = data->items[i];
        if (!object) break;
        // Ref and Clonable are unrelated bases, so getting from one to the other, here and back
        // again below, needs a dynamic_cast.
        auto* clonable = dynamic_cast<Clonable*>(object);
        if (!clonable) continue;
        Ref* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (cloned) copy->addObject(cloned);
    }
    return copy;
}

} // namespace ge
