// Bone displays: skins built from display names, choosing, adding and removing displays (also
// with indexes from outside the list), skin data by data version, the quad of a hidden skin,
// displays handed in as nodes, and the frame holder's references.
#include <gtest/gtest.h>

#include "2d/particles/ParticleSystemQuad.h"
#include "base/Director.h"
#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"
#include "renderer/Renderer.h"
#include "studio/armature/DecorativeDisplay.h"
#include "studio/armature/Skin.h"
#include "studio/armature/SpriteSheetFrameHolder.h"

namespace armature_node_test {

// Checks which display a bone shows, how that changes as displays are added, chosen, replaced and
// removed, and how skins are built from display data. The bone's display manager keeps a list of
// entries, each wrapping a display node or none; the tests change it through the bone and read it
// through displays() and skinAt(). The shown display is known both by an index and by a selected
// entry, and the two can part when the list changes. A frame must be registered with spriteFrame
// before a display that names it is added, or the entry gets no node. Some tests build whole
// armatures to reach the same behaviour through updates.
class DisplayManagerTest : public ArmatureNodeTest {
protected:
    void SetUp() override {
        ArmatureNodeTest::SetUp();
        bone = studio::Bone::create("bone");
        // create() hands out an object that the autorelease pool would free. The extra reference
        // keeps the bone alive until TearDown, also in a test that drains the pool.
        bone->retain();
    }
    void TearDown() override {
        bone->release();
        ArmatureNodeTest::TearDown();
    }
    studio::DisplayManager* displays() { return bone->getDisplayManager(); }
    studio::Skin* skinAt(int index) {
        studio::DecorativeDisplay* entry = displays()->getDecorativeDisplayAt(index);
        // Null has three possible causes: no entry at that index, an entry without a node, or a
        // node that is not a skin.
        return entry ? dynamic_cast<studio::Skin*>(entry->getDisplay()) : nullptr;
    }
    // n sprite displays of the frames d0.png, d1.png, ...
    void spriteDisplays(int n) {
        for (int i = 0; i < n; ++i) {
            spriteFrame("d" + std::to_string(i), 2, 2);
            // Index -1 appends, so display i of the list shows frame d<i>.png.
            bone->addDisplay(spriteDisplay("d" + std::to_string(i)), -1);
        }
    }

