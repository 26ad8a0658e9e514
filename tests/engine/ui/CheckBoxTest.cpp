// Check box: defaults and factory name, taps that toggle and tell the three listeners in order,
// silent setSelected, touches ending outside, the looks per state, image loading with its
// repeat guard, renderer fitting and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "math/Mat4.h"
#include "engine/renderer/GLTestSupport.h"
#include "engine/ui/WidgetTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/UICheckBox.h"

namespace {

using Code = ge::EventTouch::EventCode;
using ge::Size;
using ge::Vec2;
using ge::ui::CheckBox;
using ge::ui::CheckBoxEventType;

// Notes what its member function hears, as the older listener form calls it.
class SelectorTarget : public ge::Ref {
public:
    // Records the number of the event type, which the tests below show to be 0 for selected and 1
    // for unselected. The list must be set before the first event, since it is used unchecked.
    void onSelectedStateEvent(ge::Ref*, CheckBoxEventType type) {
        heard->push_back("selector:" + std::to_string(static_cast<int>(type)));
    }
    // Borrowed from the test, which owns the list and must outlive the calls.
    std::vector<std::string>* heard = nullptr;
};

// Which of the five renderers show, in renderer order: box, pressed box, cross, disabled box,
// disabled cross.
std::string shown(CheckBox* box) {
    std::string out;
    // The order is part of the result: "10100" is the normal box with its cross, "00011" the
    // disabled box with the disabled cross.
    for (ge::Sprite* s : {box->getBackGroundBoxRenderer(), box->getBackGroundSelectedBoxRenderer(),
                          box->getFrontCrossRenderer(), box->getBackGroundBoxDisabledRenderer(),
                          box->getFrontCrossDisabledRenderer()}) {
        out += s->isVisible() ? '1' : '0';
    }
    return out;
}

// Every listener writes into the same list, so a test can check the order between them as well as
// what each one heard.
class CheckBoxTouchTest : public getest::WidgetSceneTestBase {
protected:
    void SetUp() override {
        WidgetSceneTestBase::SetUp();
        target.heard = &heard;
    }
    // A 40 x 40 box at (100, 100) that hears everything.
    CheckBox* makeBox() {
        CheckBox* box = place(CheckBox::create(), scene, 100, 100, 40, 40);
        box->setName("box");
        // The listeners are registered as callback, editor, selector and click, yet the click is
        // heard first. The order therefore comes from the check box and not from the registration.
        box->addEventListener([this](ge::Ref*, CheckBoxEventType type) {
            heard.push_back("callback:" + std::to_string(static_cast<int>(type)));
        });
        box->addGESEventListener([this](ge::Ref*, int type) { heard.push_back("editor:" + std::to_string(type)); });
        box->addEventListenerCheckBox(&target, checkboxselectedeventselector(SelectorTarget::onSelectedStateEvent));
        box->addClickEventListener([this](ge::Ref*) { heard.push_back("click"); });
        return box;
    }
    // Both events are at the same point with no move between them, so the touch ends where it
    // began.
    void tap(float x, float y) {
        finger(Code::kBegan, x, y);
        finger(Code::kEnded, x, y);
    }
    SelectorTarget target;
};

// Covers the state before any image is loaded: all five renderers exist already, and only the
// normal box is visible.
TEST_F(CheckBoxTouchTest, newBoxIsUnselectedTouchableAndMadeByClassName) {
    CheckBox* box = CheckBox::create();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDescription(), "CheckBox");
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_EQ(shown(box), "10000");
    // The renderers are protected children, in the order they are drawn, and their z order of -1
    // keeps them below children added with the default order.
    ASSERT_EQ(box->getProtectedChildren().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(box->getProtectedChildren().at(i)->getLocalZOrder(), -1);
        EXPECT_EQ(box->getProtectedChildren().at(i)->getTag(), -1);
    }
    EXPECT_EQ(box->getProtectedChildren().at(0), box->getBackGroundBoxRenderer());
    EXPECT_EQ(box->getVirtualRenderer(), box->getBackGroundBoxRenderer());

    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("CheckBox");
    ASSERT_NE(dynamic_cast<CheckBox*>(made), nullptr);
    EXPECT_FALSE(static_cast<CheckBox*>(made)->isSelected());
}

TEST_F(CheckBoxTouchTest, tapTogglesAndTellsEachListenerOnceInOrder) {
    CheckBox* box = makeBox();
    // The box spans 100 to 140 both ways, so this is its centre.
    tap(120, 120);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(shown(box), "10100");
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "callback:0", "editor:0", "selector:0"}));

    heard.clear();
    // One point inside two of the edges, so the whole area takes taps and not just the middle.
    tap(101, 139);
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(shown(box), "10000");
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "callback:1", "editor:1", "selector:1"}));
}

