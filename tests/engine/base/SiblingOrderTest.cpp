// Every node kind draws its children in one order, and the event dispatcher hears them in the
// reverse of it: whatever is drawn on top hears a touch first. The order is taken from what a
// frame drew, for a table of child layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/EventListenerTouch.h"
#include "engine/base/EventTestSupport.h"

using namespace getest;

namespace {

// Records its name when drawn.
class DrawnNode : public ge::Node {
public:
    static DrawnNode* createNamed(const std::string& name, std::vector<std::string>* drawn) {
        auto* node = new DrawnNode();
        node->init();
        node->setName(name);
        node->drawn = drawn;
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override { drawn->push_back(getName()); }

private:
    std::vector<std::string>* drawn = nullptr;
};

class SiblingOrderTest : public RunningSceneTestBase {
protected:
    // A listener on node that hears a touch's beginning and lets it go on.
    void listenOn(ge::Node* node) {
        auto* listener = ge::EventListenerTouchOneByOne::create();
        const std::string name = node->getName();
        listener->onTouchBegan = [this, name](ge::Touch*, ge::Event*) {
            heard.push_back(name);
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
    std::vector<std::string> drawn;
};

TEST_F(SiblingOrderTest, listenersHearInTheReverseOfTheDrawingOrder) {
    const struct {
        const char* name;
        std::vector<int> z;
        std::vector<std::pair<int, int>> reorders;  // child, new z, after they were added
    } layouts[] = {
        {"all at zero", {0, 0, 0}, {}},
        {"below and above the parent", {1, -1, 0, -2, 2}, {}},
        {"ties kept in arrival order", {1, 1, -1, -1, 0, 0}, {}},
        {"reordered after arrival", {0, 0, 0, 0}, {{0, 5}, {2, -1}, {1, 0}}},
        {"all below", {-3, -1, -2}, {}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        DrawnNode* parent = DrawnNode::createNamed("parent", &drawn);
        scene->addChild(parent);
        listenOn(parent);
        std::vector<ge::Node*> children;
        for (size_t i = 0; i < layout.z.size(); ++i) {
            DrawnNode* child = DrawnNode::createNamed("child" + std::to_string(i), &drawn);
            parent->addChild(child, layout.z[i]);
            // A grandchild below its parent: the walk goes down in the same order.
            DrawnNode* under = DrawnNode::createNamed("under" + std::to_string(i), &drawn);
            child->addChild(under, -1);
            listenOn(child);
            listenOn(under);
            children.push_back(child);
        }
        for (const auto& reorder : layout.reorders) parent->reorderChild(children[reorder.first], reorder.second);
        drawn.clear();
        runFrame();
        heard.clear();
        dispatchTouches(ge::EventTouch::EventCode::kBegan, {makeTouch(1)});
        ASSERT_EQ(drawn.size(), 1 + 2 * layout.z.size());
        std::vector<std::string> expected(drawn.rbegin(), drawn.rend());
        EXPECT_EQ(heard, expected);
        parent->removeFromParent();
        runFrame();
    }
}

} // namespace