    studio::Bone* bone = nullptr;
};

TEST_F(DisplayManagerTest, skinsAreMadeFromTheNameCutAtItsLastDot) {
    spriteFrame("hero", 3, 3);
    spriteFrame("fx", 5, 5);
    const struct Case {
        std::string displayName;
        std::string frame;  // empty: a skin without a frame
        // The frames differ in width, 3 and 5, so the width shows which frame the skin really
        // took.
        float width;
    } cases[] = {
        {"hero.png", "hero.png", 3}, {"hero", "hero.png", 3}, {"fx.dir/part", "fx.png", 5}, {"", "", 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        bone->addDisplay(spriteDisplay(cases[i].displayName), -1);
        studio::Skin* skin = skinAt(static_cast<int>(i));
        ASSERT_NE(skin, nullptr) << cases[i].displayName;
        // The name is cut at its last dot and .png is added: hero.png and hero both give hero.png.
        // The cut ignores slashes, so fx.dir/part becomes fx and then fx.png.
        EXPECT_EQ(skin->getDisplayName(), cases[i].frame) << cases[i].displayName;
        EXPECT_EQ(skin->getContentSize().width, cases[i].width) << cases[i].displayName;
        EXPECT_EQ(skin->getBone(), bone);
    }
    // A frame the cache does not know leaves the entry without a node; showing it shows nothing.
    bone->addDisplay(spriteDisplay("missing.png"), -1);
    EXPECT_EQ(displays()->getDecorativeDisplayAt(4)->getDisplay(), nullptr);
    bone->changeDisplayWithIndex(4, false);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    // DisplayType::Count stands for no display, or one of no known kind.
    EXPECT_EQ(bone->getDisplayRenderNodeType(), studio::DisplayType::Count);
}

TEST_F(DisplayManagerTest, choosingTheShownDisplay) {
    spriteDisplays(2);
    // Adding displays does not choose one: the index stays -1, and the size, box and anchor
    // queries answer with zeros instead of reaching for a missing node.
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(displays()->getContentSize(), ge::Size(0, 0));
    EXPECT_TRUE(displays()->getBoundingBox().equals(ge::Rect(0, 0, 0, 0)));
    EXPECT_EQ(displays()->getAnchorPoint(), ge::Vec2(0, 0));
    EXPECT_EQ(displays()->getAnchorPointInPoints(), ge::Vec2(0, 0));
    // Hiding while nothing is shown is forgotten.
    displays()->setVisible(false);
    EXPECT_TRUE(displays()->isVisible());

    bone->changeDisplayWithIndex(1, false);
    EXPECT_EQ(bone->getDisplayRenderNode(), skinAt(1));
    EXPECT_TRUE(skinAt(1)->isVisible());
    EXPECT_EQ(bone->getDisplayRenderNodeType(), studio::DisplayType::Sprite);
    EXPECT_EQ(displays()->getContentSize(), ge::Size(2, 2));
    // The same index again only stores the force flag.
    bone->changeDisplayWithIndex(1, true);
    EXPECT_TRUE(displays()->isForceChangeDisplay());
    EXPECT_EQ(bone->getDisplayRenderNode(), skinAt(1));
    bone->changeDisplayWithName("d0", false);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), 0);
    EXPECT_FALSE(displays()->isForceChangeDisplay());
    // An unknown name leaves the choice as it was; it does not hide the bone as an index outside
    // the list does.
    bone->changeDisplayWithName("nothing", false);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), 0);

    // Index -1 hides the bone. Since a real node was shown, the selected entry is cleared along
    // with it.
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays()->getSelectedDecorativeDisplay(), nullptr);
}

TEST_F(DisplayManagerTest, hidingAnEmptyEntryKeepsItSelected) {
    bone->addDisplay(spriteDisplay("missing"), -1);
    bone->changeDisplayWithIndex(0, false);
    studio::DecorativeDisplay* empty = displays()->getDecorativeDisplayAt(0);
    EXPECT_EQ(displays()->getSelectedDecorativeDisplay(), empty);
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), -1);
    // The node is null both before and after the change, so the selection is not updated, although
    // the index already says -1. Code that reads the selected entry must therefore not take it as
    // proof that something is shown.
    EXPECT_EQ(displays()->getSelectedDecorativeDisplay(), empty);
}

TEST_F(DisplayManagerTest, addingAtTheShownIndexReplacesTheShownDisplay) {
    spriteDisplays(2);
    bone->changeDisplayWithIndex(0, false);
    studio::Skin* shown = skinAt(0);
    spriteFrame("other", 4, 4);
    // Index 1 is not the shown one, so only the list entry is exchanged and the node on screen
    // stays.
    bone->addDisplay(spriteDisplay("other"), 1);
    EXPECT_EQ(bone->getDisplayRenderNode(), shown);
    // Index 0 is shown, so the new display takes over at once, without another call to change the
    // display.
    bone->addDisplay(spriteDisplay("other"), 0);
    EXPECT_NE(bone->getDisplayRenderNode(), shown);
    EXPECT_EQ(bone->getDisplayRenderNode(), skinAt(0));
    EXPECT_EQ(skinAt(0)->getDisplayName(), "other.png");
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), 0);
    // Adding at an index already in use replaces that entry. An insert would have made the list
    // longer.
    EXPECT_EQ(displays()->getDecorativeDisplayList().size(), 2u);
}

