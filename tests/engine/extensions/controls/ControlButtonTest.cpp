// Control button: per-state fallbacks, the layout around the label with its margins and
// preferred size, the zoom while highlighted, the touch path's events (also to scripts), the
// label tables' ownership and the refused null label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/labels/Label.h"
#include "engine/base/FakeScriptEngine.h"
#include "engine/extensions/controls/ControlTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlButton.h"
#include "ui/UIScale9Sprite.h"

namespace {

using ge::Size;
using ge::Vec2;
using ge::extension::ControlButton;
using State = ge::extension::Control::State;
using Ev = ge::extension::Control::EventType;

// Buttons come from autoreleasing factories, and the touch tests put them on the scene, which then
// keeps them alive. The base class supplies the scene, the touches (press, move, lift, cancel) and
// tick, which runs frames. Layout and fallback tests need no scene and read the button directly.
class ControlButtonTest : public getest::GLSceneTest {
protected:
    ge::ui::Scale9Sprite* background(const std::string& name, int w = 30, int h = 20) {
        return ge::ui::Scale9Sprite::createWithSpriteFrame(addFrame(name, w, h));
    }
    // A button on the scene with its centre at (200, 200).
    ControlButton* placed(ControlButton* button) {
        // The touch tests aim at this point, so moving it means changing their coordinates.
        button->setPosition(Vec2(200, 200));
        scene->addChild(button);
        return button;
    }
    ge::Label* label(const std::string& text) { return ge::Label::createWithSystemFont(text, "Helvetica", 20); }
};

// No entry is made for DISABLED, so each getter falls back to the NORMAL one. The nodes must stay
// visible as well, since a change of state hides the old state's nodes and shows the new state's.
TEST_F(ControlButtonTest, disabledButtonWithOnlyNormalEntriesShowsTheNormalLooks) {
    ge::Label* title = label("Play");
    title->setColor(ge::Color3B(10, 20, 30));
    ge::ui::Scale9Sprite* bg = background("bg.png");
    ControlButton* button = ControlButton::create(title, bg);
    ASSERT_NE(button, nullptr);

    button->setEnabled(false);
    EXPECT_EQ(button->getState(), State::DISABLED);
    EXPECT_EQ(button->getCurrentTitle(), "Play");
    EXPECT_EQ(button->getCurrentTitleColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(button->getTitleLabel(), title);
    EXPECT_EQ(button->getBackgroundSprite(), bg);
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(bg->isVisible());
}

TEST_F(ControlButtonTest, highlightedStateShowsItsOwnTitleUntilItIsEmptied) {
    ge::Label* title = label("Play");
    ControlButton* button = ControlButton::create(title, background("bg.png"));
    ASSERT_NE(button, nullptr);
    // HIGHLIGHTED has a title but no label of its own, so the NORMAL label is shown and its text
    // is rewritten to "Go".
    button->setTitleForState("Go", State::HIGHLIGHTED);
    button->setTitleColorForState(ge::Color3B(200, 0, 0), State::HIGHLIGHTED);

    button->setHighlighted(true);
    EXPECT_EQ(button->getCurrentTitle(), "Go");
    EXPECT_EQ(title->getString(), "Go");
    EXPECT_EQ(title->getColor(), ge::Color3B(200, 0, 0));

    // An empty title counts as no title, so the text returns to "Play" at once while the button is
    // still highlighted.
    button->setTitleForState("", State::HIGHLIGHTED);
    EXPECT_EQ(button->getTitleForState(State::HIGHLIGHTED), "Play");
    EXPECT_EQ(button->getCurrentTitle(), "Play");
    EXPECT_EQ(title->getString(), "Play");
    // The colour entry stays; only titles fall back on an empty value.
    EXPECT_EQ(button->getCurrentTitleColor(), ge::Color3B(200, 0, 0));
}

TEST_F(ControlButtonTest, fallbacksEndAtEmptyWhiteAndNull) {
    ControlButton* button = ControlButton::create();
    ASSERT_NE(button, nullptr);
    // Setting null removes the NORMAL entries that create() made. DISABLED then has nothing to
    // fall back on and gets the final defaults, and with no nodes left the button measures zero.
    button->setTitleLabelForState(nullptr, State::NORMAL);
    button->setBackgroundSpriteForState(nullptr, State::NORMAL);
    EXPECT_EQ(button->getTitleForState(State::DISABLED), "");
    EXPECT_EQ(button->getTitleColorForState(State::DISABLED), ge::Color3B::WHITE);
    EXPECT_EQ(button->getTitleLabelForState(State::DISABLED), nullptr);
    EXPECT_EQ(button->getBackgroundSpriteForState(State::DISABLED), nullptr);
    EXPECT_EQ(button->getTitleLabel(), nullptr);
    EXPECT_EQ(button->getContentSize(), Size::ZERO);
}

TEST_F(ControlButtonTest, adjustedBackgroundIsTheLabelPlusItsMargins) {
    // An empty label measures 0 x 0: the background is the margins alone.
    ControlButton* empty = ControlButton::create();
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->getBackgroundSprite(), nullptr);
    EXPECT_TRUE(empty->doesAdjustBackgroundImage());
    // The default margins are 8 at each side and 2 above and below: 0 + 2 * 8 = 16 wide and 0 + 2
    // * 2 = 4 high.
    EXPECT_EQ(empty->getBackgroundSprite()->getContentSize(), Size(16, 4));
    EXPECT_EQ(empty->getContentSize(), Size(16, 4));

    ge::Label* title = label("Play");
    ControlButton* button = ControlButton::create(title, background("bg.png"));
    // The size of rendered text depends on the font in use, so it is measured here and the
    // expected values are built from it.
    const Size titleSize = title->getBoundingBox().size;
    ASSERT_GT(titleSize.width, 0);
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(titleSize.width + 16, titleSize.height + 4));
    EXPECT_EQ(button->getContentSize(), Size(titleSize.width + 16, titleSize.height + 4));
    // Both sit in the middle of the button.
    EXPECT_EQ(title->getPosition(), Vec2((titleSize.width + 16) / 2, (titleSize.height + 4) / 2));

