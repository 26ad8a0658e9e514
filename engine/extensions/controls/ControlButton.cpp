// ge::extension::ControlButton: per-state tables, the layout around the current label, the
// zoom on highlight and the touch-to-event mapping. Main thread only.
// Sections: Creation; Flags; Per-state tables; Fields; Colour and opacity; Layout; Touches.
#include "extensions/controls/ControlButton.h"

#include <new>

#include "2d/actions/ActionTransform.h"
#include "2d/labels/Label.h"
#include "base/Log.h"
#include "base/Protocols.h"
#include "extensions/controls/ControlUtility.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace extension {

namespace {
// Draws a button from a title, colour, label and background kept per state, and turns touches into
// highlight changes and control events. Setters fill the tables and call needsLayout when the
// state they change is the current one; needsLayout picks the entries for that state, mostly
// falling back to NORMAL, and sizes the button around them. Touch handlers change the highlight
// first, which switches the state and lays out, and send their event afterwards. Layout does
// nothing until parentInited is set during initialisation.
constexpr float kControlButtonZoomDuration = 0.05f;

// The font getters return references, so their empty answer has to be a string that outlives the
// call.
const std::string& controlButtonEmptyString() {
    static const std::string empty;
    return empty;
}

// Takes over a freshly allocated button: it is deleted when init fails, otherwise autoreleased for
// the caller. Each create overload differs only in the init it passes.
template <class Init>
ControlButton* makeControlButton(ControlButton* button, Init init) {
    if (!button) return nullptr;
    if (!init(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}
} // namespace

// [SECTION] Creation

ControlButton* ControlButton::create() {
    return makeControlButton(new (std::nothrow) ControlButton(), [](ControlButton* b) { return b->init(); });
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
    return makeControlButton(new (std::nothrow) ControlButton(), [&](ControlButton* b) {
        return b->initWithLabelAndBackground(label, backgroundSprite);
    });
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return makeControlButton(new (std::nothrow) ControlButton(), [&](ControlButton* b) {
        return b->initWithTitleFontAndSize(title, fontName, fontSize);
    });
}

ControlButton* ControlButton::create(ui::Scale9Sprite* sprite) {
    return makeControlButton(new (std::nothrow) ControlButton(),
                             [&](ControlButton* b) { return b->initWithBackground(sprite); });
}

ControlButton::~ControlButton() {
    titleDispatchTable.clear();
    titleColorDispatchTable.clear();
    titleLabelDispatchTable.clear();
    backgroundSpriteDispatchTable.clear();
}

bool ControlButton::init() {
    return initWithLabelAndBackground(Label::createWithSystemFont("", "Helvetica", 12), ui::Scale9Sprite::create());
}

bool ControlButton::initWithLabelAndBackground(Node* label, ui::Scale9Sprite* background) {
    // A button without a label has nothing to lay out around; refuse it whole.
    if (!label) {
        logWarning("ControlButton: a title label is required");
        return false;
    }
    // The base init calls virtual setters that lead to needsLayout. parentInited is set only
    // afterwards, so none of them lays out a half-built button.
    if (!Control::init()) return false;

    parentInited = true;
    isPushed_ = false;
    setAdjustBackgroundImage(true);
    // A zero size also turns adjustBackgroundImage on, so the new button fits its background to
    // its title.
    setPreferredSize(Size::ZERO);
    zoomOnTouchDown = true;
    scaleRatio = 1.1f;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    setTitleLabel(label);
    setBackgroundSprite(background);

    // The tables are still empty, so white and full opacity do not reach the label through them.
    // Its own colour survives to be read below and stored for NORMAL.
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    auto* text = dynamic_cast<LabelProtocol*>(label);
    // A label node without text gives an empty title, which stores no entry, so layout leaves that
    // node's content alone.
    setTitleForState(text ? text->getString() : std::string(), State::NORMAL);
    setTitleColorForState(label->getColor(), State::NORMAL);
    setTitleLabelForState(label, State::NORMAL);
    setBackgroundSpriteForState(background, State::NORMAL);

    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

bool ControlButton::initWithBackground(ui::Scale9Sprite* sprite) {
    return initWithLabelAndBackground(Label::createWithSystemFont("", "Arial", 30), sprite);
}

bool ControlButton::initWithTitleFontAndSize(const std::string& title, const std::string& fontName, float fontSize) {
    return initWithLabelAndBackground(Label::createWithSystemFont(title, fontName, fontSize),
                                      ui::Scale9Sprite::create());
}

// [SECTION] Flags

void ControlButton::setEnabled(bool value) {
    // The base sets the state first, NORMAL or DISABLED, so the layout that follows picks that
    // state's title, label and background.
    Control::setEnabled(value);
    needsLayout();
}

void ControlButton::setSelected(bool value) {
    Control::setSelected(value);
    needsLayout();
}

void ControlButton::setHighlighted(bool value) {
    // The state follows the highlight alone, whatever the enabled flag says.
    state = static_cast<int>(value ? State::HIGHLIGHTED : State::NORMAL);
    // The state has to be set before this call, because the base runs needsLayout, which reads it
    // to choose what is shown.
    Control::setHighlighted(value);
    // A zoom still running from the last change is stopped, so that two actions do not drive the
    // scale at once.
    stopActionByTag(kZoomActionTag);
    needsLayout();
    if (zoomOnTouchDown) {
        // With scaleRatio at 1.1 a highlighted button grows to 1.1 within 0.05 seconds and returns
        // to 1.0 when released. A selected or disabled one heads for 1.0 even while highlighted.
        // Both are absolute scales, not factors on the current one.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? scaleRatio : 1.0f;
        Action* zoom = ScaleTo::create(kControlButtonZoomDuration, scale);
        if (zoom) {
            zoom->setTag(kZoomActionTag);
            runAction(zoom);
        }
    }
}

// [SECTION] Per-state tables

std::string ControlButton::getTitleForState(State s) {
    // The state's own title wins, then NORMAL's, then an empty string. Colours follow the same
    // order and end in white.
    auto it = titleDispatchTable.find(static_cast<int>(s));
    if (it != titleDispatchTable.end()) return it->second;
    it = titleDispatchTable.find(static_cast<int>(State::NORMAL));
    if (it != titleDispatchTable.end()) return it->second;
    return std::string();
}

void ControlButton::setTitleForState(const std::string& title, State s) {
    // An empty title removes the entry, so the state falls back to NORMAL's title again; a blank
    // title cannot be stored for one state.
    titleDispatchTable.erase(static_cast<int>(s));
    if (!title.empty()) titleDispatchTable[static_cast<int>(s)] = title;
    if (getState() == s) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State s) const {
    auto it = titleColorDispatchTable.find(static_cast<int>(s));
    if (it != titleColorDispatchTable.end()) return it->second;
    it = titleColorDispatchTable.find(static_cast<int>(State::NORMAL));
    if (it != titleColorDispatchTable.end()) return it->second;
    return Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State s) {
    titleColorDispatchTable[static_cast<int>(s)] = color;
    if (getState() == s) needsLayout();
}

Node* ControlButton::getTitleLabelForState(State s) {
    // at gives null for a state without a label, which leads to NORMAL's label; the result is null
    // when that is missing too, so callers test it.
    if (Node* label = titleLabelDispatchTable.at(static_cast<int>(s))) return label;
    return titleLabelDispatchTable.at(static_cast<int>(State::NORMAL));
}

void ControlButton::setTitleLabelForState(Node* label, State s) {
    // The button or one of its ancestors as its own label would make colour and opacity
    // updates run round in a circle.
    if (label && isSelfOrAncestor(label)) {
        logWarning("ControlButton: a button cannot be the title label of itself or of its descendant");
        return;
    }
    // The state may be handed the label it already holds: keep it alive across the removal.
    RefPtr<Node> keepAlive(label);
    const int key = static_cast<int>(s);
    if (Node* previous = titleLabelDispatchTable.at(key)) {
        // The former label leaves the children before the new one enters the table; otherwise it
        // would stay attached with no table entry leading to it.
        removeChild(previous, true);
        titleLabelDispatchTable.erase(key);
    }
    if (label) {
        titleLabelDispatchTable.insert(key, label);
        // The labels of all states are children at the same time, so a new one starts hidden and
        // needsLayout shows the one in use.
        label->setVisible(false);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The z-order of 1 places labels above the backgrounds, which are added without one.
        if (label->getParent() != this) addChild(label, 1);
    }
    if (getState() == s) needsLayout();
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State s) {
    // The new label takes over the state's title but starts at size 12 whatever the former label
    // had, so a size set through setTitleTTFSizeForState has to be set after the font.
    Label* label = Label::createWithSystemFont(getTitleForState(s), fontName, 12);
    if (!label) {
        logWarning("ControlButton: no label in the font %s", fontName.c_str());
        return;
    }
    setTitleLabelForState(label, s);
}

const std::string& ControlButton::getTitleTTFForState(State s) {
    // Answers for NORMAL's label when the state has none of its own, and with an empty string when
    // the node is not a Label.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(s))) return label->getSystemFontName();
    return controlButtonEmptyString();
}

void ControlButton::setTitleTTFSizeForState(float size, State s) {
    // The label look-up falls back, so for a state without its own label this resizes NORMAL's
    // label, and with it every state that shares it.
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(s))) label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State s) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(s))) return label->getSystemFontSize();
    return 0.0f;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State s) {
    // The title is resolved before the label is replaced, including the fallback to NORMAL, so
    // changing the font keeps the text.
    Label* label = Label::createWithBMFont(fntFile, getTitleForState(s), TextHAlignment::LEFT, 0, Vec2::ZERO);
    // A font that cannot be read leaves the state's label as it was.
    if (!label) {
        logWarning("ControlButton: no label from the bitmap font %s", fntFile.c_str());
        return;
    }
    setTitleLabelForState(label, s);
}

