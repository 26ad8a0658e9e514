// Node geometry: the node-to-parent matrix, its stale inverse, world conversions, normalized
// positions, the visit order and the camera mask.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/node/Camera.h"
#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Checks how a node turns position, anchor, rotation, skew and scale into its matrix, when that
// matrix and its inverse are rebuilt, and how a visit carries them down a tree. Tests build small
// trees, set properties and then read a matrix or run a visit. In the visit-order tests,
// DrawingNode writes its label to a vector held by the test, so draw order is compared as a list
// of strings. It also keeps the matrices and flags it was drawn with for checks after the visit.
// The visiting camera is static state shared by tests, so the fixture clears it on the way out.
class NodeTransformTest : public DirectorTestBase {
protected:
    void TearDown() override {
        // Cleared before the base teardown, so a test that ends while its camera is still set
        // cannot pass that pointer on to the next test.
        ge::Camera::setVisitingCamera(nullptr);
        DirectorTestBase::TearDown();
    }
};

// Records the order in which nodes draw.
class DrawingNode : public ge::Node {
public:
    // The node only borrows the trace, so the vector must outlive the last visit. The reference
    // from new is given up through autorelease, so the caller gets a pointer it must not release.
    static DrawingNode* create(const std::string& label, std::vector<std::string>* trace) {
        auto* node = new DrawingNode();
        node->label = label;
        node->trace = trace;
        node->autorelease();
        return node;
    }
    // Copies the top of the director's model-view stack while the node is drawing. The visit pops
    // that entry afterwards, so a test could not read it later.
    void draw(ge::Renderer*, const ge::Mat4& transform, uint32_t flags) override {
        trace->push_back(label);
        lastTransform = transform;
        lastFlags = flags;
        directorModelView = ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    }
    std::string label;
    // Must point to a vector before the first visit, because draw writes through it directly.
    std::vector<std::string>* trace = nullptr;
    ge::Mat4 lastTransform;
    ge::Mat4 directorModelView;
    uint32_t lastFlags = 0;
};

