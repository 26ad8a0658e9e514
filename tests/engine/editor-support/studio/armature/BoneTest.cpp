// The bone: the composed pose by data version, a parent bone's transform, colour and opacity
// from the armature and the key frame, blend dirtiness, the bone tree and nested armatures.
#include <gtest/gtest.h>

#include <cmath>

#include "base/AutoreleasePool.h"
#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"

namespace armature_node_test {

class BoneTest : public ArmatureNodeTest {
protected:
    // An armature of the given version whose bones have no track in its one movement.
    studio::Armature* still(const std::string& name, float version, const std::vector<std::string>& bones,
                            const std::string& parent = "") {
        studio::ArmatureData* data = armatureData(name, version);
        // The first bone is the root whatever parent says; the others all hang from parent. With
        // no track to write over them, the tween values that tests set by hand stay as set.
        for (size_t i = 0; i < bones.size(); ++i) boneData(data, bones[i], i == 0 ? "" : parent);
        movement(name, "idle", 10);
        return studio::Armature::create(name);
    }
};

// A script can make a bone with new and never init it: its update has nothing to move.
TEST_F(BoneTest, aBoneWithoutItsInitUpdatesToNothing) {
    // Made with new, these two are in no autorelease pool, so the test gives up its own references
    // at the end. The child lives on after its release, since bone still holds it.
    auto* bone = new studio::Bone();
    auto* child = new studio::Bone();
    bone->addChild(child);
    bone->update(0.1f);
    EXPECT_EQ(bone->getChildren().size(), 1u);
    child->release();
    bone->release();
}

TEST_F(BoneTest, theRestPoseIsAddedFromVersionPointThreeOn) {
    const struct Case {
        float version;
        float x, scaleX;
    } cases[] = {{0.3f, 15, 2}, {0.5f, 15, 2}, {0.1f, 5, 1}};
    // Each case gets its own armature name, v0 to v2, so no case finds data stored by an earlier
    // one.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "v" + std::to_string(n++);
        studio::Armature* armature = still(name, c.version, {"body"});
        ASSERT_NE(armature, nullptr);
        studio::Bone* bone = armature->getBone("body");
        // With the rest pose, x is 10 + 5 = 15. The scales do not simply add up, which would give
        // 3: a tween scale of 1 leaves the rest scale of 2 as it is. Without the rest pose the
        // tween values 5 and 1 stand alone.
        bone->getBoneData()->x = 10;
        bone->getBoneData()->scaleX = 2;
        bone->getTweenData()->x = 5;
        bone->getTweenData()->scaleX = 1;
        // Values written straight into the tween data do not mark the bone, so without this the
        // update would have no reason to compose the pose again.
        bone->setTransformDirty(true);
        bone->update(0);
        EXPECT_FLOAT_EQ(bone->getWorldInfo()->x, c.x) << c.version;
        EXPECT_FLOAT_EQ(bone->getWorldInfo()->scaleX, c.scaleX) << c.version;
    }
}

TEST_F(BoneTest, aChildBoneFollowsItsTurnedParent) {
    // Version 0.1 keeps the rest pose out, so the tween values set below are the whole pose.
    studio::Armature* armature = still("arm", 0.1f, {"parent", "child"}, "parent");
    ASSERT_NE(armature, nullptr);
    studio::Bone* parent = armature->getBone("parent");
    studio::Bone* child = armature->getBone("child");
    ASSERT_EQ(child->getParentBone(), parent);
    // A quarter turn: m[0] = 0, m[1] = 1, m[4] = -1, m[5] = 0.
    parent->getTweenData()->x = 100;
    // Two skews of equal size and opposite sign make a pure rotation.
    parent->getTweenData()->skewX = static_cast<float>(-M_PI / 2);
    parent->getTweenData()->skewY = static_cast<float>(M_PI / 2);
    child->getTweenData()->x = 10;
    parent->setTransformDirty(true);
    armature->update(0);
    const ge::Mat4 m = parent->getNodeToArmatureTransform();
    EXPECT_NEAR(m.m[0], 0, 1e-6);
    EXPECT_NEAR(m.m[1], 1, 1e-6);
    // The child's offset (10, 0) turned by a quarter becomes (0, 10), and the parent's x of 100 is
    // added: (100, 10).
    const ge::Vec2 at = worldXY(child);
    EXPECT_NEAR(at.x, 100, 1e-4);
    EXPECT_NEAR(at.y, 10, 1e-4);

    // Only a dirty parent makes its children recompute.
    child->getTweenData()->x = 20;
    // Neither bone is dirty now, so the child keeps its old place until the parent is marked
    // below.
    armature->update(0);
    EXPECT_NEAR(worldXY(child).y, 10, 1e-4);
    parent->setTransformDirty(true);
    armature->update(0);
    EXPECT_NEAR(worldXY(child).y, 20, 1e-4);
}

