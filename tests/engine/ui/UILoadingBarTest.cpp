// Loading bar on a real Mesa context: the clamp of the percentage, the cut of the texture
// rectangle in normal mode and the preferred width in nine-slice mode, the mirrored right-hand
// direction, the first fitting, reloading, cloning and the factory name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/ObjectFactory.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/UILoadingBar.h"
#include "ui/UIScale9Sprite.h"

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::LoadingBar;
using TexType = ge::ui::Widget::TextureResType;

// Every test starts with bar.png, 200 x 20 pixels, in a temporary search path, and with
// bar_frame.png registered as a 100 x 10 frame at (40, 4) of that same image. On the full image
// one percent is two points wide, on the frame it is one point.
class LoadingBarTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here. On this early return files stays null, which TearDown checks for.
        if (HasFatalFailure()) return;
        ge::Director::getInstance()->setOpenGLView(getest::FakeGLView::create(960, 640));
        files = ge::FileUtils::getInstance();
        // Saved before the temporary directory is added, so that TearDown can put back the exact
        // former list.
        savedPaths = files->getSearchPaths();
        files->addSearchPath(dir.path(), true);
        const getest::Bytes png = getest::makeRgbaPng(200, 20, getest::Bytes(200 * 20 * 4, 180));
        ASSERT_TRUE(ge_test::writeFile(dir / "bar.png", std::string(png.begin(), png.end())));
        // A frame cut out of a larger sheet, so that its origin is not (0, 0).
        ge::Texture2D* sheet = ge::Director::getInstance()->getTextureCache()->addImage(dir / "bar.png");
        ASSERT_NE(sheet, nullptr);
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(sheet, Rect(40, 4, 100, 10)), "bar_frame.png");
    }
    void TearDown() override {
        if (files) {
            files->setSearchPaths(savedPaths);
            files->purgeCachedEntries();
        }
        // Both caches are emptied so that the next test cannot pick up a frame or a texture of the
        // same name left by this one.
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    // Gives the sprite whose texture rectangle carries the cut in normal mode. It is null until an
    // image is loaded.
    static ge::Sprite* source(LoadingBar* bar) { return bar->getBarRenderer()->getSprite(); }

    ge_test::TempDir dir;
    ge::FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
};

TEST_F(LoadingBarTest, percentIsClampedAndANewBarIsFull) {
    LoadingBar* bar = LoadingBar::create();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    EXPECT_EQ(bar->getDirection(), LoadingBar::LEFT);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    ASSERT_NE(bar->getBarRenderer(), nullptr);
    EXPECT_EQ(bar->getBarRenderer()->getLocalZOrder(), -1);
    EXPECT_EQ(bar->getBarRenderer()->getTag(), -1);
    EXPECT_EQ(bar->getBarRenderer()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_FALSE(bar->getBarRenderer()->isScale9Enabled());
    // Not a number keeps the percent it had.
    const std::pair<float, float> table[] = {{150, 100},      {-5, 0},       {42.5f, 42.5f}, {NAN, 42.5f}, {100, 100},
                                             {INFINITY, 100}, {-INFINITY, 0}, {0, 0}};
    // The rows run in order on one bar and depend on each other: NAN expects 42.5 only because the
    // row before it stored that value.
    for (const auto& row : table) {
        bar->setPercent(row.first);
        EXPECT_FLOAT_EQ(bar->getPercent(), row.second) << row.first;
    }
    // Without an image nothing is cut: the renderer has no source sprite and no length.
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 0);
    EXPECT_EQ(source(bar), nullptr);
}

TEST_F(LoadingBarTest, normalModeCutsTheTextureRectangleFromItsOrigin) {
    LoadingBar* bar = LoadingBar::create("bar.png", 100);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(source(bar), nullptr);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 200);
    EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.width, 200);   // 100 cuts nothing

    // The value goes up, down to zero and up to full again. Each cut has to be taken from the full
    // 200 points, not from the width left by the cut before: 25 gives 50, 60 gives 120, and 100
    // after 0 gives 200 again.
    for (float p : {25.0f, 60.0f, 0.0f, 100.0f}) {
        bar->setPercent(p);
        // A NaN that got through would turn the width into NaN and fail the comparison below.
        bar->setPercent(NAN);
        EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.width, 200 * p / 100) << p;
        EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.height, 20) << p;
        EXPECT_FLOAT_EQ(source(bar)->getTextureRect().origin.x, 0) << p;
    }

    // The frame is 100 wide, so 30 percent leaves a width of 30. The origin must stay at the
    // frame's own x of 40 in the sheet, since a cut that started from 0 would show a neighbouring
    // part.
    LoadingBar* framed = LoadingBar::create();
    framed->loadTexture("bar_frame.png", TexType::PLIST);
    framed->setPercent(30);
    ASSERT_NE(source(framed), nullptr);
    const Rect cut = source(framed)->getTextureRect();
    EXPECT_FLOAT_EQ(cut.origin.x, 40);
    EXPECT_FLOAT_EQ(cut.size.width, 30);
    EXPECT_EQ(framed->getRenderBarTexType(), TexType::PLIST);
}