// Compares the 16 elements one by one, so a failure names the element that differs. The tolerance
// is absolute: large translations need a wider one than rotation or scale terms, which is why the
// pose test passes 1e-3.
void expectMatrixNear(const ge::Mat4& a, const ge::Mat4& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// The anchor in points is 0.5 * 40 = 20 and 0.5 * 20 = 10, so the translation is (100 - 20, 50 -
// 10) = (80, 40). When the anchor is ignored it stays at (100, 50). Elements 12 and 13 hold the x
// and y translation, and the diagonal stays 1 in both cases.
TEST_F(NodeTransformTest, anchorPointShiftsTheTranslationUnlessIgnored) {
    struct Case {
        bool ignoreAnchor;
        float tx, ty;
    } cases[] = {{false, 80, 40}, {true, 100, 50}};
    for (const Case& c : cases) {
        ge::Node* node = ge::Node::create();
        node->setPosition(ge::Vec2(100, 50));
        node->setContentSize(ge::Size(40, 20));
        node->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        const ge::Mat4& m = node->getNodeToParentTransform();
        EXPECT_FLOAT_EQ(m.m[12], c.tx) << c.ignoreAnchor;
        EXPECT_FLOAT_EQ(m.m[13], c.ty) << c.ignoreAnchor;
        EXPECT_FLOAT_EQ(m.m[0], 1);
        EXPECT_FLOAT_EQ(m.m[5], 1);
    }
}

// The pose as translate(position) * rotate * scale * skew * translate(-anchor), built here
// with plain 2D algebra in double instead of the node's own steps.
ge::Mat4 expectedPose(float px, float py, float ax, float ay, float rotation, float skewX, float skewY, float sx,
                      float sy) {
    // The setters take degrees while the standard trigonometric functions take radians.
    const double k = M_PI / 180.0;
    // Clockwise with y up: R = [cos r, sin r; -sin r, cos r].
    const double r = rotation * k;
    // With r = 90 degrees the x axis (1, 0) maps to (cos r, -sin r) = (0, -1), which is a
    // clockwise turn when y points up.
    const double a00 = std::cos(r), a01 = std::sin(r), a10 = -std::sin(r), a11 = std::cos(r);
    // R * Scale.
    const double b00 = a00 * sx, b01 = a01 * sy, b10 = a10 * sx, b11 = a11 * sy;
    // * Skew [1 tan(skewX); tan(skewY) 1].
    const double tx = std::tan(skewX * k), ty = std::tan(skewY * k);
    // Skew is multiplied on the right, so it acts on a point before scale and rotation do. For
    // skewX 20, scale 1.5 by 1 and no rotation, c01 = 1.5 * tan(20) + 0, about 0.546; the opposite
    // order would give 0.364.
    const double c00 = b00 + b01 * ty, c01 = b00 * tx + b01;
    const double c10 = b10 + b11 * ty, c11 = b10 * tx + b11;
    // Translation so that the anchor lands on the position: p - M * anchor.
    const double ox = px - (c00 * ax + c01 * ay);
    const double oy = py - (c10 * ax + c11 * ay);
    ge::Mat4 m;
    m.setIdentity();
    // The matrix is stored by columns, so c10 belongs in element 1 and c01 in element 4. Swapping
    // them would transpose the rotation and turn it the other way.
    m.m[0] = static_cast<float>(c00);
    m.m[1] = static_cast<float>(c10);
    m.m[4] = static_cast<float>(c01);
    m.m[5] = static_cast<float>(c11);
    m.m[12] = static_cast<float>(ox);
    m.m[13] = static_cast<float>(oy);
    return m;
}

TEST_F(NodeTransformTest, rotationSkewAndScaleMatchAnIndependentComposition) {
    // Skew on each axis is tried alone with a scale, then each is combined with a rotation, so a
    // wrong multiplication order shows up in at least one row.
    struct Case {
        float rotation, skewX, skewY, sx, sy;
    } cases[] = {
        {30, 0, 0, 2, 3},
        {0, 20, 0, 1.5f, 1},
        {0, 0, 15, 1, 0.5f},
        {45, 10, 0, 2, 2},
        {-60, 0, 25, 0.75f, 1.25f},
    };
    for (const Case& c : cases) {
        ge::Node* node = ge::Node::create();
        node->setContentSize(ge::Size(40, 20));
        // The anchor is a fraction of the content size: 0.25 * 40 = 10 and 0.5 * 20 = 10. These
        // are the two 10s handed to expectedPose, which takes points, so size and anchor must
        // change together with them.
        node->setAnchorPoint(ge::Vec2(0.25f, 0.5f));
        node->setPosition(ge::Vec2(100, 50));
        node->setRotation(c.rotation);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        node->setScale(c.sx, c.sy);
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " skew " << c.skewX << "," << c.skewY);
        expectMatrixNear(node->getNodeToParentTransform(),
                         expectedPose(100, 50, 10, 10, c.rotation, c.skewX, c.skewY, c.sx, c.sy), 1e-3f);
    }
}

TEST_F(NodeTransformTest, rotationSettersKeepTheirOwnComparisons) {
    ge::Node* node = ge::Node::create();
    // One call writes both the x and the y value, as the next two getters show.
    node->setRotation(30);
    EXPECT_FLOAT_EQ(node->getRotation(), 30);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30);

    // Only the y value changes here, leaving x at 30 and y at 10. That sets up the next call,
    // whose argument equals x but not y.
    node->setRotationSkewY(10);
    node->setRotation(30);  // compares with the x value only: nothing happens
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 10);

    // The z component becomes the plane rotation, so it replaces the 10 left in the y value with
    // 7. Reading back gives 7 as z again.
    node->setRotation3D(ge::Vec3(5, 6, 7));
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 7);
    const ge::Vec3 r = node->getRotation3D();
    EXPECT_EQ(r, ge::Vec3(5, 6, 7));
}

// Global z order follows the z position through both setters: 5 after setPositionZ, then 3 after
// setPosition3D. Code that sets depth therefore also changes the global order. Element 14 is the z
// translation.
TEST_F(NodeTransformTest, positionZAlsoSetsTheGlobalZOrder) {
    ge::Node* node = ge::Node::create();
    node->setPositionZ(5);
    EXPECT_FLOAT_EQ(node->getPositionZ(), 5);
    EXPECT_FLOAT_EQ(node->getGlobalZOrder(), 5);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[14], 5);
    node->setPosition3D(ge::Vec3(1, 2, 3));
    EXPECT_EQ(node->getPosition3D(), ge::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(node->getGlobalZOrder(), 3);
}

