// Button on a real Mesa context with PNG images written by the test: the pressed looks (zoom,
// gray tint, image swap with the zoom action), cap insets against the image, reloads, lazy
// fitting, nine-slice against content adaptation, the title font records and cloning.
#include <gtest/gtest.h>

#include <string>

#include "2d/actions/ActionManager.h"
#include "2d/labels/Label.h"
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
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "ui/UIButton.h"
#include "ui/UIScale9Sprite.h"

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::Button;
using ge::ui::Scale9Sprite;

// Rects compare through equals; shown on failure.
::testing::AssertionResult sameRect(const ge::Rect& a, const ge::Rect& b) {
    // Callers wrap this in EXPECT_TRUE, so the text built in the failure branch is what gtest
    // prints, with all four numbers of both rects.
    if (a.equals(b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", "
                                         << a.size.height << ") is not (" << b.origin.x << ", " << b.origin.y << ", "
                                         << b.size.width << ", " << b.size.height << ")";
}

// An absolute path to an installed font file. The two tests that use it need the font at exactly
// this place.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives each test a director that draws into a real GL context, and four opaque white images in a
// temporary directory on the search path. A button can so name its image by file name alone. Only
// wide.png differs in size, 60 x 20 against 40 x 20, which lets a test tell from a measured size
// which image was used.
class ButtonTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is looked up
        // here before the director and GL are used. TearDown still runs after this early return.
        if (HasFatalFailure()) return;
        // Reads the texture limits from this context, so it comes before the first image is
        // loaded.
        gatherGPUInfo();
        view = getest::FakeGLView::create(kSize, kSize);
        // The design size equals the view size, so one design unit is one pixel and pixel(8, 8)
        // can be compared with a button laid out in units.
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
        renderer = ge::Director::getInstance()->getRenderer();
        files = ge::FileUtils::getInstance();
        // FileUtils is shared by the whole process, so the paths are kept here and put back in
        // TearDown.
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(dir.path(), true);
        writePng("normal.png", 40, 20, 255);
        writePng("pressed.png", 40, 20, 255);
        writePng("disabled.png", 40, 20, 255);
        writePng("wide.png", 60, 20, 255);
    }
    void TearDown() override {
        // Still null when SetUp returned early, in which case there are no paths to restore.
        if (files) {
            files->setSearchPaths(savedSearchPaths);
            // The next test writes the same file names into a directory of its own, so lookups
            // remembered from this one must not outlive it.
            files->purgeCachedEntries();
        }
        // The order matters: clearing the pool releases the buttons, which no parent holds, then
        // the caches drop their frames and textures, and the base fixture is torn down last.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    // Every byte gets the value, alpha included, so 255 makes an opaque white image; 40 x 20 takes
    // 3200 bytes. The ASSERT leaves only this helper, but a fatal failure during SetUp keeps gtest
    // from running the test body.
    void writePng(const std::string& name, int w, int h, unsigned char value) {
        const getest::Bytes png =
            getest::makeRgbaPng(w, h, getest::Bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, value));
        ASSERT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
    }
    // Runs the lazy fitting the way a frame does.
    void visit(ge::Node* node) { node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty); }
    // Moves the actions on by dt seconds without drawing a frame, so a test can stop at a chosen
    // point of an animation.
    void stepActions(float dt) { ge::Director::getInstance()->getActionManager()->update(dt); }

    static void expectScale(ge::Node* node, float sx, float sy, const std::string& what) {
        EXPECT_FLOAT_EQ(node->getScaleX(), sx) << what;
        EXPECT_FLOAT_EQ(node->getScaleY(), sy) << what;
    }

    getest::FakeGLView* view = nullptr;
    ge::Renderer* renderer = nullptr;
    ge::FileUtils* files = nullptr;
    std::vector<std::string> savedSearchPaths;
    ge_test::TempDir dir;
};