TEST_F(DisplayManagerTest, aBoneCannotShowItselfOrANodeAboveItAsADisplay) {
    ge::Node* holder = ge::Node::create();
    holder->addChild(bone);
    // Either node would make the bone part of its own subtree, and a walk through the displays
    // would then go round without end. Both are refused and no entry is made.
    for (ge::Node* loop : {static_cast<ge::Node*>(bone), holder}) bone->addDisplay(loop, -1);
    EXPECT_TRUE(displays()->getDecorativeDisplayList().empty());
    // A node unrelated to the bone is still accepted, so the refusal depends on ancestry and not
    // on the node's type.
    bone->addDisplay(ge::Node::create(), -1);
    EXPECT_EQ(displays()->getDecorativeDisplayList().size(), 1u);
    bone->removeFromParent();
}

TEST_F(DisplayManagerTest, removingAnEarlierEntryLeavesTheIndexWhereItWas) {
    spriteDisplays(4);
    bone->changeDisplayWithIndex(2, false);
    studio::Skin* shown = skinAt(2);
    studio::DecorativeDisplay* fourth = displays()->getDecorativeDisplayAt(3);
    // The entries are now d1, d2, d3. The index stays 2 and so names d3, while the node on show is
    // still that of d2.
    bone->removeDisplay(0);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), 2);
    EXPECT_EQ(displays()->getDecorativeDisplayAt(2), fourth);
    EXPECT_EQ(bone->getDisplayRenderNode(), shown);
    // Removing the shown entry shows nothing.
    bone->removeDisplay(2);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays()->getDecorativeDisplayList().size(), 2u);
}

TEST_F(DisplayManagerTest, indexesPastTheListHideInsteadOfReadingOutside) {
    spriteDisplays(2);
    bone->changeDisplayWithIndex(1, false);
    // With two entries the valid indexes are 0 and 1. The first one past the end is treated like
    // -1.
    bone->changeDisplayWithIndex(2, false);
    EXPECT_EQ(displays()->getCurrentDisplayIndex(), -1);
    EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
    // Removing at an index outside the list, on either side, leaves the list as it is.
    bone->removeDisplay(5);
    bone->removeDisplay(-1);
    EXPECT_EQ(displays()->getDecorativeDisplayList().size(), 2u);
    EXPECT_EQ(displays()->getDecorativeDisplayAt(2), nullptr);
    EXPECT_EQ(displays()->getDecorativeDisplayAt(-1), nullptr);

    // A key frame of the file naming such a display hides the bone.
    studio::ArmatureData* data = armatureData("hero");
    boneData(data, "body", "", {"d0"});
    studio::MovementData* walk = movement("hero", "walk", 10);
    // The bone has one display, index 0, while the key at frame 5 asks for display 7. Six steps
    // carry the animation past that key.
    track(walk, "body", {key(0, 0, 0), key(5, 0, 7)});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("walk");
    step(armature, 6);
    EXPECT_EQ(armature->getBone("body")->getDisplayRenderNode(), nullptr);
}

TEST_F(DisplayManagerTest, skinDataComesFromTheDisplayFromVersionPointThreeOn) {
    spriteFrame("skin", 2, 2);
    const struct Case {
        float version;
        float x;
    } cases[] = {{0.2f, 3}, {0.3f, 7}};
    for (const Case& c : cases) {
        // A name per version keeps the two data sets apart, since armatures are looked up by name.
        const std::string name = "v" + std::to_string(c.version);
        studio::BoneData* body = boneData(armatureData(name, c.version), "body");
        body->x = 3;
        studio::SpriteDisplayData* display = spriteDisplay("skin");
        // The bone record says 3 and the display's own skin data says 7, so the x read below tells
        // which was used. The boundary 0.3 itself already takes the display's.
        display->skinData.x = 7;
        body->addDisplayData(display);
        movement(name, "idle", 10);
        studio::Armature* armature = studio::Armature::create(name);
        ASSERT_NE(armature, nullptr);
        auto* skin = dynamic_cast<studio::Skin*>(
            armature->getBone("body")->getDisplayManager()->getDecorativeDisplayAt(0)->getDisplay());
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->getSkinData().x, c.x) << c.version;
        EXPECT_EQ(skin->getPositionX(), c.x) << c.version;
    }
}