const std::string& ControlButton::getTitleBMFontForState(State s) {
    if (auto* label = dynamic_cast<Label*>(getTitleLabelForState(s))) return label->getBMFontFilePath();
    return controlButtonEmptyString();
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State s) {
    if (ui::Scale9Sprite* sprite = backgroundSpriteDispatchTable.at(static_cast<int>(s))) return sprite;
    return backgroundSpriteDispatchTable.at(static_cast<int>(State::NORMAL));
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State s) {
    // Kept alive across the removal, as the title label above.
    RefPtr<ui::Scale9Sprite> keepAlive(sprite);
    const int key = static_cast<int>(s);
    if (ui::Scale9Sprite* previous = backgroundSpriteDispatchTable.at(key)) {
        removeChild(previous, true);
        backgroundSpriteDispatchTable.erase(key);
    }
    if (sprite) {
        backgroundSpriteDispatchTable.insert(key, sprite);
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (sprite->getParent() != this) addChild(sprite);
        // setPreferredSize reaches only the sprites in the table at that moment, so one added
        // later is given the stored size here. Zero means that no size was asked for, and the
        // sprite keeps its own.
        if (!preferredSize.equals(Size::ZERO)) sprite->setPreferredSize(preferredSize);
    }
    if (getState() == s) needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State s) {
    // When no sprite can be made from the frame, the state keeps its present background.
    if (ui::Scale9Sprite* sprite = ui::Scale9Sprite::createWithSpriteFrame(spriteFrame)) {
        setBackgroundSpriteForState(sprite, s);
    }
}

