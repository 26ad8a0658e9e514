// ge::PhysicsContact. Main thread only.
#include "physics/PhysicsContact.h"

#include <new>

#include "physics/PhysicsContactInfo.h"

namespace ge {

PhysicsContact::PhysicsContact() : EventCustom("PhysicsContactEvent") {}

PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b) {
    PhysicsContact* contact = new (std::nothrow) PhysicsContact();
    if (contact && !contact->init(a, b)) {
        delete contact;
        return nullptr;
    }
    return contact;
}

bool PhysicsContact::init(PhysicsShape* a, PhysicsShape* b) {
    if (!a || !b) return false;
    info = new (std::nothrow) PhysicsContactInfo(this);
    if (!info) return false;
    shapeA = a;
    shapeB = b;
    return true;
}

PhysicsContact::~PhysicsContact() {
    delete info;
}

} // namespace ge
