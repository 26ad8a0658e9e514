// Skeletons, bones, skins and attach nodes: the bone list order, blending the animations' values,
// world matrices, the matrix palette, and nodes riding on a bone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "3d/AttachNode.h"
#include "3d/MeshSkin.h"
#include "3d/ModelDataRecords.h"
#include "3d/Skeleton3D.h"
#include "base/AutoreleasePool.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"

namespace {

using ge::Bone3D;
using ge::Mat4;
using ge::NodeData;
using ge::Quaternion;
using ge::Vec3;

// Builds a small bone tree from node records and checks what skeletons, skins and attach nodes
// derive from it. The common path is that storeAnimationState() puts values on a bone, a rebuild
// or Skeleton3D::updateBoneMatrix() turns them into matrices and uses the values up, and the
// palette or an attach node then reads the world matrices. That order matters: a world matrix is
// read only after an update. The records hold translations alone, so expected positions are plain
// sums down the tree.
std::unique_ptr<NodeData> boneRecord(const std::string& id, const Vec3& translation,
                                     std::vector<std::unique_ptr<NodeData>> children = {}) {
    auto record = std::make_unique<NodeData>();
    record->id = id;
    Mat4::createTranslation(translation, &record->transform);
    record->children = std::move(children);
    return record;
}

// root (0, 1, 0) with A (1, 0, 0) holding A1 (0, 0, 2), and B (-1, 0, 0).
std::vector<std::unique_ptr<NodeData>> rootABRecords() {
    // Built from the leaf upwards, because a child list must be complete before it is moved into
    // its parent's record. In world space A ends at (1, 1, 0), A1 at (1, 1, 2) and B at (-1, 1,
    // 0).
    std::vector<std::unique_ptr<NodeData>> a1;
    a1.push_back(boneRecord("A1", Vec3(0, 0, 2)));
    std::vector<std::unique_ptr<NodeData>> children;
    children.push_back(boneRecord("A", Vec3(1, 0, 0), std::move(a1)));
    children.push_back(boneRecord("B", Vec3(-1, 0, 0)));
    std::vector<std::unique_ptr<NodeData>> roots;
    roots.push_back(boneRecord("root", Vec3(0, 1, 0), std::move(children)));
    roots.push_back(nullptr);  // a node that failed to read
    return roots;
}

// Mat4 stores columns, so the translation is in elements 12 to 14.
Vec3 boneTranslationOf(const Mat4& m) { return Vec3(m.m[12], m.m[13], m.m[14]); }

void expectBoneVecNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class Skeleton3DTest : public getest::DirectorTestBase {
protected:
    // Runs when the fixture is constructed, before SetUp(). The pointer is not retained, so it
    // lasts only until the autorelease pool it was made under is emptied.
    ge::Skeleton3D* skeleton = ge::Skeleton3D::create(rootABRecords());
};

TEST_F(Skeleton3DTest, listsEveryBoneAfterItsDescendants) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < skeleton->getBoneCount(); ++i) names.push_back(skeleton->getBoneByIndex(i)->getName());
    // A walk that takes children first, siblings in record order: A1 before A, then B, then the
    // root. Bone indices, such as 2 for B below, are positions in this list and not in the
    // records.
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "A", "B", "root"}));
    // The null entry among the records is skipped and not counted as a root.
    ASSERT_EQ(skeleton->getRootCount(), 1u);
    Bone3D* root = skeleton->getRootBone(0);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(skeleton->getBoneByName("A1")->getParent(), skeleton->getBoneByName("A"));
    EXPECT_EQ(root->getChildBoneCount(), 2u);
    EXPECT_EQ(skeleton->getBoneIndex(skeleton->getBoneByName("B")), 2);
}

TEST_F(Skeleton3DTest, answersNullOutsideItsBones) {
    const int outside[] = {-1, static_cast<int>(skeleton->getBoneCount())};
    for (int index : outside) {
        // Cast to unsigned, -1 becomes the largest value, so it lies past the end just like the
        // bone count does.
        EXPECT_EQ(skeleton->getBoneByIndex(static_cast<unsigned int>(index)), nullptr) << index;
        // There is one root, so the second pass asks for root 1, the first index past the end, and
        // not for the bone count 4.
        EXPECT_EQ(skeleton->getRootBone(index == -1 ? -1 : 1), nullptr) << index;
    }
    EXPECT_EQ(skeleton->getBoneByName("C"), nullptr);
    // A new bone that shares the name "A" is not found: bones are looked up by identity here, not
    // by name.
    EXPECT_EQ(skeleton->getBoneIndex(Bone3D::create("A")), -1);
    EXPECT_EQ(skeleton->getBoneIndex(nullptr), -1);
}