TEST_F(NodeTransformTest, normalizedPositionFollowsTheParentUntilSetPosition) {
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->setContentSize(ge::Size(200, 100));
    parent->addChild(child);
    child->setNormalizedPosition(ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getPosition(), ge::Vec2(0, 0));  // resolved at the next visit

    // The visit multiplies the fraction by the parent's content size: 0.5 * 200 = 100 and 0.5 *
    // 100 = 50.
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), ge::Vec2(100, 50));

    // No setter is called on the child here. The next parent visit alone moves it to 0.5 * 300 =
    // 150.
    parent->setContentSize(ge::Size(300, 100));
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), ge::Vec2(150, 50));

    // An explicit position ends the normalized mode. If it were still on, the 400 by 200 parent
    // would move the child to (200, 100) in the next visit.
    child->setPosition(ge::Vec2(7, 8));
    parent->setContentSize(ge::Size(400, 200));
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), ge::Vec2(7, 8));
}

// Without a parent there is no size to multiply the fraction by, so the visit leaves the earlier
// position (3, 4) alone.
TEST_F(NodeTransformTest, parentlessNodeKeepsItsPositionWithANormalizedPosition) {
    ge::Node* root = ge::Node::create();
    root->setPosition(ge::Vec2(3, 4));
    root->setNormalizedPosition(ge::Vec2(0.5f, 0.5f));
    root->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(root->getPosition(), ge::Vec2(3, 4));
}

TEST_F(NodeTransformTest, visitDrawsNegativeZBeforeTheParentAndEqualZInArrivalOrder) {
    std::vector<std::string> trace;
    DrawingNode* parent = DrawingNode::create("parent", &trace);
    // The children are added out of z order, and the two with -1 and the two with 0 are separated
    // by others. The result thus depends on sorting by z and then by arrival. A child at z 0
    // counts as in front of the parent and is drawn after it.
    parent->addChild(DrawingNode::create("zero-a", &trace), 0);
    parent->addChild(DrawingNode::create("minus", &trace), -1);
    parent->addChild(DrawingNode::create("zero-b", &trace), 0);
    parent->addChild(DrawingNode::create("two", &trace), 2);
    parent->addChild(DrawingNode::create("minus-b", &trace), -1);
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"minus", "minus-b", "parent", "zero-a", "zero-b", "two"}));
}

TEST_F(NodeTransformTest, invisibleNodeSkipsItsWholeSubtree) {
    std::vector<std::string> trace;
    DrawingNode* root = DrawingNode::create("root", &trace);
    DrawingNode* hidden = DrawingNode::create("hidden", &trace);
    hidden->addChild(DrawingNode::create("under-hidden", &trace));
    root->addChild(hidden);
    root->addChild(DrawingNode::create("shown", &trace));
    // Only this node is hidden. Its child is still visible by its own setting but is not reached,
    // since the visit stops at the hidden parent.
    hidden->setVisible(false);
    root->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"root", "shown"}));
}

TEST_F(NodeTransformTest, cameraMaskDecidesOnlyWhetherTheNodeDrawsItself) {
    std::vector<std::string> trace;
    DrawingNode* parent = DrawingNode::create("mask1", &trace);
    DrawingNode* child = DrawingNode::create("mask2", &trace);
    parent->addChild(child);
    // By default the mask is also written to the children. Passing false, as in the next call,
    // changes the parent alone, which leaves parent 1 and child 2.
    parent->setCameraMask(2);
    EXPECT_EQ(child->getCameraMask(), 2);
    parent->setCameraMask(1, false);
    EXPECT_EQ(child->getCameraMask(), 2);

    ge::Camera* camera = ge::Camera::create();
    // A node draws itself when its mask shares a bit with the camera flag: 1 & 2 is 0 for the
    // parent, 2 & 2 is 2 for the child. The visit still goes on below the parent that does not
    // draw.
    camera->setCameraFlag(2);
    ge::Camera::setVisitingCamera(camera);
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"mask2"}));

    trace.clear();
    // With no visiting camera the mask is not a filter, so both nodes draw, parent first.
    ge::Camera::setVisitingCamera(nullptr);
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"mask1", "mask2"}));
}