TEST_F(CheckBoxTouchTest, aSelectorTargetThatIsGoneIsNotCalled) {
    CheckBox* box = makeBox();
    // Made with new, so it has one reference, which the release() below gives up. The box does not
    // keep its target alive; it has to notice that the target is gone and skip the call, while the
    // other listeners are still told.
    auto* gone = new SelectorTarget();
    gone->heard = &heard;
    // Takes the place of the target set in makeBox, which is why no selector entry at all is
    // expected.
    box->addEventListenerCheckBox(gone, checkboxselectedeventselector(SelectorTarget::onSelectedStateEvent));
    gone->release();
    tap(120, 120);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "callback:0", "editor:0"}));
}

TEST_F(CheckBoxTouchTest, setSelectedIsSilentAndAnEndOutsideDoesNotToggle) {
    CheckBox* box = makeBox();
    // Changes the looks just as a tap does, but no listener hears of it, so code may set the state
    // without setting off its own handlers.
    box->setSelected(true);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(shown(box), "10100");
    box->setSelected(false);
    EXPECT_EQ(shown(box), "10000");
    EXPECT_TRUE(heard.empty());

    finger(Code::kBegan, 120, 120);
    EXPECT_EQ(shown(box), "01000") << "pressed look";
    // (300, 300) is far outside the 100 to 140 of the box. The touch ends there as a cancel: no
    // toggle, no click, and the normal look returns.
    finger(Code::kMoved, 300, 300);
    finger(Code::kEnded, 300, 300);
    EXPECT_FALSE(box->isSelected());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(shown(box), "10000");
}

TEST_F(CheckBoxTouchTest, looksFollowThePressStateAndTheSelection) {
    struct Case {
        bool selected;
        int state;  // 0 normal, 1 pressed, 2 dimmed
        const char* expected;
    };
    const Case cases[] = {
        {false, 0, "10000"}, {true, 0, "10100"}, {false, 1, "01000"},
        {true, 1, "01100"},  {false, 2, "00010"}, {true, 2, "00011"},
    };
    // Each case uses a fresh box, so no state is left over from the one before.
    for (const Case& c : cases) {
        CheckBox* box = CheckBox::create();
        box->setSelected(c.selected);
        if (c.state == 1) box->setHighlighted(true);
        if (c.state == 2) box->setBright(false);
        EXPECT_EQ(shown(box), c.expected) << "selected " << c.selected << " state " << c.state;
    }

    // Changed while dimmed, the disabled cross follows the state.
    CheckBox* box = CheckBox::create();
    box->setSelected(true);
    box->setBright(false);
    // Only the disabled cross may disappear here, taking the looks from "00011" to "00010"; the
    // box stays dimmed.
    box->setSelected(false);
    EXPECT_EQ(shown(box), "00010");
    // The selection changed while dimmed must hold afterwards, so the normal box comes back
    // without its cross.
    box->setBright(true);
    EXPECT_EQ(shown(box), "10000");
}

TEST_F(CheckBoxTouchTest, cloneKeepsStateAndListeners) {
    CheckBox* box = makeBox();
    // Selected before cloning, so the copy starts selected and the tap on it below reports 1,
    // unselected.
    box->setSelected(true);
    auto* copy = dynamic_cast<CheckBox*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(shown(copy), "10100");
    copy->setName("copy");
    // A clone has no parent, so it must join the scene before it can be touched.
    scene->addChild(copy);
    copy->setPosition(Vec2(300, 100));
    // Hits the copy, which spans 300 to 340 across. The listeners of the model hear it, but only
    // the copy changes its state.
    tap(320, 120);
    EXPECT_FALSE(copy->isSelected());
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(heard, (std::vector<std::string>{"click", "callback:1", "editor:1", "selector:1"}));
}

// [SECTION] Images, on a real context

// Runs the fitting that a visit runs before drawing.
class FittingCheckBox : public CheckBox {
public:
    static FittingCheckBox* create() {
        auto* box = new FittingCheckBox();
        box->init();
        // Leaves the box to the autorelease pool, as the create functions of the widgets do, so
        // tests need not release it.
        box->autorelease();
        return box;
    }
    // Makes the fitting callable from a test, which can then check scales and positions without
    // drawing.
    void fit() { adaptRenderers(); }
};

// The three images have different sizes, 4 x 2, 6 x 6 and 2 x 2, so the content size of a renderer
// tells which one it holds.
class CheckBoxImageTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gatherGPUInfo();  // texture limits from this context
        ASSERT_TRUE(writeImage("box.png", 4, 2));
        ASSERT_TRUE(writeImage("other.png", 6, 6));
        ASSERT_TRUE(writeImage("cross.png", 2, 2));
    }
    void TearDown() override {
        // Both caches outlive a test. The frames go first because they hold on to their textures,
        // and both go before the base fixture is torn down.
        ge::SpriteFrameCache::getInstance()->removeSpriteFrames();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        GLTest::TearDown();
    }
    bool writeImage(const std::string& name, int w, int h) {
        // Four bytes a pixel, all 200; the color does not matter, as these tests look only at
        // sizes.
        getest::Bytes rgba(static_cast<size_t>(w * h * 4), 200);
        const getest::Bytes png = getest::makeRgbaPng(w, h, rgba);
        return ge_test::writeFile(dir / name, std::string(png.begin(), png.end()));
    }
    // Full paths are used because this fixture adds no search path.
    std::string path(const std::string& name) const { return dir / name; }
    ge_test::TempDir dir;
};