// Without a pressed image there is nothing to swap to, so the normal image stays on show and takes
// the zoom itself, together with the title. The default zoom scale is 0.1, hence 1 + 0.1 = 1.1.
TEST_F(ButtonTest, plainButtonGrowsByTheZoomScaleAtOnceWhilePressed) {
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    button->setTitleText("OK");
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "the size follows the normal image";
    // The fitting is lazy, so the positions are checked only after a visit. Both renderers then
    // sit at the centre of 40 x 20, which is (20, 10).
    visit(button);
    Scale9Sprite* normal = button->getRendererNormal();
    EXPECT_EQ(normal->getPosition(), Vec2(20, 10));
    EXPECT_EQ(button->getTitleRenderer()->getPosition(), Vec2(20, 10));

    button->setHighlighted(true);
    expectScale(normal, 1.1f, 1.1f, "image while pressed");
    expectScale(button->getTitleRenderer(), 1.1f, 1.1f, "title while pressed");
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(normal->getNumberOfRunningActions(), 0) << "no animation without a pressed image";
    // The virtual renderer goes by the button's state, not by what is on show: it is the pressed
    // renderer although that one has no image.
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererClicked());

    button->setHighlighted(false);
    expectScale(normal, 1.0f, 1.0f, "image released");
    expectScale(button->getTitleRenderer(), 1.0f, 1.0f, "title released");
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
    EXPECT_EQ(button->getVirtualRenderer(), normal);

    // A custom size fits the plain image by scaling; the zoom adds to the fit.
    button->ignoreContentAdaptWithSize(false);
    // The new size reaches the image at the next visit: 80 / 40 = 2 across and 60 / 20 = 3 up.
    button->setContentSize(Size(80, 60));
    visit(button);
    expectScale(normal, 2.0f, 3.0f, "fitted image");
    // The zoom is a term, not a factor: 2 + 0.5 = 2.5 and 3 + 0.5 = 3.5, where multiplying by 1.5
    // would give 3 and 4.5.
    button->setZoomScale(0.5f);
    button->setHighlighted(true);
    expectScale(normal, 2.5f, 3.5f, "fitted image while pressed");
    expectScale(button->getTitleRenderer(), 2.5f, 3.5f, "title follows the fit");
}

TEST_F(ButtonTest, nineSliceButtonTurnsGrayWhilePressedAndDrawsSo) {
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    // Nine-slice goes on before the size is set, because it switches content adaptation off. With
    // adaptation on, the button would follow its 40 x 20 image instead of keeping 16 x 16.
    button->setScale9Enabled(true);
    button->setContentSize(Size(16, 16));
    // Puts the lower left corner at the origin, so the button covers pixels 0 to 15 both ways and
    // (8, 8) lies well inside.
    button->setAnchorPoint(Vec2::ZERO);
    visit(button);
    Scale9Sprite* normal = button->getRendererNormal();
    EXPECT_EQ(normal->getPreferredSize(), Size(16, 16)) << "nine-slice stretches to the size";
    expectScale(normal, 1.0f, 1.0f, "nine-slice is never scaled");

    button->setHighlighted(true);
    // Nine-slice shows the press by color, since its scale has to stay 1 for the preferred size to
    // hold.
    EXPECT_EQ(normal->getColor(), ge::Color3B(166, 166, 166));
    expectScale(normal, 1.0f, 1.0f, "no zoom when nine-slice");
    // Clearing first makes sure the pixel read below comes from this frame. The visit queues the
    // draw commands and render() carries them out.
    glClear(GL_COLOR_BUFFER_BIT);
    visit(button);
    renderer->render();
    const auto pressedPixel = pixel(8, 8);
    // The image is white, so the pixel shows the tint itself; the 2 leaves room for rounding.
    EXPECT_NEAR(pressedPixel[0], 166, 2);
    EXPECT_NEAR(pressedPixel[1], 166, 2);

    button->setHighlighted(false);
    EXPECT_EQ(normal->getColor(), ge::Color3B::WHITE);
    glClear(GL_COLOR_BUFFER_BIT);
    visit(button);
    renderer->render();
    EXPECT_NEAR(pixel(8, 8)[0], 255, 2);
}

