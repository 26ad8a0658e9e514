// Colour pickers: the panel and its pickers made from a sprite sheet written by the test, the
// sliders following setColor (also for a grey), hue and saturation/brightness drags turned into
// the colour and VALUE_CHANGED, the value box clamp, disabling, and a sheet without its panel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "base/FileUtils.h"
#include "engine/extensions/controls/ControlTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlColourPicker.h"
#include "extensions/controls/ControlHuePicker.h"
#include "extensions/controls/ControlSaturationBrightnessPicker.h"

namespace {

using ge::Vec2;
using ge::extension::ControlColourPicker;
using ge::extension::ControlHuePicker;
using ge::extension::ControlSaturationBrightnessPicker;

constexpr float kPickerSlack = 1e-3f;

// Frame name, size; laid out left to right, two rows, on one 512 x 512 image.
struct SheetFrame {
    const char* name;
    int width, height;
};
// A 196 x 176 panel puts both the ring (160 wide at corner + 8) and the disc (120 wide at
// corner + 28) around (-10, 0), where the hue ring's touch test is centred.
const SheetFrame kPickerFrames[] = {
    {"menuColourPanelBackground.png", 196, 176}, {"huePickerBackground.png", 160, 160},
    {"colourPickerBackground.png", 120, 120},    {"colourPickerOverlay.png", 120, 120},
    {"colourPickerShadow.png", 120, 120},        {"colourPicker.png", 16, 16},
};

// Records which control sent each event.
class SenderLog : public ge::Ref {
public:
    void heard(ge::Ref* sender, ge::extension::ControlEventType) { senders.push_back(sender); }
    void listenTo(ge::extension::Control* control) {
        control->addTargetWithActionForControlEvents(this, GE_CONTROL_SELECTOR(SenderLog::heard),
                                                     ge::extension::ControlEventType::VALUE_CHANGED);
    }
    std::vector<ge::Ref*> senders;
};

class ControlColourPickerTest : public getest::GLSceneTest {
protected:
    void SetUp() override {
        getest::GLSceneTest::SetUp();
        if (HasFatalFailure()) return;
        savedSearchPaths = ge::FileUtils::getInstance()->getSearchPaths();
        ge::FileUtils::getInstance()->addSearchPath(dir.path(), true);
        ASSERT_EQ(mkdir((dir / "extensions").c_str(), 0755), 0);
    }
    void TearDown() override {
        ge::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        getest::GLSceneTest::TearDown();
    }

    // The sheet under extensions/, without the frames named in left.
    void writeSheet(const std::vector<std::string>& left = {}) {
        std::string frames;
        int x = 0, y = 0, rowHeight = 0;
        for (const SheetFrame& f : kPickerFrames) {
            if (x + f.width > 512) x = 0, y += rowHeight, rowHeight = 0;
            bool skipped = false;
            for (const std::string& name : left) skipped = skipped || name == f.name;
            const std::string size = "{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}";
            if (!skipped) {
                frames += std::string("<key>") + f.name + "</key><dict><key>frame</key><string>{{" +
                          std::to_string(x) + "," + std::to_string(y) + "}," + size +
                          "}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                          "<key>sourceSize</key><string>" + size + "</string></dict>";
            }
            x += f.width;
            rowHeight = std::max(rowHeight, f.height);
        }
        const std::string plist =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
            "<string>GEControlColourPickerSpriteSheet.png</string></dict></dict></plist>\n";
        ASSERT_TRUE(ge_test::writeFile(dir / "extensions/GEControlColourPickerSpriteSheet.plist", plist));
        writePng("extensions/GEControlColourPickerSpriteSheet.png", 512, 512);
    }

