// ge::PhysicsShape and its kinds: the collision geometry of a body, its area, mass and moment,
// and the engine's collision filter. Each shape owns its library shapes through a
// PhysicsShapeInfo; a shape on no body hangs on the shared static library body. The engine
// keeps its own geometry (the library would reorder polygon vertices), so points read back in
// the order they were given and scaling is applied to that geometry. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "base/Ref.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class PhysicsBody;
class PhysicsShapeInfo;

// No limit: an immovable mass, a moment that cannot turn, an unlimited velocity.
constexpr float PHYSICS_INFINITY = std::numeric_limits<float>::infinity();

struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;

    PhysicsMaterial() = default;
    PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

// What the factories take when no material is given.
const PhysicsMaterial PHYSICSSHAPE_MATERIAL_DEFAULT(0.0f, 0.5f, 0.5f);

class PhysicsShape : public Ref {
public:
    enum class Type { UNKNOWN, CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX, EDGEPOLYGON, EDGECHAIN };

    ~PhysicsShape() override;

    PhysicsBody* getBody() const { return body; }
    Type getType() const { return type; }
    float getArea() const { return area; }
    float getMass() const { return mass; }
    float getMoment() const { return moment; }
    // Ignored when negative; the body's totals follow.
    void setMass(float mass);
    void setMoment(float moment);
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }

    const PhysicsMaterial& getMaterial() const { return material; }
    void setMaterial(const PhysicsMaterial& material);
    float getDensity() const { return material.density; }
    // Ignored when negative; a finite density sets the mass only on a shape with area.
    void setDensity(float density);
    float getRestitution() const { return material.restitution; }
    void setRestitution(float restitution);
    float getFriction() const { return material.friction; }
    void setFriction(float friction);

    virtual float calculateDefaultMoment() { return 0.0f; }
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    // In the coordinates of the body's scene.
    bool containsPoint(const Vec2& point) const;

    // Scale requests are recorded and reach the geometry at the body's next update.
    virtual void setScale(float scale);
    virtual void setScaleXY(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    virtual void applyPendingScale();

    // The collision filter that the world evaluates for every pair of touching shapes.
    void setCategoryBitmask(uint32_t mask) { categoryBitmask = mask; }
    uint32_t getCategoryBitmask() const { return categoryBitmask; }
    void setContactTestBitmask(uint32_t mask) { contactTestBitmask = mask; }
    uint32_t getContactTestBitmask() const { return contactTestBitmask; }
    void setCollisionBitmask(uint32_t mask) { collisionBitmask = mask; }
    uint32_t getCollisionBitmask() const { return collisionBitmask; }
    // A negative group also keeps the library from letting two shapes of the group touch.
    void setGroup(int group);
    int getGroup() const { return group; }

    // Moves the points so that their centroid lies at the origin, then by center.
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);
    // The centroid of the polygon; the mean of the points for one without area.
    static Vec2 getPolyonCenter(const Vec2* points, int count);

    PhysicsShapeInfo* getShapeInfo() const { return info; }

protected:
    friend class PhysicsBody;
    PhysicsShape() = default;

    bool init(Type type);
    virtual float calculateArea() { return 0.0f; }
    // Attaches the shape (the previous body removes it first); null sets it free.
    void setBody(PhysicsBody* body);
    // Takes area, mass and moment from the geometry and the material.
    void setUpSolid(const PhysicsMaterial& material);
    void setUpEdge(const PhysicsMaterial& material);

    PhysicsBody* body = nullptr;  // not held: the body holding this shape clears it when it lets go or dies
    PhysicsShapeInfo* info = nullptr;
    Type type = Type::UNKNOWN;
    float area = 0.0f;
    float mass = 0.0f;
    float moment = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float newScaleX = 1.0f;
    float newScaleY = 1.0f;
    bool scaleDirty = false;
    PhysicsMaterial material;
    int tag = 0;
    uint32_t categoryBitmask = 0xFFFFFFFFu;
    uint32_t collisionBitmask = 0xFFFFFFFFu;
    uint32_t contactTestBitmask = 0;
    int group = 0;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float getRadius() const;
    float calculateDefaultMoment() override;
    Vec2 getOffset() override;
    // A circle scales uniformly, by the first value.
    void setScale(float scale) override;
    void setScaleXY(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void applyPendingScale() override;

protected:
    bool init(float radius, const PhysicsMaterial& material, const Vec2& offset);
    float calculateArea() override;

    float baseRadius = 0.0f;
    Vec2 baseOffset;
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    // Null for fewer than 3 points.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       const Vec2& offset = Vec2::ZERO);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO);

    // The vertices in body coordinates, offset included, in the order given.
    Vec2 getPoint(int index) const;  // (0, 0) outside 0 to count - 1
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const { return static_cast<int>(points.size()); }
    float calculateDefaultMoment() override;
    Vec2 getCenter() override;
    void applyPendingScale() override;

protected:
    bool initPolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material,
                     const Vec2& offset);
    float calculateArea() override;

    std::vector<Vec2> basePoints;  // at scale (1, 1)
    std::vector<Vec2> points;      // as scaled
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                   const Vec2& offset = Vec2::ZERO);
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }
};

// The kinds made of library segments: immovable, without area.
class PhysicsShapeEdge : public PhysicsShape {
public:
    void applyPendingScale() override;

protected:
    bool initEdge(Type type, const std::vector<Vec2>& ends, float border, const PhysicsMaterial& material);
    // The library segments' end points, in body coordinates.
    std::vector<Vec2> getStartPoints() const;
    Vec2 getLastEnd() const;

    std::vector<Vec2> baseEnds;  // two per segment, at scale (1, 1)
};

class PhysicsShapeEdgeSegment : public PhysicsShapeEdge {
public:
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1.0f);
    // Where the library last placed the end points, in scene coordinates.
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;
};

class PhysicsShapeEdgePolygon : public PhysicsShapeEdge {
public:
    // Null for fewer than 2 points.
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                           float border = 1.0f);
    // The start point of every segment.
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;

protected:
    bool initClosed(Type type, const Vec2* points, int count, const PhysicsMaterial& material, float border);
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    static PhysicsShapeEdgeBox* create(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }
};

class PhysicsShapeEdgeChain : public PhysicsShapeEdge {
public:
    // Null for fewer than 2 points.
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                         float border = 1.0f);
    // The start point of every segment, then the end of the last.
    void getPoints(Vec2* outPoints) const;
    int getPointsCount() const;
    Vec2 getCenter() override;
};

} // namespace ge
