// The armature batch node's render groups, and the collider bodies of sprite displays: made from
// the texture's contours, following the shown display's bone, still while inactive, and sized
// again when a contour changes.
#include <gtest/gtest.h>

#include <vector>

#include "base/Director.h"
#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"
#include "renderer/GroupCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"
#include "studio/armature/BatchNode.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/Skin.h"

namespace armature_node_test {

namespace {

using Kind = ge::RenderCommand::Type;

// Lists the commands of one queue in order, but only those with a global z of zero. A queue that
// does not exist gives an empty list. The tests call this after visit and before render, while the
// commands are still queued.
std::vector<Kind> kindsIn(const ge::Renderer* renderer, int queueId) {
    std::vector<Kind> kinds;
    const ge::RenderQueue* queue = renderer->getRenderQueue(queueId);
    if (!queue) return kinds;
    for (ge::RenderCommand* command : queue->getSubQueue(ge::RenderQueue::GLOBALZ_ZERO)) kinds.push_back(command->getType());
    return kinds;
}

} // namespace

class BatchNodeTest : public ArmatureNodeTest {
protected:
    // An armature "box" of one bone at x whose 4 x 4 skin has the given contour.
    studio::Armature* box(float x, const std::vector<ge::Vec2>& contour) {
        // The data is made on the first call only. A later call in the same test gets another
        // armature from the same data, and its x and contour are ignored.
        if (!manager()->getArmatureData("box")) {
            boneData(armatureData("box"), "body", "", {"box"})->x = x;
            spriteFrame("box", 4, 4);
            studio::TextureData* texture = textureData("box", 0, 0);
            if (!contour.empty()) {
                studio::ContourData* data = studio::ContourData::create();
                for (const ge::Vec2& v : contour) data->addVertex(v);
                texture->addContourData(data);
            }
            track(movement("box", "idle", 10), "body", {key(0)});
        }
        return studio::Armature::create("box");
    }
    ge::Renderer* renderer() { return ge::Director::getInstance()->getRenderer(); }
};

TEST_F(BatchNodeTest, eachRunOfArmaturesDrawsInsideOneGroup) {
    studio::BatchNode* batch = studio::BatchNode::create();
    studio::Armature* a = box(1, {});
    studio::Armature* b = box(1, {});
    // A skin: a sprite that queues its quad without culling against the (empty) window.
    studio::Skin* s = studio::Skin::create();
    batch->addChild(a);
    batch->addChild(s);
    batch->addChild(b);
    EXPECT_EQ(a->getBatchNode(), batch);
    ASSERT_NE(batch->getGroupCommand(), nullptr);

    // Remembered so that the check after the visit shows each opened group was closed again.
    const int depth = renderer()->getCurrentGroup();
    batch->visit(renderer(), pointsToPixels(), 0);
    EXPECT_EQ(renderer()->getCurrentGroup(), depth);
    // The skin between the armatures ends the first run, so b needs a second group. The skin's own
    // quad stays in the main queue, between the two groups, which keeps the drawing order of the
    // children.
    EXPECT_EQ(kindsIn(renderer(), 0), (std::vector<Kind>{Kind::GROUP_COMMAND, Kind::QUAD_COMMAND, Kind::GROUP_COMMAND}));
    // Both groups share one command queue, so it holds one quad from a and one from b.
    EXPECT_EQ(kindsIn(renderer(), batch->getGroupCommand()->getQueueId()),
              (std::vector<Kind>{Kind::QUAD_COMMAND, Kind::QUAD_COMMAND}));
    renderer()->render();

    batch->removeChild(a, true);
    EXPECT_EQ(a->getBatchNode(), nullptr);
}

TEST_F(BatchNodeTest, plainChildrenNeverOpenAGroup) {
    studio::BatchNode* batch = studio::BatchNode::create();
    batch->addChild(studio::Skin::create());
    batch->addChild(studio::Skin::create());
    // Counted before the visit, since opening a group would add a render queue that plain children
    // do not need.
    const size_t queues = renderer()->getRenderQueueCount();
    batch->visit(renderer(), pointsToPixels(), 0);
    EXPECT_EQ(batch->getGroupCommand(), nullptr);
    EXPECT_EQ(renderer()->getCurrentGroup(), 0);
    EXPECT_EQ(renderer()->getRenderQueueCount(), queues);
    EXPECT_EQ(kindsIn(renderer(), 0), (std::vector<Kind>{Kind::QUAD_COMMAND, Kind::QUAD_COMMAND}));
    renderer()->render();
}

TEST_F(BatchNodeTest, collidersFollowTheShownDisplayOfTheirBone) {
    studio::Armature* armature = box(10, {{0, 0}, {4, 0}, {4, 4}});
    ASSERT_NE(armature, nullptr);
    studio::Bone* body = armature->getBone("body");
    studio::ColliderDetector* detector = body->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_TRUE(detector->getActive());
    ASSERT_EQ(detector->getBodyList().size(), 1u);
    // Held by reference, so the later checks see each update without fetching the list again.
    const std::vector<ge::Vec2>& points = detector->getBodyList().at(0)->getTransformedVertexList();
    // The bone stands at x 10, so the contour's (4, 4) becomes (14, 4).
    EXPECT_EQ(points, (std::vector<ge::Vec2>{{10, 0}, {14, 0}, {14, 4}}));

    // In the space of the armature's parent, from the frame after the armature moved.
    armature->setPosition(0, 5);
    armature->visit(renderer(), ge::Mat4::IDENTITY, 0);
    renderer()->render();
    armature->update(0);
    // The armature's y of 5 is now added as well: (4, 4) ends at (10 + 4, 5 + 4) = (14, 9).
    EXPECT_EQ(points, (std::vector<ge::Vec2>{{10, 5}, {14, 5}, {14, 9}}));
    armature->drawColliderContours();

    // A hidden display's detector rests, whatever the bone does.
    body->changeDisplayWithIndex(-1, false);
    // The bone no longer offers a detector, but the pointer fetched earlier is still good for
    // checking that it rests.
    EXPECT_FALSE(detector->getActive());
    EXPECT_EQ(body->getColliderDetector(), nullptr);
    // An active detector would move its points for this new x, and the direct updateBodies call
    // with the identity would put them back near the origin. Unchanged points rule out both.
    body->getTweenData()->x = 50;
    body->setTransformDirty(true);
    armature->update(0);
    detector->updateBodies(ge::Mat4::IDENTITY);
    EXPECT_EQ(points, (std::vector<ge::Vec2>{{10, 5}, {14, 5}, {14, 9}}));
}

TEST_F(BatchNodeTest, aContourThatChangedItsVertexCountGetsAListToMatch) {
    studio::ContourData* contour = studio::ContourData::create();
    contour->addVertex(ge::Vec2(1, 1));
    studio::ColliderDetector* detector = studio::ColliderDetector::create(nullptr);
    detector->addContourBody(contour);
    const std::vector<ge::Vec2>& points = detector->getBodyList().at(0)->getTransformedVertexList();
    // Adding a body sizes its list to the contour at once, with zero points until the first active
    // update.
    EXPECT_EQ(points, (std::vector<ge::Vec2>{{0, 0}}));
    contour->addVertex(ge::Vec2(2, 3));
    ge::Mat4 moved;
    ge::Mat4::createTranslation(10, 0, 0, &moved);
    detector->updateBodies(moved);
    EXPECT_EQ(points.size(), 1u) << "inactive: nothing changes";
    detector->setActive(true);
    detector->updateBodies(moved);
    // The list has grown to two points, each moved by 10 in x: (1, 1) to (11, 1) and (2, 3) to
    // (12, 3).
    EXPECT_EQ(points, (std::vector<ge::Vec2>{{11, 1}, {12, 3}}));
    // The body reads the contour anew on each active update, so emptying it must leave no old
    // points behind.
    contour->vertexList.clear();
    detector->updateBodies(moved);
    EXPECT_TRUE(points.empty());
}

} // namespace armature_node_test