TEST_F(BoneTest, theDisplayTakesTheArmatureColourTimesTheKeyFrameColour) {
    studio::ArmatureData* data = armatureData("tint");
    boneData(data, "body", "", {"tint"});
    spriteFrame("tint", 2, 2);
    track(movement("tint", "idle", 10), "body", {key(0)});
    studio::Armature* armature = studio::Armature::create("tint");
    ASSERT_NE(armature, nullptr);
    studio::Bone* bone = armature->getBone("body");
    ge::Node* display = bone->getDisplayRenderNode();
    ASSERT_NE(display, nullptr);

    armature->setColor(ge::Color3B(255, 128, 0));
    armature->setOpacity(200);
    // The key frame's colour is still plain white here, so the armature's colour and opacity come
    // through unchanged.
    EXPECT_EQ(display->getColor(), ge::Color3B(255, 128, 0));
    EXPECT_EQ(display->getOpacity(), 200);
    bone->getTweenData()->a = 128;
    bone->getTweenData()->g = 127;
    // Writing to the tween data does not reach the display by itself; this call pushes the product
    // to it.
    bone->updateColor();
    // Products are divided by 255 and the fraction is dropped: 200 * 128 / 255 = 100.4 gives 100,
    // and for green 128 * 127 / 255 = 63.7 gives 63.
    EXPECT_EQ(display->getOpacity(), 100);
    EXPECT_EQ(display->getColor(), ge::Color3B(255, 63, 0));
    // The bone's own colour stays white whatever it is given.
    EXPECT_EQ(bone->getColor(), ge::Color3B(255, 255, 255));
}

TEST_F(BoneTest, onlyANewBlendFunctionMakesTheBoneBlendDirty) {
    studio::Bone* bone = studio::Bone::create("body");
    // Cleared first, so that the flag can only come from the calls below. The first pair set
    // equals the one the bone starts with and must leave it clear.
    bone->setBlendDirty(false);
    bone->setBlendFunc(ge::BlendFunc{1, 0x303});
    EXPECT_FALSE(bone->isBlendDirty());
    bone->setBlendFunc(ge::BlendFunc{0x302, 0x303});
    EXPECT_TRUE(bone->isBlendDirty());
    EXPECT_EQ(bone->getBlendFunc(), (ge::BlendFunc{0x302, 0x303}));
}

TEST_F(BoneTest, childBonesAreRemovedWithTheirOwnChildrenOnRequest) {
    studio::Bone* a = studio::Bone::create("a");
    studio::Bone* b = studio::Bone::create("b");
    studio::Bone* c = studio::Bone::create("c");
    studio::Bone* stranger = studio::Bone::create("x");
    a->addChildBone(b);
    a->addChildBone(b);  // once only
    b->addChildBone(c);
    EXPECT_EQ(a->getChildren().size(), 1u);
    // The chain is a, b, c, so c taking a, or a taking itself, would make a tree walk endless.
    // Both calls must leave the tree as it was.
    c->addChildBone(a);  // would close a loop
    a->addChildBone(a);
    EXPECT_EQ(a->getParentBone(), nullptr);
    EXPECT_TRUE(c->getChildren().empty());
    EXPECT_EQ(a->getChildren().size(), 1u);
    a->removeChildBone(stranger, true);
    a->removeChildBone(c, true);  // a grandchild is not a child
    EXPECT_EQ(c->getParentBone(), b);

    // Without the recursive flag b leaves with its subtree whole; with it, further down, b also
    // loses c.
    a->removeChildBone(b, false);
    EXPECT_EQ(b->getParentBone(), nullptr);
    EXPECT_EQ(c->getParentBone(), b);
    a->addChildBone(b);
    a->removeChildBone(b, true);
    EXPECT_TRUE(a->getChildren().empty());
    EXPECT_TRUE(b->getChildren().empty());
    EXPECT_EQ(c->getParentBone(), nullptr);
}

