// Menu items without drawing: the label item's zoom, disabled colour and guards, the tap
// callback and script event, the sprite item's three looks and the toggle's sub-items.
// Sections: Label items; Activation and the script event; Sprite items; Toggles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/actions/ActionTransform.h"
#include "2d/menus/MenuItem.h"
#include "base/Director.h"
#include "base/Protocols.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/FakeScriptEngine.h"

namespace {

using ge::Color3B;
using ge::MenuItem;
using ge::MenuItemLabel;
using ge::MenuItemSprite;
using ge::MenuItemToggle;
using ge::Size;
using ge::Vec2;

// Rects compare through equals; shown on failure.
::testing::AssertionResult sameRect(const ge::Rect& a, const ge::Rect& b) {
    if (a.equals(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ") is not (" << b.origin.x << ", " << b.origin.y << ", "
                                         << b.size.width << ", " << b.size.height << ")";
}

// A text node ten points wide per character and 20 high.
class TextNode : public ge::Node, public ge::LabelProtocol {
public:
    // The node goes to the autorelease pool, so a test need not release it; whoever must keep it
    // longer has to retain it or add it to a parent.
    static TextNode* create(const std::string& text) {
        auto* node = new TextNode();
        node->init();
        node->setString(text);
        node->autorelease();
        return node;
    }
    void setString(const std::string& value) override {
        text = value;
        // The size is set anew on each text change, so a test can tell from the item's size
        // whether the item measured its label again: "Play" gives 40 x 20.
        setContentSize(Size(10.0f * static_cast<float>(text.size()), 20.0f));
    }
    const std::string& getString() const override { return text; }

private:
    std::string text;
};

// Tap events among the node events a script-known item also sends.
size_t tapEvents(const getest::InstalledEngine& engine) {
    size_t n = 0;
    for (const getest::RecordedEvent& e : engine->events) n += e.type == ge::kMenuClickedEvent ? 1 : 0;
    return n;
}

// Tests pass different sizes here so that the item's content size tells which node it was taken
// from.
ge::Node* sizedNode(float w, float h) {
    ge::Node* node = ge::Node::create();
    node->setContentSize(Size(w, h));
    return node;
}

// No scene runs here: the fixture enters nodes by hand and moves time by updating the action
// manager directly, so the scales can be checked after exact durations.
class MenuItemTest : public getest::DirectorTestBase {
protected:
    void TearDown() override {
        // Each onEnter made through running is paired with an onExit before the base class tears
        // down. The list holds plain pointers without a reference, so a node given to running must
        // live until the test ends.
        for (ge::Node* node : entered) node->onExit();
        entered.clear();
        getest::DirectorTestBase::TearDown();
    }
    // Actions only run on nodes in a running tree.
    template <class T>
    T* running(T* node) {
        node->onEnter();
        entered.push_back(node);
        return node;
    }
    static void step(float dt) { ge::Director::getInstance()->getActionManager()->update(dt); }
    // A zoom has just been started: its first step starts the clock.
    static void runZoom(float seconds) {
        step(0.0f);
        step(seconds);
    }
    std::vector<ge::Node*> entered;
};

// [SECTION] Label items

TEST_F(MenuItemTest, labelItemZoomsToTwelveTenthsOfItsScaleAndBack) {
    int taps = 0;
    MenuItemLabel* item = running(MenuItemLabel::create(TextNode::create("Play"), [&](ge::Ref*) { ++taps; }));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(40, 20));
    // The label sits with its lower left corner at the item's origin, while the item itself is
    // anchored at its centre and so zooms around its middle.
    EXPECT_EQ(item->getLabel()->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Starting from 2 instead of 1 shows that the zoom multiplies the present scale: 2.0 x 1.2 is
    // 2.4, where a fixed target would give 1.2.
    item->setScale(2.0f);

    item->selected();
    EXPECT_TRUE(item->isSelected());
    ge::Action* zoom = item->getActionByTag(MenuItemLabel::kZoomActionTag);
    ASSERT_NE(zoom, nullptr);
    // The tag has its top bit set and would be negative as a signed 32-bit number, so it is
    // compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(zoom->getTag()), 0xC0C05002u);
    EXPECT_FLOAT_EQ(static_cast<ge::FiniteTimeAction*>(zoom)->getDuration(), 0.1f);
    runZoom(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 2.4f);

    item->unselected();
    EXPECT_FALSE(item->isSelected());
    runZoom(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);

    // Activation snaps back at once and stops every action, also unrelated ones.
    item->selected();
    // Half of the zoom's 0.1 seconds leaves the scale between 2.0 and 2.4, so the check after
    // activation cannot pass by chance.
    runZoom(0.05f);
    // This action heads for 9.0 over five seconds; left running, it would pull the scale away
    // again after the activation.
    item->runAction(ge::ScaleTo::create(5.0f, 9.0f));
    // No time step follows, so the scale of 2.0 and the empty action list must come from activate
    // itself.
    item->activate();
    EXPECT_EQ(taps, 1);
    EXPECT_FLOAT_EQ(item->getScale(), 2.0f);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);
}

TEST_F(MenuItemTest, pressingAgainDuringTheShrinkDoesNotRatchet) {
    MenuItemLabel* item = running(MenuItemLabel::create(TextNode::create("x")));
    item->selected();
    runZoom(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    item->unselected();
    // Halfway through the shrink the scale is about 1.1. Taking that as the new base would make
    // the next target 1.1 x 1.2 = 1.32, and quick presses would make the item grow without end.
    runZoom(0.05f);
    ASSERT_LT(item->getScale(), 1.2f);
    item->selected();  // the shrink still runs under the zoom tag
    runZoom(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f) << "the target stays base x 1.2";

    // Once the shrink has ended the current scale is the base again.
    item->unselected();
    runZoom(0.1f);
    step(0.1f);  // the finished zoom leaves the manager
    // Whether an action still runs under the zoom tag decides the base: while one does, the
    // remembered base is kept; with none, the present scale is taken, here 3.0, and the target is
    // 3.6.
    ASSERT_EQ(item->getActionByTag(MenuItemLabel::kZoomActionTag), nullptr);
    item->setScale(3.0f);
    item->selected();
    runZoom(0.1f);
    EXPECT_FLOAT_EQ(item->getScale(), 3.6f);
}

TEST_F(MenuItemTest, disabledLabelItemIgnoresPressReleaseAndActivation) {
    // The engine has to be in place before the item is made, because an item made without one
    // sends no tap event and the zero count below would prove nothing.
    getest::InstalledEngine engine;
    int taps = 0;
    MenuItemLabel* item = running(MenuItemLabel::create(TextNode::create("x"), [&](ge::Ref*) { ++taps; }));
    item->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    item->selected();
    EXPECT_FALSE(item->isSelected()) << "not even the flag";
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);
    // A release must not start a shrink either, since no press has set a base for it.
    item->unselected();
    EXPECT_EQ(item->getNumberOfRunningActions(), 0);
    item->activate();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(tapEvents(engine), 0u);

    // The same item then answers once on both paths, so the zeros above came from the disabled
    // state and not from a missing callback or engine.
    item->setEnabled(true);
    item->activate();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tapEvents(engine), 1u);
}

TEST_F(MenuItemTest, disabledColourShowsWhileDisabledAndTheColourComesBack) {
    TextNode* text = TextNode::create("x");
    MenuItemLabel* item = MenuItemLabel::create(text);
    // Red differs from the default grey of 126 in all three channels, so a mix-up between the
    // shown and the remembered colour shows at once.
    item->setColor(Color3B(255, 0, 0));
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    EXPECT_EQ(text->getDisplayedColor(), Color3B(126, 126, 126)) << "the label takes it by cascade";
    // If this second call stored the colour again, the item would come back as 126 grey instead of
    // red.
    item->setEnabled(false);  // unchanged: the backup is not overwritten with the grey
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(255, 0, 0));