TEST_F(DisplayManagerTest, aHiddenSkinWritesAnEmptyQuad) {
    spriteDisplays(1);
    studio::Skin* skin = skinAt(0);
    skin->updateTransform();
    // A copy on purpose: the next updateTransform overwrites the skin's quad, and a reference
    // would then show the new values on both sides of the comparison.
    const ge::TexturedQuad shown = skin->getQuad();
    // The sprite is 2 wide and centred on the origin, so its corners lie at x 1 and -1.
    EXPECT_EQ(shown.tr.vertices.x, 1);  // about the sprite's default anchor, the centre
    EXPECT_EQ(shown.bl.vertices.x, -1);
    skin->setVisible(false);
    skin->updateTransform();
    // With its four corners in one point the quad covers no area and draws nothing. Texture
    // coordinates and colours keep their earlier values, so only the positions need rewriting when
    // the skin is shown again.
    const ge::TexturedQuad& hidden = skin->getQuad();
    for (const ge::TexturedVertex* v : {&hidden.bl, &hidden.br, &hidden.tl, &hidden.tr}) {
        EXPECT_EQ(v->vertices, ge::Vec3(0, 0, 0));
    }
    EXPECT_EQ(hidden.tr.texCoords.u, shown.tr.texCoords.u);
    EXPECT_EQ(hidden.tr.texCoords.v, shown.tr.texCoords.v);
    EXPECT_EQ(hidden.tr.colors.a, shown.tr.colors.a);
}

TEST_F(DisplayManagerTest, nodesHandedInGetDisplayDataOfTheirKind) {
    spriteFrame("base", 2, 2);
    studio::SpriteDisplayData* base = spriteDisplay("base");
    base->skinData.x = 9;
    bone->addDisplay(base, -1);
    studio::Skin* skin = studio::Skin::createWithSpriteFrameName("base.png");
    ASSERT_NE(skin, nullptr);
    bone->addDisplay(skin, -1);
    bone->addDisplay(ge::Node::create(), -1);
    // The cast picks the overload for nodes, as a bare nullptr could also mean display data. A
    // null node still gets an entry, which is why the list below has five.
    bone->addDisplay(static_cast<ge::Node*>(nullptr), -1);
    studio::Armature* nested = studio::Armature::create();
    bone->addDisplay(nested, -1);

    const ge::Vector<studio::DecorativeDisplay*>& list = displays()->getDecorativeDisplayList();
    ASSERT_EQ(list.size(), 5u);
    // The skin takes the skin data of the entry before it.
    EXPECT_EQ(list.at(1)->getDisplayData()->displayType, studio::DisplayType::Sprite);
    // The value 9 came in through the first display's data. The skin was handed in without any and
    // took over that of the entry before it, both on the node and in the new entry's data.
    EXPECT_EQ(skin->getSkinData().x, 9);
    EXPECT_EQ(static_cast<studio::SpriteDisplayData*>(list.at(1)->getDisplayData())->skinData.x, 9);
    EXPECT_EQ(skin->getBone(), bone);
    EXPECT_EQ(list.at(2)->getDisplayData()->displayType, studio::DisplayType::Count);
    EXPECT_EQ(list.at(3)->getDisplayData()->displayType, studio::DisplayType::Count);
    EXPECT_EQ(list.at(4)->getDisplayData()->displayType, studio::DisplayType::Armature);
    // An armature created without a name has this default name, and the entry's data takes its
    // name from the armature.
    EXPECT_EQ(list.at(4)->getDisplayData()->displayName, "new_armature");
    EXPECT_EQ(nested->getParentBone(), bone);

    // A plain node follows the bone through its additional transform.
    bone->getTweenData()->x = 4;
    bone->changeDisplayWithIndex(2, false);
    bone->update(0);
    // Element 12 of the matrix is the x offset. The node's own position was not set, so the 4
    // comes from the bone alone.
    EXPECT_EQ(list.at(2)->getDisplay()->getNodeToParentTransform().m[12], 4);
}