// A script reaches the Node part of a bone: what it adds with addChild is a node child, no bone.
TEST_F(BoneTest, aNodeAddedToABoneAsANodeChildIsLetGoAsOne) {
    studio::Bone* bone = studio::Bone::create("parent");
    // The test keeps its own reference to each of the three nodes, so the bone can be given up at
    // a chosen moment and the other two read afterwards.
    bone->retain();
    studio::Bone* childBone = studio::Bone::create("child");
    childBone->retain();
    bone->addChildBone(childBone);
    ge::Node* node = ge::Node::create();
    node->retain();
    static_cast<ge::Node*>(bone)->addChild(node);
    ASSERT_EQ(node->getParent(), bone);
    bone->setTransformDirty(true);
    // The bone now has a child that is no bone, and the update as well as the removal and adding
    // of a child bone must cope with it.
    bone->update(0);
    bone->removeChildBone(childBone, true);
    bone->addChildBone(childBone);
    bone->release();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();  // the bone's last reference
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(childBone->getParentBone(), nullptr);
    // One reference means only the test's own is left: the dying bone gave back the one it took,
    // once and no more.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    childBone->release();
}

TEST_F(BoneTest, aNestedArmatureIsTheBonesChildArmatureWhileShown) {
    // The inner armature's data must exist before outer is created, because the display finds it
    // by name and builds it then.
    boneData(armatureData("inner"), "core");
    movement("inner", "spin", 10);
    studio::ArmatureData* outer = armatureData("outer");
    studio::BoneData* holder = boneData(outer, "holder");
    studio::ArmatureDisplayData* nested = studio::ArmatureDisplayData::create();
    nested->displayName = "inner";
    holder->addDisplayData(nested);
    track(movement("outer", "idle", 10), "holder", {key(0)});
    studio::Armature* armature = studio::Armature::create("outer");
    ASSERT_NE(armature, nullptr);

    studio::Bone* bone = armature->getBone("holder");
    auto* inner = dynamic_cast<studio::Armature*>(bone->getDisplayRenderNode());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(bone->getDisplayRenderNodeType(), studio::DisplayType::Armature);
    EXPECT_EQ(bone->getChildArmature(), inner);
    EXPECT_EQ(inner->getParentBone(), bone);
    EXPECT_EQ(inner->getBone("core")->getArmature(), inner);

    // Clearing the child also clears the link back, so inner no longer points at a bone that has
    // let it go.
    bone->setChildArmature(nullptr);
    EXPECT_EQ(inner->getParentBone(), nullptr);
    // Showing the display again and then hiding it must also end with no child armature.
    bone->changeDisplayWithIndex(0, false);
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
}

TEST_F(BoneTest, anArmatureShowingItselfGetsAnEmptyDisplay) {
    // The display names the armature that holds it, so building it in the usual way would create
    // mirror inside mirror again and again.
    studio::BoneData* holder = boneData(armatureData("mirror"), "holder");
    studio::ArmatureDisplayData* self = studio::ArmatureDisplayData::create();
    self->displayName = "mirror";
    holder->addDisplayData(self);
    track(movement("mirror", "idle", 10), "holder", {key(0)});
    studio::Armature* armature = studio::Armature::create("mirror");
    ASSERT_NE(armature, nullptr);
    // The display that would build armatures without end is left empty.
    studio::Bone* bone = armature->getBone("holder");
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    // Count stands for no display here, matching the null node above.
    EXPECT_EQ(bone->getDisplayRenderNodeType(), studio::DisplayType::Count);
    // There is no value to check; the step has to get through a bone whose display is empty.
    armature->update(kFrame);
}

} // namespace armature_node_test
