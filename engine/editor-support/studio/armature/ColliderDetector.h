// studio::ColliderBody and studio::ColliderDetector: the contour polygons of a sprite display,
// kept transformed into the space of the armature's parent while the display is shown. No
// physics world takes part: the bodies are plain polygons for hit tests and debug drawing.
// Main thread only.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace studio {

class Bone;
class ContourData;

class ColliderBody : public ge::Ref {
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    virtual const std::vector<ge::Vec2>& getTransformedVertexList() const { return transformedVertexList; }
    ContourData* getContourData() const { return contourData; }

private:
    friend class ColliderDetector;

    std::vector<ge::Vec2> transformedVertexList;  // one point per contour vertex
    ge::RefPtr<ContourData> contourData;
};

class ColliderDetector : public ge::Ref {
public:
    static ColliderDetector* create(Bone* bone);

    ColliderDetector() = default;
    ~ColliderDetector() override = default;

    // Drops every body.
    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* value);
    virtual Bone* getBone() const { return bone; }

    void addContourBody(ContourData* contourData);
    void addContourBodies(const ge::Vector<ContourData*>& contours);
    // Bodies are updated only while active (while their display is shown).
    void setActive(bool value) { active = value; }
    bool getActive() const { return active; }
    const ge::Vector<ColliderBody*>& getBodyList() const { return bodyList; }
    // Every vertex of every contour through t; allocates only when a contour changed its count.
    void updateBodies(const ge::Mat4& t);

private:
    ge::Vector<ColliderBody*> bodyList;
    ge::WeakRef<Bone> bone;  // a script may keep the detector past its bone
    bool active = false;
};

} // namespace studio