TEST_F(CheckBoxImageTest, reloadingTheSameImageChangesNothing) {
    CheckBox* box = CheckBox::create();
    box->loadTextureBackGround(path("box.png"));
    EXPECT_EQ(box->getContentSize(), Size(4, 2)) << "a box ignoring its size takes the image's";
    // Something else put into the renderer behind the box's back shows whether a reload ran.
    box->getBackGroundBoxRenderer()->setTexture(path("other.png"));
    box->loadTextureBackGround(path("box.png"));
    // A reload would have brought back 4 x 2, so the 6 x 6 shows that the second call stopped at
    // the guard.
    EXPECT_EQ(box->getBackGroundBoxRenderer()->getContentSize(), Size(6, 6));
    EXPECT_EQ(box->getContentSize(), Size(4, 2));
    box->loadTextureBackGround("");
    EXPECT_EQ(box->getBackGroundBoxRenderer()->getContentSize(), Size(6, 6));

    // The same name of another kind is a new load: a sprite frame of that name.
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(path("cross.png"));
    ASSERT_NE(texture, nullptr);
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(
        ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, 2, 2)), path("box.png"));
    // Only the type differs from the last load, and that is enough to pass the guard: the renderer
    // and the widget both go to the 2 x 2 of the frame.
    box->loadTextureBackGround(path("box.png"), ge::ui::Widget::TextureResType::PLIST);
    EXPECT_EQ(box->getBackGroundBoxRenderer()->getContentSize(), Size(2, 2));
    EXPECT_EQ(box->getContentSize(), Size(2, 2));
}

TEST_F(CheckBoxImageTest, constructorFormLoadsAllFiveAndOnlyTheBoxSizesTheWidget) {
    CheckBox* box = CheckBox::create(path("box.png"), path("other.png"), path("cross.png"), path("other.png"),
                                     path("cross.png"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSelected());
    // The 6 x 6 pressed box is larger, yet the widget keeps the 4 x 2 of the normal box.
    EXPECT_EQ(box->getContentSize(), Size(4, 2));
    EXPECT_EQ(box->getBackGroundSelectedBoxRenderer()->getContentSize(), Size(6, 6));
    EXPECT_EQ(box->getFrontCrossRenderer()->getContentSize(), Size(2, 2));
    EXPECT_EQ(box->getFrontCrossDisabledRenderer()->getContentSize(), Size(2, 2));
}

TEST_F(CheckBoxImageTest, renderersAreFittedToTheSizeBeforeDrawing) {
    FittingCheckBox* box = FittingCheckBox::create();
    box->loadTextureBackGround(path("box.png"));
    box->loadTextureFrontCross(path("cross.png"));
    // Switched off first, so that the size set next is kept and not replaced by the image's.
    box->ignoreContentAdaptWithSize(false);
    box->setContentSize(Size(20, 10));
    box->fit();

    ge::Sprite* bg = box->getBackGroundBoxRenderer();
    // Each renderer is fitted by its own image: the 4 x 2 box by 20 / 4 and 10 / 2, both 5, and
    // the 2 x 2 cross by 20 / 2 = 10 and 10 / 2 = 5, so the cross is stretched unevenly.
    EXPECT_FLOAT_EQ(bg->getScaleX(), 5.0f);
    EXPECT_FLOAT_EQ(bg->getScaleY(), 5.0f);
    EXPECT_EQ(bg->getPosition(), Vec2(10, 5));
    ge::Sprite* cross = box->getFrontCrossRenderer();
    EXPECT_FLOAT_EQ(cross->getScaleX(), 10.0f);
    EXPECT_FLOAT_EQ(cross->getScaleY(), 5.0f);
    // Without an image a renderer keeps scale 1 and stays where it was.
    ge::Sprite* empty = box->getBackGroundBoxDisabledRenderer();
    EXPECT_FLOAT_EQ(empty->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(empty->getScaleY(), 1.0f);
    EXPECT_EQ(empty->getPosition(), Vec2::ZERO);

    // Ignoring its size again: every renderer unscaled and centred, empty ones too.
    box->ignoreContentAdaptWithSize(true);
    // The size has gone back to the 4 x 2 of the box image, so the centre is now (2, 1).
    box->fit();
    EXPECT_EQ(box->getContentSize(), Size(4, 2));
    EXPECT_FLOAT_EQ(bg->getScaleX(), 1.0f);
    EXPECT_EQ(bg->getPosition(), Vec2(2, 1));
    EXPECT_EQ(empty->getPosition(), Vec2(2, 1));
}

} // namespace
