// ge::Node geometry: pose setters, the node-to-parent matrix and its cached inverse, world
// transforms and point conversions, and the visit that walks the tree each frame. Main thread.
#include <cmath>

#include "2d/node/Camera.h"
#include "2d/node/Node.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "math/MathBase.h"
#include "math/Vec4.h"

namespace ge {

namespace {

// Degrees to radians, in single precision as the matrices are.
constexpr float kNodeDegreesToRadians = 0.017453292f;

} // namespace

// [SECTION] Pose

void Node::markTransformDirty() {
    transformDirty = true;
    inverseDirty = true;
    transformUpdated = true;
}

void Node::setPosition(const Vec2& p) {
    setPosition(p.x, p.y);
}

void Node::setPosition(float x, float y) {
    if (position.x == x && position.y == y) return;
    position.x = x;
    position.y = y;
    markTransformDirty();
    usingNormalizedPosition = false;
    physicsStepForPosition();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = position.x;
    if (y) *y = position.y;
}

void Node::setPositionX(float x) {
    setPosition(x, position.y);
}

void Node::setPositionY(float y) {
    setPosition(position.x, y);
}

void Node::setPositionZ(float z) {
    if (positionZ == z) return;
    markTransformDirty();
    positionZ = z;
    setGlobalZOrder(z);
}

void Node::setPosition3D(const Vec3& p) {
    setPositionZ(p.z);
    setPosition(p.x, p.y);
}

void Node::setNormalizedPosition(const Vec2& p) {
    if (p.equals(normalizedPosition)) return;
    normalizedPosition = p;
    usingNormalizedPosition = true;
    normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setSkewX(float s) {
    if (skewX == s) return;
    skewX = s;
    markTransformDirty();
}

void Node::setSkewY(float s) {
    if (skewY == s) return;
    skewY = s;
    markTransformDirty();
}

void Node::setRotation(float r) {
    if (rotationZ_X == r) return;
    rotationZ_X = rotationZ_Y = r;
    markTransformDirty();
    physicsStepForRotation();
}

void Node::setRotation3D(const Vec3& r) {
    if (rotationX == r.x && rotationY == r.y && rotationZ_X == r.z) return;
    markTransformDirty();
    rotationX = r.x;
    rotationY = r.y;
    rotationZ_X = rotationZ_Y = r.z;
}

void Node::setRotationSkewX(float r) {
    if (rotationZ_X == r) return;
    rotationZ_X = r;
    markTransformDirty();
}

void Node::setRotationSkewY(float r) {
    if (rotationZ_Y == r) return;
    rotationZ_Y = r;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    if (scaleX == s) return;
    scaleX = s;
    markTransformDirty();
    physicsStepForScale();
}

void Node::setScaleY(float s) {
    if (scaleY == s) return;
    scaleY = s;
    markTransformDirty();
    physicsStepForScale();
}

void Node::setScaleZ(float s) {
    if (scaleZ == s) return;
    scaleZ = s;
    markTransformDirty();
}

void Node::setScale(float s) {
    if (scaleX == s && scaleY == s && scaleZ == s) return;
    scaleX = scaleY = scaleZ = s;
    markTransformDirty();
    physicsStepForScale();
}

void Node::setScale(float sx, float sy) {
    if (scaleX == sx && scaleY == sy) return;
    scaleX = sx;
    scaleY = sy;
    markTransformDirty();
    physicsStepForScale();
}

void Node::setAnchorPoint(const Vec2& point) {
    // A physics body turns the node about its centre.
    if (physicsBody && !point.equals(Vec2(0.5f, 0.5f))) return;
    if (point.equals(anchorPoint)) return;
    anchorPoint = point;
    anchorPointInPoints = Vec2(contentSize.width * anchorPoint.x, contentSize.height * anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size.equals(contentSize)) return;
    contentSize = size;
    anchorPointInPoints = Vec2(contentSize.width * anchorPoint.x, contentSize.height * anchorPoint.y);
    contentSizeDirty = true;
    markTransformDirty();
}

void Node::setVisible(bool v) {
    if (v == visible) return;
    visible = v;
    if (visible) markTransformDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setParent(Node* p) {
    // A parent chain that led back to this node would make every walk up the tree endless.
    if (p && p->isSelfOrAncestor(this)) {
        logWarning("Node::setParent: a node cannot be its own ancestor");
        return;
    }
    unlinkCounted();
    linkedByHand = true;
    ++s_nodesLinkedByHand;
    parent = p;
    if (parent) ++parent->linkedChildren;
    markTransformDirty();
}

void Node::unlinkCounted() {
    if (linkedByHand) {
        // A link set by hand holds nothing: its parent may be gone, and its count stays high.
        linkedByHand = false;
        --s_nodesLinkedByHand;
    } else if (parent) {
        --parent->linkedChildren;  // the list that holds this node, alive
    }
}

void Node::linkToListingParent(Node* listingParent) {
    // With links set by hand about, the chain above may lead back here: check as setParent does.
    if (s_nodesLinkedByHand > 0 && listingParent && listingParent->isSelfOrAncestor(this)) {
        logWarning("Node::setParent: a node cannot be its own ancestor");
        return;
    }
    unlinkCounted();
    parent = listingParent;
    if (parent) ++parent->linkedChildren;
    markTransformDirty();
}

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    cameraMask = mask;
    if (!applyChildren) return;
    for (Node* child : children) child->setCameraMask(mask, applyChildren);
}

bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    return !camera || (camera->getCameraFlag() & cameraMask) != 0;
}

// [SECTION] Transforms

const Mat4& Node::getNodeToParentTransform() const {
    if (!transformDirty) return transform_;

    float x = position.x;
    float y = position.y;
    const float z = positionZ;
    if (ignoreAnchorPointForPosition_) {
        x += anchorPointInPoints.x;
        y += anchorPointInPoints.y;
    }

    // The z rotation enters with its sign inverted: positive turns clockwise with y up.
    float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
    if (rotationZ_X != 0.0f || rotationZ_Y != 0.0f) {
        // One call for both values (the same results as sinf and cosf); sine is odd, so the
        // inverted angle only flips its sign.
        sincosf(rotationZ_X * kNodeDegreesToRadians, &sx, &cx);
        sx = -sx;
        if (rotationZ_Y == rotationZ_X) {
            // A plain rotation (no rotation skew): the same angle gives the same values.
            cy = cx;
            sy = sx;
        } else {
            sincosf(rotationZ_Y * kNodeDegreesToRadians, &sy, &cy);
            sy = -sy;
        }
    }

    const bool needsSkew = skewX != 0.0f || skewY != 0.0f;
    const Vec2 a(anchorPointInPoints.x * scaleX, anchorPointInPoints.y * scaleY);
    // Vec2::equals(Vec2::ZERO), written out: this runs for every dirty node of every frame.
    const bool anchorIsZero =
        std::fabs(anchorPointInPoints.x) < kMathEpsilon && std::fabs(anchorPointInPoints.y) < kMathEpsilon;
    if (!needsSkew && !anchorIsZero) {
        x += sx * a.y - cy * a.x;
        y += -sy * a.x - cx * a.y;
    }

    // Every entry written once, columns in order.
    Mat4& m = transform_;
    float* e = m.m;
    e[0] = cy * scaleX;
    e[1] = sy * scaleX;
    e[2] = 0.0f;
    e[3] = 0.0f;
    e[4] = -sx * scaleY;
    e[5] = cx * scaleY;
    e[6] = 0.0f;
    e[7] = 0.0f;
    e[8] = 0.0f;
    e[9] = 0.0f;
    e[10] = scaleZ;
    e[11] = 0.0f;
    e[12] = x;
    e[13] = y;
    e[14] = z;
    e[15] = 1.0f;

    // Moving by a zero anchor and back changes nothing.
    const bool anchorTranslates = !ignoreAnchorPointForPosition_ && (a.x != 0.0f || a.y != 0.0f);
    if (anchorTranslates) m.translate(a.x, a.y, 0.0f);
    if (rotationY != 0.0f) {
        Mat4 r;
        Mat4::createRotationY(rotationY * kNodeDegreesToRadians, &r);
        m.multiply(r);
    }
    if (rotationX != 0.0f) {
        Mat4 r;
        Mat4::createRotationX(rotationX * kNodeDegreesToRadians, &r);
        m.multiply(r);
    }
    if (anchorTranslates) m.translate(-a.x, -a.y, 0.0f);

    if (needsSkew) {
        Mat4 k;
        k.setIdentity();
        k.m[1] = std::tan(skewY * kNodeDegreesToRadians);
        k.m[4] = std::tan(skewX * kNodeDegreesToRadians);
        m.multiply(k);
        if (!anchorIsZero) {
            m.m[12] += -m.m[0] * anchorPointInPoints.x - m.m[4] * anchorPointInPoints.y;
            m.m[13] += -m.m[1] * anchorPointInPoints.x - m.m[5] * anchorPointInPoints.y;
        }
    }

    if (useAdditionalTransform) m.multiply(additionalTransform);

    transformDirty = false;
    return transform_;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    const Mat4& m = getNodeToParentTransform();
    AffineTransform t;
    mat4ToAffineTransform(m.m, &t);
    return t;
}

void Node::setNodeToParentTransform(const Mat4& t) {
    transform_ = t;
    transformDirty = false;
    transformUpdated = true;
}

const Mat4& Node::getParentToNodeTransform() const {
    if (inverseDirty) {
        // The cache as it stands: a setter that has not been followed by a refresh leaves the
        // old matrix here, and its inverse is what callers have always got.
        inverse = transform_.getInversed();
        inverseDirty = false;
    }
    return inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform t;
    mat4ToAffineTransform(getParentToNodeTransform().m, &t);
    return t;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    for (const Node* p = parent; p; p = p->parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    AffineTransform t = getNodeToParentAffineTransform();
    for (const Node* p = parent; p; p = p->parent) t = affineTransformConcat(t, p->getNodeToParentAffineTransform());
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

void Node::setAdditionalTransform(const Mat4* m) {
    if (m) {
        additionalTransform = *m;
        useAdditionalTransform = true;
    } else {
        useAdditionalTransform = false;
    }
    markTransformDirty();
}

void Node::setAdditionalTransform(const AffineTransform& t) {
    affineTransformToMat4(t, additionalTransform.m);
    useAdditionalTransform = true;
    markTransformDirty();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec4 out;
    getWorldToNodeTransform().transformVector(Vec4(worldPoint.x, worldPoint.y, 0.0f, 1.0f), &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec4 out;
    getNodeToWorldTransform().transformVector(Vec4(nodePoint.x, nodePoint.y, 0.0f, 1.0f), &out);
    return Vec2(out.x, out.y);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2::ZERO;
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2::ZERO;
}

Rect Node::getBoundingBox() const {
    const Rect rect(0.0f, 0.0f, contentSize.width, contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::updateTransform() {
    for (Node* child : children) child->updateTransform();
}

// [SECTION] Visiting

Mat4 Node::transform(const Mat4& parentTransform) {
    return parentTransform * getNodeToParentTransform();
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // A visited root has no parent to resolve against: it keeps its position.
    if (usingNormalizedPosition && parent && ((parentFlags & kFlagContentSizeDirty) || normalizedPositionDirty)) {
        const Size& s = parent->getContentSize();
        position.x = normalizedPosition.x * s.width;
        position.y = normalizedPosition.y * s.height;
        markTransformDirty();
        normalizedPositionDirty = false;
    }

    uint32_t flags = parentFlags;
    if (transformUpdated) flags |= kFlagTransformDirty;
    if (contentSizeDirty) flags |= kFlagContentSizeDirty;
    if (flags & (kFlagTransformDirty | kFlagContentSizeDirty)) modelViewTransform = transform(parentTransform);

    transformUpdated = false;
    contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushModelViewMatrix(modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();

    if (!children.empty()) sortAllChildren();
    walkInDrawingOrder(
        children,
        [&](Node* child, size_t i) {
            prefetchChild(i);
            child->visit(renderer, modelViewTransform, flags);
        },
        [&] {
            if (visibleByCamera) draw(renderer, modelViewTransform, flags);
        });

    director->popModelViewMatrix();
}

void Node::prefetchChild(size_t i) const {
    // Children are scattered over the heap: a wide tree spends most of its visit waiting for
    // their memory unless it is asked for a few children ahead.
    constexpr size_t kAhead = 4;
    if (i + kAhead >= children.size()) return;
    const Node* next = children.at(i + kAhead);
    __builtin_prefetch(next);
    __builtin_prefetch(&next->children);
    __builtin_prefetch(&next->globalZOrder);
    __builtin_prefetch(&next->glProgramState);
    // The geometry at the end of a node and the first fields of its class (a sprite's quad and
    // its command).
    const char* tail = reinterpret_cast<const char*>(&next->usingNormalizedPosition);
    for (int line = 0; line < 9; ++line) __builtin_prefetch(tail + line * 64);
}

void Node::visit() {
    Director* director = Director::getInstance();
    const Mat4 parentTransform = director->getMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    visit(director->getRenderer(), parentTransform, kFlagTransformDirty);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::draw() {
    draw(Director::getInstance()->getRenderer(), modelViewTransform, kFlagTransformDirty);
}

} // namespace ge