TEST_F(Skeleton3DTest, composesWorldMatricesDownTheTree) {
    skeleton->updateBoneMatrix();
    expectBoneVecNear(boneTranslationOf(skeleton->getBoneByName("A1")->getWorldMatrix()), Vec3(1, 1, 2), "A1");
    expectBoneVecNear(boneTranslationOf(skeleton->getBoneByName("B")->getWorldMatrix()), Vec3(-1, 1, 0), "B");
}

TEST_F(Skeleton3DTest, blendsTheAnimationsByTheirShareOfTheWeight) {
    Bone3D* bone = skeleton->getBoneByName("B");
    // The addresses of these two serve as tags that tell the animations apart. Both hold 0, yet
    // they make two states.
    const int first = 0, second = 0;
    const Vec3 t0(4, 0, 0), t1(0, 8, 0), s0(1, 1, 1), s1(3, 3, 3);
    const struct {
        std::vector<float> weights;
        Vec3 translation;
        Vec3 scale;
    } cases[] = {
        {{0.3f}, t0, s0},                           // a single state drives the bone fully
        {{1, 3}, Vec3(1, 6, 0), Vec3(2.5f, 2.5f, 2.5f)},  // 1/4 and 3/4
        {{2, 2}, Vec3(2, 4, 0), Vec3(2, 2, 2)},
    };
    // A state's share is its weight over the sum. For {1, 3} x is 4 * 1/4 = 1, y is 8 * 3/4 = 6
    // and the scale 1/4 + 3 * 3/4 = 2.5; weights need not add up to 1.
    for (const auto& c : cases) {
        bone->storeAnimationState(&t0, nullptr, &s0, &first, c.weights[0]);
        if (c.weights.size() > 1) bone->storeAnimationState(&t1, nullptr, &s1, &second, c.weights[1]);
        bone->rebuildLocalMatrix();
        expectBoneVecNear(boneTranslationOf(bone->getLocalMatrix()), c.translation, "translation");
        Vec3 scale;
        bone->getLocalMatrix().getScale(&scale);
        expectBoneVecNear(scale, c.scale, "scale");
        // The rebuild uses the states up. If they stayed, an animation that had stopped would keep
        // its share of the weight.
        EXPECT_TRUE(bone->getAnimationStates().empty()) << "values are set again every frame";
    }
}

