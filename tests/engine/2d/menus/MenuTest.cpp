// Menu in a running scene on a 960 x 640 window: which item a touch reaches, the one-touch
// tracking with highlight, activation and cancelling, removal and disabling mid-touch, and
// the column, row and grid alignments with counts that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "base/EventListenerTouch.h"
#include "engine/base/EventTestSupport.h"

namespace {

using ge::Menu;
using ge::MenuItem;
using ge::Size;
using ge::Vec2;
using Code = ge::EventTouch::EventCode;

// Logs "<name>:selected", "<name>:unselected" and "<name>:activate".
class RecordingItem : public MenuItem {
public:
    // The log pointer is kept both in the callback and in the item without ownership, so the
    // vector must outlive the item. The callback adds a fourth kind of line, "<name>:callback",
    // next to the three above.
    static RecordingItem* create(std::vector<std::string>* log, const std::string& name, float w = 100,
                                 float h = 40) {
        auto* item = new RecordingItem();
        item->initWithCallback([log, name](ge::Ref*) { log->push_back(name + ":callback"); });
        item->log = log;
        item->setName(name);
        item->setContentSize(Size(w, h));
        item->autorelease();
        return item;
    }
    void selected() override {
        log->push_back(getName() + ":selected");
        MenuItem::selected();
    }
    void unselected() override {
        log->push_back(getName() + ":unselected");
        MenuItem::unselected();
    }
    void activate() override {
        // The line is written before the base call because that call runs the callback; the other
        // way round, "callback" would stand before "activate".
        log->push_back(getName() + ":activate");
        MenuItem::activate();
    }
    std::vector<std::string>* log = nullptr;
};

// The items of a test write into one list, heard, so lines from different items keep their true
// order. The finger helper sends the phases of a single touch, and take hands over what has been
// heard since it was last called.
class MenuTest : public getest::RunningSceneTestBase {
protected:
    // An item centred on the window point (x, y) of a menu at the window's centre.
    RecordingItem* item(Menu* menu, const std::string& name, float x, float y, float w = 100, float h = 40) {
        RecordingItem* it = RecordingItem::create(&heard, name, w, h);
        // The menu's origin is at (480, 320), so a child's position counts from there: window
        // point (300, 320) becomes (-180, 0).
        it->setPosition(x - 480, y - 320);
        menu->addChild(it);
        return it;
    }
    Menu* sceneMenu() {
        Menu* menu = Menu::create();
        scene->addChild(menu);
        return menu;
    }
    // Claimed or not: the phase goes through the dispatcher like a real touch.
    void finger(Code code, float x, float y) {
        // One touch object serves for the whole test, so the menu sees began, moved and ended as
        // the same finger.
        if (!touch) touch = makeTouch(0);
        // Touches carry view coordinates, so the window point is converted before it goes in.
        Vec2 view = getest::director()->convertToUI(Vec2(x, y));
        touch->setTouchInfo(0, view.x, view.y);
        dispatchTouches(code, {touch});
    }
    void tap(float x, float y) {
        finger(Code::kBegan, x, y);
        finger(Code::kEnded, x, y);
    }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        // Swapping leaves the list empty, so each check covers only the steps since the one
        // before.
        lines.swap(heard);
        return lines;
    }
    using Lines = std::vector<std::string>;
    ge::Touch* touch = nullptr;
};

TEST_F(MenuTest, aNewMenuFillsTheWindowAroundItsCentre) {
    std::vector<std::string> log;
    RecordingItem* a = RecordingItem::create(&log, "a");
    RecordingItem* b = RecordingItem::create(&log, "b");
    a->setTag(40);
    // The null pointer ends the argument list and is not itself an item; further down it stands
    // alone and gives an empty menu.
    Menu* menu = Menu::create(a, b, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getContentSize(), Size(960, 640));
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    // Because the anchor is ignored, the position is where the menu's own origin lies, and a child
    // at (0, 0) is in the middle of the window.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    ASSERT_EQ(menu->getChildrenCount(), 2);
    // Items get their place in the argument list as z-order, so later ones lie on top.
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(a->getTag(), 40) << "items keep their tags";
    EXPECT_TRUE(menu->isCascadeColorEnabled());
    EXPECT_FALSE(menu->isOpacityModifyRGB());
    menu->setTag(3);
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = 3>");

    EXPECT_EQ(Menu::createWithArray(ge::Vector<MenuItem*>())->getChildrenCount(), 0);
    EXPECT_EQ(Menu::create(nullptr)->getChildrenCount(), 0);
    EXPECT_EQ(Menu::create()->getChildrenCount(), 0);
}