    ControlColourPicker* placedPicker() {
        writeSheet();
        ControlColourPicker* picker = ControlColourPicker::create();
        EXPECT_NE(picker, nullptr);
        if (!picker) return nullptr;
        picker->setPosition(Vec2(480, 320));
        scene->addChild(picker);
        return picker;
    }
    // A GL point at (x, y) of the pickers' own space (the panel centred on the origin).
    Vec2 at(ControlColourPicker* picker, float x, float y) {
        return picker->getHuePicker()->convertToWorldSpace(Vec2(x, y));
    }
    void pressAt(ControlColourPicker* p, float x, float y) { const Vec2 g = at(p, x, y); press(g.x, g.y); }
    void moveAt(ControlColourPicker* p, float x, float y) { const Vec2 g = at(p, x, y); move(g.x, g.y); }
    void liftAt(ControlColourPicker* p, float x, float y) { const Vec2 g = at(p, x, y); lift(g.x, g.y); }

    // Touches reach the pickers a few ulps off, which can tip a channel by one.
    static void expectColourNear(const ge::Color3B& actual, const ge::Color3B& expected, const char* what) {
        EXPECT_NEAR(actual.r, expected.r, 1) << what;
        EXPECT_NEAR(actual.g, expected.g, 1) << what;
        EXPECT_NEAR(actual.b, expected.b, 1) << what;
    }
    static void expectAt(const ge::Sprite* sprite, float x, float y, const char* what) {
        EXPECT_NEAR(sprite->getPosition().x, x, 1e-3f) << what;
        EXPECT_NEAR(sprite->getPosition().y, y, 1e-3f) << what;
    }

    std::vector<std::string> savedSearchPaths;
};

TEST_F(ControlColourPickerTest, panelAndPickersComeFromTheSheet) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getContentSize(), ge::Size(196, 176));
    ControlHuePicker* hue = picker->getHuePicker();
    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();
    ASSERT_NE(hue, nullptr);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(hue->getParent(), picker);
    EXPECT_EQ(disc->getParent(), picker);
    EXPECT_EQ(hue->getStartPos(), Vec2(-90, -80));
    EXPECT_EQ(disc->getStartPos(), Vec2(-70, -60));
    // The sprites sit in the sheet's batch, not in the pickers.
    EXPECT_EQ(hue->getBackground()->getParent(), picker->getBackground()->getParent());
    EXPECT_EQ(disc->getSlider()->getParent(), picker->getBackground()->getParent());
    EXPECT_EQ(hue->getChildrenCount(), 0);
    EXPECT_FALSE(picker->onTouchBegan(nullptr, nullptr));
}

TEST_F(ControlColourPickerTest, setColorMovesBothSlidersAndSendsNothing) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    SenderLog log;
    log.listenTo(picker);
    log.listenTo(picker->getHuePicker());
    log.listenTo(picker->getcolourPicker());
    ControlHuePicker* hue = picker->getHuePicker();
    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();

    // Ring centre (-10, 0), slider track radius 80 - 15; value box from (-35, -25), 60 wide.
    const struct Case {
        ge::Color3B colour;
        float hue, hueX, hueY;
        ge::Color3B tint;
        float sliderX, sliderY, saturation, brightness;
    } cases[] = {
        {{255, 0, 0}, 0, -75, 0, {255, 0, 0}, -35, 35, 1, 1},
        {{0, 255, 255}, 180, 55, 0, {0, 255, 255}, -35, 35, 1, 1},
        {{0, 0, 128}, 240, 22.5f, 56.2917f, {0, 0, 255}, -35, -25 + 60 * 128 / 255.0f, 1, 128 / 255.0f},
        // A grey has no hue: its slider rests at hue 0 rather than at no position.
        {{128, 128, 128}, 0, -75, 0, {255, 0, 0}, 25, -25 + 60 * 128 / 255.0f, 1 / 60.0f, 128 / 255.0f},
    };
    for (const Case& c : cases) {
        picker->setColor(c.colour);
        EXPECT_EQ(picker->getColor(), c.colour);
        EXPECT_NEAR(hue->getHue(), c.hue, kPickerSlack) << c.hue;
        expectAt(hue->getSlider(), c.hueX, c.hueY, "hue slider");
        EXPECT_EQ(disc->getBackground()->getColor(), c.tint) << c.hue;
        expectAt(disc->getSlider(), c.sliderX, c.sliderY, "disc slider");
        EXPECT_NEAR(disc->getSaturation(), c.saturation, kPickerSlack) << c.hue;
        EXPECT_NEAR(disc->getBrightness(), c.brightness, kPickerSlack) << c.hue;
    }
    EXPECT_TRUE(log.senders.empty());
}