// [SECTION] Fields

void ControlButton::setTitleLabel(Node* label) {
    // Sets only the current label and does not lay out: needsLayout itself calls this, and a
    // layout from here would recurse.
    if (label == titleLabel) return;
    titleLabel = label;
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
    if (sprite == backgroundSprite) return;
    backgroundSprite = sprite;
}

void ControlButton::setMargins(int h, int v) {
    marginV = v;
    marginH = h;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    adjustBackgroundImage = adjust;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // Zero in both directions means fitting the background to the title. Any other size switches
    // fitting off, even when one side is zero. setAdjustBackgroundImage writes the same flag, so
    // the later of the two calls wins.
    if (size.width == 0.0f && size.height == 0.0f) {
        adjustBackgroundImage = true;
    } else {
        adjustBackgroundImage = false;
        for (auto& entry : backgroundSpriteDispatchTable) entry.second->setPreferredSize(size);
    }
    preferredSize = size;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
    labelAnchorPoint = point;
    // Moves only the label in use; needsLayout passes the stored point on again at its next run.
    if (titleLabel) titleLabel->setAnchorPoint(point);
}

// [SECTION] Colour and opacity

void ControlButton::setOpacity(uint8_t value) {
    Control::setOpacity(value);
    // Hidden nodes of the other states are updated as well, so a later change of state does not
    // bring up one with the old opacity.
    for (auto& entry : backgroundSpriteDispatchTable) entry.second->setOpacity(value);
    for (auto& entry : titleLabelDispatchTable) entry.second->setOpacity(value);
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : backgroundSpriteDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
    for (auto& entry : titleLabelDispatchTable) entry.second->updateDisplayedOpacity(parentOpacity);
}

void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    for (auto& entry : backgroundSpriteDispatchTable) entry.second->setColor(color);
    // For the label in use this lasts until the next layout, which sets the title colour stored
    // for the state. A lasting title colour goes through setTitleColorForState.
    for (auto& entry : titleLabelDispatchTable) entry.second->setColor(color);
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    Control::updateDisplayedColor(parentColor);
    for (auto& entry : backgroundSpriteDispatchTable) entry.second->updateDisplayedColor(parentColor);
    for (auto& entry : titleLabelDispatchTable) entry.second->updateDisplayedColor(parentColor);
}