TEST_F(MenuTest, tapSelectsThenUnselectsThenActivates) {
    Menu* menu = sceneMenu();
    item(menu, "a", 480, 320);
    tap(480, 320);
    // The highlight is taken back before the activation, so a callback finds the item in its
    // normal look.
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected", "a:activate", "a:callback"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, touchesThatFindNoUsableItemAreNotClaimed) {
    // A listener behind the menus hears every touch a menu does not claim.
    int behind = 0;
    auto* listener = ge::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](ge::Touch*, ge::Event*) {
        ++behind;
        // Refusing the touch means that its later phases do not come here, so the counter goes up
        // by one for each unclaimed tap.
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    Menu* empty = sceneMenu();
    tap(480, 320);
    EXPECT_EQ(behind, 1) << "an empty menu claims nothing";
    empty->removeFromParent();

    Menu* menu = sceneMenu();
    // Both items cover the same area, so the result depends only on the search order and on which
    // of them can be used.
    RecordingItem* under = item(menu, "under", 480, 320);
    RecordingItem* top = item(menu, "top", 480, 320);
    tap(480, 320);
    EXPECT_EQ(take(), (Lines{"top:selected", "top:unselected", "top:activate", "top:callback"}))
        << "the later child wins";
    EXPECT_EQ(behind, 1) << "a claimed touch is swallowed";

    // An item that cannot be used does not block the one below it: the search goes on to the next
    // child under the finger.
    top->setEnabled(false);
    tap(480, 320);
    EXPECT_EQ(take(), (Lines{"under:selected", "under:unselected", "under:activate", "under:callback"}));
    top->setEnabled(true);
    top->setVisible(false);
    tap(480, 320);
    EXPECT_EQ(take(), (Lines{"under:selected", "under:unselected", "under:activate", "under:callback"}));
    // The top item is still hidden from the step before, so now neither can be used and the touch
    // goes through.
    under->setVisible(false);
    tap(480, 320);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(behind, 2);
    under->setVisible(true);

    tap(10, 10);  // off every item
    EXPECT_EQ(behind, 3);
    menu->setEnabled(false);
    tap(480, 320);
    EXPECT_EQ(behind, 4);
    menu->setEnabled(true);
    menu->setVisible(false);
    tap(480, 320);
    EXPECT_EQ(behind, 5);
    menu->setVisible(true);

    // A hidden ancestor hides the menu although its own flag is set.
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    // This reference carries the menu over the time between its two parents.
    menu->retain();
    menu->removeFromParentAndCleanup(false);  // keeps its touch listener
    holder->addChild(menu);
    menu->release();
    holder->setVisible(false);
    tap(480, 320);
    EXPECT_EQ(behind, 6);
    EXPECT_TRUE(take().empty());
    holder->setVisible(true);
    // The tap shows that the listener lived through the move and that the menu asks about its
    // ancestors anew for each touch.
    tap(480, 320);
    EXPECT_EQ(take(), (Lines{"under:selected", "under:unselected", "under:activate", "under:callback"}));
}

TEST_F(MenuTest, theHitAreaIsTheItemsContentInItsOwnSpace) {
    Menu* menu = sceneMenu();
    RecordingItem* scaled = item(menu, "s", 480, 320, 100, 40);
    scaled->setScale(2.0f);  // 200 x 80 on screen around (480, 320)
    // The scaled item covers x from 380 to 580 and y from 280 to 360, so 390 and (570, 355) hit
    // while 375 and y 365 miss. Without the scale its edge would be at 430 and 390 would miss.
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{480, 320, true}, {390, 320, true}, {570, 355, true}, {375, 320, false}, {480, 365, false}};
    for (const Case& c : cases) {
        finger(Code::kBegan, c.x, c.y);
        EXPECT_EQ(menu->getState() == Menu::State::TRACKING_TOUCH, c.hit) << c.x << "," << c.y;
        // A hit leaves the menu tracking, and it would refuse the next case; a miss was not
        // claimed and has nothing to end.
        if (c.hit) finger(Code::kCancelled, c.x, c.y);
        // The lines are thrown away, as only the state matters here.
        take();
    }
}