TEST_F(ControlColourPickerTest, hueDragSetsTheHueAndBothPickersReportIt) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    picker->setColor(ge::Color3B(255, 0, 0));
    SenderLog log;
    log.listenTo(picker);
    log.listenTo(picker->getHuePicker());
    ControlHuePicker* hue = picker->getHuePicker();

    // The ring counts between 59 and 80 points from (-10, 0), outside the disc.
    const struct Case {
        const char* name;
        float x, y;
        float hue;
        ge::Color3B colour;
    } cases[] = {
        {"right of the centre", 60, 0, 180, {0, 255, 255}},
        {"above", -10, 70, 270, {127, 0, 255}},
        {"below", -10, -70, 90, {127, 255, 0}},
        {"lower left", -60, -50, 45, {255, 191, 0}},
    };
    for (const Case& c : cases) {
        log.senders.clear();
        pressAt(picker, c.x, c.y);
        EXPECT_NEAR(hue->getHue(), c.hue, 0.01f) << c.name;
        expectColourNear(picker->getColor(), c.colour, c.name);
        // At full saturation and value the disc's tint is the colour itself.
        expectColourNear(picker->getcolourPicker()->getBackground()->getColor(), c.colour, c.name);
        // The hue picker's send runs the colour picker's handler first (it registered first),
        // which sends the colour picker's own event inside it.
        EXPECT_EQ(log.senders, (std::vector<ge::Ref*>{picker, hue})) << c.name;
        liftAt(picker, c.x, c.y);
    }

    // Off the ring: past its outer edge, and a move off the ring.
    SenderLog hueLog;
    hueLog.listenTo(hue);
    for (const Vec2& p : {Vec2(75, 0), Vec2(-10, 85)}) {
        pressAt(picker, p.x, p.y);
        liftAt(picker, p.x, p.y);
    }
    EXPECT_TRUE(hueLog.senders.empty());
    pressAt(picker, 60, 0);
    moveAt(picker, 100, 0);
    EXPECT_NEAR(hue->getHue(), 180, 0.01f);
    moveAt(picker, -10, 70);
    EXPECT_NEAR(hue->getHue(), 270, 0.01f);
    liftAt(picker, -10, 70);
    EXPECT_EQ(hueLog.senders.size(), 2u);
}

TEST_F(ControlColourPickerTest, greyStaysGreyWhenTheHueIsDragged) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    picker->setColor(ge::Color3B(128, 128, 128));
    pressAt(picker, 60, 0);
    const ge::Color3B shown = picker->getColor();
    EXPECT_EQ(shown.r, shown.g);
    EXPECT_EQ(shown.g, shown.b);
    EXPECT_NEAR(shown.r, 128, 1);
    liftAt(picker, 60, 0);
}

