// The armature node: the blank armature and the armatures that cannot be made, the bone tree
// built parents first, the pose of the first movement, blend functions, the box, offset and
// anchor made from the bones, hit tests, re-parenting and the pixels of a drawn armature.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/StdoutCapture.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "renderer/Renderer.h"
#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"
#include "studio/armature/Skin.h"

namespace armature_node_test {

// Adds to the node fixture the shapes these tests share: an idle movement that shows the listed
// bones' first displays, and a pair of skins with known boxes. It also puts back the two limits
// that tests here change.
class ArmatureTreeTest : public ArmatureNodeTest {
protected:
    // Both limits are static and would outlast the test that set them; 0 brings back the defaults.
    // This runs after a failed ASSERT as well.
    void TearDown() override {
        studio::Armature::setMaxBones(0);
        studio::Armature::setMaxNesting(0);
        ArmatureNodeTest::TearDown();
    }
    // A bone left out of the list gets no track and so shows no display. An empty list still adds
    // a movement, without which the armature would not be made.
    void idle(const std::string& armature, const std::vector<std::string>& bones) {
        studio::MovementData* idle = movement(armature, "idle", 10);
        for (const std::string& bone : bones) track(idle, bone, {key(0)});
    }

    // Two skins of w x h anchored at their origin, placed by their bones' rest pose.
    studio::Armature* twoSkins(float ax, float ay, float bx, float by, int w, int h) {
        // The pose is taken while the armature is created, so positions, sprite frames, pivots and
        // the movement are all stored before create(). The z order of 1 puts b above a.
        studio::ArmatureData* data = armatureData("pair");
        boneData(data, "a", "", {"a"})->x = ax;
        data->getBoneData("a")->y = ay;
        boneData(data, "b", "", {"b"})->x = bx;
        data->getBoneData("b")->y = by;
        data->getBoneData("b")->zOrder = 1;
        for (const char* name : {"a", "b"}) {
            spriteFrame(name, w, h);
            textureData(name, 0, 0);
        }
        idle("pair", {"a", "b"});
        return studio::Armature::create("pair");
    }
};

TEST_F(ArmatureTreeTest, theBlankArmatureIsNamedAndRegistered) {
    studio::Armature* armature = studio::Armature::create();
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getName(), "new_armature");
    EXPECT_TRUE(armature->getBoneDic().empty());
    ASSERT_NE(armature->getAnimation(), nullptr);
    // Compared as pointers: the manager holds the very objects the armature uses, not equal
    // copies.
    EXPECT_EQ(manager()->getArmatureData("new_armature"), armature->getArmatureData());
    EXPECT_EQ(manager()->getAnimationData("new_armature"), armature->getAnimation()->getAnimationData());
    EXPECT_EQ(armature->getArmatureData()->name, "new_armature");
}

TEST_F(ArmatureTreeTest, armaturesWithoutTheirDataAreNotMade) {
    // Armature data only; animation data without movements; nothing at all.
    studio::ArmatureData* lonely = studio::ArmatureData::create();
    // Stored directly, since armatureData() would add an animation as well and the case would no
    // longer be one of missing animation data.
    manager()->addArmatureData("lonely", lonely);
    armatureData("still");
    for (const char* name : {"lonely", "still", "unknown"}) {
        EXPECT_EQ(studio::Armature::create(name), nullptr) << name;
    }
}

