// ImageView on a real Mesa context: loads skipped for the name and kind already shown, the
// fitting of the renderer in normal and nine-slice mode, the ignore-size setting nine-slice mode
// holds and gives back, texture rectangles, failed images, cloning and the factory name.
#include <gtest/gtest.h>

#include <string>

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "ui/UIImageView.h"
#include "ui/UIScale9Sprite.h"

using namespace getest;

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::ImageView;
using TexType = ge::ui::Widget::TextureResType;

// Checks how an image widget keeps its inner renderer in step with the loaded picture, the
// widget's size and the nine-slice mode. Pictures come from PNG files the test writes or from
// sprite frames, and their differing sizes tell which source is on show. Scale, position and
// preferred size of the renderer are read after a visit, so the tests set properties, fit the view
// by running a frame, and only then look at the renderer.
class ImageViewTest : public GLSceneTest {
protected:
    // Registers a sprite frame of w x h under the name, cut from an image of its own.
    void frameNamed(const std::string& name, int w, int h) {
        // The picture goes to a file of its own, so a frame may be registered under the path of
        // another image without overwriting that image.
        ge::Texture2D* texture =
            ge::Director::getInstance()->getTextureCache()->addImage(writePng("sheet" + std::to_string(w) + ".png", w, h));
        ASSERT_NE(texture, nullptr);
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(texture, Rect(0, 0, static_cast<float>(w), static_cast<float>(h))), name);
    }
    // Visits the view so that it fits its renderer.
    void fit(ImageView* view) {
        // A view can be fitted several times in one test, and a node that has a parent must not be
        // added again.
        if (!view->getParent()) scene->addChild(view);
        runFrame();
    }
    static ge::Node* renderer(ImageView* view) { return view->getImageRenderer(); }
};

TEST_F(ImageViewTest, aLoadOfTheNameAndKindShownIsSkippedAndTheOtherKindReloads) {
    const std::string pic = writePng("pic.png", 20, 20);
    // The frame is registered under the file's own path, so the name is the same for both sources
    // and only the kind separates them.
    frameNamed(pic, 30, 10);
    ImageView* view = ImageView::create(pic, TexType::LOCAL);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getVirtualRendererSize(), Size(20, 20));
    EXPECT_EQ(view->getContentSize(), Size(20, 20));  // the widget takes the image's size

    // The file changes on disk: a skipped load does not see it.
    ge::Director::getInstance()->getTextureCache()->removeAllTextures();
    writePng("pic.png", 40, 40);
    struct Step {
        std::string name;
        TexType kind;
        Size expected;
    };
    // The order matters, since a step is judged against what the one before left on show. A size
    // of 20 x 20 means the first load still stands, 30 x 10 is the frame, and 40 x 40 is the
    // rewritten file.
    const Step steps[] = {
        {pic, TexType::LOCAL, Size(20, 20)},  // same name and kind: skipped
        {"", TexType::PLIST, Size(20, 20)},   // empty name: skipped
        {pic, TexType::PLIST, Size(30, 10)},  // same name, other kind: loaded
        {pic, TexType::PLIST, Size(30, 10)},
        {pic, TexType::LOCAL, Size(40, 40)},  // back to the file, which is new now
    };
    for (const Step& s : steps) {
        view->loadTexture(s.name, s.kind);
        EXPECT_EQ(view->getVirtualRendererSize(), s.expected) << s.name << " " << static_cast<int>(s.kind);
        EXPECT_EQ(view->getContentSize(), s.expected);
    }
    EXPECT_EQ(view->getTextureFile(), pic);
    EXPECT_EQ(view->getImageTexType(), TexType::LOCAL);
}

TEST_F(ImageViewTest, normalModeScalesTheImageToTheWidgetAndIgnoringKeepsScaleOne) {
    ImageView* view = ImageView::create(writePng("pic.png", 20, 20));
    // Ignoring has to be off for the widget to take a size other than the image's. Then 100 / 20
    // gives scale 5, 50 / 20 gives 2.5, and the renderer sits at the centre (50, 25).
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(100, 50));
    fit(view);
    EXPECT_FLOAT_EQ(renderer(view)->getScaleX(), 5);
    EXPECT_FLOAT_EQ(renderer(view)->getScaleY(), 2.5f);
    EXPECT_EQ(renderer(view)->getPosition(), Vec2(50, 25));

    // Ignoring again drops the 100 x 50 and returns the widget to the image's 20 x 20, so the
    // centre moves to (10, 10).
    view->ignoreContentAdaptWithSize(true);
    fit(view);
    EXPECT_EQ(view->getContentSize(), Size(20, 20));
    EXPECT_FLOAT_EQ(renderer(view)->getScaleX(), 1);
    EXPECT_FLOAT_EQ(renderer(view)->getScaleY(), 1);
    EXPECT_EQ(renderer(view)->getPosition(), Vec2(10, 10));
}