    button->setMargins(1, 3);
    EXPECT_EQ(button->getHorizontalOrigin(), 1);
    EXPECT_EQ(button->getVerticalMargin(), 3);
    // The margins count on both sides: 2 * 1 = 2 is added to the width and 2 * 3 = 6 to the
    // height. The new layout applies without a further call.
    EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(titleSize.width + 2, titleSize.height + 6));
}

// A preferred size is handed to the backgrounds of all states, including the one not shown, and
// turns off the fitting to the label. Setting zero goes back to label plus margins.
TEST_F(ControlButtonTest, preferredSizeSizesEveryBackgroundAndZeroTurnsAdjustmentBackOn) {
    ge::Label* title = label("Play");
    ge::ui::Scale9Sprite* normal = background("bg.png");
    ge::ui::Scale9Sprite* pressed = background("bg2.png");
    ControlButton* button = ControlButton::create(title, normal);
    button->setBackgroundSpriteForState(pressed, State::HIGHLIGHTED);

    button->setPreferredSize(Size(120, 50));
    EXPECT_FALSE(button->doesAdjustBackgroundImage());
    EXPECT_EQ(normal->getPreferredSize(), Size(120, 50));
    EXPECT_EQ(pressed->getPreferredSize(), Size(120, 50));
    EXPECT_EQ(normal->getContentSize(), Size(120, 50));
    EXPECT_EQ(button->getContentSize(), Size(120, 50));
    // A background set later takes the preferred size too.
    ge::ui::Scale9Sprite* disabled = background("bg3.png");
    // The button remembers its preferred size, so a background added afterwards need not be sized
    // by the caller.
    button->setBackgroundSpriteForState(disabled, State::DISABLED);
    EXPECT_EQ(disabled->getPreferredSize(), Size(120, 50));

    button->setPreferredSize(Size::ZERO);
    EXPECT_TRUE(button->doesAdjustBackgroundImage());
    const Size titleSize = title->getBoundingBox().size;
    EXPECT_EQ(normal->getContentSize(), Size(titleSize.width + 16, titleSize.height + 4));
}