TEST_F(Skeleton3DTest, overwritesOnlyTheChannelsAnAnimationGivesAgain) {
    Bone3D* bone = skeleton->getBoneByName("B");
    const int tag = 0;
    const Vec3 t(1, 2, 3), s(2, 2, 2), t2(5, 5, 5);
    bone->storeAnimationState(&t, nullptr, &s, &tag, 1);
    // The same tag updates the state already there. Null channels keep what they had, the scale
    // from the first call and the identity rotation from the start, while the weight is replaced
    // and not added: 0.5, not 1.5.
    bone->storeAnimationState(&t2, nullptr, nullptr, &tag, 0.5f);
    ASSERT_EQ(bone->getAnimationStates().size(), 1u);
    EXPECT_EQ(bone->getAnimationStates()[0].translation, t2);
    EXPECT_EQ(bone->getAnimationStates()[0].scale, s);
    EXPECT_EQ(bone->getAnimationStates()[0].rotation, Quaternion(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(bone->getAnimationStates()[0].weight, 0.5f);
}

TEST_F(Skeleton3DTest, blendsRotationsAlongTheShorterArc) {
    Bone3D* bone = skeleton->getBoneByName("B");
    const int first = 0, second = 0;
    // Sine and cosine of 45 degrees, half the angle of the quarter turn, as quaternions take it.
    const float h = std::sqrt(0.5f);
    // The same quarter turn about z, once with the opposite sign: the blend is that turn.
    const Quaternion q(0, 0, h, h), negated(0, 0, -h, -h);
    bone->storeAnimationState(nullptr, &q, nullptr, &first, 1);
    // Summed as they stand, q and its negative at equal weight would cancel to the zero
    // quaternion, so one sign has to be turned first.
    bone->storeAnimationState(nullptr, &negated, nullptr, &second, 1);
    bone->rebuildLocalMatrix();
    Vec3 x(1, 0, 0);
    bone->getLocalMatrix().transformVector(&x);
    expectBoneVecNear(x, Vec3(0, 1, 0), "x turns to y");
}

TEST_F(Skeleton3DTest, keepsThePoseNoAnimationChanges) {
    Bone3D* untouched = skeleton->getBoneByName("A");
    Bone3D* animated = skeleton->getBoneByName("B");
    const int tag = 0;
    const Vec3 t(0, 0, 7);
    animated->storeAnimationState(&t, nullptr, nullptr, &tag, 1);
    skeleton->updateBoneMatrix();
    EXPECT_EQ(untouched->getLocalMatrix(), untouched->getInitialPose());
    // The animated translation replaces B's own (-1, 0, 0) and is not added to it: root (0, 1, 0)
    // plus (0, 0, 7).
    expectBoneVecNear(boneTranslationOf(animated->getWorldMatrix()), Vec3(0, 1, 7), "animated");
    // No state was stored since the last update. An empty list leaves the local matrix as it is
    // and does not bring the initial pose back.
    skeleton->updateBoneMatrix();
    expectBoneVecNear(boneTranslationOf(animated->getWorldMatrix()), Vec3(0, 1, 7), "the last pose stays");

    // All weights 0: zero translation, the zero quaternion and zero scale.
    animated->storeAnimationState(&t, nullptr, nullptr, &tag, 0);
    animated->rebuildLocalMatrix();
    // A single state drives the bone fully at any weight but 0, where there is no sum to take
    // shares of. The bone then shrinks to a point at its parent's origin, with only the last
    // element left at 1.
    Mat4 collapsed = Mat4::ZERO;
    collapsed.m[15] = 1;
    EXPECT_EQ(animated->getLocalMatrix(), collapsed);
}

TEST_F(Skeleton3DTest, attachChildTakesEachChildOnce) {
    Bone3D* parent = Bone3D::create("p");
    Bone3D* child = Bone3D::create("c");
    parent->attachChild(child);
    parent->attachChild(child);
    EXPECT_EQ(parent->getChildBoneCount(), 1u);
}

// [SECTION] Skin

TEST_F(Skeleton3DTest, aSkinsPaletteIsThreeRowsOfWorldTimesInverseBindPosePerBone) {
    // A translation for one bone and a scale for the other, so mixing up bones or matrices would
    // change the rows.
    Mat4 inverseA, inverseB;
    Mat4::createTranslation(Vec3(-1, 0, 0), &inverseA);
    Mat4::createScale(Vec3(2, 3, 4), &inverseB);
    ge::MeshSkin* skin = ge::MeshSkin::create(skeleton, {"A", "B"}, {inverseA, inverseB});
    EXPECT_EQ(skin->paletteRowCount(), 6);
    // Brings the world matrices up to date before both the palette and the expected products are
    // taken from them.
    skeleton->updateBoneMatrix();
    const ge::Vec4* rows = skin->computeMatrixPalette();
    const Bone3D* bones[] = {skeleton->getBoneByName("A"), skeleton->getBoneByName("B")};
    const Mat4* inverses[] = {&inverseA, &inverseB};
    for (int b = 0; b < 2; ++b) {
        const Mat4 m = skeleton->getBoneByName(bones[b]->getName())->getWorldMatrix() * *inverses[b];
        for (int r = 0; r < 3; ++r) {
            // Bone b fills rows 3b to 3b + 2. Because Mat4 stores columns, row r gathers elements
            // r, 4 + r, 8 + r and 12 + r. The fourth row of these matrices is (0, 0, 0, 1) and is
            // left out.
            const ge::Vec4& row = rows[3 * b + r];
            EXPECT_EQ(row, ge::Vec4(m.m[r], m.m[4 + r], m.m[8 + r], m.m[12 + r])) << b << " row " << r;
        }
    }
    EXPECT_EQ(rows[0], ge::Vec4(1, 0, 0, 0)) << "A's world (1, 1, 0) undone by its bind pose in x";
    EXPECT_EQ(rows[1], ge::Vec4(0, 1, 0, 1));
    EXPECT_EQ(skin->getInverseBindPose(bones[1]), inverseB);
    // A bone that is not in the skin has no bind pose to undo, so the answer is identity, as it is
    // for null.
    EXPECT_EQ(skin->getInverseBindPose(skeleton->getBoneByName("root")), Mat4::IDENTITY);
    EXPECT_EQ(skin->getInverseBindPose(nullptr), Mat4::IDENTITY);
}

TEST_F(Skeleton3DTest, aSkinBoneTheSkeletonLacksGetsIdentityRowsAndOneLogLine) {
    Mat4 shift;
    Mat4::createTranslation(Vec3(5, 5, 5), &shift);
    ge::MeshSkin* skin = nullptr;
    const std::string log = getest::captureStderr(
        [&] { skin = ge::MeshSkin::create(skeleton, {"ghost", "B", "phantom"}, {shift, shift, shift}); });
    EXPECT_NE(log.find("\"ghost\""), std::string::npos) << log;
    EXPECT_EQ(log.find("phantom"), std::string::npos) << "logged once per skin";
    ASSERT_EQ(skin->getBoneCount(), 3u) << "blend indices keep their positions";
    EXPECT_EQ(skin->getBoneByIndex(0), nullptr);
    EXPECT_EQ(skin->getBoneByIndex(1), skeleton->getBoneByName("B"));
    skeleton->updateBoneMatrix();
    const ge::Vec4* rows = skin->computeMatrixPalette();
    // The shift given for a missing bone is not applied: no 5 appears in the last column of its
    // rows.
    for (int bone : {0, 2}) {
        EXPECT_EQ(rows[3 * bone], ge::Vec4(1, 0, 0, 0));
        EXPECT_EQ(rows[3 * bone + 1], ge::Vec4(0, 1, 0, 0));
        EXPECT_EQ(rows[3 * bone + 2], ge::Vec4(0, 0, 1, 0));
    }
    EXPECT_EQ(rows[3], ge::Vec4(1, 0, 0, 4)) << "B at (-1, 1, 0) after the shift by 5";
}

// [SECTION] Attach nodes

// Records the transform of every draw.
class AttachDrawProbe : public ge::Node {
public:
    static AttachDrawProbe* create() {
        auto* node = new AttachDrawProbe();
        node->autorelease();
        return node;
    }
    // Leaves the renderer alone, which lets the test below visit with a null one.
    void draw(ge::Renderer*, const Mat4& transform, uint32_t) override { drawn.push_back(transform); }
    std::vector<Mat4> drawn;
};

TEST_F(Skeleton3DTest, anAttachNodesChildrenFollowTheBoneEveryFrame) {
    Bone3D* bone = skeleton->getBoneByName("A1");
    ge::AttachNode* attach = ge::AttachNode::create(bone);
    AttachDrawProbe* probe = AttachDrawProbe::create();
    probe->setPosition3D(Vec3(0, 0, 1));
    attach->addChild(probe);
    Mat4 parentTransform;
    Mat4::createTranslation(Vec3(10, 0, 0), &parentTransform);

    const int tag = 0;
    // Each step replaces A1's own translation (0, 0, 2); the last one puts the probe at (11, 1, 1)
    // + (0, 3, 9) = (11, 4, 10).
    const Vec3 steps[] = {Vec3(0, 0, 2), Vec3(0, 3, 2), Vec3(0, 3, 9)};
    for (const Vec3& local : steps) {
        bone->storeAnimationState(&local, nullptr, nullptr, &tag, 1);
        skeleton->updateBoneMatrix();
        // Flags of 0 tell the node that nothing above it moved. It has to notice the bone's
        // movement itself, or the probe would be drawn at its first place three times.
        attach->visit(nullptr, parentTransform, 0);  // no flags from the parent
        ASSERT_FALSE(probe->drawn.empty());
        // parent (10, 0, 0) + root (0, 1, 0) + A (1, 0, 0) + the bone's local + the probe's z 1
        expectBoneVecNear(boneTranslationOf(probe->drawn.back()), Vec3(11, 1, 1) + local, "probe");
    }
    EXPECT_EQ(probe->drawn.size(), 3u);

    // The transform handed to visit() has no part in this, as the attach node was never added to a
    // parent.
    const Mat4 world = attach->getWorldToNodeTransform();
    EXPECT_EQ(world, bone->getWorldMatrix() * attach->getNodeToParentTransform()) << "without a parent";
}

TEST_F(Skeleton3DTest, anAttachNodeOutlivingItsSkeletonKeepsItsBoneWhichForgetsItsFreedParent) {
    ge::AttachNode* attach = nullptr;
    {
        // Collects the skeleton and its bones, and empties at the end of the block. What outlives
        // it is the retained attach node and the bone that node holds.
        ge::AutoreleasePool scope("skeleton of the test");
        ge::Skeleton3D* own = ge::Skeleton3D::create(rootABRecords());
        attach = ge::AttachNode::create(own->getBoneByName("A1"));
        attach->retain();
    }  // the skeleton and every other bone go
    ASSERT_NE(attach->getBone(), nullptr);
    EXPECT_EQ(attach->getBone()->getName(), "A1");
    // A bone does not keep its parent alive, so the link must be cleared when the parent goes;
    // otherwise the world matrix would be read through a freed bone.
    EXPECT_EQ(attach->getBone()->getParent(), nullptr);
    // Has the world matrix worked out again, now without a parent.
    attach->getBone()->markWorldDirty(true);
    // Alone, the bone's world matrix is its own pose.
    EXPECT_EQ(attach->getWorldToNodeTransform(), attach->getBone()->getLocalMatrix() * attach->getNodeToParentTransform());
    attach->release();
}

} // namespace