    // The remembered colour is still the red from before. Enabling an item that is already enabled
    // must not bring it back over the colour set here.
    item->setColor(Color3B(10, 20, 30));
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30)) << "an unchanged value does not touch the colour";

    item->setDisabledColor(Color3B(1, 2, 3));
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30)) << "a new disabled colour waits for the next disabling";
    item->setEnabled(false);
    EXPECT_EQ(item->getColor(), Color3B(1, 2, 3));
}

TEST_F(MenuItemTest, labelTextAndReplacement) {
    TextNode* first = TextNode::create("ab");
    MenuItemLabel* item = MenuItemLabel::create(first);
    // Setting the text through the item also measures the label again: six characters of 10 give a
    // width of 60.
    item->setString("abcdef");
    EXPECT_EQ(first->getString(), "abcdef");
    EXPECT_EQ(item->getContentSize(), Size(60, 20));

    // The extra reference keeps the first label alive whatever setLabel releases, so its parent
    // can still be read below.
    first->retain();
    ge::Node* plain = sizedNode(7, 9);
    item->setLabel(plain);
    EXPECT_EQ(first->getParent(), nullptr) << "the old label leaves";
    EXPECT_EQ(plain->getParent(), item);
    EXPECT_EQ(item->getContentSize(), Size(7, 9));
    first->release();
    // Handling this as a normal replacement would take the label off its parent and add it again;
    // the item must still be its parent afterwards.
    item->setLabel(plain);  // the same label again changes nothing
    EXPECT_EQ(plain->getParent(), item);
    // The plain node does not implement LabelProtocol, so there is nothing to pass the text to and
    // the call has no effect.
    item->setString("ignored");  // a label without text stays as it is
    EXPECT_EQ(item->getContentSize(), Size(7, 9));
}