TEST_F(MenuTest, theHighlightFollowsTheFingerAndTheReleaseActivatesWhatIsUnderIt) {
    Menu* menu = sceneMenu();
    item(menu, "a", 300, 320);
    item(menu, "b", 600, 320);
    finger(Code::kBegan, 300, 320);
    finger(Code::kMoved, 310, 320);  // same item: nothing
    finger(Code::kMoved, 600, 320);
    finger(Code::kMoved, 480, 600);  // off the items
    // Leaving the items clears the highlight but not the tracking, so the finger may still come
    // back onto an item.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    finger(Code::kEnded, 480, 600);
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected", "b:selected", "b:unselected"}))
        << "ending off the items activates nothing";
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    finger(Code::kBegan, 300, 320);
    // In one move from item to item the old one is unselected before the new one is selected, so
    // two are never highlighted together.
    finger(Code::kMoved, 600, 320);
    finger(Code::kEnded, 600, 320);
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected", "b:selected", "b:unselected", "b:activate", "b:callback"}));

    finger(Code::kBegan, 300, 320);
    // The finger is still on the item, so position alone would activate it; only the phase tells a
    // cancel from a release.
    finger(Code::kCancelled, 300, 320);
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected"})) << "a cancel activates nothing";
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, aMenuTracksOneTouchAtATime) {
    Menu* menu = sceneMenu();
    item(menu, "a", 300, 320);
    item(menu, "b", 600, 320);
    ge::Touch* first = makeTouch(1);
    ge::Touch* second = makeTouch(2);
    // This test moves two fingers by hand, since the finger helper knows just one. Each touch
    // keeps its own id.
    auto at = [](ge::Touch* t, float x, float y) {
        Vec2 view = getest::director()->convertToUI(Vec2(x, y));
        t->setTouchInfo(t->getId(), view.x, view.y);
    };
    at(first, 300, 320);
    dispatchTouches(Code::kBegan, {first});
    at(second, 600, 320);
    dispatchTouches(Code::kBegan, {second});
    // The second touch was refused when it began, so its end must neither activate b nor stop the
    // tracking of the first.
    dispatchTouches(Code::kEnded, {second});
    EXPECT_EQ(take(), (Lines{"a:selected"})) << "the second finger is not claimed";
    dispatchTouches(Code::kEnded, {first});
    EXPECT_EQ(take(), (Lines{"a:unselected", "a:activate", "a:callback"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, theCallbackMayRemoveTheMenu) {
    Menu* menu = sceneMenu();
    RecordingItem* a = item(menu, "a", 480, 320);
    // Setting a callback replaces the one from create, so "remove" stands in the log where
    // "a:callback" would otherwise be.
    a->setCallback([&](ge::Ref*) {
        heard.push_back("remove");
        menu->removeFromParent();
    });
    getest::clearPool();  // the scene is the menu's only owner now
    const auto before = scene->getChildrenCount();
    // The callback drops the scene's reference while the menu is still handling the end of the
    // touch, so menu and item must be kept alive until that handling returns.
    tap(480, 320);
    // Leaving the scene while the touch is still tracked unselects once more.
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected", "a:activate", "remove", "a:unselected"}));
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

TEST_F(MenuTest, removingTheHighlightedItemMidTouchActivatesNothing) {
    Menu* menu = sceneMenu();
    RecordingItem* a = item(menu, "a", 480, 320);
    finger(Code::kBegan, 480, 320);
    // The menu must let go of its highlighted item when the child leaves, or the release would
    // reach an item that may be gone. The item is not told, so no unselected line appears.
    a->removeFromParent();
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // Only the item is dropped; the touch stays claimed until it ends, and then the menu waits
    // again.
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    finger(Code::kEnded, 480, 320);
    EXPECT_EQ(take(), (Lines{"a:selected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);

    item(menu, "b", 480, 320);
    finger(Code::kBegan, 480, 320);
    // Removing all children at once has to clear the highlight just as removing one does; the move
    // and release after it find nothing under the finger.
    menu->removeAllChildren();
    finger(Code::kMoved, 481, 320);
    finger(Code::kEnded, 481, 320);
    EXPECT_EQ(take(), (Lines{"b:selected"}));
}

TEST_F(MenuTest, disablingTheMenuMidTouchLetsThatTouchFinish) {
    Menu* menu = sceneMenu();
    item(menu, "a", 300, 320);
    item(menu, "b", 600, 320);
    finger(Code::kBegan, 300, 320);
    // Whether the menu is enabled is asked when a touch begins. One already claimed still moves
    // the highlight and activates b at its end.
    menu->setEnabled(false);
    finger(Code::kMoved, 600, 320);
    finger(Code::kEnded, 600, 320);
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected", "b:selected", "b:unselected", "b:activate", "b:callback"}));
    tap(600, 320);
    EXPECT_TRUE(take().empty()) << "the next touch is refused";
}

TEST_F(MenuTest, leavingTheSceneMidTouchUnselects) {
    Menu* menu = sceneMenu();
    item(menu, "a", 480, 320);
    finger(Code::kBegan, 480, 320);
    // The reference lets the test read the menu's state after the scene has let it go.
    menu->retain();
    // The menu will not get the end of this touch, so leaving has to unselect the item and go back
    // to waiting; otherwise it would refuse every touch once added to a scene again.
    menu->removeFromParent();
    EXPECT_EQ(take(), (Lines{"a:selected", "a:unselected"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    menu->release();
}

// [SECTION] Alignment

class MenuAlignTest : public MenuTest {
protected:
    // Children of the given sizes (scale 1) in a fresh menu.
    Menu* menuOf(const std::vector<Size>& sizes) {
        // These menus are in no scene: aligning only sets the positions of children and needs
        // neither a running tree nor touches.
        Menu* menu = Menu::create();
        for (const Size& s : sizes) {
            MenuItem* it = MenuItem::create();
            it->setContentSize(s);
            it->setPosition(1000, 1000);  // "untouched"
            menu->addChild(it);
        }
        return menu;
    }
    static std::vector<Vec2> positions(Menu* menu) {
        std::vector<Vec2> out;
        // The order is that of the children as added, so the results line up with the sizes given
        // to menuOf.
        for (ge::Node* child : menu->getChildren()) out.push_back(child->getPosition());
        return out;
    }
};

TEST_F(MenuAlignTest, columnsAndRowsAreCentredOnTheOrigin) {
    Menu* column = menuOf({Size(10, 20), Size(30, 20), Size(50, 20)});
    // With the default gap of 5 the height is 3 x 20 + 2 x 5 = 70. From the top at 35 the centres
    // come to 25, 0 and -25.
    column->alignItemsVertically();
    EXPECT_EQ(positions(column), (std::vector<Vec2>{Vec2(0, 25), Vec2(0, 0), Vec2(0, -25)}));

    Menu* row = menuOf({Size(40, 10), Size(60, 10)});
    // The width is 40 + 10 + 60 = 110, so the row starts at -55 and the centres are at -35 and 25.
    row->alignItemsHorizontallyWithPadding(10);
    EXPECT_EQ(positions(row), (std::vector<Vec2>{Vec2(-35, 0), Vec2(25, 0)}));

    // Scale counts in both.
    Menu* scaled = menuOf({Size(40, 10), Size(60, 10)});
    scaled->getChildren().at(0)->setScale(2.0f);
    // Starting at -72.5, the first centre is 40 further, at -32.5; the second is at -72.5 + 80 + 5
    // + 30 = 42.5.
    scaled->alignItemsHorizontally();  // width 80 + 5 + 60 = 145
    EXPECT_EQ(positions(scaled), (std::vector<Vec2>{Vec2(-32.5f, 0), Vec2(42.5f, 0)}));
    scaled->alignItemsVerticallyWithPadding(0);  // heights 20 and 10
    EXPECT_EQ(positions(scaled), (std::vector<Vec2>{Vec2(0, 5), Vec2(0, -10)}));

    Menu* empty = Menu::create();
    // Without children none of the four may fail, even when counts are given that nothing can
    // fill.
    empty->alignItemsVertically();
    empty->alignItemsHorizontally();
    empty->alignItemsInColumnsWithArray({ge::Value(2)});
    empty->alignItemsInRowsWithArray({ge::Value(2)});
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

TEST_F(MenuAlignTest, gridRowsSpreadAcrossTheWindow) {
    Menu* menu = menuOf({Size(10, 30), Size(10, 30), Size(10, 30)});
    // A row of n divides the 960 width into n + 1 parts: for two that is 320, giving -160 and 160;
    // for one it is 480, giving 0. The height 30 + 5 + 30 = 65 is halved to a whole 32, so the
    // centres are 32 - 15 = 17 and 32 - 35 - 15 = -18.
    menu->alignItemsInColumnsWithArray({ge::Value(2), ge::Value(1)});
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(-160, 17), Vec2(160, 17), Vec2(0, -18)}));
}

TEST_F(MenuAlignTest, gridColumnsStackDownFromTheirHeight) {
    Menu* menu = menuOf({Size(40, 20), Size(60, 20), Size(30, 30)});
    menu->alignItemsInRowsWithArray({ge::Value(2), ge::Value(1)});
    // Widths 60 and 30 (total -10 + 70 + 40 = 100), heights 45 and 30, window height 640.
    EXPECT_EQ(positions(menu), (std::vector<Vec2>{Vec2(-20, -275), Vec2(-20, -305), Vec2(30, -290)}));
}

TEST_F(MenuAlignTest, gridCountsThatDoNotFitStopEarly) {
    const Vec2 untouched(1000, 1000);
    // Too few counts: the children past them stay where they were.
    Menu* shortRows = menuOf({Size(10, 30), Size(10, 30), Size(10, 30)});
    shortRows->alignItemsInColumnsWithArray({ge::Value(1)});
    EXPECT_EQ(positions(shortRows), (std::vector<Vec2>{Vec2(0, 0), untouched, untouched}));
    Menu* shortColumns = menuOf({Size(10, 30), Size(10, 30), Size(10, 30)});
    shortColumns->alignItemsInRowsWithArray({ge::Value(2)});
    EXPECT_EQ(positions(shortColumns)[2], untouched);
    EXPECT_NE(positions(shortColumns)[1], untouched);

    // Zero, negative and non-number counts are rows of one.
    Menu* zeros = menuOf({Size(10, 30), Size(10, 30)});
    // Counts below one are raised to one, so both menus come out as two rows with a single item.
    zeros->alignItemsInColumnsWithArray({ge::Value(0), ge::Value(-3)});
    Menu* ones = menuOf({Size(10, 30), Size(10, 30)});
    ones->alignItemsInColumnsWithArray({ge::Value(1), ge::Value(1)});
    EXPECT_EQ(positions(zeros), positions(ones));
    EXPECT_EQ(positions(ones), (std::vector<Vec2>{Vec2(0, 17), Vec2(0, -18)}));
    Menu* words = menuOf({Size(10, 30)});
    // A text that is no number counts as one as well, so the only item is placed.
    words->alignItemsInRowsWithArray({ge::Value("many")});
    EXPECT_NE(positions(words)[0], untouched);

    // More counted than there are children: the short last row still counts and spreads by its count.
    Menu* wide = menuOf({Size(10, 30), Size(10, 30), Size(10, 30)});
    // The second row has one child but a count of two, so it is spread in parts of 960 / 3 = 320
    // and its child lands at -160, not in the middle.
    wide->alignItemsInColumnsWithArray({ge::Value(2), ge::Value(2)});
    EXPECT_EQ(positions(wide), (std::vector<Vec2>{Vec2(-160, 17), Vec2(160, 17), Vec2(-160, -18)}));
    Menu* nothing = menuOf({Size(10, 30)});
    // With no counts there is no row or column to fill, and the child is not moved.
    nothing->alignItemsInColumnsWithArray({});
    nothing->alignItemsInRowsWithArray({});
    EXPECT_EQ(positions(nothing)[0], untouched);
}

} // namespace
