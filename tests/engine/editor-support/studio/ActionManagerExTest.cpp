// The legacy UI action manager: actions kept by the file's base name, found and played by
// name, loaded from the "animation" member of JSON and of the 1.x binary file, released, and
// holding their widgets while they are kept.
#include <gtest/gtest.h>

#include "LegacyActionFixtures.h"
#include "base/AutoreleasePool.h"
#include "studio/ActionManagerEx.h"
#include "studio/ActionNode.h"
#include "studio/ActionObject.h"
#include "studio/GUIReader.h"

namespace action_manager_ex_test {

using binfile::array;
using binfile::num;
using binfile::object;
using binfile::str;
using legacy_actions::actionJson;
using legacy_actions::moveFrames;
using legacy_actions::nodeJson;
using legacy_actions::WidgetTree;

// A widget that says when it is destroyed.
class ProbeWidget : public ge::ui::Widget {
public:
    // The flag is written from the destructor, so it has to outlive the widget. The constructor
    // also does what a create function would: it initialises the widget and hands the first
    // reference to the autorelease pool, so a caller must not release it.
    explicit ProbeWidget(bool* gone) : gone(gone) {
        init();
        autorelease();
    }
    ~ProbeWidget() override { *gone = true; }

private:
    bool* gone;
};

// Loads action lists from JSON text or binary nodes against one widget tree, so that a test can
// look actions up by file and name, play them and watch the tree's widgets move.
class ActionManagerExTest : public legacy_actions::LegacyActionTest {
protected:
    // Asks for the instance on every call instead of keeping a pointer, because a test here
    // destroys the manager part way.
    studio::ActionManagerEx* manager() { return studio::ActionManagerEx::getInstance(); }

    // Takes the list's entries as text already joined by commas, so one call can load several
    // actions, or two of the same name.
    void loadJson(const std::string& fileName, const std::string& actions, ge::Ref* root) {
        manager()->loadActionsFromJson(fileName, parse(R"({"actionlist":[)" + actions + "]}"), root);
    }

    // An "animation" node with the given members, loaded for fileName.
    void loadBinary(const std::string& fileName, std::vector<std::pair<std::string, binfile::Node>> members) {
        // The members are a list of pairs rather than a map, so a name can occur twice and the
        // order is kept; the test of the first action list needs both.
        const studio::stExpBinaryNode* animation = bind(object("animation", std::move(members)));
        manager()->loadActionsFromBinary(fileName, tree.root, loader.get(), animation);
    }

    WidgetTree tree;
};

TEST_F(ActionManagerExTest, actionsAreKeptByTheFilesBaseName) {
    // Both actions are called "wave", but only the first has a node, so the node count tells which
    // one the lookup returns.
    loadJson("res/a/ui.json", actionJson("wave", nodeJson(3, moveFrames({0, 2}))) + "," + actionJson("wave", ""), tree.root);
    studio::ActionObject* first = manager()->getActionByName("ui.json", "wave");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1u, first->getActionNodes().size()) << "the first action of the name";
    EXPECT_EQ(first, manager()->getActionByName("other/ui.json", "wave")) << "any folder names the same entry";
    EXPECT_EQ(nullptr, manager()->getActionByName("ui.json", "jump"));
    EXPECT_EQ(nullptr, manager()->getActionByName("never.json", "wave"));
    EXPECT_EQ(nullptr, manager()->playActionByName("never.json", "wave"));

    // Another folder but the same base name: the whole entry is replaced rather than merged, so
    // "wave" is gone even when asked for by its old path.
    loadJson("res/b/ui.json", actionJson("jump", ""), tree.root);
    EXPECT_EQ(nullptr, manager()->getActionByName("res/a/ui.json", "wave")) << "the later load replaces the list";
    EXPECT_NE(nullptr, manager()->getActionByName("ui.json", "jump"));
    loadJson("plain", actionJson("spin", ""), tree.root);
    EXPECT_NE(nullptr, manager()->getActionByName("plain", "spin")) << "a name without folders is its own key";
}

