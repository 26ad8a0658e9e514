// __Bool, __Integer, __Double: reference-counted boxed scalars (script handler results,
// binding state). Main thread.
#pragma once

#include <cstdint>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace ge {

// Three boxes of the same shape, each holding one scalar that is set in the constructor and has no
// setter, so a shared box keeps its value. create and clone return autoreleased objects, while a
// box made directly with new belongs to its maker.
class DataVisitor;

class __Bool : public Ref, public Clonable {
public:
    explicit __Bool(bool v) : value(v) {}
    static __Bool* create(bool v);
    bool getValue() const { return value; }
    virtual void acceptVisitor(DataVisitor& visitor);
    // The return type is narrowed from Clonable*, so callers holding a __Bool need no cast; the
    // other two boxes do the same.
    __Bool* clone() const override;

private:
    bool value;
};

class __Integer : public Ref, public Clonable {
public:
    explicit __Integer(int32_t v) : value(v) {}
    static __Integer* create(int32_t v);
    int32_t getValue() const { return value; }
    virtual void acceptVisitor(DataVisitor& visitor);
    __Integer* clone() const override;

private:
    int32_t value;
};

class __Double : public Ref, public Clonable {
public:
    explicit __Double(double v) : value(v) {}
    static __Double* create(double v);
    double getValue() const { return value; }
    virtual void acceptVisitor(DataVisitor& visitor);
    __Double* clone() const override;

private:
    double value;
};

} // namespace ge