TEST_F(DisplayManagerTest, aParticleDisplayIsPlacedByItsBoneWithoutBeingAChild) {
    boneData(armatureData("torch"), "flame");
    movement("torch", "idle", 10);
    studio::Armature* armature = studio::Armature::create("torch");
    ASSERT_NE(armature, nullptr);
    studio::Bone* flame = armature->getBone("flame");
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(10);
    ASSERT_NE(system, nullptr);
    flame->addDisplay(system, -1);
    flame->changeDisplayWithIndex(0, false);
    EXPECT_EQ(flame->getDisplayRenderNodeType(), studio::DisplayType::Particle);
    // The parent pointer is set without an entry in the list of children, so the armature's
    // ordinary walk over its children does not reach the particle system.
    EXPECT_EQ(system->getParent(), armature);
    EXPECT_FALSE(armature->getChildren().contains(system));

    flame->getTweenData()->x = 6;
    flame->getTweenData()->scaleX = 2;
    // Writing fields of the tween data does not tell the bone that anything changed. The flag has
    // to be set by hand for the update to work out the transform again.
    flame->setTransformDirty(true);
    armature->update(kFrame);
    // For a particle system the bone's transform is written as position and scale, so both can be
    // read back directly.
    EXPECT_EQ(system->getPosition(), ge::Vec2(6, 0));
    EXPECT_FLOAT_EQ(system->getScaleX(), 2);
    // Draws one frame, so that visiting and rendering also run over a display that has a parent
    // but is not among its children.
    armature->visit(ge::Director::getInstance()->getRenderer(), ge::Mat4::IDENTITY, 0);
    ge::Director::getInstance()->getRenderer()->render();
}

TEST_F(DisplayManagerTest, aSheetHeldTwiceIsRetainedOnceAndPurgeLetsItGo) {
    putSheet("held", {"held.png"});
    studio::SpriteSheetFrameHolder* holder = studio::SpriteSheetFrameHolder::getInstance();
    holder->addSpriteSheet(dir / "held.plist", dir / "held.png");
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("held.png");
    ASSERT_NE(frame, nullptr);
    // This count already includes the reference the holder took when the sheet was added. Holding
    // the same plist again must not change it.
    const unsigned int held = frame->getReferenceCount();
    holder->holdFrames(dir / "held.plist");
    EXPECT_EQ(frame->getReferenceCount(), held);
    // Keeps the frame alive, so that its count can be read after the purge: held + 1 - 1 is held
    // again.
    frame->retain();
    studio::SpriteSheetFrameHolder::purge();
    EXPECT_EQ(frame->getReferenceCount(), held);  // the holder's reference went, ours came
    frame->release();
}

TEST_F(DisplayManagerTest, theShownDisplayOutlivesANewDisplayListUntilItIsChanged) {
    spriteDisplays(2);
    bone->changeDisplayWithIndex(1, false);
    studio::DecorativeDisplay* shown = displays()->getSelectedDecorativeDisplay();
    ASSERT_NE(shown, nullptr);
    // Drops the references left in the autorelease pool, so that from here on the entries live
    // only through their real owners.
    drainPool();
    bone->setBoneData(studio::BoneData::create());  // a list without displays
    // A second drain frees whatever the old list let go of. The shown entry must survive it
    // through the selection alone, or the lines below would read freed memory.
    drainPool();
    EXPECT_TRUE(displays()->getDecorativeDisplayList().empty());
    EXPECT_EQ(displays()->getSelectedDecorativeDisplay(), shown);
    EXPECT_EQ(dynamic_cast<studio::Skin*>(shown->getDisplay())->getBone(), bone);
    // Changing the display ends the selection's hold on the old entry, so the pointer shown must
    // not be used after this.
    bone->changeDisplayWithIndex(-1, false);
    EXPECT_EQ(displays()->getSelectedDecorativeDisplay(), nullptr);
    EXPECT_EQ(displays()->getDisplayRenderNode(), nullptr);
}

} // namespace armature_node_test