TEST_F(ImageViewTest, aFailedImageKeepsScaleOneAndIsNotRecentred) {
    ImageView* view = ImageView::create();
    view->loadTexture(dir / "missing.png");
    EXPECT_EQ(view->getVirtualRendererSize(), Size::ZERO);
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(100, 50));
    // A marker: centring would put the renderer at (50, 25). With an image size of zero there is
    // no ratio to scale by, so fitting leaves both position and scale alone.
    renderer(view)->setPosition(Vec2(7, 8));
    fit(view);
    EXPECT_FLOAT_EQ(renderer(view)->getScaleX(), 1);
    EXPECT_EQ(renderer(view)->getPosition(), Vec2(7, 8));
}

TEST_F(ImageViewTest, nineSliceModeStretchesThroughThePreferredSizeAndGivesTheIgnoreSettingBack) {
    struct Case {
        bool ignoreBefore;
        bool askedInside;  // ignoreContentAdaptWithSize while slicing
        bool ignoreAfter;
    };
    const Case cases[] = {
        {true, true, true},     // the setting from before comes back
        {false, true, false},
        {true, false, false},   // a request to stop ignoring inside nine-slice mode is kept
    };
    for (const Case& c : cases) {
        // The flags print as digits, so "10" names the case that ignored before and asked to stop
        // inside.
        SCOPED_TRACE(std::to_string(c.ignoreBefore) + std::to_string(c.askedInside));
        ImageView* view = ImageView::create(writePng("pic.png", 20, 20));
        view->setContentSize(Size(100, 50));
        view->ignoreContentAdaptWithSize(c.ignoreBefore);
        view->setScale9Enabled(true);
        EXPECT_TRUE(view->getImageRenderer()->isScale9Enabled());
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
        // The size asked for holds even where ignoring was on a moment ago, because nine-slice
        // mode forces it off.
        EXPECT_EQ(view->getContentSize(), Size(100, 50));

        view->ignoreContentAdaptWithSize(c.askedInside);
        // Asking to ignore has no effect while slicing, whichever value was passed.
        EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
        fit(view);
        // Slicing hands the widget's size to the renderer as its preferred size instead of scaling
        // it by a ratio.
        EXPECT_EQ(view->getImageRenderer()->getPreferredSize(), Size(100, 50));
        EXPECT_EQ(renderer(view)->getPosition(), Vec2(50, 25));

        view->setScale9Enabled(false);
        EXPECT_FALSE(view->getImageRenderer()->isScale9Enabled());
        // Only a request for false replaces the remembered setting. The first case gets its true
        // back, the second keeps false despite asking for true, and the third ends at false.
        EXPECT_EQ(view->isIgnoreContentAdaptWithSize(), c.ignoreAfter);
        // Takes the view out of the scene so that the next case's frame does not visit it again.
        view->removeFromParent();
    }
}

TEST_F(ImageViewTest, capInsetsAndTextureRectsReachTheRendererOnlyInTheirMode) {
    ImageView* view = ImageView::create(writePng("pic.png", 20, 20));
    const Rect insets(4, 4, 12, 12);
    // On a 20 x 20 image this leaves a border of 4 on all sides. The view stores the insets, and
    // the renderer gets them only once slicing is on.
    view->setCapInsets(insets);
    EXPECT_TRUE(view->getCapInsets().equals(insets));
    EXPECT_TRUE(view->getImageRenderer()->getCapInsets().equals(Rect::ZERO));
    view->setScale9Enabled(true);
    EXPECT_TRUE(view->getImageRenderer()->getCapInsets().equals(insets));

    ge::Sprite* source = view->getImageRenderer()->getSprite();
    ASSERT_NE(source, nullptr);
    const Rect full = source->getTextureRect();
    // Has no effect while slicing; the same call goes through below, after the mode is switched
    // off.
    view->setTextureRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(view->getImageRenderer()->getSprite()->getTextureRect().equals(full));

    view->setScale9Enabled(false);
    view->setTextureRect(Rect(0, 0, 5, 5));
    EXPECT_TRUE(view->getImageRenderer()->getSprite()->getTextureRect().equals(Rect(0, 0, 5, 5)));
}

TEST_F(ImageViewTest, cloneRegistrationAndRenderer) {
    ImageView* view = ImageView::create(writePng("pic.png", 20, 20));
    EXPECT_EQ(view->getDescription(), "ImageView");
    EXPECT_EQ(view->getVirtualRenderer(), view->getImageRenderer());
    // Below the default order of 0, so the image is drawn behind the widget's children.
    EXPECT_EQ(view->getImageRenderer()->getLocalZOrder(), -1);
    EXPECT_EQ(view->getImageRenderer()->getTag(), -1);
    EXPECT_FALSE(view->getImageRenderer()->isScale9Enabled());
    view->setScale9Enabled(true);
    view->setCapInsets(Rect(2, 2, 16, 16));

    auto* copy = dynamic_cast<ImageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getTextureFile(), view->getTextureFile());
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(20, 20));
    EXPECT_TRUE(copy->getImageRenderer()->getCapInsets().equals(Rect(2, 2, 16, 16)));

    // The factory answers a plain Ref, so the cast is what proves that the name is registered for
    // this class.
    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("ImageView");
    ASSERT_NE(dynamic_cast<ImageView*>(made), nullptr);
    EXPECT_EQ(static_cast<ImageView*>(made)->getImageTexType(), TexType::LOCAL);
}

} // namespace
