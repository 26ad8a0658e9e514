// The main road's tools: a tap on a node goes through the GL view's touch entry and lands on
// the node's centre, whatever the view's scale; hidden nodes are not tapped; the node search.
#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "client/road/RunRoad.h"
#include "client/ui/OverlayTestSupport.h"
#include "ui/UIButton.h"

namespace {

class RunRoadTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        writePng("road_button.png", 80, 40);
    }
    // A button whose clicks are counted, with its centre at (x, y).
    ge::ui::Button* addButton(ge::Node* parent, float x, float y) {
        ge::ui::Button* button = ge::ui::Button::create("road_button.png");
        button->setPosition(ge::Vec2(x, y));
        button->addClickEventListener([this](ge::Ref*) { ++clicks; });
        parent->addChild(button);
        return button;
    }
    int clicks = 0;
};

TEST_F(RunRoadTest, tapsLandOnTheNodeCentreAtAnyViewScale) {
    struct Case {
        float frameWidth, frameHeight;
    };
    // The design size itself, then a wider frame (scaled, with an offset viewport).
    for (const Case& c : {Case{960, 640}, Case{1136, 640}}) {
        director()->setOpenGLView(getest::FakeGLView::create(c.frameWidth, c.frameHeight));
        director()->getOpenGLView()->setDesignResolutionSize(960, 640, static_cast<int>(ge::ResolutionPolicy::SHOW_ALL));
        clicks = 0;
        ge::Node* holder = ge::Node::create();
        holder->setPosition(ge::Vec2(100, 50));
        scene->addChild(holder);
        ge::ui::Button* target = addButton(holder, 300, 400);
        ge::ui::Button* other = addButton(holder, 500, 100);
        ASSERT_TRUE(RunRoad::TapNode(target)) << c.frameWidth;
        EXPECT_EQ(clicks, 1) << c.frameWidth;
        other->setVisible(false);
        EXPECT_FALSE(RunRoad::TapNode(other)) << "hidden";
        holder->setVisible(false);
        EXPECT_FALSE(RunRoad::TapNode(target)) << "under a hidden parent";
        EXPECT_EQ(clicks, 1);
        holder->removeFromParent();
    }
    EXPECT_FALSE(RunRoad::TapNode(nullptr));
}

TEST_F(RunRoadTest, findNodeSearchesDepthFirstFromTheRoot) {
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    ge::Node* c = ge::Node::create();
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    a->addChild(b);
    scene->addChild(a);
    scene->addChild(c);
    EXPECT_EQ(RunRoad::FindNode(scene, [](ge::Node* n) { return n->getTag() == 2; }), b);
    EXPECT_EQ(RunRoad::FindNode(a, [](ge::Node* n) { return n->getTag() == 1; }), a);
    EXPECT_EQ(RunRoad::FindNode(scene, [](ge::Node* n) { return n->getTag() == 3; }), nullptr);
    EXPECT_EQ(RunRoad::FindNode(nullptr, [](ge::Node*) { return true; }), nullptr);
}

} // namespace