// [SECTION] Layout

void ControlButton::needsLayout() {
    if (!parentInited) return;
    // The nodes of the last layout are hidden before the fields are pointed at others; after that
    // nothing here would lead back to them.
    if (titleLabel) titleLabel->setVisible(false);
    if (backgroundSprite) backgroundSprite->setVisible(false);
    // The stored anchor goes to the label that was current before this layout.
    setLabelAnchorPoint(labelAnchorPoint);

    const State current = getState();
    currentTitle = getTitleForState(current);
    currentTitleColor = getTitleColorForState(current);
    setTitleLabel(getTitleLabelForState(current));

    auto* text = dynamic_cast<LabelProtocol*>(titleLabel.get());
    // States sharing one label get their own text this way: a HIGHLIGHTED title is written into
    // NORMAL's label and replaced again on release. With no title at all the label keeps the text
    // it has.
    if (text && !currentTitle.empty()) text->setString(currentTitle);
    // A provisional position taken from the old size. Title and background have to share one
    // centre before their boxes are united below.
    const Vec2 oldCentre(contentSize.width / 2, contentSize.height / 2);
    if (titleLabel) {
        titleLabel->setColor(currentTitleColor);
        titleLabel->setPosition(oldCentre);
    }
    setBackgroundSprite(getBackgroundSpriteForState(current));
    if (backgroundSprite) backgroundSprite->setPosition(oldCentre);

    // Measured after the text was set, so the background fits the new title and not the last one.
    const Size titleSize = titleLabel ? titleLabel->getBoundingBox().size : Size::ZERO;
    if (backgroundSprite) {
        // Each margin counts on both sides: a title of 80 x 20 with marginH 8 and marginV 4 gives
        // a background of 96 x 28.
        if (adjustBackgroundImage) {
            backgroundSprite->setContentSize(
                Size(titleSize.width + marginH * 2.0f, titleSize.height + marginV * 2.0f));
        } else {
            Size size = backgroundSprite->getPreferredSize();
            // A side that is zero or less follows the title, so a preferred size of 100 x 0 around
            // a title of 80 x 20 becomes 100 x 20.
            if (size.width <= 0) size.width = titleSize.width;
            if (size.height <= 0) size.height = titleSize.height;
            backgroundSprite->setContentSize(size);
        }
    }

    const Rect titleBox = titleLabel ? titleLabel->getBoundingBox() : Rect::ZERO;
    const Rect backgroundBox = backgroundSprite ? backgroundSprite->getBoundingBox() : Rect::ZERO;
    // The union lets the larger part decide in each direction: a title of 80 x 20 over a
    // background of 50 x 40 with the same centre gives 80 x 40.
    setContentSize(ControlUtility::rectUnion(titleBox, backgroundBox).size);

    // The content size has just changed, so the centre is worked out again; for 80 x 40 it is (40,
    // 20).
    const Vec2 centre(contentSize.width / 2, contentSize.height / 2);
    if (titleLabel) {
        titleLabel->setPosition(centre);
        titleLabel->setVisible(true);
    }
    if (backgroundSprite) {
        backgroundSprite->setPosition(centre);
        backgroundSprite->setVisible(true);
    }
}

// [SECTION] Touches

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    // A touch refused here is not claimed. Being visible takes two tests, one for the button
    // itself and one for its ancestors.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    isPushed_ = true;
    setHighlighted(true);
    // Sent last, because the control is kept alive only while the handlers run; no member is
    // touched after it. The other touch handlers end the same way.
    sendActionsForControlEvents(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // A button disabled or selected in mid-press loses its highlight and sends no further drag
    // events.
    if (!isEnabled() || !isPushed_ || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    const bool inside = isTouchInside(touch);
    // The highlight doubles as the memory of whether the last move was inside. After a press,
    // leaving gives DRAG_EXIT, moving on outside gives DRAG_OUTSIDE, coming back gives DRAG_ENTER
    // and moving on inside gives DRAG_INSIDE.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(EventType::DRAG_ENTER);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(EventType::DRAG_INSIDE);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(EventType::DRAG_EXIT);
    } else {
        sendActionsForControlEvents(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    isPushed_ = false;
    setHighlighted(false);
    // The inside test runs after the highlight is cleared, so it uses the box as laid out for
    // NORMAL.
    sendActionsForControlEvents(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*) {
    isPushed_ = false;
    setHighlighted(false);
    // Cancelling clears the press like a release does, but the touch's position plays no part in
    // which event is sent.
    sendActionsForControlEvents(EventType::TOUCH_CANCEL);
}

} // namespace extension
} // namespace ge