TEST_F(ActionManagerExTest, playingByNamePlaysThatActionWithItsCallback) {
    // Frames 0 to 2 at 0.5 s per unit make an action of 1 s.
    loadJson("ui.json", actionJson("wave", nodeJson(3, moveFrames({0, 2})), R"(,"unittime":0.5)"), tree.root);
    studio::ActionObject* played = manager()->playActionByName("ui.json", "wave", counter());
    ASSERT_NE(nullptr, played);
    EXPECT_TRUE(played->isPlaying());
    // A frame of zero time starts the action; the two steps of 0.5 s then cover its full second,
    // which brings the button to 20 and calls back once.
    frames(1, 0.0f);
    frames(2, 0.5f);
    EXPECT_NEAR(20.0f, tree.button->getPositionX(), 1e-3f);
    EXPECT_EQ(1, completions);
    // Playing again without a callback returns the same object and sets it playing once more.
    EXPECT_EQ(played, manager()->playActionByName("ui.json", "wave"));
    EXPECT_TRUE(played->isPlaying());
}

TEST_F(ActionManagerExTest, binaryAnimationsReadTheFirstActionList) {
    // The decoy comes first under another name and "late" sits in a second "actionlist", so only a
    // reader that goes by member name and stops at the first match passes.
    loadBinary("ui.gsb", {{"other", array({object("A", {{"name", str("decoy")}})})},
                          {"actionlist", array({object("A", {{"name", str("wave")}}), object("A", {{"name", str("jump")}})})},
                          {"actionlist", array({object("A", {{"name", str("late")}})})}});
    EXPECT_NE(nullptr, manager()->getActionByName("ui.gsb", "wave"));
    EXPECT_NE(nullptr, manager()->getActionByName("ui.gsb", "jump"));
    EXPECT_EQ(nullptr, manager()->getActionByName("ui.gsb", "decoy"));
    EXPECT_EQ(nullptr, manager()->getActionByName("ui.gsb", "late"));

    // The file was loaded before, so this also shows that a load without a list clears the earlier
    // actions.
    loadBinary("ui.gsb", {{"other", str("x")}});
    EXPECT_EQ(nullptr, manager()->getActionByName("ui.gsb", "wave")) << "no action list stores an empty one";
}

TEST_F(ActionManagerExTest, releasingStopsAndForgetsEveryAction) {
    loadJson("ui.json", actionJson("wave", nodeJson(3, moveFrames({0, 4})), R"(,"unittime":0.5)"), tree.root);
    studio::ActionObject* played = manager()->playActionByName("ui.json", "wave");
    // The manager gives up its reference in releaseActions, and the object is still queried
    // afterwards; the release at the end balances this retain.
    played->retain();
    frames(1, 0.0f);
    frames(1, 0.5f);
    manager()->releaseActions();
    EXPECT_FALSE(played->isPlaying());
    EXPECT_EQ(nullptr, manager()->getActionByName("ui.json", "wave"));
    // The action lasts 4 * 0.5 = 2 s and had run for 0.5 s, a quarter of the way to 40. Another
    // second would carry the button to 30 if it were still moving.
    frames(2, 0.5f);
    EXPECT_NEAR(10.0f, tree.button->getPositionX(), 1e-3f) << "the widget stopped with the action";
    played->release();
}

TEST_F(ActionManagerExTest, aReloadWhilePlayingLeavesNoCheckBehind) {
    // Without targets the nodes are done at once: a kept check would call back every frame.
    loadJson("ui.json", actionJson("wave", nodeJson(9, moveFrames({0, 4})), R"(,"loop":true)"), tree.root);
    manager()->playActionByName("ui.json", "wave", counter());
    frames(2, 0.1f);
    // Fixes the count before the reload, so that a further callback can only come from a check
    // that outlived its action.
    ASSERT_EQ(1, completions);
    loadJson("ui.json", actionJson("wave", ""), tree.root);
    frames(3, 0.1f);
    EXPECT_EQ(1, completions) << "the replaced action went with its check";
}