TEST_F(ButtonTest, pressedImageWithThePressedActionZoomsOverTheTwentiethOfASecond) {
    Button* button = Button::create("normal.png", "pressed.png");
    ASSERT_NE(button, nullptr);
    // The zoom of a pressed image has to be switched on; the next test shows that otherwise the
    // images are only swapped.
    button->setPressedActionEnabled(true);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(80, 40));  // fit 2 x 2
    // The button is in no scene that would enter it, so onEnter is called by hand, with onExit to
    // match at the end.
    button->onEnter();
    visit(button);
    Scale9Sprite* normal = button->getRendererNormal();
    Scale9Sprite* pressed = button->getRendererClicked();
    expectScale(pressed, 2.0f, 2.0f, "pressed image fitted");

    // The image being hidden jumps to its zoomed scale, 2 + 0.1 = 2.1, while the one being shown
    // is animated there from its fit of 2.
    button->setHighlighted(true);
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_FALSE(button->getRendererDisabled()->isVisible());
    expectScale(normal, 2.1f, 2.1f, "the normal image is set at once");
    expectScale(pressed, 2.0f, 2.0f, "the pressed image starts where it was");
    EXPECT_EQ(pressed->getNumberOfRunningActions(), 1);
    // A zero step lets the new action begin, so the 0.025 s after it ends halfway through the 0.05
    // s zoom, strictly between 2.0 and 2.1.
    stepActions(0.0f);
    stepActions(0.025f);
    EXPECT_GT(pressed->getScaleX(), 2.0f);
    EXPECT_LT(pressed->getScaleX(), 2.1f);
    // 0.025 + 0.03 = 0.055 s is past the 0.05 s, so the action has reached its end value exactly.
    stepActions(0.03f);
    expectScale(pressed, 2.1f, 2.1f, "zoomed to pressed fit + zoom scale");
    expectScale(button->getTitleRenderer(), 2.1f, 2.1f, "the title runs a copy of the zoom");

    // On release the roles change: the pressed image is hidden and reset without an action, and
    // the normal one runs from the 2.1 it was given at the press back to 2.0.
    button->setHighlighted(false);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    expectScale(pressed, 2.0f, 2.0f, "the pressed image is reset at once");
    EXPECT_EQ(normal->getNumberOfRunningActions(), 1);
    stepActions(0.0f);
    stepActions(0.06f);
    expectScale(normal, 2.0f, 2.0f, "the normal image zooms back to its fit");
    button->onExit();
}

// Goes through the states with all three images loaded: in each of them one renderer is visible
// and the other two are hidden.
TEST_F(ButtonTest, pressedImageWithoutTheActionOnlySwapsAndDisabledShowsItsOwn) {
    Button* button = Button::create("normal.png", "pressed.png", "disabled.png");
    ASSERT_NE(button, nullptr);
    visit(button);
    button->setHighlighted(true);
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    expectScale(button->getRendererClicked(), 1.0f, 1.0f, "no zoom");
    button->setHighlighted(false);

    button->setBright(false);
    EXPECT_TRUE(button->getRendererDisabled()->isVisible());
    EXPECT_FALSE(button->getRendererNormal()->isVisible());
    EXPECT_FALSE(button->getRendererClicked()->isVisible());
    EXPECT_EQ(button->getVirtualRenderer(), button->getRendererDisabled());
    button->setBright(true);
    EXPECT_TRUE(button->getRendererNormal()->isVisible());
    EXPECT_FALSE(button->getRendererDisabled()->isVisible());
    // This style selects no look at all, so callers of getVirtualRenderer must be ready for null.
    button->setBrightStyle(ge::ui::Widget::BrightStyle::NONE);
    EXPECT_EQ(button->getVirtualRenderer(), nullptr);
}

// The two directions are judged apart: insets wider than the image lose x and width, insets taller
// than it lose y and height. Only the inset size is compared, not offset plus size.
TEST_F(ButtonTest, capInsetsLargerThanTheImageLoseThatDirection) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    // Without an image the size to compare with is zero, so 4 and 5 are both too large and all
    // four numbers go.
    button->setCapInsetsNormalRenderer(Rect(2, 3, 4, 5));
    EXPECT_TRUE(sameRect(button->getCapInsetsNormalRenderer(), Rect::ZERO)) << "no image yet: dropped";
    // Zero is not larger than zero, so the offsets stay even without an image.
    button->setCapInsetsNormalRenderer(Rect(2, 3, 0, 0));
    EXPECT_TRUE(sameRect(button->getCapInsetsNormalRenderer(), Rect(2, 3, 0, 0))) << "zero-sized insets pass";

    button->loadTextureNormal("normal.png");  // 40 x 20
    // For example, Rect(5, 6, 50, 10) on the 40 x 20 image: 50 is more than 40, so x and width
    // become 0, while 10 is within 20, so y = 6 and height = 10 stay.
    struct Case {
        Rect given;
        Rect kept;
    } cases[] = {
        {Rect(5, 5, 30, 10), Rect(5, 5, 30, 10)},
        {Rect(5, 5, 40, 20), Rect(5, 5, 40, 20)},  // equal to the image still fits
        {Rect(5, 6, 50, 10), Rect(0, 6, 0, 10)},
        {Rect(5, 6, 10, 30), Rect(5, 0, 10, 0)},
        {Rect(5, 6, 41, 21), Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        button->setCapInsetsNormalRenderer(c.given);
        EXPECT_TRUE(sameRect(button->getCapInsetsNormalRenderer(), c.kept));
    }
    // Insets reach the renderer only while nine-slice is on, and are re-applied when it turns on.
    button->setCapInsetsNormalRenderer(Rect(5, 5, 30, 10));
    // The button has stored the insets by now, but a plain image must not see them.
    EXPECT_TRUE(sameRect(button->getRendererNormal()->getCapInsets(), Rect::ZERO));
    button->setScale9Enabled(true);
    EXPECT_TRUE(sameRect(button->getRendererNormal()->getCapInsets(), Rect(5, 5, 30, 10)));

    button->loadTexturePressed("wide.png");  // 60 x 20: each look measures its own image
    // One rect goes to all three looks. A width of 50 is too much for the 40 of the normal image
    // but fits the 60 of the pressed one; the disabled look has no image and loses both
    // directions.
    button->setCapInsets(Rect(1, 1, 50, 10));
    EXPECT_TRUE(sameRect(button->getCapInsetsNormalRenderer(), Rect(0, 1, 0, 10)));
    EXPECT_TRUE(sameRect(button->getCapInsetsPressedRenderer(), Rect(1, 1, 50, 10)));
    EXPECT_TRUE(sameRect(button->getCapInsetsDisabledRenderer(), Rect(0, 0, 0, 0)));
}