// [SECTION] Activation and the script event

TEST_F(MenuItemTest, activationSendsTheTapEventOnlyForItemsKnownToAScript) {
    // Being known to a script is settled when an item is made: this one stays silent below even
    // though an engine is installed by then.
    MenuItem* before = MenuItem::create();  // made while no script engine was installed
    {
        getest::InstalledEngine engine;
        std::vector<std::string> order;
        ge::Ref* sender = nullptr;
        // The engine and the callback write to one list, so the test sees their order and not only
        // that both ran: the callback comes first.
        engine->onEvent = [&](const getest::RecordedEvent&) { order.push_back("script"); };
        MenuItem* item = MenuItem::create([&](ge::Ref* from) {
            order.push_back("callback");
            sender = from;
        });
        item->setTag(17);
        item->activate();
        EXPECT_EQ(order, (std::vector<std::string>{"callback", "script"}));
        EXPECT_EQ(sender, item);
        ASSERT_EQ(engine->events.size(), 1u);
        EXPECT_EQ(engine->events[0].type, ge::kMenuClickedEvent);
        // The address is taken through a Ref pointer before it becomes void, since a conversion
        // from another base could give a different address.
        EXPECT_EQ(engine->events[0].nativeObject, static_cast<void*>(static_cast<ge::Ref*>(item)));

        before->activate();
        EXPECT_EQ(engine->events.size(), 1u) << "script type 0: no event";
    }
    // The first engine has left its scope by now, so the two are not installed at the same time.
    // An item made under one set up with 0 sends nothing, although an engine is present.
    getest::InstalledEngine none(0);
    MenuItem* plain = MenuItem::create();
    plain->activate();
    EXPECT_TRUE(none->events.empty());
}

TEST_F(MenuItemTest, aCallbackMayDropTheLastReferenceToItsItem) {
    getest::InstalledEngine engine;
    ge::Node* parent = ge::Node::create();
    // The pool is cleared below and would take the parent with it; this reference keeps it until
    // the release at the end.
    parent->retain();
    MenuItem* item = MenuItem::create([&](ge::Ref*) { parent->removeAllChildren(); });
    parent->addChild(item);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();  // only the parent holds it now
    // The callback drops the parent's reference, the last one from outside, while activate is
    // still at work. Since the tap event is sent after the callback, activate must hold the item
    // itself until it is done.
    item->activate();
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(tapEvents(engine), 1u);
    parent->release();
}

// The origin is position minus anchor times size: 100 - 0.5 x 40 = 80 and 50 - 0.5 x 20 = 40 in
// the first case, -10 - 4 = -14 and 0 - 6 = -6 in the last.
TEST_F(MenuItemTest, rectIsTheUnscaledAreaInTheParent) {
    struct Case {
        Vec2 position, anchor;
        Size size;
        ge::Rect expected;
    } cases[] = {
        {Vec2(100, 50), Vec2(0.5f, 0.5f), Size(40, 20), ge::Rect(80, 40, 40, 20)},
        {Vec2(100, 50), Vec2(0, 0), Size(40, 20), ge::Rect(100, 50, 40, 20)},
        {Vec2(-10, 0), Vec2(1, 1), Size(4, 6), ge::Rect(-14, -6, 4, 6)},
    };
    for (const Case& c : cases) {
        MenuItem* item = MenuItem::create();
        item->setContentSize(c.size);
        item->setAnchorPoint(c.anchor);
        item->setPosition(c.position);
        // Scale and rotation are set only to show that they do not enter the result; a transformed
        // box would be larger than expected here.
        item->setScale(3.0f);
        item->setRotation(45.0f);
        EXPECT_TRUE(sameRect(item->rect(), c.expected));
    }
    MenuItem* tagged = MenuItem::create();
    tagged->setTag(7);
    EXPECT_EQ(tagged->getDescription(), "<MenuItem | tag = 7>");
}