TEST_F(NodeTransformTest, visitHandsTheModelViewAndFlagsDown) {
    std::vector<std::string> trace;
    DrawingNode* parent = DrawingNode::create("parent", &trace);
    DrawingNode* child = DrawingNode::create("child", &trace);
    parent->addChild(child);
    parent->setPosition(ge::Vec2(10, 20));
    child->setPosition(ge::Vec2(1, 2));
    ge::Mat4 base;
    ge::Mat4::createTranslation(100, 0, 0, &base);
    // The matrices add up along the path: 100 + 10 + 1 = 111 in x and 0 + 20 + 2 = 22 in y. The
    // flags passed in are 0, so the dirty bit seen by the child arises inside the tree.
    parent->visit(nullptr, base, 0);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 111);
    EXPECT_FLOAT_EQ(child->lastTransform.m[13], 22);
    EXPECT_TRUE(child->lastFlags & ge::Node::kFlagTransformDirty);

    // Nothing changed: no flags, and the cached model-view stays.
    parent->visit(nullptr, base, 0);
    EXPECT_EQ(child->lastFlags, 0u);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 111);

    // A parent move reaches the child through the flags.
    parent->setPosition(ge::Vec2(20, 20));
    parent->visit(nullptr, base, 0);
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 121);
    // Each visit pops what it pushed on the director's model-view stack.
    EXPECT_EQ(ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW),
              ge::Mat4::IDENTITY);
}

TEST_F(NodeTransformTest, wideTreeDrawsInZOrderEachWithItsModelViewOnTheDirectorsStack) {
    std::vector<std::string> trace;
    DrawingNode* parent = DrawingNode::create("parent", &trace);
    // Four children share z 0 at indexes 2, 5, 8 and 11, and must keep that order after sorting.
    // Labels are the indexes, so the expected list starts with "3" (z -5), then "10" (z -3).
    const int32_t zOrders[] = {3, -2, 0, -5, 1, 0, -1, 2, 0, 4, -3, 0};
    std::vector<DrawingNode*> children;
    for (size_t i = 0; i < sizeof zOrders / sizeof zOrders[0]; ++i) {
        children.push_back(DrawingNode::create(std::to_string(i), &trace));
        // Each child gets its own position, so a matrix left on the stack by a sibling would not
        // match. Child 4 at (4, 8) under the parent at (10, 20) ends at (14, 28).
        children.back()->setPosition(ge::Vec2(static_cast<float>(i), static_cast<float>(2 * i)));
        parent->addChild(children.back(), zOrders[i]);
    }
    parent->setPosition(ge::Vec2(10, 20));
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"3", "10", "1", "6", "parent", "2", "5", "8", "11", "4", "7", "0", "9"}));
    EXPECT_EQ(parent->directorModelView, parent->lastTransform);
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->directorModelView, children[i]->lastTransform) << i;
        EXPECT_FLOAT_EQ(children[i]->lastTransform.m[12], 10.0f + static_cast<float>(i)) << i;
        EXPECT_FLOAT_EQ(children[i]->lastTransform.m[13], 20.0f + static_cast<float>(2 * i)) << i;
    }
    EXPECT_EQ(ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW),
              ge::Mat4::IDENTITY);
}

TEST_F(NodeTransformTest, parentToNodeRightAfterASetterInvertsTheStaleMatrix) {
    ge::Node* node = ge::Node::create();
    node->setPosition(ge::Vec2(10, 0));
    // The result is dropped on purpose: the call fills the cache with the translation by 10, which
    // the next setter then makes stale.
    node->getNodeToParentTransform();
    node->setPosition(ge::Vec2(50, 0));
    // The cache still holds the translation by 10.
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -10);
    // Refreshing the matrix does not refresh an inverse that is already clean.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 50);
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -10);
    // The setter makes the inverse stale again, and the matrix is refreshed before the inverse is
    // asked for. That order is what gives -60 instead of the inverse of an older matrix.
    node->setPosition(ge::Vec2(60, 0));
    node->getNodeToParentTransform();
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -60);
}

