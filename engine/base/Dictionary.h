// __Dictionary: reference-counted map from string or integer keys to retained objects, kept
// in insertion order (binding state, script handler results). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace ge {

class DataVisitor;
struct DictElement;

class __Dictionary : public Ref, public Clonable {
public:
    enum class KeyKind { UNDECIDED = 0, STRING = 1, INT = 2 };

    __Dictionary();
    ~__Dictionary() override;

    static __Dictionary* create();

    // The first insertion fixes the key kind; a key of the other kind is refused with a log.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeAllObjects();

    unsigned int count() const;
    KeyKind getKeyKind() const { return keyKind; }

    virtual void acceptVisitor(DataVisitor& visitor);
    __Dictionary* clone() const override;

private:
    void addElement(DictElement* element);
    void removeElement(DictElement* element);
    DictElement* findString(const std::string& key) const;
    DictElement* findInt(intptr_t key) const;
    void replaceOrAdd(DictElement* existing, DictElement* fresh);

    DictElement* elements = nullptr;
    KeyKind keyKind = KeyKind::UNDECIDED;
};

} // namespace ge