// Parents come from data as names, so any order, a missing parent and cycles all have to end in a
// tree in which each bone appears once.
TEST_F(ArmatureTreeTest, bonesAreBuiltParentsFirstAndOnce) {
    studio::ArmatureData* data = armatureData("hero");
    // Children named before their parents in whatever order the map walks them.
    boneData(data, "hand", "arm");
    boneData(data, "arm", "body");
    boneData(data, "body");
    boneData(data, "stray", "ghost");  // a parent without data
    boneData(data, "ping", "pong");    // a cycle: one of the two must stand at the root
    boneData(data, "pong", "ping");
    boneData(data, "self", "self");
    idle("hero", {});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);

    EXPECT_EQ(armature->getBoneDic().size(), 7u);
    // The bones are all child nodes of the armature itself, whatever their parent bone is. The
    // bone tree is kept apart from the node tree.
    EXPECT_EQ(armature->getChildrenCount(), 7);
    EXPECT_EQ(armature->getBone("hand")->getParentBone(), armature->getBone("arm"));
    EXPECT_EQ(armature->getBone("arm")->getParentBone(), armature->getBone("body"));
    EXPECT_EQ(armature->getBone("body")->getParentBone(), nullptr);
    EXPECT_EQ(armature->getBone("stray")->getParentBone(), nullptr);
    EXPECT_EQ(armature->getBone("self")->getParentBone(), nullptr);
    studio::Bone* ping = armature->getBone("ping");
    studio::Bone* pong = armature->getBone("pong");
    // The != between the two comparisons is an exclusive or: one link of the cycle is kept and the
    // other dropped. Which one may depend on the order in which the bones are walked, so either is
    // accepted.
    EXPECT_TRUE((ping->getParentBone() == pong) != (pong->getParentBone() == ping));
    // Every bone is reached by the update: a root bone or a child bone, exactly once.
    size_t reachable = 0;
    for (const auto& entry : armature->getBoneDic()) {
        studio::Bone* bone = entry.second;
        const bool root = armature->getRootBones().contains(bone);
        // Both sides are bools, so this fails for a bone that is a root and has a parent, as well
        // as for one that is neither and would be missed by the update.
        EXPECT_NE(root, bone->getParentBone() != nullptr) << entry.first;
        reachable++;
        if (bone->getParentBone()) {
            // The link has to exist in both directions: the update goes down through the children,
            // while the pose is taken from the parent.
            EXPECT_TRUE(bone->getParentBone()->getChildren().contains(bone));
        }
    }
    EXPECT_EQ(reachable, 7u);
    EXPECT_EQ(armature->getRootBones().size(), 4u);  // body, stray, self and one of ping, pong
}

TEST_F(ArmatureTreeTest, aChainOfSixtyThousandBonesIsBuiltParentsFirst) {
    // Each bone the child of the one before: deeper than a call per level could go.
    constexpr int kBones = 60000;
    // The limit equals the number of bones, so the chain just fits.
    studio::Armature::setMaxBones(kBones);
    studio::ArmatureData* data = armatureData("chain");
    // Counting down stores each child before its parent: b59999 first, naming b59998, and the root
    // b0 last. Building in the order of storing would not find a single parent ready.
    for (int i = kBones - 1; i >= 0; --i) boneData(data, "b" + std::to_string(i), i ? "b" + std::to_string(i - 1) : "");
    idle("chain", {});
    studio::Armature* armature = studio::Armature::create("chain");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getBoneDic().size(), static_cast<size_t>(kBones));
    ASSERT_EQ(armature->getRootBones().size(), 1u);
    EXPECT_EQ(armature->getRootBones().at(0)->getName(), "b0");
    EXPECT_EQ(armature->getBone("b59999")->getParentBone(), armature->getBone("b59998"));
    EXPECT_EQ(armature->getBone("b1")->getParentBone(), armature->getBone("b0"));
    // A bone from the middle has just the next one, b30001, under it, so the chain has neither
    // split nor doubled.
    EXPECT_EQ(armature->getBone("b30000")->getChildren().size(), 1u);
}