// [SECTION] Sprite items

struct Looks {
    bool normal, selected, disabled;
};

// The normal image must exist, while the other two may be null and are then not looked at, so for
// such an item only the normal flag counts.
void expectLooks(MenuItemSprite* item, Looks looks, const std::string& when) {
    EXPECT_EQ(item->getNormalImage()->isVisible(), looks.normal) << when << ": normal";
    if (item->getSelectedImage()) {
        EXPECT_EQ(item->getSelectedImage()->isVisible(), looks.selected) << when << ": selected";
    }
    if (item->getDisabledImage()) {
        EXPECT_EQ(item->getDisabledImage()->isVisible(), looks.disabled) << when << ": disabled";
    }
}

TEST_F(MenuItemTest, spriteItemShowsOneLookAtATime) {
    ge::Node* normal = sizedNode(30, 10);
    ge::Node* selected = sizedNode(31, 11);
    ge::Node* disabled = sizedNode(32, 12);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    EXPECT_EQ(item->getContentSize(), Size(30, 10));
    // The tag marks the place an image holds: 1 for normal, 2 for selected and 3 for disabled.
    // Code that moves a node between places has to change its tag too.
    EXPECT_EQ(item->getChildByTag(1), normal);
    EXPECT_EQ(item->getChildByTag(2), selected);
    EXPECT_EQ(item->getChildByTag(3), disabled);
    EXPECT_EQ(selected->getAnchorPoint(), Vec2::ZERO);
    expectLooks(item, {true, false, false}, "new");
    item->selected();
    expectLooks(item, {false, true, false}, "selected");
    item->unselected();
    expectLooks(item, {true, false, false}, "unselected");
    item->setEnabled(false);
    expectLooks(item, {false, false, true}, "disabled with a disabled image");
    item->setEnabled(true);
    expectLooks(item, {true, false, false}, "enabled again");

    // Without an image for a state the normal one has to stay visible, or the item would vanish
    // when pressed or disabled.
    MenuItemSprite* bare = MenuItemSprite::create(sizedNode(5, 5), nullptr);
    bare->selected();
    expectLooks(bare, {true, false, false}, "selected without a selected image");
    bare->setEnabled(false);
    expectLooks(bare, {true, false, false}, "disabled without a disabled image");
}

TEST_F(MenuItemTest, spriteItemImagesAreReplacedAndNeverShared) {
    ge::Node* normal = sizedNode(30, 10);
    ge::Node* selected = sizedNode(31, 11);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected);
    normal->retain();
    ge::Node* bigger = sizedNode(50, 20);
    // A new normal image also gives the item its size, 50 x 20 in place of 30 x 10.
    item->setNormalImage(bigger);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(50, 20));
    normal->release();

    // The call is refused as a whole: the place keeps the image it had instead of becoming empty.
    item->setSelectedImage(bigger);  // the normal image cannot also be the selected one
    EXPECT_EQ(item->getSelectedImage(), selected);

    // A node moved from one place to another is no longer in the first.
    item->setDisabledImage(selected);
    EXPECT_EQ(item->getDisabledImage(), selected);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(selected->getParent(), item);
    EXPECT_EQ(selected->getTag(), 3);
    // What is left is the normal image and the new disabled one. Had the node been added again on
    // the move, or kept in its old place, the count would not be 2.
    item->setDisabledImage(sizedNode(1, 1));
    EXPECT_EQ(item->getChildrenCount(), 2) << "the moved node went once";
}

// [SECTION] Toggles