TEST_F(ActionManagerExTest, keptActionsHoldTheirWidgetsAfterTheTreeIsGone) {
    // Declared ahead of the widgets because the probe writes to it when destroyed, which has to
    // happen before this test returns.
    bool gone = false;
    ge::ui::Widget* root = ge::ui::Widget::create();
    auto* child = new ProbeWidget(&gone);
    child->setActionTag(5);
    root->addChild(child);
    // The root is in no running scene, so it is entered by hand, after the child is added so that
    // the child is entered with it.
    root->onEnter();
    loadJson("ui.json", actionJson("wave", nodeJson(5, moveFrames({0, 4})), R"(,"unittime":0.5)"), root);
    // From here on root is a dangling pointer and must not be used.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();  // the tree's last owner lets go

    ASSERT_FALSE(gone);
    // The pool and the parent have let go, so the one reference left belongs to the loaded action.
    EXPECT_EQ(1u, child->getReferenceCount());
    manager()->playActionByName("ui.json", "wave");
    frames(1, 0.0f);
    frames(1, 0.5f);
    EXPECT_NEAR(10.0f, child->getPositionX(), 1e-3f);
    studio::ActionManagerEx::destroyInstance();
    // The flag is read one frame later, so a reference that is dropped only as a frame runs has
    // gone too.
    frames(1, 0.0f);
    EXPECT_TRUE(gone) << "released with the actions";
}

TEST_F(ActionManagerExTest, theLegacyUiReaderHandsAFilesActionsToTheManager) {
    // Frame 2 at 0.5 s per unit puts x = 50 at 1 s, so half a second of play leaves the widget at
    // 25.
    const std::string actions =
        R"({"actionlist":[{"name":"walk","unittime":0.5,"actionnodelist":[{"ActionTag":7,"actionframelist":[)"
        R"({"frameid":0,"positionx":0,"positiony":0},{"frameid":2,"positionx":50,"positiony":0}]}]}]})";
    // The reader gets the full path in the temporary folder, yet the action is found as
    // "walk.json". The action node's tag 7 matches the "actiontag" of "hero", which makes that
    // child the one that moves.
    ge::ui::Widget* root = studio::GUIReader::getInstance()->widgetFromJsonFile(
        put("walk.json", R"({"version":"0.3.0.0","widgetTree":{"classname":"Panel","options":{},"children":[)"
                         R"({"classname":"Panel","options":{"name":"hero","actiontag":7}}]},"animation":)" +
                             actions + "}"));
    ASSERT_NE(nullptr, root);
    root->onEnter();
    studio::ActionObject* walk = manager()->playActionByName("walk.json", "walk");
    ASSERT_NE(nullptr, walk);
    frames(1, 0.0f);
    frames(1, 0.5f);
    EXPECT_NEAR(25.0f, root->getChildByName("hero")->getPositionX(), 1e-3f);
    root->onExit();

    auto widget = [](const char* className, std::vector<std::pair<std::string, binfile::Node>> options,
                     std::vector<binfile::Node> children = {}) {
        return object("WidgetNode", {{"classname", str(className)},
                                     {"options", object("WidgetOptions", std::move(options))},
                                     {"children", array(std::move(children))}});
    };
    // Index and position are passed as text, the form in which the binary file's values are built
    // here; y stays 0.
    auto frame = [](const char* index, const char* x) {
        return object("Frame", {{"frameid", num(index)}, {"positionx", num(x)}, {"positiony", num("0")}});
    };
    const binfile::Node animation = object(
        "Animation",
        {{"actionlist",
          array({object("Action", {{"name", str("walk")}, {"unittime", num("0.5")},
                                   {"actionnodelist", array({object("Node", {{"ActionTag", num("7")},
                                                                             {"actionframelist",
                                                                              array({frame("0", "0"), frame("2", "50")})}})})}})})}});
    // The animation stands ahead of the widget tree in this document, and its node must still end
    // up bound to "hero", a widget described after it.
    ge::ui::Widget* binaryRoot = studio::GUIReader::getInstance()->widgetFromBinaryFile(put(
        "walk.gsb", binfile::write(object("UIDocument",
                                          {{"animation", animation},
                                           {"widgetTree", widget("Layout", {}, {widget("Layout", {{"name", str("hero")},
                                                                                                   {"actiontag", str("7")}})})},
                                           {"version", str("0.2.5.0")}}))
                        .bytes));
    ASSERT_NE(nullptr, binaryRoot);
    studio::ActionObject* binaryWalk = manager()->getActionByName("walk.gsb", "walk");
    ASSERT_NE(nullptr, binaryWalk);
    EXPECT_EQ(binaryRoot->getChildByName("hero"), binaryWalk->getActionNodes().at(0)->getTarget());
    // Two frame units of 0.5 s, the same length as in the JSON file.
    EXPECT_FLOAT_EQ(1.0f, binaryWalk->getTotalTime());
    studio::GUIReader::destroyInstance();
}

} // namespace action_manager_ex_test