TEST_F(ControlButtonTest, withoutAdjustmentAnUnsetPreferredSideTakesTheTitles) {
    ge::Label* title = label("Play");
    ge::ui::Scale9Sprite* bg = background("bg.png");
    ControlButton* button = ControlButton::create(title, bg);
    // The size is set on the sprite itself, because the button's own setter would write it to the
    // backgrounds of all states. A width of 0 means unset and takes the title's width without
    // margins, while the height of 40 is kept.
    bg->setPreferredSize(Size(0, 40));
    button->setAdjustBackgroundImage(false);
    EXPECT_EQ(bg->getContentSize(), Size(title->getBoundingBox().size.width, 40));
}

// The zoom is a timed action, so the scale is sampled twice: after two frames it lies between 1
// and 1.1, and after four more the action is over and the scale is exactly the ratio.
TEST_F(ControlButtonTest, pressZoomsToTheRatioAndReleaseBack) {
    ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
    EXPECT_TRUE(button->getZoomOnTouchDown());
    EXPECT_FLOAT_EQ(button->getScaleRatio(), 1.1f);

    press(200, 200);
    EXPECT_TRUE(button->isPushed());
    // The number is too large for int32_t; the cast keeps its 32 bits, which read as -859111423.
    EXPECT_NE(button->getActionByTag(static_cast<int32_t>(3435855873u)), nullptr);
    tick(2);
    EXPECT_GT(button->getScale(), 1.0f);
    EXPECT_LT(button->getScale(), 1.1f);
    tick(4);  // past 0.05 s
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    // A finished action is removed, so none is found under the tag.
    EXPECT_EQ(button->getActionByTag(ControlButton::kZoomActionTag), nullptr);

    lift(200, 200);
    EXPECT_FALSE(button->isPushed());
    tick(6);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(ControlButtonTest, selectedOrDisabledButtonZoomsToOne) {
    struct Case {
        const char* what;
        bool selected;
        bool enabled;
        bool zoom;
        float scale;
    };
    // The ratio is 1.5 in each row, and just the plain button reaches it. Being selected, being
    // disabled or having the zoom switched off each leave the scale at 1.
    const Case cases[] = {
        {"plain", false, true, true, 1.5f},
        {"selected", true, true, true, 1.0f},
        {"disabled", false, false, true, 1.0f},
        {"zoom off", false, true, false, 1.0f},
    };
    for (const Case& c : cases) {
        ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
        button->setScaleRatio(1.5f);
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        button->setZoomOnTouchDown(c.zoom);
        // The setters above may have touched the scale, so each row starts again from 1.
        button->setScale(1.0f);
        button->setHighlighted(true);
        // Highlighting sets the state even on the disabled button; what the other flags hold back
        // is the zoom.
        EXPECT_EQ(button->getState(), State::HIGHLIGHTED) << c.what;
        tick(6);
        EXPECT_FLOAT_EQ(button->getScale(), c.scale) << c.what;
        // All rows use the same position, so the button is taken away before the next is placed.
        button->removeFromParent();
    }
}

TEST_F(ControlButtonTest, touchLeavingAndComingBackSendsTheDragEvents) {
    ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
    getest::ControlEventLog log;
    log.listenTo(button);
    // The right edge lies half a width from the centre, so a full width away is outside whatever
    // the text measures.
    const float far = 200 + button->getContentSize().width;

    press(200, 200);
    move(far, 200);
    move(far + 5, 200);
    move(far + 10, 200);
    move(201, 200);
    move(202, 200);
    move(203, 200);
    lift(203, 200);
    // One event per touch step: the press gives 1, the first move outside 16, the next two 4 each,
    // the move back in 8, the two inside 2 each, and the release inside 32. Crossing the edge has
    // its own event, sent in place of the ordinary drag event and not along with it.
    EXPECT_EQ(log.events, (std::vector<int>{1, 16, 4, 4, 8, 2, 2, 32}));
    EXPECT_EQ(button->getState(), State::NORMAL);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlButtonTest, releaseOutsideAndCancelAndRefusedTouches) {
    ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
    getest::ControlEventLog log;
    log.listenTo(button);
    const float far = 200 + button->getContentSize().width;

    press(200, 200);
    lift(far, 200);
    press(200, 200);
    cancel(200, 200);
    // Each press gives 1; the release outside then gives 64 and the cancelled touch 128.
    EXPECT_EQ(log.events, (std::vector<int>{1, 64, 1, 128}));

    // Clearing the log lets the final check cover just the touches that must be refused: one
    // outside, one while disabled and one while hidden.
    log.events.clear();
    press(far, 200);  // outside
    lift(far, 200);
    button->setEnabled(false);
    press(200, 200);
    lift(200, 200);
    // Enabled again first, so that being hidden is the sole reason for refusing the last touch.
    button->setEnabled(true);
    button->setVisible(false);
    press(200, 200);
    lift(200, 200);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ControlButtonTest, selectedButtonOnlyUnhighlightsOnMove) {
    ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
    getest::ControlEventLog log;
    log.listenTo(button);
    press(200, 200);
    // Selecting between press and move keeps the touch running. The move then drops the highlight
    // without sending a drag event, so the log holds just the press.
    button->setSelected(true);
    move(201, 200);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(log.events, (std::vector<int>{1}));
}

TEST_F(ControlButtonTest, scriptedButtonReportsEachEventToTheEngine) {
    getest::InstalledEngine engine(1);
    ControlButton* button = placed(ControlButton::create(label("Play"), background("bg.png")));
    press(200, 200);
    lift(200, 200);
    std::vector<int> masks;
    for (const auto& e : engine->events) {
        // The engine may record other kinds of event as well; those are not counted here.
        if (e.type != ge::kControlEvent) continue;
        EXPECT_EQ(e.nativeObject, button);
        masks.push_back(e.value);
    }
    EXPECT_EQ(masks, (std::vector<int>{1, 32}));
    // The button leaves the scene and the pool is emptied while the script engine is still
    // installed, since the engine object goes at the end of this scope.
    button->removeFromParent();
    getest::clearPool();
}

TEST_F(ControlButtonTest, stateTablesOwnTheirNodesAndReplaceTheChild) {
    ge::Label* first = label("A");
    ControlButton* button = placed(ControlButton::create(first, background("bg.png")));
    const auto before = button->getChildrenCount();
    // The same label again: it survives being taken out and put back.
    button->setTitleLabelForState(first, State::NORMAL);
    // Emptying the pool drops pending autoreleases; a label with one reference too few would be
    // destroyed here, before the checks.
    getest::clearPool();
    EXPECT_EQ(button->getChildrenCount(), before);
    EXPECT_EQ(first->getParent(), button);
    EXPECT_EQ(button->getTitleLabelForState(State::NORMAL), first);

    ge::Label* second = label("B");
    // The extra reference keeps the label alive after the button lets go, so that its parent and
    // count can still be read.
    first->retain();
    button->setTitleLabelForState(second, State::NORMAL);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), button);
    EXPECT_EQ(second->getLocalZOrder(), 1);
    EXPECT_EQ(button->getTitleLabel(), second);
    // The table, the current-label field and the child list all let go of it.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();

    // The button, or a node above it, as its own label is refused: colour updates would loop.
    ge::Node* holder = ge::Node::create();
    // Leaving the scene would drop the last reference, the pool having been emptied above, so the
    // button is held while it moves to the new parent.
    button->retain();
    button->removeFromParent();
    holder->addChild(button);
    button->release();
    // The first candidate is the button itself, the second its parent. After each refusal the
    // previous label must still be in place.
    for (ge::Node* loop : {static_cast<ge::Node*>(button), holder}) {
        button->setTitleLabelForState(loop, State::NORMAL);
        EXPECT_EQ(button->getTitleLabelForState(State::NORMAL), second);
    }
    // A colour change walks down to the label, so this call returning with the right colour shows
    // that no loop was built.
    button->setColor(ge::Color3B(1, 2, 3));
    EXPECT_EQ(second->getColor(), ge::Color3B(1, 2, 3));
}

