// ge::PhysicsContactInfo: the glue record of one contact; it owns no library object. Main
// thread only.
#pragma once

namespace ge {

class PhysicsContact;

class PhysicsContactInfo {
public:
    explicit PhysicsContactInfo(PhysicsContact* aContact) : contact(aContact) {}
    PhysicsContact* getContact() const { return contact; }

private:
    PhysicsContact* contact;  // not held: the contact that owns this record
};

} // namespace ge