TEST_F(ButtonTest, reloadingTheSameNameAndTypeReinitialisesNothing) {
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    // Loading an image anew replaces the inner sprite, so an unchanged pointer proves that the
    // repeated load was skipped.
    ge::Sprite* first = button->getRendererNormal()->getSprite();
    ASSERT_NE(first, nullptr);
    button->loadTextureNormal("normal.png");
    button->loadTextureNormal("");
    EXPECT_EQ(button->getRendererNormal()->getSprite(), first);

    // The same name as a sprite frame is another image.
    ge::Texture2D* wide = ge::Director::getInstance()->getTextureCache()->addImage(dir / "wide.png");
    // Registers a 60 x 20 frame under the name already loaded from a file, so the content size
    // tells which of the two images the button took.
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(ge::SpriteFrame::createWithTexture(wide, Rect(0, 0, 60, 20)),
                                                        "normal.png");
    // The repeat guard compares name and type together, so the same name with another type is
    // loaded.
    button->loadTextureNormal("normal.png", ge::ui::Widget::TextureResType::PLIST);
    // The old sprite may have been released by now, so only its address is compared.
    EXPECT_NE(button->getRendererNormal()->getSprite(), first);
    EXPECT_EQ(button->getContentSize(), Size(60, 20));
}

// An image that failed to load measures zero, and fitting 50 x 30 to it would divide by zero. The
// scale has to stay at 1 instead.
TEST_F(ButtonTest, anImageThatDoesNotLoadNeverDividesTheFit) {
    Button* button = Button::create("missing.png", "missing-too.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size::ZERO);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(50, 30));
    visit(button);
    expectScale(button->getRendererNormal(), 1.0f, 1.0f, "normal");
    expectScale(button->getRendererClicked(), 1.0f, 1.0f, "pressed");
    // The zoom is left out as well: the scale stays 1.0 rather than becoming 1.1.
    button->setHighlighted(true);
    expectScale(button->getRendererClicked(), 1.0f, 1.0f, "pressed while pressed");
}

TEST_F(ButtonTest, nineSliceKeepsItsSizeAgainstContentAdaptation) {
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    // Turning nine-slice on switches adaptation off by itself, because the size then comes from
    // the caller and not from the image.
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->setContentSize(Size(100, 50));
    // The request is refused while nine-slice is on: neither the flag nor the size changes.
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(button->getContentSize(), Size(100, 50));

    // Off again: the adaptation remembered from before nine-slice comes back.
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    // With adaptation back the size follows the image again, so the 100 x 50 set above is gone.
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
}

// The button keeps a font name and size of its own beside those of its label. They start out
// different, Thonburi at 10 against Helvetica at 12, and the label takes over the stored ones only
// once a font setter runs.
TEST_F(ButtonTest, titleFontRecordsAreNotWhatANewTitleDraws) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    ge::Label* title = button->getTitleRenderer();
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 10.0f);
    EXPECT_EQ(button->getTitleFontName(), "Thonburi");
    EXPECT_EQ(title->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 12.0f);
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Cloning hands the stored name and size to the copy through the setters, so the copy's label
    // differs from that of its model.
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTitleRenderer()->getSystemFontName(), "Thonburi");
    EXPECT_FLOAT_EQ(copy->getTitleRenderer()->getSystemFontSize(), 10.0f);
    EXPECT_EQ(title->getSystemFontName(), "Helvetica") << "the model is untouched";

    // A name that is no font file is taken as a system font.
    button->setTitleFontName("No Such Face");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(title->getSystemFontName(), "No Such Face");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 10.0f) << "the stored size is applied";

    // The two sizes part here: the stored one is cut to 14, while the system font label gets the
    // full 14.7.
    button->setTitleFontSize(14.7f);
    EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14.0f) << "kept in whole points";
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 14.7f);
}

