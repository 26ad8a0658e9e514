// Menu items that load what they show, on a real GL context: system-font items and their
// process-wide defaults, image items from files and frames, character-map items.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "2d/labels/LabelAtlas.h"
#include "2d/menus/MenuItem.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "engine/2d/labels/LabelTestSupport.h"

namespace {

using ge::MenuItemAtlasFont;
using ge::MenuItemFont;
using ge::MenuItemImage;
using ge::Size;

// Both tests that touch the font defaults rely on this fixture: the values live for the whole
// process, so they are read before a test body runs and written back after it. The first test
// below expects the starting values and would depend on test order if a change leaked out of
// another test.
class MenuItemResourceTest : public labeltest::LabelGLTest {
protected:
    void SetUp() override {
        labeltest::LabelGLTest::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be asked
        // for here before the rest of the set-up goes on.
        if (HasFatalFailure()) return;
        savedSize = MenuItemFont::getFontSize();
        savedName = MenuItemFont::getFontName();
    }
    void TearDown() override {
        MenuItemFont::setFontSize(savedSize);
        MenuItemFont::setFontName(savedName);
        labeltest::LabelGLTest::TearDown();
    }
    int savedSize = 0;
    std::string savedName;
};

TEST_F(MenuItemResourceTest, fontItemsTakeTheDefaultsOfTheirMakingTime) {
    // These are the values before anything in the test has changed them; the checks on the older
    // item further down depend on them.
    EXPECT_EQ(MenuItemFont::getFontSize(), 32);
    EXPECT_EQ(MenuItemFont::getFontName(), "Marker Felt");
    MenuItemFont* older = MenuItemFont::create("Sign in");
    ASSERT_NE(older, nullptr);
    MenuItemFont::setFontSize(20);
    MenuItemFont::setFontName("Plain Face");
    MenuItemFont* newer = MenuItemFont::create("Sign in");
    ASSERT_NE(newer, nullptr);

    // Changing the defaults reaches the item made afterwards and leaves the older one with 32 and
    // its first name, so an item keeps its own copy of both.
    EXPECT_EQ(newer->getFontSizeObj(), 20);
    EXPECT_EQ(newer->getFontNameObj(), "Plain Face");
    EXPECT_EQ(older->getFontSizeObj(), 32);
    EXPECT_EQ(older->getFontNameObj(), "Marker Felt");
    auto* label = dynamic_cast<ge::Label*>(newer->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Sign in");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 20.0f);
    EXPECT_EQ(label->getSystemFontName(), "Plain Face");
    // The item takes its size from its label; the width check rules out that both are merely
    // empty.
    EXPECT_EQ(newer->getContentSize(), label->getContentSize());
    EXPECT_GT(newer->getContentSize().width, 0.0f);

    // A larger size gives a larger item.
    const Size small = older->getContentSize();
    // The setter must also bring the item's content size up to date, or its touch area would stay
    // that of the 32 size.
    older->setFontSizeObj(64);
    EXPECT_EQ(older->getFontSizeObj(), 64);
    EXPECT_GT(older->getContentSize().height, small.height);
    older->setFontNameObj("Other Face");
    EXPECT_EQ(static_cast<ge::Label*>(older->getLabel())->getSystemFontName(), "Other Face");
}

TEST_F(MenuItemResourceTest, imageItemsMakeSpritesOfTheFilesThatLoad) {
    writePng("up.png", 30, 12);
    writePng("down.png", 32, 14);
    // The file missing.png is never written, so this one call covers two loads that work and one
    // that fails.
    MenuItemImage* item = MenuItemImage::create(dir / "up.png", dir / "down.png", dir / "missing.png");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getDisabledImage(), nullptr) << "a file that does not load gives no image";
    // The size comes from the normal image, 30 x 12, although the selected one is larger at 32 x
    // 14.
    EXPECT_EQ(item->getContentSize(), Size(30, 12));
    EXPECT_EQ(item->getSelectedImage()->getContentSize(), Size(32, 14));

    MenuItemImage* none = MenuItemImage::create();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getNormalImage(), nullptr);
    EXPECT_EQ(none->getContentSize(), Size::ZERO);
    // A normal image that fails to load still gives an item, of zero size, which is why the result
    // can be used here without a null check.
    EXPECT_EQ(MenuItemImage::create(dir / "missing.png", "")->getContentSize(), Size::ZERO);

    // Frames replace the images; a null frame is ignored.
    ge::Sprite* sheet = ge::Sprite::create(dir / "down.png");
    ASSERT_NE(sheet, nullptr);
    // The 8 x 6 frame is cut from the 32 x 14 texture, and the item takes the size of the frame,
    // not of the texture.
    none->setNormalSpriteFrame(ge::SpriteFrame::createWithTexture(sheet->getTexture(), ge::Rect(0, 0, 8, 6)));
    EXPECT_EQ(none->getContentSize(), Size(8, 6));
    // The disabled frame of 4 x 4 must not change the item's size; the last check still finds 8 x
    // 6.
    none->setDisabledSpriteFrame(ge::SpriteFrame::createWithTexture(sheet->getTexture(), ge::Rect(0, 0, 4, 4)));
    ASSERT_NE(none->getDisabledImage(), nullptr);
    none->setNormalSpriteFrame(nullptr);
    EXPECT_EQ(none->getContentSize(), Size(8, 6));
}

TEST_F(MenuItemResourceTest, atlasFontItemShowsACharacterMapLabel) {
    writePng("digits.png", 100, 16);  // ten cells of 10 x 16 from '0'
    int taps = 0;
    MenuItemAtlasFont* item =
        MenuItemAtlasFont::create("123", dir / "digits.png", 10, 16, '0', [&](ge::Ref*) { ++taps; });
    ASSERT_NE(item, nullptr);
    auto* atlas = dynamic_cast<ge::LabelAtlas*>(item->getLabel());
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getString(), "123");
    EXPECT_EQ(atlas->getStartCharMap(), '0');
    // The size follows the text: three characters of 10 give 30 x 16, and the five set below give
    // 50 x 16 in the same label object.
    EXPECT_EQ(item->getContentSize(), Size(30, 16));
    item->setString("45678");
    EXPECT_EQ(atlas->getString(), "45678");
    EXPECT_EQ(item->getContentSize(), Size(50, 16));
    item->activate();
    EXPECT_EQ(taps, 1);

    // Unlike an image item, a character-map item is not made at all when its file fails to load or
    // its cell width is zero; create then returns null.
    EXPECT_EQ(MenuItemAtlasFont::create("1", dir / "missing.png", 10, 16, '0'), nullptr);
    EXPECT_EQ(MenuItemAtlasFont::create("1", dir / "digits.png", 0, 16, '0'), nullptr);
}

} // namespace
