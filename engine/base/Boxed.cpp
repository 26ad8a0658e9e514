// __Bool, __Integer, __Double.
#include "base/Boxed.h"

#include "base/DataVisitor.h"

namespace ge {

// Each create hands its new box to the autorelease pool, so a caller that keeps it must retain it;
// clone goes through create and gives a separate box under the same rule. Each acceptVisitor
// passes this with its own type, which selects the matching visit overload.
__Bool* __Bool::create(bool v) {
    auto* b = new __Bool(v);
    b->autorelease();
    return b;
}

void __Bool::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
__Bool* __Bool::clone() const { return create(value); }

__Integer* __Integer::create(int32_t v) {
    auto* i = new __Integer(v);
    i->autorelease();
    return i;
}

void __Integer::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
__Integer* __Integer::clone() const { return create(value); }

__Double* __Double::create(double v) {
    auto* d = new __Double(v);
    d->autorelease();
    return d;
}

void __Double::acceptVisitor(DataVisitor& visitor) { visitor.visit(this); }
__Double* __Double::clone() const { return create(value); }

} // namespace ge