// Going past the bone limit refuses the whole armature; it is not cut down to the bones that fit.
TEST_F(ArmatureTreeTest, anArmatureOfMoreBonesThanTheLimitIsNotMade) {
    studio::ArmatureData* data = armatureData("four");
    for (const char* bone : {"a", "b", "c", "d"}) boneData(data, bone);
    idle("four", {});
    studio::Armature::setMaxBones(3);
    studio::Armature* refused = nullptr;
    // The warning goes to stderr, so creation runs inside the capture and hands its result out
    // through the reference.
    const std::string logged = getest::captureStderr([&] { refused = studio::Armature::create("four"); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("\"four\" has 4 bones, past the limit of 3 an armature may have (GE_MAX_ARMATURE_BONES)"),
              std::string::npos)
        << logged;
    // The same data with a limit of exactly four is accepted: the limit is inclusive, and the
    // earlier refusal leaves nothing that blocks a second try.
    studio::Armature::setMaxBones(4);
    EXPECT_NE(studio::Armature::create("four"), nullptr);
}

// Unlike too many bones, too deep a nesting does not refuse the outer armature; the chain is cut
// where the limit is reached.
TEST_F(ArmatureTreeTest, armaturesShownInsideOneAnotherStopAtTheNestingLimit) {
    // l0 shows l1 as its bone's display, l1 shows l2, and so on down to l11.
    constexpr int kLevels = 12;
    for (int i = 0; i < kLevels; ++i) {
        const std::string name = "l" + std::to_string(i);
        studio::BoneData* holder = boneData(armatureData(name), "holder");
        if (i + 1 < kLevels) {
            studio::ArmatureDisplayData* next = studio::ArmatureDisplayData::create();
            next->displayName = "l" + std::to_string(i + 1);
            holder->addDisplayData(next);
        }
        // The key at frame zero is what makes the holder show its display on creation. Without it
        // the chain would end at l0 and the limit would not be reached.
        track(movement(name, "idle", 10), "holder", {key(0)});
    }
    // Counts the armature it is given as level one and follows the displayed child armatures down;
    // null gives 0.
    const auto depthOf = [](studio::Armature* armature) {
        size_t depth = 0;
        for (; armature; armature = armature->getBone("holder")->getChildArmature()) ++depth;
        return depth;
    };
    studio::Armature* outer = nullptr;
    const std::string logged = getest::captureStderr([&] { outer = studio::Armature::create("l0"); });
    ASSERT_NE(outer, nullptr);
    // With the default of 8, l0 to l7 are built and l8, the ninth, is left out, which is the name
    // and number in the warning.
    EXPECT_EQ(depthOf(outer), studio::Armature::kDefaultMaxNesting);
    EXPECT_NE(logged.find("\"l8\" would sit 9 armatures deep, past the limit of 8 (GE_MAX_ARMATURE_NESTING)"),
              std::string::npos)
        << logged;
    // Twelve levels under a limit of twelve: the deepest one allowed is still built.
    studio::Armature::setMaxNesting(kLevels);
    studio::Armature* all = studio::Armature::create("l0");
    EXPECT_EQ(depthOf(all), static_cast<size_t>(kLevels));
    // A colour and an opacity given to the outer armature still reach the innermost one.
    all->setColor(ge::Color3B(100, 150, 200));
    all->setOpacity(128);
    studio::Armature* innermost = all;
    while (studio::Armature* next = innermost->getBone("holder")->getChildArmature()) innermost = next;
    EXPECT_NE(innermost, all);
    // These checks ask that the colour and opacity arrived at all; how they combine over twelve
    // levels is left open.
    EXPECT_FALSE(innermost->getColor() == ge::Color3B::WHITE);
    EXPECT_LT(innermost->getDisplayedOpacity(), 255);
}

// Each armature is within its own ceilings, but one showing another through each of its bones
// multiplies them: what one creation builds in all is bounded by the load's budget.
TEST_F(ArmatureTreeTest, armaturesShownThroughEveryBoneCountAgainstOneBudget) {
    // n0 has five bones each showing n1, whose five bones each show n2: 5 + 25 + 125 bones.
    for (int level = 0; level < 3; ++level) {
        const std::string name = "n" + std::to_string(level);
        studio::ArmatureData* data = armatureData(name);
        studio::MovementData* idle = movement(name, "idle", 10);
        for (int b = 0; b < 5; ++b) {
            const std::string bone = "b" + std::to_string(b);
            studio::BoneData* holder = boneData(data, bone);
            // The last level has bones without displays, which ends the fan.
            if (level < 2) {
                studio::ArmatureDisplayData* next = studio::ArmatureDisplayData::create();
                next->displayName = "n" + std::to_string(level + 1);
                holder->addDisplayData(next);
            }
            track(idle, bone, {key(0)});
        }
    }
    // The budget is static and the fixture's TearDown does not touch it. A destructor puts it back
    // even when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxObjects(0); }
    } restore;
    // One less than the 155 bones of the fan, so the refusal comes at the very last bone and still
    // fails the whole creation, top armature included.
    ge::LoadBudget::setMaxObjects(154);
    studio::Armature* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = studio::Armature::create("n0"); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of the armature n0 builds more than 154 objects in all (GE_MAX_LOAD_OBJECTS)"),
              std::string::npos)
        << logged;

    // 155 is enough although the fan also holds 1 + 5 + 25 = 31 armatures, so it is the bones that
    // are charged as objects, not the armatures around them.
    ge::LoadBudget::setMaxObjects(155);
    studio::Armature* made = studio::Armature::create("n0");
    ASSERT_NE(made, nullptr);
    size_t bones = 0;
    // The armatures still to be counted wait in a list: each one taken out adds its bones and puts
    // in the child armatures those bones show.
    std::vector<studio::Armature*> pending{made};
    while (!pending.empty()) {
        studio::Armature* armature = pending.back();
        pending.pop_back();
        for (const auto& entry : armature->getBoneDic()) {
            ++bones;
            if (studio::Armature* child = entry.second->getChildArmature()) pending.push_back(child);
        }
    }
    EXPECT_EQ(bones, 155u);
}

