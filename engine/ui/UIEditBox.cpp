// The edit box widget: settings kept and forwarded to the platform implementation, the
// background following the size, and the view slid away from the keyboard. Main thread.
// Sections: Text and fonts; Entry settings; The form; Following the widget; Keyboard.
#include "ui/UIEditBox.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "base/ScriptSupport.h"
#include "math/AffineTransform.h"
#include "math/Rect.h"
#include "ui/UIEditBoxImpl.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// The platform control is re-placed this often, so it follows moving ancestors.
constexpr float kEditBoxPositionCheckInterval = 0.1f;
// onEnter schedules under this key and onExit unschedules by it, so both must use the same string
// or the timer would outlive the box's time on stage.
const char* const kEditBoxPositionTimerKey = "__ge_editbox_position";
} // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* /*pressedSprite*/,
                         Scale9Sprite* /*disabledSprite*/) {
    // A failed allocation gives null, not an exception. It skips the init and reaches the delete
    // below, which does nothing for null.
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, const std::string& normalSprite, TextureResType texType) {
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite, texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox::~EditBox() {
    delete editBoxImpl;
    editBoxImpl = nullptr;
    unregisterScriptEditBoxHandler();
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalSprite,
                                              TextureResType texType) {
    // PLIST looks the name up among the sprite frames; every other kind is taken as a file. A null
    // result is passed on as it is, since the other overload accepts a box without a background.
    Scale9Sprite* background = texType == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(normalSprite)
                                                                : Scale9Sprite::create(normalSprite);
    return initWithSizeAndBackgroundSprite(size, background);
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init()) return false;
    // Made before the size and position are set below, because those overrides forward to the
    // implementation only if it exists. The test keeps a second init from leaking the first one.
    if (!editBoxImpl) editBoxImpl = createPlatformEditBoxImpl(this);
    if (editBoxImpl) {
        // A delegate set before init reached only the field, so it is handed over here.
        editBoxImpl->setDelegate(delegate);
        // The box works on whatever control the platform managed to make.
        editBoxImpl->initWithSize(size);
        editBoxImpl->setInputMode(InputMode::ANY);
    }

    backgroundSprite = normalSprite;
    setContentSize(size);
    setPosition(Vec2(0.0f, 0.0f));
    if (backgroundSprite) {
        // Half of each side puts the sprite in the middle: a 200 by 40 box places it at (100, 20).
        backgroundSprite->setPosition(Vec2(contentSize.width / 2, contentSize.height / 2));
        backgroundSprite->setContentSize(size);
        addProtectedChild(backgroundSprite);
    }

    setTouchEnabled(true);
    // The lambda holds a bare pointer to the box, so it must not be called after the box is gone.
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

void EditBox::setDelegate(EditBoxDelegate* d) {
    delegate = d;
    if (editBoxImpl) editBoxImpl->setDelegate(d);
}

void EditBox::registerScriptEditBoxHandler(int handler) {
    unregisterScriptEditBoxHandler();
    scriptEditBoxHandler = handler;
}

void EditBox::unregisterScriptEditBoxHandler() {
    // Zero stands for no handler. That makes a second call harmless, such as the destructor's
    // after a script has already unregistered.
    if (scriptEditBoxHandler == 0) return;
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
        engine->releaseHandler(scriptEditBoxHandler);
    }
    scriptEditBoxHandler = 0;
}

// [SECTION] Text and fonts

void EditBox::setText(const char* text) {
    if (!text || !editBoxImpl) return;
    // The widget keeps no copy of the text; getText asks the implementation for it again.
    editBoxImpl->setText(text);
}

const char* EditBox::getText() const {
    if (!editBoxImpl) return "";
    const char* text = editBoxImpl->getText();
    return text ? text : "";
}

// A null name empties the stored name but still records the size. The implementation then keeps
// its present font until a name arrives.
void EditBox::setFont(const char* name, int size) {
    fontName = name ? name : "";
    fontSize = size;
    if (name && editBoxImpl) editBoxImpl->setFont(name, size);
}

void EditBox::setFontName(const char* name) {
    fontName = name ? name : "";
    // -1 marks a size not yet given. On a new box setFontName("Arial") is only stored;
    // setFontSize(24) then finds the name and sends both.
    if (fontSize != -1 && editBoxImpl) editBoxImpl->setFont(fontName.c_str(), fontSize);
}