TEST_F(MenuItemTest, toggleActivationSelectsTheNextSubItemBeforeTheCallback) {
    MenuItemToggle* toggle = MenuItemToggle::create();
    MenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = MenuItem::create();
        // Widths of 10, 20 and 30 let the toggle's own size tell which sub-item it shows.
        items[i]->setContentSize(Size(10.0f * static_cast<float>(i + 1), 8.0f));
        toggle->addSubItem(items[i]);
    }
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoSelection) << "made empty, nothing is shown yet";
    EXPECT_EQ(toggle->getChildrenCount(), 0);
    // The toggle takes the size of the shown sub-item, 30 x 8, and puts it at half of that, (15,
    // 4).
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), items[2]);
    EXPECT_EQ(toggle->getContentSize(), Size(30, 8));
    EXPECT_EQ(items[2]->getPosition(), Vec2(15, 4));

    // The start value of 99 is no index in use, so the check also fails if the callback never
    // runs. Reading the index inside the callback shows that it has already moved on, from 2 round
    // to 0 with three sub-items.
    uint32_t seen = 99;
    toggle->setCallback([&](ge::Ref*) { seen = toggle->getSelectedIndex(); });
    toggle->activate();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(toggle->getSelectedItem(), items[0]);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), items[0]);
    // The sub-item shown before is no longer a child but stays in the toggle's list; only the
    // current one hangs in the tree.
    EXPECT_EQ(items[2]->getParent(), nullptr);
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getContentSize(), Size(10, 8));
    toggle->activate();
    EXPECT_EQ(seen, 1u);

    toggle->selected();
    EXPECT_TRUE(toggle->isSelected());
    EXPECT_TRUE(items[1]->isSelected()) << "forwarded to the current sub-item";
    toggle->unselected();
    EXPECT_FALSE(items[1]->isSelected());

    toggle->setEnabled(false);
    // The flag goes to the sub-items that are not shown as well, so none of them turns up enabled
    // later.
    for (MenuItem* item : items) EXPECT_FALSE(item->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "a disabled toggle stays";
}

TEST_F(MenuItemTest, toggleKeepsShowingTheOldSubItemUntilAnotherIndexIsChosen) {
    MenuItem* a = MenuItem::create();
    MenuItemToggle* toggle = MenuItemToggle::create();
    // Unlike addSubItem on an empty toggle, setting up with an item selects index 0 and shows it
    // at once.
    ASSERT_TRUE(toggle->initWithItem(a));
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), a);

    MenuItem* x = MenuItem::create();
    MenuItem* y = MenuItem::create();
    ge::Vector<MenuItem*> replacement;
    replacement.pushBack(x);
    replacement.pushBack(y);
    // The old sub-item is no longer in the list but is still the child on show, so the toggle has
    // to keep it alive and be able to remove it later.
    toggle->setSubItems(replacement);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), a);
    // The index is already 0, so the call ends before looking at the new list, and x does not
    // appear.
    toggle->setSelectedIndex(0);  // the same index changes nothing
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), a);
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getChildByTag(MenuItemToggle::kCurrentItemTag), y);
    EXPECT_EQ(toggle->getChildrenCount(), 1);

    // With two sub-items the valid indices are 0 and 1; 2 and the no-selection value both leave
    // the choice as it was.
    toggle->setSelectedIndex(2);  // past the end: ignored
    toggle->setSelectedIndex(MenuItemToggle::kNoSelection);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getSelectedItem(), y);
}

TEST_F(MenuItemTest, toggleWithoutSubItemsHasNothingToForward) {
    int taps = 0;
    MenuItemToggle* toggle = MenuItemToggle::create();
    toggle->setCallback([&](ge::Ref*) { ++taps; });
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);
    // There is no current sub-item here, so both calls must check for null before forwarding.
    toggle->selected();
    toggle->unselected();
    toggle->setSelectedIndex(0);
    // With no sub-items there is no next index to work out and no count to wrap by; the step is
    // skipped and only the callback runs.
    toggle->activate();
    EXPECT_EQ(taps, 1) << "its own callback still runs";
    EXPECT_EQ(toggle->getSelectedIndex(), MenuItemToggle::kNoSelection);
    EXPECT_EQ(toggle->getSelectedItem(), nullptr);

    // Sub-items added later start from the first on activation.
    MenuItem* first = MenuItem::create();
    toggle->addSubItem(first);
    toggle->addSubItem(MenuItem::create());
    // From no selection the next index is 0, so the first sub-item is not passed over.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getSelectedItem(), first);
}

TEST_F(MenuItemTest, destroyedToggleStopsItsSubItemsActions) {
    MenuItem* sub = MenuItem::create();
    // The test outlives the toggle with this reference. The node is entered by hand and not
    // through running, because it is released at the end and the fixture would still hold its
    // pointer at tear-down.
    sub->retain();
    sub->onEnter();
    sub->runAction(ge::ScaleTo::create(5.0f, 2.0f));
    MenuItemToggle* toggle = MenuItemToggle::create();
    toggle->addSubItem(sub);
    // The sub-item was never selected and so is not a child of the toggle; cleaning up children
    // would not reach it. The toggle has to stop the actions of what is in its list.
    getest::clearPool();  // the toggle goes
    EXPECT_EQ(sub->getNumberOfRunningActions(), 0);
    sub->onExit();
    sub->release();
}

} // namespace