TEST_F(NodeTransformTest, worldConversionsRoundTrip) {
    ge::Node* root = ge::Node::create();
    ge::Node* mid = ge::Node::create();
    ge::Node* leaf = ge::Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setPosition(ge::Vec2(30, 40));
    root->setRotation(20);
    mid->setScale(2, 0.5f);
    mid->setSkewX(10);
    leaf->setContentSize(ge::Size(10, 10));
    leaf->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    leaf->setPosition(ge::Vec2(-5, 7));
    // Going out and back must return the same point through rotation, uneven scale and skew. The
    // AR pair measures from the anchor, here (5, 5) inside the leaf, so the two forms must not be
    // mixed within one round trip.
    for (const ge::Vec2& p : {ge::Vec2(0, 0), ge::Vec2(12.5f, -3), ge::Vec2(-100, 250)}) {
        const ge::Vec2 back = leaf->convertToNodeSpace(leaf->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        const ge::Vec2 backAR = leaf->convertToNodeSpaceAR(leaf->convertToWorldSpaceAR(p));
        EXPECT_NEAR(backAR.x, p.x, 1e-3);
        EXPECT_NEAR(backAR.y, p.y, 1e-3);
    }
    // The affine forms agree with the matrices.
    const ge::AffineTransform a = leaf->getNodeToWorldAffineTransform();
    const ge::Mat4 m = leaf->getNodeToWorldTransform();
    EXPECT_NEAR(a.a, m.m[0], 1e-4);
    EXPECT_NEAR(a.b, m.m[1], 1e-4);
    EXPECT_NEAR(a.c, m.m[4], 1e-4);
    EXPECT_NEAR(a.d, m.m[5], 1e-4);
    EXPECT_NEAR(a.tx, m.m[12], 1e-3);
    EXPECT_NEAR(a.ty, m.m[13], 1e-3);
}

TEST_F(NodeTransformTest, boundingBoxHoldsTheTransformedCorners) {
    ge::Node* node = ge::Node::create();
    node->setContentSize(ge::Size(40, 20));
    node->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    node->setPosition(ge::Vec2(100, 50));
    // A quarter turn about the centre (100, 50) swaps the half sizes 20 and 10. The box therefore
    // spans x from 90 to 110 and y from 30 to 70.
    node->setRotation(90);
    const ge::Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 90, 1e-3);
    EXPECT_NEAR(box.origin.y, 30, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);
}

TEST_F(NodeTransformTest, additionalTransformIsMultipliedInLast) {
    ge::Node* node = ge::Node::create();
    node->setPosition(ge::Vec2(10, 10));
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(2, 2, 1), &scale);
    // The extra matrix acts on local points before the node's own transform. The x scale becomes 2
    // while the translation stays 10; applied from the other side it would become 20.
    node->setAdditionalTransform(&scale);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[0], 2);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 10);
    // The cast selects the overload that takes a matrix pointer. Null takes the extra transform
    // away, so the scale is 1 again.
    node->setAdditionalTransform(static_cast<const ge::Mat4*>(nullptr));
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[0], 1);
    // The affine overload adds a shift of 5 to the position: 10 + 5 = 15.
    node->setAdditionalTransform(ge::affineTransformMake(1, 0, 0, 1, 5, 0));
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 15);
}

TEST_F(NodeTransformTest, equalValuesLeaveTheCacheClean) {
    ge::Node* node = ge::Node::create();
    node->setNodeToParentTransform(ge::Mat4::IDENTITY);
    // The marker is a translation that the node's own properties would not produce. If a setter
    // below marked the transform dirty, the next read would rebuild the matrix and the marker
    // would be gone.
    ge::Mat4 marker;
    ge::Mat4::createTranslation(9, 9, 9, &marker);
    node->setNodeToParentTransform(marker);
    // Each setter given the current value must not mark the transform dirty.
    node->setPosition(ge::Vec2(0, 0));
    node->setScale(1);
    node->setRotation(0);
    node->setSkewX(0);
    node->setAnchorPoint(ge::Vec2(0, 0));
    node->setContentSize(ge::Size(0, 0));
    node->setVisible(true);
    EXPECT_EQ(node->getNodeToParentTransform(), marker);
    // A value that does differ causes the rebuild, so the z scale in element 10 goes from the
    // marker's 1 to 3.
    node->setScaleZ(3);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[10], 3);
}

} // namespace