// The bones an armature fan builds count as the bytes they really take: half of what the whole
// fan measures is refused, naming the top armature, and nothing is built past it.
TEST_F(ArmatureTreeTest, anArmatureFanIsChargedTheBytesItsBonesReallyTake) {
    // The byte budget is measured from the thread's own allocations. Where these are not counted
    // there is no figure to halve.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    // Four levels of eight bones each: 8 + 64 + 512 + 4096 = 4680 bones from data that describes
    // just 32.
    for (int level = 0; level < 4; ++level) {
        const std::string name = "f" + std::to_string(level);
        studio::ArmatureData* data = armatureData(name);
        studio::MovementData* idle = movement(name, "idle", 10);
        for (int b = 0; b < 8; ++b) {
            const std::string bone = "b" + std::to_string(b);
            studio::BoneData* holder = boneData(data, bone);
            if (level < 3) {
                studio::ArmatureDisplayData* next = studio::ArmatureDisplayData::create();
                next->displayName = "f" + std::to_string(level + 1);
                holder->addDisplayData(next);
            }
            track(idle, bone, {key(0)});
        }
    }
    // Restored by a destructor for the same reason as the object budget: the limit is static and
    // an ASSERT may leave early.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // Measured the second time, what the first made once (caches, the captured lines) aside.
    size_t whole = 0;
    for (int round = 0; round < 2; ++round) {
        // The scope is opened around the creation so that the fan's bytes are added to it, and
        // bytes() is read before it closes. Each round overwrites the figure, so the second one
        // stays.
        ge::LoadBudget::Scope probe("probe");
        getest::captureStderr([&] { ASSERT_NE(studio::Armature::create("f0"), nullptr); });
        whole = probe.bytes();
    }
    // Half of a measured figure keeps the test independent of how large a bone is on the platform
    // it runs on.
    ge::LoadBudget::setMaxBytes(whole / 2);
    studio::Armature* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = studio::Armature::create("f0"); });
    EXPECT_EQ(refused, nullptr);
    const std::string line = "warning: the load of the armature f0 builds more than " + std::to_string(whole / 2) +
                             " bytes in all (GE_MAX_LOAD_BYTES); it fails\n";
    EXPECT_NE(logged.find(line), std::string::npos);
    // The first and last occurrence are the same when the line appears once. Both would also be
    // equal if it were absent, which is why the check above comes first.
    EXPECT_EQ(logged.find(line), logged.rfind(line)) << "said once";
}

// A new armature is posed by create() itself: the checks below run without play() or an update.
TEST_F(ArmatureTreeTest, bonesStartAtKeyFrameZeroOfTheFirstMovement) {
    studio::ArmatureData* data = armatureData("hero", 0.1f);
    boneData(data, "body", "", {"skin0", "skin1"});
    boneData(data, "tail", "", {"skin0"});
    spriteFrame("skin0", 2, 2);
    spriteFrame("skin1", 2, 2);
    studio::MovementData* first = movement("hero", "idle", 20);
    // The two keys differ in both position and display, x 7 with index 1 against x 9 with index 0,
    // so a pose taken from the wrong key shows up in either value.
    track(first, "body", {key(0, 7, 1), key(10, 9, 0)});
    studio::MovementData* second = movement("hero", "walk", 20);
    track(second, "tail", {key(0, 3, 0)});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);

    studio::Bone* body = armature->getBone("body");
    EXPECT_EQ(body->getTweenData()->x, 7);
    EXPECT_EQ(body->getDisplayManager()->getCurrentDisplayIndex(), 1);
    EXPECT_EQ(body->getDisplayRenderNodeType(), studio::DisplayType::Sprite);
    // The rest position is 0, so the key's x of 7 is the whole translation.
    EXPECT_EQ(worldXY(body), ge::Vec2(7, 0));
    // Only the first movement counts: the tail's track is in another one.
    studio::Bone* tail = armature->getBone("tail");
    // The tail has a sprite in its data, yet -1 means that no display is selected: having one is
    // not enough without a track in the first movement.
    EXPECT_EQ(tail->getDisplayManager()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(tail->getDisplayRenderNode(), nullptr);
}

