// The colour picker's sheet in the build's resource tree: the extension control finds it where
// the client's resource root puts it, builds its panel and pickers from it, and reads hues off
// the drawn ring where the ring shows them.
#include <gtest/gtest.h>

#include <string>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/FileUtils.h"
#include "client/support/HeadlessGL.h"
#include "engine/platform/host/HostFixture.h"
#include "extensions/controls/ControlColourPicker.h"
#include "extensions/controls/ControlHuePicker.h"
#include "extensions/controls/ControlSaturationBrightnessPicker.h"
#include "platform/Image.h"
#include "support/TestPaths.h"

namespace {

using ge::extension::ControlColourPicker;

// Fixture for tests that draw on the real picker sheet. SetUp starts headless GL, then points the
// file utilities at the build's resource root, since the picker looks its sheet up by that root.
// TearDown puts the earlier root back, so tests that run later in the same process see the one
// they expect.
class ColourPickerArt : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(gl.Start());
        ge::FileUtils* files = ge::FileUtils::getInstance();
        savedRoot = files->getDefaultResourceRootPath();
        files->setDefaultResourceRootPath(resources());
        // A lookup remembered under the previous root would otherwise answer for the new one;
        // TearDown purges again for the same reason.
        files->purgeCachedEntries();
    }
    void TearDown() override {
        ge::FileUtils::getInstance()->setDefaultResourceRootPath(savedRoot);
        ge::FileUtils::getInstance()->purgeCachedEntries();
        gl.Stop();
        HostFixture::TearDown();
    }
    static std::string resources() { return ge::test::binaryDir() + "/client/Resources/"; }

    clienttest::HeadlessGL gl;
    std::string savedRoot;
};

TEST_F(ColourPickerArt, pickerIsBuiltFromTheShippedSheet) {
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr) << "run the build first (target plaza_resources)";
    EXPECT_EQ(picker->getContentSize(), ge::Size(196, 176));
    ASSERT_NE(picker->getHuePicker(), nullptr);
    ASSERT_NE(picker->getcolourPicker(), nullptr);
    EXPECT_EQ(picker->getHuePicker()->getBackground()->getContentSize(), ge::Size(160, 160));
    EXPECT_EQ(picker->getcolourPicker()->getBackground()->getContentSize(), ge::Size(120, 120));
}

TEST_F(ColourPickerArt, theRingShowsTheHueTheSliderStandsFor) {
    ControlColourPicker* picker = ControlColourPicker::create();
    ASSERT_NE(picker, nullptr);
    ge::Sprite* ring = picker->getHuePicker()->getBackground();
    // The frame's place inside the whole sheet, needed because the pixels are read from the sheet
    // image and not from the ring alone.
    const ge::Rect frame = ring->getSpriteFrame()->getRectInPixels();
    ge::Image sheet;
    ASSERT_TRUE(sheet.initWithImageFile(resources() + "extensions/GEControlColourPickerSpriteSheet.png"));
    const struct Case {
        ge::Color3B colour;
    } cases[] = {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{255, 255, 0}}, {{0, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b));
        // Setting the colour moves the hue slider, whose position then says where on the ring to
        // look.
        picker->setColor(c.colour);
        // The slider's place on the ring, in the ring picture's pixels (rows downwards).
        const ge::Vec2 at = picker->getHuePicker()->getSlider()->getPosition() - ring->getPosition();
        const int x = static_cast<int>(frame.origin.x + at.x);
        // Node positions count upwards and image rows downwards, so the height is flipped: in the
        // 160-pixel ring a slider at 150 lies on row 10 of the frame.
        const int y = static_cast<int>(frame.origin.y + frame.size.height - at.y);
        // Four bytes per pixel, row after row. The row is widened to size_t before it is
        // multiplied.
        const unsigned char* px = sheet.getData() + (static_cast<size_t>(y) * sheet.getWidth() + x) * 4;
        EXPECT_EQ(px[3], 255);
        // A tolerance of 40 allows for shading and rounding to whole pixels: for pure red, the red
        // channel must be at least 215 and the other two at most 40.
        EXPECT_NEAR(px[0], c.colour.r, 40);
        EXPECT_NEAR(px[1], c.colour.g, 40);
        EXPECT_NEAR(px[2], c.colour.b, 40);
    }
}

} // namespace
