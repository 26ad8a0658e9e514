// ge::extension::ControlColourPicker: the panel and its two pickers from the sprite sheet, and the
// HSV colour kept between them. Main thread only.
#include "extensions/controls/ControlColourPicker.h"

#include <new>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Create.h"
#include "base/Log.h"
#include "extensions/controls/ControlHuePicker.h"
#include "extensions/controls/ControlSaturationBrightnessPicker.h"

namespace ge {
namespace extension {

namespace {
const char* const kColourPickerSheet = "extensions/GEControlColourPickerSpriteSheet.plist";
const char* const kColourPickerTexture = "extensions/GEControlColourPickerSpriteSheet.png";
constexpr ssize_t kColourPickerBatchCapacity = 29;
} // namespace

ControlColourPicker* ControlColourPicker::create() {
    return createAutoreleased(new (std::nothrow) ControlColourPicker());
}

// Defaulted here rather than in the header, which only forward-declares the types held by the
// RefPtr members; this file includes their full definitions.
ControlColourPicker::~ControlColourPicker() = default;

bool ControlColourPicker::init() {
    if (!Control::init()) return false;

    // Must come before any sprite is made: the panel and both pickers look their frames up by
    // name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kColourPickerSheet);
    SpriteBatchNode* batch = SpriteBatchNode::create(kColourPickerTexture, kColourPickerBatchCapacity);
    if (!batch) {
        logWarning("ControlColourPicker: no sprite sheet '%s'", kColourPickerTexture);
        return false;
    }
    // The batch is the target for the panel and both pickers' sprites, so it joins the tree ahead
    // of the pickers.
    addChild(batch);

    hsv = HsvColor{0.0, 0.0, 0.0};

    setBackground(ControlUtility::addSpriteToTarget("menuColourPanelBackground.png", batch, Vec2::ZERO,
                                                    Vec2::ANCHOR_MIDDLE));
    if (!background) {
        logWarning("ControlColourPicker: the sprite sheet has no 'menuColourPanelBackground.png'");
        return false;
    }
    const Size panel = background->getContentSize();
    // The panel is anchored at its middle, so half its size is taken off to find the lower left
    // corner. A 100 x 80 panel at the origin has its corner at (-50, -40), which puts the hue
    // picker at (-42, -32).
    const Vec2 corner = background->getPosition() - Vec2(panel.width / 2, panel.height / 2);

    // This picker holds a reference on each for its whole life, beside the child list's.
    setHuePicker(ControlHuePicker::create(batch, corner + Vec2(8, 8)));
    setcolourPicker(ControlSaturationBrightnessPicker::create(batch, corner + Vec2(28, 28)));
    if (!huePicker || !colourPicker) {
        logWarning("ControlColourPicker: the pickers' sprite frames are missing from the sheet");
        return false;
    }

    huePicker->addTargetWithActionForControlEvents(
        this, GE_CONTROL_SELECTOR(ControlColourPicker::hueSliderValueChanged), EventType::VALUE_CHANGED);
    colourPicker->addTargetWithActionForControlEvents(
        this, GE_CONTROL_SELECTOR(ControlColourPicker::colourSliderValueChanged), EventType::VALUE_CHANGED);

    updateControlPicker();
    addChild(huePicker);
    addChild(colourPicker);
    setContentSize(background->getContentSize());
    return true;
}

// [SECTION] Parts

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker) {
    // Swaps the held reference only. The child list and the VALUE_CHANGED target are set up once,
    // in init, and don't follow a later change of picker.
    if (picker != colourPicker) colourPicker = picker;
}

void ControlColourPicker::setHuePicker(ControlHuePicker* picker) {
    if (picker != huePicker) huePicker = picker;
}

void ControlColourPicker::setBackground(Sprite* sprite) {
    if (sprite != background) background = sprite;
}

void ControlColourPicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // The pickers take the touches themselves, so each must be switched along with the panel. The
    // null checks allow a call before init has made them.
    if (huePicker) huePicker->setEnabled(enabled);
    if (colourPicker) colourPicker->setEnabled(enabled);
}

bool ControlColourPicker::onTouchBegan(Touch*, Event*) { return false; }

// [SECTION] Colour

void ControlColourPicker::setColor(const Color3B& colorValue) {
    // The base class keeps the exact colour given, with no round trip through HSV.
    Control::setColor(colorValue);
    RgbaColor rgba;
    // Channels go from 0..255 to 0..1 for the conversion, so 51 becomes 0.2.
    rgba.r = colorValue.r / 255.0f;
    rgba.g = colorValue.g / 255.0f;
    rgba.b = colorValue.b / 255.0f;
    rgba.a = 1.0;
    hsv = ControlUtility::hsvFromRgb(rgba);
    updateControlPicker();
}

void ControlColourPicker::showHsv() {
    const RgbaColor rgb = ControlUtility::rgbFromHsv(hsv);
    // Calls the base setter on purpose: this class's own setColor would derive hsv again from the
    // rounded bytes and move the pickers in the middle of a drag. The casts truncate, so 0.5 gives
    // 127.
    Control::setColor(Color3B(static_cast<uint8_t>(rgb.r * 255.0), static_cast<uint8_t>(rgb.g * 255.0),
                              static_cast<uint8_t>(rgb.b * 255.0)));
}

void ControlColourPicker::updateControlPicker() {
    if (!huePicker || !colourPicker) return;
    // Setting the hue sends no VALUE_CHANGED, so this doesn't come back through
    // hueSliderValueChanged.
    huePicker->setHue(static_cast<float>(hsv.h));
    colourPicker->tintWithHsv(hsv);
    colourPicker->moveSliderToHsv(hsv);
}

// Used after a hue drag, which leaves saturation and brightness alone: the second picker is tinted
// again but its slider stays put.
void ControlColourPicker::updateHueAndControlPicker() {
    if (!huePicker || !colourPicker) return;
    huePicker->setHue(static_cast<float>(hsv.h));
    colourPicker->tintWithHsv(hsv);
}

void ControlColourPicker::hueSliderValueChanged(Ref*, Control::EventType) {
    if (!huePicker) return;
    hsv.h = huePicker->getHue();
    showHsv();
    // Listeners run with hsv and the node colour already updated, but before the pickers are. If
    // one calls setColor, the update below uses the hsv it left.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    updateHueAndControlPicker();
}

void ControlColourPicker::colourSliderValueChanged(Ref* sender, Control::EventType) {
    // A sender of another type, or null, is ignored and no event goes out.
    auto* picker = dynamic_cast<ControlSaturationBrightnessPicker*>(sender);
    if (!picker) return;
    // The hue is kept, so the hue picker needs no update here.
    hsv.s = picker->getSaturation();
    hsv.v = picker->getBrightness();
    showHsv();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

} // namespace extension
} // namespace ge
