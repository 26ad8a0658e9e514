// __Dictionary over a uthash table, which iterates in insertion order. String keys are kept
// whole, so long keys with a common tail stay distinct.
#include "base/Dictionary.h"

#include <uthash.h>

#include "base/DataVisitor.h"
#include "base/Log.h"

namespace ge {

// Keeps retained objects in a uthash table whose elements own their keys. setObject settles the
// key kind, looks for an existing element and passes a fresh one to replaceOrAdd; lookups and
// removals go through findString or findInt. The table points at the key inside the element, so a
// key must not change while its element is linked. Each linked element holds one reference, taken
// in addElement and given back in removeElement.
struct DictElement {
    std::string strKey;
    intptr_t intKey = 0;
    Ref* object = nullptr;
    UT_hash_handle hh;
};

namespace {

DictElement* dictNewStringElement(const std::string& key, Ref* object) {
    auto* e = new DictElement();
    e->strKey = key;
    e->object = object;
    return e;
}

DictElement* dictNewIntElement(intptr_t key, Ref* object) {
    auto* e = new DictElement();
    e->intKey = key;
    e->object = object;
    return e;
}

} // namespace

__Dictionary::__Dictionary() = default;

__Dictionary::~__Dictionary() { removeAllObjects(); }

__Dictionary* __Dictionary::create() {
    auto* d = new __Dictionary();
    d->autorelease();
    return d;
}

void __Dictionary::addElement(DictElement* element) {
    element->object->retain();
    if (keyKind == KeyKind::STRING) {
        HASH_ADD_KEYPTR(hh, elements, element->strKey.data(), element->strKey.size(), element);
    } else {
        HASH_ADD_KEYPTR(hh, elements, &element->intKey, sizeof(element->intKey), element);
    }
}

// The element is unlinked and deleted before the release, so a destructor run by that release no
// longer finds it in the table. The object pointer is saved first because the element is gone by
// then.
void __Dictionary::removeElement(DictElement* element) {
    HASH_DEL(elements, element);
    Ref* object = element->object;
    delete element;
    object->release();
}

DictElement* __Dictionary::findString(const std::string& key) const {
    // Keys are compared as raw bytes, so without the kind check a string as long as an intptr_t
    // could match an integer key.
    if (keyKind != KeyKind::STRING || !elements) return nullptr;
    DictElement* found = nullptr;
    HASH_FIND(hh, elements, key.data(), key.size(), found);
    return found;
}

DictElement* __Dictionary::findInt(intptr_t key) const {
    if (keyKind != KeyKind::INT || !elements) return nullptr;
    DictElement* found = nullptr;
    HASH_FIND(hh, elements, &key, sizeof(key), found);
    return found;
}

// Keeps the old object alive across the swap: it may be all that keeps the new one alive.
void __Dictionary::replaceOrAdd(DictElement* existing, DictElement* fresh) {
    if (!existing) {
        addElement(fresh);
        return;
    }
    Ref* old = existing->object;
    old->retain();
    // Replacing moves the key to the end of the iteration order: setting a new object for a in a,
    // b, c gives b, c, a.
    removeElement(existing);
    addElement(fresh);
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object) {
        logWarning("__Dictionary::setObject: null object for key \"%s\" ignored", key.c_str());
        return;
    }
    // A null object has already returned, so it does not settle the kind.
    if (keyKind == KeyKind::UNDECIDED) keyKind = KeyKind::STRING;
    if (keyKind != KeyKind::STRING) {
        logWarning("__Dictionary::setObject: string key \"%s\" in an integer-keyed dictionary", key.c_str());
        return;
    }
    DictElement* existing = findString(key);
    // Setting the same object again allocates nothing and keeps the key's place in the order.
    if (existing && existing->object == object) return;
    replaceOrAdd(existing, dictNewStringElement(key, object));
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    if (!object) {
        logWarning("__Dictionary::setObject: null object for key %ld ignored", static_cast<long>(key));
        return;
    }
    if (keyKind == KeyKind::UNDECIDED) keyKind = KeyKind::INT;
    if (keyKind != KeyKind::INT) {
        logWarning("__Dictionary::setObject: integer key %ld in a string-keyed dictionary", static_cast<long>(key));
        return;
    }
    DictElement* existing = findInt(key);
    if (existing && existing->object == object) return;
    replaceOrAdd(existing, dictNewIntElement(key, object));
}

// The result is not retained for the caller; it is null both for an absent key and for a
// dictionary of the other key kind.
Ref* __Dictionary::objectForKey(const std::string& key) const {
    DictElement* e = findString(key);
    return e ? e->object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
    DictElement* e = findInt(key);
    return e ? e->object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key) {
    if (DictElement* e = findString(key)) removeElement(e);
}

void __Dictionary::removeObjectForKey(intptr_t key) {
    if (DictElement* e = findInt(key)) removeElement(e);
}

void __Dictionary::removeAllObjects() {
    DictElement* e = nullptr;
    DictElement* tmp = nullptr;
    // HASH_ITER saves the next element in tmp before the body runs, which lets the body delete e.
    // keyKind stays as it was, so an emptied string dictionary still refuses integer keys.
    HASH_ITER(hh, elements, e, tmp) { removeElement(e); }
}

unsigned int __Dictionary::count() const { return HASH_COUNT(elements); }

void __Dictionary::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }

__Dictionary* __Dictionary::clone() const {
    __Dictionary* copy = create();
    for (DictElement* e = elements; e; e = static_cast<DictElement*>(e->hh.next)) {
        auto* clonable = dynamic_cast<Clonable*>(e->object);
        // Objects that are not Clonable are left out, so three entries with one such object give a
        // copy of two. If nothing is copied, the new dictionary's key kind stays undecided.
        if (!clonable) continue;
        Ref* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (!cloned) continue;
        if (keyKind == KeyKind::STRING) copy->setObject(cloned, e->strKey);
        else copy->setObject(cloned, e->intKey);
    }
    return copy;
}

} // namespace ge