TEST_F(ControlColourPickerTest, discDragFollowsTheFingerInsideTheDiscWithValuesFromTheBox) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    picker->setColor(ge::Color3B(0, 0, 255));
    SenderLog log;
    log.listenTo(picker);
    log.listenTo(picker->getcolourPicker());
    ControlSaturationBrightnessPicker* disc = picker->getcolourPicker();

    // Disc centre (-10, 0), radius 60; value box x -35..24, y -25..35.
    const struct Case {
        const char* name;
        float x, y;
        float saturation, brightness;
        ge::Color3B colour;
    } cases[] = {
        {"top left of the box", -35, 35, 1, 1, {0, 0, 255}},
        {"centre of the box", -5, 5, 0.5f, 0.5f, {63, 63, 127}},
        {"right of the box", 40, 5, 1 / 60.0f, 0.5f, {125, 125, 127}},
        {"below the box", -5, -50, 0.5f, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        log.senders.clear();
        pressAt(picker, c.x, c.y);
        expectAt(disc->getSlider(), c.x, c.y, c.name);
        EXPECT_NEAR(disc->getSaturation(), c.saturation, kPickerSlack) << c.name;
        EXPECT_NEAR(disc->getBrightness(), c.brightness, kPickerSlack) << c.name;
        expectColourNear(picker->getColor(), c.colour, c.name);
        EXPECT_EQ(log.senders, (std::vector<ge::Ref*>{picker, disc})) << c.name;
        liftAt(picker, c.x, c.y);
    }

    // Outside the disc (and the ring): a press is refused and a move ignored.
    log.senders.clear();
    pressAt(picker, 70, 40);
    liftAt(picker, 70, 40);
    EXPECT_TRUE(log.senders.empty());
    pressAt(picker, -5, 5);
    moveAt(picker, 60, 60);
    expectAt(disc->getSlider(), -5, 5, "stays");
    liftAt(picker, 60, 60);

    // Placed from outside the disc, the slider goes onto the rim.
    ge::extension::HsvColor far;
    far.h = 0;
    far.s = -1;
    far.v = 2;
    disc->moveSliderToHsv(far);
    EXPECT_NEAR(disc->getSlider()->getPosition().distance(Vec2(-10, 0)), 60, 1e-3f);
}

TEST_F(ControlColourPickerTest, disabledPickersRefuseTouchesAndDimTheirSliders) {
    ControlColourPicker* picker = placedPicker();
    ASSERT_NE(picker, nullptr);
    SenderLog log;
    log.listenTo(picker);
    picker->setEnabled(false);
    EXPECT_FALSE(picker->getHuePicker()->isEnabled());
    EXPECT_FALSE(picker->getcolourPicker()->isEnabled());
    EXPECT_EQ(picker->getHuePicker()->getSlider()->getOpacity(), 128);
    EXPECT_EQ(picker->getcolourPicker()->getSlider()->getOpacity(), 128);
    for (const Vec2& p : {Vec2(60, 0), Vec2(-5, 5)}) {
        pressAt(picker, p.x, p.y);
        liftAt(picker, p.x, p.y);
    }
    EXPECT_TRUE(log.senders.empty());
    picker->setEnabled(true);
    EXPECT_EQ(picker->getHuePicker()->getSlider()->getOpacity(), 255);
    pressAt(picker, -5, 5);
    liftAt(picker, -5, 5);
    EXPECT_EQ(log.senders.size(), 1u);
}

TEST_F(ControlColourPickerTest, sheetWithoutItsPanelOrPickerFramesMakesNoPicker) {
    const struct Case {
        const char* name;
        std::vector<std::string> left;
    } cases[] = {
        {"panel", {"menuColourPanelBackground.png"}},
        {"ring", {"huePickerBackground.png"}},
        {"slider", {"colourPicker.png"}},
        {"disc shadow", {"colourPickerShadow.png"}},
    };
    for (const Case& c : cases) {
        ge::SpriteFrameCache::destroyInstance();
        writeSheet(c.left);
        EXPECT_EQ(ControlColourPicker::create(), nullptr) << c.name;
    }
    ge::SpriteFrameCache::destroyInstance();
    ge::Director::getInstance()->getTextureCache()->removeAllTextures();
    EXPECT_EQ(remove((dir / "extensions/GEControlColourPickerSpriteSheet.png").c_str()), 0);
    EXPECT_EQ(ControlColourPicker::create(), nullptr) << "no sheet image";
}

} // namespace