TEST_F(ArmatureTreeTest, skinsBlendByTheirTextureUnlessTheBoneOrArmatureSaysOtherwise) {
    const ge::BlendFunc premultiplied{1, 0x303}, straight{0x302, 0x303}, additive{0x302, 1};
    // The premultiplied function on a bone or armature counts as nothing having been asked for. In
    // the first case both have it, and the straight texture decides; in the second the texture
    // agrees with it. In the third the bone's additive function is drawn, in the fourth the
    // armature's, because the bone asked for nothing.
    const struct Case {
        bool premultipliedTexture;
        ge::BlendFunc bone, armature, drawn;
    } cases[] = {
        {false, premultiplied, premultiplied, straight},
        {true, premultiplied, premultiplied, premultiplied},
        {false, additive, premultiplied, additive},
        {false, premultiplied, additive, additive},
    };
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    int n = 0;
    for (const Case& c : cases) {
        // Data, movements and sprite frames are stored by name, so each case takes its own; a
        // shared name could bring back the previous case's texture.
        const std::string name = "blend" + std::to_string(n++);
        boneData(armatureData(name), "body", "", {name});
        spriteFrame(name, 2, 2, c.premultipliedTexture);
        idle(name, {"body"});
        studio::Armature* armature = studio::Armature::create(name);
        ASSERT_NE(armature, nullptr);
        armature->getBone("body")->setBlendFunc(c.bone);
        armature->setBlendFunc(c.armature);
        // The choice of blend function is part of drawing, so the skin is read after a visit and a
        // render.
        armature->visit(renderer, ge::Mat4::IDENTITY, 0);
        renderer->render();
        auto* skin = dynamic_cast<studio::Skin*>(armature->getBone("body")->getDisplayRenderNode());
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->getBlendFunc(), c.drawn) << name;
    }
}

TEST_F(ArmatureTreeTest, theOffsetPointPutsTheAnchorAtTheOriginWithoutMovingTheBones) {
    // Two 100 x 50 skins at (-50, -20) and (50, 30): the box spans x -50..150, y -20..80.
    studio::Armature* armature = twoSkins(-50, -20, 50, 30, 100, 50);
    ASSERT_NE(armature, nullptr);
    const ge::Rect before = armature->getBone("a")->getDisplayManager()->getBoundingBox();
    EXPECT_TRUE(sameRect(before, ge::Rect(-50, -20, 100, 50)));

    armature->updateOffsetPoint();
    // The size is that of the joined boxes: 150 - (-50) = 200 wide and 80 - (-20) = 100 high.
    EXPECT_EQ(armature->getContentSize(), ge::Size(200, 100));
    // The offset is the lower-left corner of the joined box with its sign turned, (-50, -20) to
    // (50, 20). Divided by the size it gives the anchor: 50 / 200 = 0.25 and 20 / 100 = 0.2.
    EXPECT_EQ(armature->getOffsetPoints(), ge::Vec2(50, 20));
    EXPECT_TRUE(armature->getAnchorPoint().equals(ge::Vec2(0.25f, 0.2f)));
    EXPECT_TRUE(armature->getAnchorPointInPoints().equals(ge::Vec2(50, 20)));
    // The anchor in points and the offset cancel out in the transform. A translation other than
    // zero here would mean that the bones had moved on screen.
    const ge::Mat4& t = armature->getNodeToParentTransform();
    EXPECT_NEAR(t.m[12], 0, 1e-4);
    EXPECT_NEAR(t.m[13], 0, 1e-4);
    EXPECT_TRUE(sameRect(armature->getBoundingBox(), ge::Rect(-50, -20, 200, 100)));
    armature->setPosition(10, 0);
    // The box is given in the parent's space, so it moves with the position: -50 + 10 = -40.
    EXPECT_TRUE(sameRect(armature->getBoundingBox(), ge::Rect(-40, -20, 200, 100)));
}

