// ge::PhysicsContact: one touching pair of shapes, reported to listeners as the custom event
// "PhysicsContactEvent" at the phases of the pair's life. The library's collision handlers make
// it at the first touch and delete it after the separation; ge::PhysicsContactData holds the
// points and normal of one phase, and the pre- and post-solve records open the pair's friction,
// restitution and surface velocity to a listener for one callback. Main thread only.
#pragma once

#include "base/EventCustom.h"
#include "math/Vec2.h"

struct cpArbiter;

namespace ge {

class PhysicsContactInfo;
class PhysicsShape;
class PhysicsWorld;

struct PhysicsContactData {
    static constexpr int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;  // valid entries of points
    Vec2 normal;
};

class PhysicsContact : public EventCustom {
public:
    enum class EventCode { NONE, BEGIN, PRESOLVE, POSTSOLVE, SEPARATE };

    // A contact of the two shapes (not autoreleased), or null when either is null.
    static PhysicsContact* construct(PhysicsShape* shapeA, PhysicsShape* shapeB);
    ~PhysicsContact() override;

    PhysicsShape* getShapeA() const { return shapeA; }
    PhysicsShape* getShapeB() const { return shapeB; }
    EventCode getEventCode() const { return eventCode; }
    PhysicsWorld* getWorld() const { return world; }
    // The points and normal of the last begin or pre-solve a listener handled, and of the one
    // before it; null until then.
    const PhysicsContactData* getContactData() const { return contactData; }
    const PhysicsContactData* getPreContactData() const { return preContactData; }
    // Reads the pair's current points and normal; the current data becomes the previous.
    void fillContactData();

    // Set by the world around each dispatch: off means nothing is reported for the pair; the
    // result is the listeners' answer at begin and pre-solve.
    void setEventCode(EventCode code) { eventCode = code; }
    void setWorld(PhysicsWorld* value) { world = value; }
    bool isNotificationEnabled() const { return notificationEnabled; }
    void setNotificationEnable(bool enable) { notificationEnabled = enable; }
    bool getResult() const { return result; }
    void setResult(bool value) { result = value; }
    // The library's record of the pair, set by the begin handler.
    cpArbiter* getArbiter() const { return arbiter; }
    void setArbiter(cpArbiter* value) { arbiter = value; }

protected:
    PhysicsContact();
    bool init(PhysicsShape* shapeA, PhysicsShape* shapeB);

    PhysicsWorld* world = nullptr;
    PhysicsShape* shapeA = nullptr;  // not held: the space separates the contact before a shape leaves it
    PhysicsShape* shapeB = nullptr;  // not held: as shapeA
    EventCode eventCode = EventCode::NONE;
    PhysicsContactInfo* info = nullptr;  // owned
    bool notificationEnabled = true;
    bool result = true;
    cpArbiter* arbiter = nullptr;
    PhysicsContactData* contactData = nullptr;     // owned
    PhysicsContactData* preContactData = nullptr;  // owned
};

// The pair during one pre-solve callback: changes apply to this step's collision.
class PhysicsContactPreSolve {
public:
    explicit PhysicsContactPreSolve(cpArbiter* arbiter) : arbiter(arbiter) {}

    float getRestitution() const;
    void setRestitution(float restitution);
    float getFriction() const;
    void setFriction(float friction);
    Vec2 getSurfaceVelocity() const;
    void setSurfaceVelocity(const Vec2& velocity);
    // The pair stops colliding until it separates.
    void ignore();

private:
    cpArbiter* arbiter;
};

// The pair during one post-solve callback, read only.
class PhysicsContactPostSolve {
public:
    explicit PhysicsContactPostSolve(cpArbiter* arbiter) : arbiter(arbiter) {}

    float getRestitution() const;
    float getFriction() const;
    Vec2 getSurfaceVelocity() const;

private:
    cpArbiter* arbiter;
};

} // namespace ge