TEST_F(ButtonTest, titleFontNameOfAFileSwitchesToTrueTypeAndBack) {
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    button->setTitleText("Play");
    // Set before the font name, so that the switch to TrueType has a stored size of 18 to pick up.
    button->setTitleFontSize(18);
    button->setTitleFontName(kDejaVu);
    ge::Label* title = button->getTitleRenderer();
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::TTF);
    EXPECT_EQ(title->getTTFConfig().fontFilePath, kDejaVu);
    EXPECT_EQ(title->getTTFConfig().fontSize, 18);
    EXPECT_EQ(button->getTitleFontName(), kDejaVu);
    EXPECT_EQ(button->getContentSize(), title->getContentSize()) << "an imageless button takes its title's size";

    // Unlike the system font, the TrueType config takes the cut size, 24.
    button->setTitleFontSize(24.9f);
    EXPECT_EQ(title->getTTFConfig().fontSize, 24);
    EXPECT_EQ(button->getContentSize(), title->getContentSize());

    // Going back to a system font applies the stored 24, not the 24.9 once asked for.
    button->setTitleFontName("Plain Face");
    EXPECT_EQ(button->getTitleFontType(), Button::FontType::SYSTEM);
    EXPECT_EQ(title->getSystemFontName(), "Plain Face");
    EXPECT_FLOAT_EQ(title->getSystemFontSize(), 24.0f);
}

TEST_F(ButtonTest, cloneCarriesImagesInsetsTitleAndPressedSettings) {
    // The pressed image has another width than the normal one, so its original size in the copy
    // shows that each look was carried over separately.
    Button* button = Button::create("normal.png", "wide.png");
    ASSERT_NE(button, nullptr);
    button->setScale9Enabled(true);
    // 30 x 10 fits both loaded images, so neither drops a direction.
    button->setCapInsets(Rect(2, 2, 30, 10));
    button->setTitleText("Go");
    button->setTitleColor(ge::Color3B(10, 20, 30));
    button->setPressedActionEnabled(true);
    button->setZoomScale(0.3f);
    button->setContentSize(Size(90, 30));

    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, button);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_TRUE(sameRect(copy->getCapInsetsNormalRenderer(), Rect(2, 2, 30, 10)));
    // Checked in the renderer too, since insets arrive there only if the copy has nine-slice on.
    EXPECT_TRUE(sameRect(copy->getRendererNormal()->getCapInsets(), Rect(2, 2, 30, 10)));
    EXPECT_EQ(copy->getRendererClicked()->getOriginalSize(), Size(60, 20));
    EXPECT_EQ(copy->getTitleText(), "Go");
    EXPECT_EQ(copy->getTitleColor(), ge::Color3B(10, 20, 30));
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
    EXPECT_EQ(copy->getContentSize(), Size(90, 30));
    EXPECT_EQ(copy->getDescription(), "Button");
}

TEST_F(ButtonTest, normalSizeIsTheLargerOfTitleAndImage) {
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalSize(), Size(40, 20));
    button->setTitleFontName(kDejaVu);
    button->setTitleFontSize(40);
    button->setTitleText("Wide title text");
    const Size title = button->getTitleRenderer()->getContentSize();
    // Makes sure the title is larger both ways; otherwise the expected size could not be the
    // title's alone.
    ASSERT_GT(title.width, 40.0f);
    ASSERT_GT(title.height, 20.0f);
    EXPECT_EQ(button->getNormalSize(), title);
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "a loaded image keeps the size off the title";

    // Unify size: the larger extent becomes the content size.
    button->setUnifySizeEnabled(true);
    // Asking for adaptation with unify size on gives the button the larger extent, so it grows
    // from 40 x 20 to the title's size.
    button->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(button->getContentSize(), title);
}

TEST_F(ButtonTest, theFactoryMakesButtonsByName) {
    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("Button");
    // The factory returns a plain Ref, so the cast also proves that the right class was made; it
    // gives null for any other.
    auto* button = dynamic_cast<Button*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isTouchEnabled()) << "a button takes touches from the start";
    EXPECT_EQ(button->getDescription(), "Button");
}

} // namespace