TEST_F(ArmatureTreeTest, anArmatureOfEmptyBoxesKeepsItsAnchor) {
    // The body has no display, so there is no box to join and the armature's size is zero.
    boneData(armatureData("ghost"), "body");
    idle("ghost", {"body"});
    studio::Armature* armature = studio::Armature::create("ghost");
    ASSERT_NE(armature, nullptr);
    armature->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    armature->setPosition(30, 40);
    // An empty box is still placed at the armature's position rather than at the origin.
    EXPECT_TRUE(sameRect(armature->getBoundingBox(), ge::Rect(30, 40, 0, 0)));
    // An anchor is the offset divided by the size, which has no meaning for a size of zero; the
    // one set before has to stay.
    armature->updateOffsetPoint();
    EXPECT_EQ(armature->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
}

TEST_F(ArmatureTreeTest, theTopmostBoneUnderAPointIsFound) {
    // Skin a covers x 0 to 10 and b covers 5 to 15. So x 7 lies in both, 2 in a alone and 40 in
    // neither.
    studio::Armature* armature = twoSkins(0, 0, 5, 0, 10, 10);
    ASSERT_NE(armature, nullptr);
    // The hit test looks at the child of tag 0 under a bone's display. Each skin gets a 10 x 10
    // sprite there, anchored at its corner so that it covers the same area as the skin; the last
    // argument of addChild is the tag.
    for (const char* name : {"a", "b"}) {
        ge::Node* skin = armature->getBone(name)->getDisplayRenderNode();
        ge::Sprite* probe = ge::Sprite::createWithTexture(solidTexture(10, 10, 255, 255, 255));
        probe->setAnchorPoint(ge::Vec2(0, 0));
        skin->addChild(probe, 0, 0);
    }
    // A hand-added node that is not a bone is passed over.
    armature->addChild(ge::Node::create(), 5);
    // Bones are tried from the top in child order, so the children have to be sorted after an
    // addition or a change of z order, as they are before drawing.
    armature->sortAllChildren();

    EXPECT_EQ(armature->getBoneAtPoint(7, 5), armature->getBone("b"));  // b is above a
    EXPECT_EQ(armature->getBoneAtPoint(2, 5), armature->getBone("a"));
    EXPECT_EQ(armature->getBoneAtPoint(40, 5), nullptr);
    // Below a's order of 0, so the same point now finds the other bone.
    armature->getBone("b")->setLocalZOrder(-1);
    armature->sortAllChildren();
    EXPECT_EQ(armature->getBoneAtPoint(7, 5), armature->getBone("a"));
    // A display without a child of tag 0 has nothing to hit.
    armature->getBone("a")->getDisplayRenderNode()->removeAllChildren();
    // With a's probe gone the search does not stop at a, though it is on top, but goes on to b
    // below it.
    EXPECT_EQ(armature->getBoneAtPoint(7, 5), armature->getBone("b"));
    armature->getBone("b")->getDisplayRenderNode()->removeAllChildren();
    EXPECT_EQ(armature->getBoneAtPoint(7, 5), nullptr);
}

// Every change of parent has to keep a bone in exactly one place, either among the roots or under
// its parent, or the update would miss it or run it twice.
TEST_F(ArmatureTreeTest, reparentedBonesStayReachable) {
    studio::ArmatureData* data = armatureData("hero");
    boneData(data, "body");
    boneData(data, "arm", "body");
    boneData(data, "leg", "body");
    idle("hero", {});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    studio::Bone* body = armature->getBone("body");
    studio::Bone* arm = armature->getBone("arm");
    studio::Bone* leg = armature->getBone("leg");

    // The cases run in order on one armature, each starting from the tree the last one left. The
    // arm becomes a root, then the leg; the arm goes under the leg and the leg under the body;
    // then the arm is a root again. Body with leg under it is what the two refused changes must
    // leave alone.
    const struct Case {
        studio::Bone* bone;
        std::string parent;
        studio::Bone* expectedParent;
    } cases[] = {
        {arm, "unknown", nullptr}, {leg, "", nullptr}, {arm, "leg", leg}, {leg, "body", body}, {arm, "", nullptr},
        // Under itself or its own child: refused, the tree stays as it was.
        {leg, "leg", body}, {body, "leg", nullptr},
    };
    for (const Case& c : cases) {
        armature->changeBoneParent(c.bone, c.parent);
        EXPECT_EQ(c.bone->getParentBone(), c.expectedParent) << c.bone->getName() << " -> " << c.parent;
        // Counted instead of searched for, so that a root listed twice fails as well.
        const auto roots = std::count(armature->getRootBones().begin(), armature->getRootBones().end(), c.bone);
        EXPECT_EQ(roots, c.expectedParent ? 0 : 1);
        if (c.expectedParent) {
            EXPECT_TRUE(c.expectedParent->getChildren().contains(c.bone));
        }
    }
    EXPECT_EQ(body->getChildren().size(), 1u);  // only leg is left under the body
}

TEST_F(ArmatureTreeTest, removingABoneDetachesItEverywhere) {
    studio::ArmatureData* data = armatureData("hero");
    boneData(data, "body");
    boneData(data, "arm", "body");
    boneData(data, "hand", "arm");
    idle("hero", {});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    studio::Bone* arm = armature->getBone("arm");
    studio::Bone* hand = armature->getBone("hand");
    // Removal drops the armature's references, so the test holds its own to be able to look at the
    // arm afterwards.
    arm->retain();
    armature->removeBone(arm, true);
    EXPECT_EQ(armature->getBone("arm"), nullptr);
    // A bone has three links upwards, to its armature, its parent bone and its parent node, and
    // removal has to cut them all.
    EXPECT_EQ(arm->getArmature(), nullptr);
    EXPECT_EQ(arm->getParentBone(), nullptr);
    EXPECT_EQ(arm->getParent(), nullptr);
    EXPECT_TRUE(armature->getBone("body")->getChildren().empty());
    // With recursion the hand was taken off the arm; it stays a bone (and child node) of the armature.
    EXPECT_EQ(hand->getParentBone(), nullptr);
    EXPECT_TRUE(arm->getChildren().empty());
    EXPECT_EQ(hand->getParent(), armature);
    // Given back before the update, so the test itself no longer keeps the arm alive while the
    // remaining bones are walked.
    arm->release();
    armature->update(kFrame);  // no freed bone is reached
}

TEST_F(ArmatureTreeTest, aDrawnArmatureShowsItsSkinsTintedByItsColour) {
    studio::ArmatureData* data = armatureData("flags");
    // The 4 x 4 skins cover 2 to 6 and 10 to 14 on both axes. Pixels (3, 3) and (12, 12) fall
    // inside them, and (8, 8) lies in the gap.
    boneData(data, "red", "", {"red"})->x = 2;
    data->getBoneData("red")->y = 2;
    boneData(data, "green", "", {"green"})->x = 10;
    data->getBoneData("green")->y = 10;
    spriteFrame("red", 4, 4, false, 255, 0, 0);
    spriteFrame("green", 4, 4, false, 0, 255, 0);
    textureData("red", 0, 0);
    textureData("green", 0, 0);
    idle("flags", {"red", "green"});
    studio::Armature* armature = studio::Armature::create("flags");
    ASSERT_NE(armature, nullptr);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();

    armature->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(pixel(3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 12), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 0, 0}));

    // Cleared so that the second drawing is read on its own and not over the pixels of the first.
    glClear(GL_COLOR_BUFFER_BIT);
    // The colour multiplies each channel. Red (255, 0, 0) times (0, 255, 255) gives black with its
    // alpha kept, while green passes unchanged.
    armature->setColor(ge::Color3B(0, 255, 255));
    armature->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(pixel(3, 3), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 12), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(ArmatureTreeTest, anArmatureKeepsItsDataWhenTheManagerReplacesOrDropsIt) {
    boneData(armatureData("hero"), "body");
    idle("hero", {"body"});
    // Held by RefPtr because the pool is drained below, and the pool's reference may be the only
    // other one to a new armature.
    const ge::RefPtr<studio::Armature> hero(studio::Armature::create("hero"));
    const ge::RefPtr<studio::Armature> first(studio::Armature::create());
    ASSERT_TRUE(hero && first);
    // A second blank armature stores new blank data under the same name.
    const ge::RefPtr<studio::Armature> second(studio::Armature::create());
    // The manager lets go of hero's data and the drained pool drops what it held, so the reads
    // below depend on the armatures' own references.
    manager()->removeArmatureData("hero");
    drainPool();
    // The name now leads to the second armature's data, while the first goes on using the object
    // it was made with.
    EXPECT_NE(first->getArmatureData(), manager()->getArmatureData("new_armature"));
    EXPECT_EQ(first->getArmatureData()->name, "new_armature");
    EXPECT_NE(hero->getArmatureData()->getBoneData("body"), nullptr);
}