void EditBox::setFontSize(int size) {
    fontSize = size;
    if (!fontName.empty() && editBoxImpl) editBoxImpl->setFont(fontName.c_str(), fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    if (editBoxImpl) editBoxImpl->setFontColor(color);
}

void EditBox::setPlaceholderFont(const char* name, int size) {
    placeholderFontName = name ? name : "";
    placeholderFontSize = size;
    if (name && editBoxImpl) editBoxImpl->setPlaceholderFont(name, size);
}

void EditBox::setPlaceholderFontName(const char* name) {
    placeholderFontName = name ? name : "";
    if (placeholderFontSize != -1 && editBoxImpl) {
        editBoxImpl->setPlaceholderFont(placeholderFontName.c_str(), placeholderFontSize);
    }
}

void EditBox::setPlaceholderFontSize(int size) {
    placeholderFontSize = size;
    if (!placeholderFontName.empty() && editBoxImpl) {
        editBoxImpl->setPlaceholderFont(placeholderFontName.c_str(), placeholderFontSize);
    }
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    if (editBoxImpl) editBoxImpl->setPlaceholderFontColor(color);
}

void EditBox::setPlaceHolder(const char* text) {
    if (!text) return;
    // Copied so that getPlaceHolder can answer without asking the implementation.
    placeHolder = text;
    if (editBoxImpl) editBoxImpl->setPlaceHolder(text);
}

// [SECTION] Entry settings

void EditBox::setInputMode(InputMode inputMode) {
    if (editBoxImpl) editBoxImpl->setInputMode(inputMode);
}

void EditBox::setInputFlag(InputFlag inputFlag) {
    if (editBoxImpl) editBoxImpl->setInputFlag(inputFlag);
}

void EditBox::setMaxLength(int length) {
    maxLength = length;
    if (editBoxImpl) editBoxImpl->setMaxLength(length);
}

void EditBox::setReturnType(KeyboardReturnType returnType) {
    if (editBoxImpl) editBoxImpl->setReturnType(returnType);
}

void EditBox::touchDownAction(Ref* /*sender*/, TouchEventType controlEvent) {
    // Only the end of a touch opens the keyboard; its other events pass without effect.
    if (controlEvent == TouchEventType::ENDED && editBoxImpl) editBoxImpl->openKeyboard();
}

// [SECTION] The form

namespace {

// Shown all the way up, on the running scene, and taking touches.
bool editBoxReachable(EditBox* box) {
    if (!box->isRunning() || !box->isEnabled() || !box->isTouchEnabled()) return false;
    // A box inside a hidden panel still has its own visible flag set, so each ancestor has to be
    // asked as well.
    for (Node* node = box; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

void editBoxesUnder(Node* root, std::vector<EditBox*>& found) {
    // An explicit stack replaces recursion. The last child is taken first, so the boxes come out
    // in no useful order and the caller must sort them. The root must not be null.
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (auto* box = dynamic_cast<EditBox*>(node)) {
            if (editBoxReachable(box)) found.push_back(box);
        }
        for (Node* child : node->getChildren()) pending.push_back(child);
    }
}

} // namespace

EditBox* EditBox::nextInForm() {
    std::vector<EditBox*> form;
    // Up to the scene's child that holds the box (a screen, a dialog), never the whole scene.
    for (Node* parent = getParent(); parent && parent->getParent() && form.size() < 2; parent = parent->getParent()) {
        // Each wider search finds the inner boxes again, so the earlier result is dropped to avoid
        // duplicates.
        form.clear();
        editBoxesUnder(parent, form);
    }
    if (form.size() < 2) return nullptr;
    // Reading order by the boxes' centres on the screen; a row is as tall as half a box.
    struct Place {
        EditBox* box;
        Vec2 centre;
        float rowHeight;
    };
    std::vector<Place> places;
    for (EditBox* box : form) {
        // The world-space bounds bring boxes under different parents, with their own offsets and
        // scales, into one comparable space.
        const Rect r = rectApplyAffineTransform(Rect(Vec2::ZERO, box->getContentSize()),
                                                box->getNodeToWorldAffineTransform());
        // A box 40 high gives a row height of 20. The floor of 1 lets boxes of no height at the
        // same level still share a row.
        places.push_back({box, Vec2(r.getMidX(), r.getMidY()), std::max(1.0f, r.size.height / 2)});
    }
    // World y grows upwards, so the greatest centre comes first. Rows are cut in a separate pass
    // because "close enough in height" is not transitive and could not serve as a sort order.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.centre.y > b.centre.y; });
    // Rows from the top: a box within half a box of a row's first joins it; each row from the left.
    for (size_t row = 0; row < places.size();) {
        // Distance is measured from the row's first box, not from the neighbour. With 40-high
        // boxes centred at 300, 290 and 275, the second joins (10 < 20) but the third starts a new
        // row (25), though it is only 15 below the second.
        size_t end = row + 1;
        while (end < places.size() && places[row].centre.y - places[end].centre.y < places[row].rowHeight) ++end;
        std::stable_sort(places.begin() + static_cast<std::ptrdiff_t>(row), places.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Place& a, const Place& b) { return a.centre.x < b.centre.x; });
        row = end;
    }
    for (size_t i = 0; i < places.size(); ++i) {
        // The remainder wraps the last box round to the first: of three, index 2 leads to 0.
        if (places[i].box == this) return places[(i + 1) % places.size()].box;
    }
    // Reached when this box is itself hidden, disabled or off stage: the form then holds only
    // other boxes.
    return nullptr;
}

// [SECTION] Following the widget

void EditBox::setPosition(const Vec2& pos) {
    Widget::setPosition(pos);
    if (editBoxImpl) editBoxImpl->setPosition(pos);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (editBoxImpl) editBoxImpl->setVisible(visible);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (editBoxImpl) editBoxImpl->setContentSize(size);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (editBoxImpl) editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::adaptRenderers() {
    // The implementation gets a new size at once in setContentSize; the background waits for this
    // pass and is resized and centred again only if the size has changed.
    if (contentSizeDirty && backgroundSprite) {
        backgroundSprite->setContentSize(contentSize);
        backgroundSprite->setPosition(Vec2(contentSize.width / 2, contentSize.height / 2));
    }
}

void EditBox::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Widget::visit(renderer, parentTransform, parentFlags);
    if (editBoxImpl) editBoxImpl->visit();
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (editBoxImpl) editBoxImpl->onEnter();
    // The callback holds a bare pointer to the box; onExit ends the timer.
    schedule([this](float dt) { updatePosition(dt); }, kEditBoxPositionCheckInterval, kRepeatForever, 0.0f,
             kEditBoxPositionTimerKey);
}

void EditBox::onExit() {
    Widget::onExit();
    unschedule(kEditBoxPositionTimerKey);
    // Closes the keyboard when the box leaves the stage, so that it does not stay up for a box no
    // longer shown.
    if (editBoxImpl) editBoxImpl->closeKeyboard();
}

void EditBox::updatePosition(float dt) {
    if (editBoxImpl) editBoxImpl->updatePosition(dt);
}

std::string EditBox::getDescription() const { return "EditBox"; }

// [SECTION] Keyboard

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // A keyboard of no height (a desktop's) covers nothing, even at the screen's bottom edge.
    if (info.end.size.height <= 0.0f) return;
    // The box's bounds in world space, to be compared with the keyboard's final rectangle.
    Rect tracked = rectApplyAffineTransform(Rect(0.0f, 0.0f, contentSize.width, contentSize.height),
                                            getNodeToWorldAffineTransform());
    // A little room between the box and the keyboard's top.
    tracked.origin.y -= 4.0f;
    // A box clear of the keyboard asks for no slide and leaves adjustHeight as it was.
    if (!tracked.intersectsRect(info.end)) return;
    // The distance that brings the lowered bottom edge up to the keyboard's top. With the
    // keyboard's top at 250 and the box's bottom at 100, the edge counts as 96 and the slide is
    // 154. A bottom at 252 counts as 248, so it still moves by 2.
    adjustHeight = info.end.getMaxY() - tracked.getMinY();
    if (editBoxImpl) editBoxImpl->doAnimationWhenKeyboardMove(info.duration, adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    // The same distance with its sign turned undoes the slide: 154 is answered by -154. A box that
    // no keyboard has covered passes zero.
    if (editBoxImpl) editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

} // namespace ui
} // namespace ge
