// studio::ColliderDetector: contour bodies that follow a bone's sprite display. Main thread.
#include "studio/armature/ColliderDetector.h"

#include "base/Create.h"
#include "studio/armature/Bone.h"
#include "studio/armature/TextureData.h"

namespace studio {

// Gives each added contour a body that keeps the contour's points, mapped through a matrix, apart
// from the untouched originals. create runs init, which empties the body list before the bone is
// set. Contours are then added, and updateBodies recomputes the mapped points from the contour
// data whenever it is called while active.
ColliderBody::ColliderBody(ContourData* data) : contourData(data) {}

ColliderBody::~ColliderBody() = default;

ColliderDetector* ColliderDetector::create(Bone* bone) {
    return ge::createAutoreleased(new (std::nothrow) ColliderDetector(),
                                  [bone](ColliderDetector* detector) { return detector->init(bone); });
}

bool ColliderDetector::init() {
    bodyList.clear();
    return true;
}

void ColliderDetector::setBone(Bone* value) { bone = value; }

bool ColliderDetector::init(Bone* value) {
    init();
    setBone(value);
    return true;
}

void ColliderDetector::addContourBody(ContourData* contourData) {
    auto body = ge::RefPtr<ColliderBody>::adopt(new (std::nothrow) ColliderBody(contourData));
    if (!body) return;
    // The points stay at (0, 0) until updateBodies runs while the detector is active.
    if (contourData) body->transformedVertexList.assign(contourData->vertexList.size(), ge::Vec2(0, 0));
    bodyList.pushBack(body);
}

void ColliderDetector::addContourBodies(const ge::Vector<ContourData*>& contours) {
    for (ContourData* contour : contours) addContourBody(contour);
}

void ColliderDetector::updateBodies(const ge::Mat4& t) {
    if (!active) return;
    const float* m = t.m;
    for (ColliderBody* body : bodyList) {
        if (!body->contourData) continue;
        const std::vector<ge::Vec2>& vertices = body->contourData->vertexList;
        // A contour that gained or lost vertices since its body was made gets a list to match.
        if (body->transformedVertexList.size() != vertices.size()) body->transformedVertexList.resize(vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const ge::Vec2& v = vertices[i];
            // The matrix is column-major, with the translation in m[12] and m[13]. With m[0] =
            // m[5] = 2, m[1] = m[4] = 0, m[12] = 10 and m[13] = 5, vertex (3, 4) becomes (16, 13).
            body->transformedVertexList[i] = ge::Vec2(m[0] * v.x + m[4] * v.y + m[12], m[1] * v.x + m[5] * v.y + m[13]);
        }
    }
}

} // namespace studio