TEST_F(LoadingBarTest, beforeItHasALengthTheValueIsOnlyStored) {
    LoadingBar* bar = LoadingBar::create();
    bar->setPercent(40);   // no image yet: stored only
    bar->loadTexture("bar.png");
    // Fitting gives the length but cuts nothing in normal mode...
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 200);
    EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.width, 200);
    // ...until the next change of the value.
    bar->setPercent(40);
    // 40 is already the stored value, so this call is no change and the width stays at 200 rather
    // than going to 80.
    EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.width, 200);
    // A different value does cut: 200 * 50 / 100 = 100.
    bar->setPercent(50);
    EXPECT_FLOAT_EQ(source(bar)->getTextureRect().size.width, 100);
}

TEST_F(LoadingBarTest, rightMirrorsTheImageAndAnchorsItAtTheFarEnd) {
    // At 0 percent the scale checked below has to come from the whole 200 x 20 image, because a
    // cut width of zero could not be divided by.
    LoadingBar* bar = LoadingBar::create("bar.png", 0);
    // Switched off so that the bar takes the 300 x 30 set next instead of the size of its image.
    bar->ignoreContentAdaptWithSize(false);
    bar->setContentSize(Size(300, 30));
    bar->setDirection(LoadingBar::RIGHT);
    bar->visit();   // fits the renderer for the new size
    ge::ui::Scale9Sprite* renderer = bar->getBarRenderer();
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 300);
    EXPECT_EQ(renderer->getAnchorPoint(), Vec2(1, 0.5f));
    // The far end is x = 300 and the middle of the height is 30 / 2 = 15. With the anchor at (1,
    // 0.5) the image grows from there to the left.
    EXPECT_EQ(renderer->getPosition(), Vec2(300, 15));
    EXPECT_TRUE(source(bar)->isFlippedX());
    // 300 / 200 and 30 / 20 are both 1.5. The mirroring sits in the sprite's flip flag, so the
    // scale stays positive.
    EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(renderer->getScaleY(), 1.5f);

    // No visit follows, so the change of direction itself has to move the anchor, the position and
    // the flip.
    bar->setDirection(LoadingBar::LEFT);
    EXPECT_EQ(renderer->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(renderer->getPosition(), Vec2(0, 15));
    EXPECT_FALSE(source(bar)->isFlippedX());

    // Other values are stored and place nothing.
    bar->setDirection(7);
    EXPECT_EQ(bar->getDirection(), 7);
    EXPECT_EQ(renderer->getAnchorPoint(), Vec2(0, 0.5f));
}

TEST_F(LoadingBarTest, reloadingTheSameImageReappliesDirectionInsetsAndFitting) {
    LoadingBar* bar = LoadingBar::create("bar.png", 50);
    bar->setDirection(LoadingBar::RIGHT);
    bar->setCapInsets(Rect(2, 2, 4, 4));
    bar->loadTexture("bar.png");
    EXPECT_EQ(bar->getTextureFile(), "bar.png");
    ASSERT_NE(source(bar), nullptr);
    EXPECT_TRUE(source(bar)->isFlippedX());
    EXPECT_EQ(bar->getBarRenderer()->getAnchorPoint(), Vec2(1, 0.5f));
    EXPECT_TRUE(bar->getBarRenderer()->getCapInsets().equals(Rect(2, 2, 4, 4)));
    // The bar still has the size of its image, so the far end is (200, 20 / 2).
    EXPECT_EQ(bar->getBarRenderer()->getPosition(), Vec2(200, 10));
    // An empty name changes nothing.
    bar->loadTexture("");
    EXPECT_EQ(bar->getTextureFile(), "bar.png");
}

TEST_F(LoadingBarTest, nineSliceModeShrinksThePreferredWidth) {
    LoadingBar* bar = LoadingBar::create("bar.png", 100);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    // Slicing forces the ignore flag to false and remembers that it was true. The last check of
    // this test relies on that remembered value.
    bar->setScale9Enabled(true);
    EXPECT_TRUE(bar->getBarRenderer()->isScale9Enabled());
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->ignoreContentAdaptWithSize(true);   // refused while slicing
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setContentSize(Size(400, 24));
    bar->visit();
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 400);
    EXPECT_EQ(bar->getBarRenderer()->getPreferredSize(), Size(400, 24));
    bar->setPercent(25);
    // 400 * 25 / 100 = 100, and the height stays as it was.
    EXPECT_EQ(bar->getBarRenderer()->getPreferredSize(), Size(100, 24));

    bar->setScale9Enabled(false);   // back to the setting from before
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
}

TEST_F(LoadingBarTest, cloneCopiesTheBarAndTheFactoryKnowsIt) {
    LoadingBar* bar = LoadingBar::create("bar.png", 30);
    bar->setDirection(LoadingBar::RIGHT);
    // clone() returns a base type, so the cast also checks that the copy has the derived class.
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTextureFile(), "bar.png");
    EXPECT_FLOAT_EQ(copy->getPercent(), 30);
    EXPECT_EQ(copy->getDirection(), LoadingBar::RIGHT);
    // 200 * 30 / 100 = 60, so the percentage has been applied to the copy's own image and not
    // merely stored.
    EXPECT_FLOAT_EQ(source(copy)->getTextureRect().size.width, 60);
    EXPECT_TRUE(source(copy)->isFlippedX());

    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("LoadingBar");
    // The cast gives null both for a name that yields no object and for an object of another
    // class, so one check covers the two.
    EXPECT_NE(dynamic_cast<LoadingBar*>(made), nullptr);
}

} // namespace