TEST_F(ArmatureTreeTest, bonesLeftUnderARemovedBoneBecomeParentless) {
    studio::ArmatureData* data = armatureData("hero");
    boneData(data, "body");
    boneData(data, "arm", "body");
    boneData(data, "hand", "arm");
    idle("hero", {});
    const ge::RefPtr<studio::Armature> armature(studio::Armature::create("hero"));
    ASSERT_TRUE(armature);
    // Drained before the removal so that the pool no longer holds the arm and cannot hide a
    // pointer left to it.
    drainPool();
    studio::Bone* hand = armature->getBone("hand");
    // Without recursion the hand is not removed along with the arm, but its link upwards still has
    // to be cleared, or it would point to a bone that may be gone.
    armature->removeBone(armature->getBone("arm"), false);  // the arm goes; the hand stays
    EXPECT_EQ(hand->getParentBone(), nullptr);
    // Asking for no parent when there is none has to work, and the step afterwards walks the bones
    // once more.
    armature->changeBoneParent(hand, "");
    EXPECT_TRUE(armature->getBoneDic().at("hand") == hand);
    step(armature);
}

// An armature shown by a bone of its own, directly or through another armature it shows, is
// refused where the link would form; one reached by a link the bones cannot see (a child of
// its own display) is drawn once, not inside itself without end.
TEST_F(ArmatureTreeTest, anArmatureIsNeverShownInsideItself) {
    spriteFrame("dot", 2, 2);
    textureData("dot", 0, 0);
    boneData(armatureData("shown"), "body", "", {"dot"});
    idle("shown", {"body"});
    studio::Armature* a = studio::Armature::create("shown");
    studio::Armature* b = studio::Armature::create("shown");
    ASSERT_TRUE(a && b);
    // Index 1 follows the sprite at 0. This link is allowed; the next would close the ring a, b,
    // a, and the third would put a straight into itself.
    a->getBone("body")->addDisplay(b, 1);
    b->getBone("body")->addDisplay(a, 1);
    a->getBone("body")->addDisplay(a, 2);
    EXPECT_EQ(b->getParentBone(), a->getBone("body"));
    EXPECT_EQ(a->getParentBone(), nullptr);
    // The refused displays left no entry behind: b still has its sprite alone, and a has its
    // sprite and b.
    EXPECT_EQ(b->getBone("body")->getDisplayManager()->getDecorativeDisplayList().size(), 1u);
    EXPECT_EQ(a->getBone("body")->getDisplayManager()->getDecorativeDisplayList().size(), 2u);

    // Makes b the display being shown, so that drawing a really goes through b.
    a->getBone("body")->changeDisplayWithIndex(1, true);
    // A plain sprite between them hides the ring from the check made on bones: a shows b, b has
    // the holder as a child, and the holder has a.
    ge::Sprite* holder = ge::Sprite::create();
    holder->addChild(a);
    b->addChild(holder);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    // Coming back from this visit is the test itself; drawing a inside itself would go on without
    // end.
    a->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    // Breaks the ring of references a, b, holder, a, which would otherwise keep all three from
    // being freed.
    b->removeAllChildren();
}

// A frame event's handler may build the armature anew, which drops the animation raising the
// event while it is still dispatching.
TEST_F(ArmatureTreeTest, aFrameEventHandlerMayReinitialiseItsArmature) {
    boneData(armatureData("hero"), "body");
    // The event sits on frame 2 of a ten-frame movement that does not loop, so play reaches it
    // once, with frames still to come after it.
    track(movement("hero", "walk", 10, 0, false), "body", {key(0), key(2, 0, 0, "hit"), key(9)});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    int hits = 0;
    armature->getAnimation()->setFrameEventCallFunc(
        [&hits, armature](studio::Bone*, const std::string&, int, int) {
            // Counted before init(), which drops the animation and with it possibly the very
            // handler that is running, captures included.
            ++hits;
            armature->init("hero");
        });
    armature->getAnimation()->play("walk");
    // Twelve steps go past the end of the movement, so there are updates before the event, at it
    // and well after the armature was built anew.
    step(armature, 12);
    EXPECT_EQ(hits, 1);
    // The new animation has played nothing and has no handler, so the hit is not raised again and
    // no movement is current.
    EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), "");
    EXPECT_NE(armature->getBone("body"), nullptr);
}

} // namespace armature_node_test