// The highlighted nodes are hidden while the button is in its normal state, yet they must take the
// colour and opacity now; otherwise the look would jump on the first press.
TEST_F(ControlButtonTest, colourAndOpacityReachEveryStatesNodes) {
    ge::Label* normal = label("A");
    ge::Label* high = label("B");
    ge::ui::Scale9Sprite* highBg = background("bg2.png");
    ControlButton* button = ControlButton::create(normal, background("bg.png"));
    button->setTitleLabelForState(high, State::HIGHLIGHTED);
    button->setBackgroundSpriteForState(highBg, State::HIGHLIGHTED);
    button->setOpacity(90);
    button->setColor(ge::Color3B(1, 2, 3));
    EXPECT_FALSE(high->isVisible());
    EXPECT_EQ(high->getOpacity(), 90);
    EXPECT_EQ(highBg->getOpacity(), 90);
    EXPECT_EQ(high->getColor(), ge::Color3B(1, 2, 3));
    EXPECT_EQ(highBg->getColor(), ge::Color3B(1, 2, 3));
}

TEST_F(ControlButtonTest, fontQueriesOnLabelsAndOtherNodes) {
    ControlButton* button = ControlButton::create("Play", "Helvetica", 18);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleTTFForState(State::NORMAL), "Helvetica");
    // HIGHLIGHTED has no label here, so the size is that of the NORMAL one.
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(State::HIGHLIGHTED), 18.0f);
    button->setTitleTTFSizeForState(25, State::NORMAL);
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(State::NORMAL), 25.0f);

    // Naming a font for a state without its own label makes a new one. It takes the current title
    // "Play" but not the size of the NORMAL label, which is 25 by now; it starts at 12.
    button->setTitleTTFForState("Arial", State::HIGHLIGHTED);
    auto* made = dynamic_cast<ge::Label*>(button->getTitleLabelForState(State::HIGHLIGHTED));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getString(), "Play");
    EXPECT_EQ(made->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(made->getSystemFontSize(), 12.0f);

    // A bitmap font that cannot be read leaves the label as it was.
    ge::Node* kept = button->getTitleLabelForState(State::NORMAL);
    // The capture keeps the log of the failed load out of the test output; its text is not
    // checked.
    getest::captureStderr([&] { button->setTitleBMFontForState(dir / "missing.fnt", State::NORMAL); });
    EXPECT_EQ(button->getTitleLabelForState(State::NORMAL), kept);

    // A plain node as the label: no text, no font.
    ControlButton* plain = ControlButton::create(ge::Sprite::create(writePng("icon.png", 8, 8)), background("bg.png"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTitleForState(State::NORMAL), "");
    EXPECT_EQ(plain->getTitleTTFForState(State::NORMAL), "");
    EXPECT_EQ(plain->getTitleTTFSizeForState(State::NORMAL), 0.0f);
    EXPECT_EQ(plain->getTitleBMFontForState(State::NORMAL), "");
    // Sized from the 8 x 8 node plus the margins.
    EXPECT_EQ(plain->getContentSize(), Size(24, 12));
}

TEST_F(ControlButtonTest, nullLabelIsRefusedWithALogLine) {
    // The pointer starts at a non-null value that is never dereferenced, so finding null
    // afterwards proves that create() ran and returned it.
    ControlButton* made = reinterpret_cast<ControlButton*>(1);
    const std::string out = getest::captureStderr([&] { made = ControlButton::create(nullptr, background("bg.png")); });
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(out.find("ControlButton: a title label is required"), std::string::npos) << out;
}

} // namespace
