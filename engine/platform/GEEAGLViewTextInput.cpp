// GEEAGLView as the text-input client of the engine's own text fields, and the keyboard's
// notifications turned into design units for every IME delegate. Main thread.
#include "platform/GEEAGLView.h"

#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "platform/GLView.h"
#include "platform/host/Device.h"
#include "platform/host/Application.h"

namespace {

// The platform's small system font size, which the caret sits above.
constexpr double kEAGLViewSmallSystemFontSize = 12.0;

// Null when there is no director or it has no view. Both callers test the result: the keyboard
// handler then leaves its rectangles in pixels, and the move animation takes a vertical scale of
// 1.
ge::GLView* eaglTextInputGLView() {
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

// Status bar orientation, except that from system version 8.0 the frames are already portrait.
int eaglKeyboardOrientation() {
    if (host::Device::current().systemVersionNumber() >= 8.0) return 1;
    return host::Application::shared().statusBarOrientation();
}

} // namespace

// [SECTION] First responder

bool GEEAGLView::canBecomeFirstResponder() {
    // The query has a side effect: it drops any text still being composed, without sending it to
    // the delegates.
    markedText_.reset();
    return !isUseUITextField_;
}

bool GEEAGLView::becomeFirstResponder() {
    // Cleared before the base call, so a canBecomeFirstResponder query made during that call
    // answers true.
    isUseUITextField_ = false;
    return host::View::becomeFirstResponder();
}

bool GEEAGLView::resignFirstResponder() {
    // From here on canBecomeFirstResponder answers false, until becomeFirstResponder itself is
    // called and clears the flag.
    isUseUITextField_ = true;
    return host::View::resignFirstResponder();
}

// [SECTION] Text

void GEEAGLView::insertText(const std::string& text) {
    // The inserted text stands in for the composition. Were the marked text kept, a later
    // unmarkText would insert it as well.
    markedText_.reset();
    ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), text.size());
}

void GEEAGLView::deleteBackward() {
    // Dropped here too, so that a following unmarkText finds nothing to insert.
    markedText_.reset();
    ge::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

// Keeps the composition in this view only; the delegates first see it when unmarkText commits it.
// Marking "ni" and then "nih" dispatches nothing, and unmarkText then sends "nih" once.
void GEEAGLView::setMarkedText(const std::string& text) {
    if (markedText_ && *markedText_ == text) return;
    markedText_ = text;
}

void GEEAGLView::unmarkText() {
    if (!markedText_) return;
    // Copied out before the reset, so the member is already empty if a delegate calls back into
    // the text methods during the dispatch.
    const std::string composed = *markedText_;
    markedText_.reset();
    ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText(composed.c_str(), composed.size());
}

// [SECTION] Keyboard

void GEEAGLView::didMoveToWindow() {
    // A view can move to a window more than once. The flag keeps one set of observers, since a
    // second set would dispatch each keyboard change twice.
    if (observingKeyboard_) return;
    observingKeyboard_ = true;
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    for (const char* name : {host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification,
                             host::kKeyboardWillHideNotification, host::kKeyboardDidHideNotification}) {
        // The callback captures this as a plain pointer, so the registration must not outlast the
        // view.
        center.addObserver(this, name, nullptr,
                           [this](const host::Notification& n) { onUIKeyboardNotification(n); });
    }
}

// Takes both frames through three steps whose order matters: bottom-up axes in points, then
// pixels, then design units. The viewport offset is in pixels, so it has to be applied between the
// last two. A missing entry counts as an empty rectangle or a duration of 0.
void GEEAGLView::onUIKeyboardNotification(const host::Notification& notification) {
    const host::Rect* beginFrame = notification.get<host::Rect>(host::kKeyboardFrameBeginUserInfoKey);
    const host::Rect* endFrame = notification.get<host::Rect>(host::kKeyboardFrameEndUserInfoKey);
    const double* durationValue = notification.get<double>(host::kKeyboardAnimationDurationUserInfoKey);
    host::Rect begin = beginFrame ? *beginFrame : host::Rect();
    host::Rect end = endFrame ? *endFrame : host::Rect();
    const double duration = durationValue ? *durationValue : 0.0;

    const double W = frame().size.width;
    const double H = frame().size.height;
    double reference = H;
    // Copies the four values first, because each case reorders them while overwriting r. With
    // orientation 1 and H = 568, a keyboard at y = 352 and 216 high gets y = 568 - 352 - 216 = 0,
    // the bottom edge. Orientations 3 and 4 swap the axes, and so width with height; an unlisted
    // value leaves r unchanged.
    auto toEngineAxes = [&](host::Rect& r, int orientation) {
        const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
        switch (orientation) {
        case 1: r = host::Rect(x, H - y - h, w, h); break;
        case 2: r = host::Rect(W - x - w, y, w, h); break;
        case 3: r = host::Rect(y, x, h, w); break;
        case 4: r = host::Rect(y, W - x - w, h, w); break;
        default: break;
        }
    };
    const int orientation = eaglKeyboardOrientation();
    toEngineAxes(begin, orientation);
    toEngineAxes(end, orientation);
    // The axes were swapped, so y now runs along the view's width.
    if (orientation == 3 || orientation == 4) reference = W;

    const double scale = contentScaleFactor();
    for (host::Rect* r : {&begin, &end}) {
        r->origin.x *= scale;
        r->origin.y *= scale;
        r->size.width *= scale;
        r->size.height *= scale;
    }

    ge::GLView* glview = eaglTextInputGLView();
    if (glview) {
        const float offsetY = glview->getViewPortRect().origin.y;
        // A negative origin means the viewport overhangs the frame, and the keyboard must cover
        // the hidden strip too. With an offset of -50, an end frame spanning 0 to 432 becomes 0 to
        // 482, while a begin frame spanning -432 to 0 becomes -482 to 0, its top edge staying put.
        if (offsetY < 0.0f) {
            begin.origin.y += offsetY;
            begin.size.height -= offsetY;
            end.size.height -= offsetY;
        }
        const double sx = glview->getScaleX();
        const double sy = glview->getScaleY();
        for (host::Rect* r : {&begin, &end}) {
            r->origin.x /= sx;
            r->size.width /= sx;
            r->origin.y /= sy;
            r->size.height /= sy;
        }
    }

    ge::IMEKeyboardNotificationInfo info;
    info.begin = ge::Rect(static_cast<float>(begin.origin.x), static_cast<float>(begin.origin.y),
                          static_cast<float>(begin.size.width), static_cast<float>(begin.size.height));
    info.end = ge::Rect(static_cast<float>(end.origin.x), static_cast<float>(end.origin.y),
                        static_cast<float>(end.size.width), static_cast<float>(end.size.height));
    info.duration = static_cast<float>(duration);

    ge::IMEDispatcher* dispatcher = ge::IMEDispatcher::sharedDispatcher();
    if (notification.name == host::kKeyboardWillShowNotification) {
        // Kept so that doAnimationWhenAnotherEditBeClicked can post it again.
        keyboardShowNotification_ = notification;
        dispatcher->dispatchKeyboardWillShow(info);
    } else if (notification.name == host::kKeyboardDidShowNotification) {
        // The delegates run before the caret and the flag change, so during this call the view
        // still reports the state from before.
        dispatcher->dispatchKeyboardDidShow(info);
        caretRect_ = host::Rect(end.origin.x, reference - (end.origin.y + end.size.height + kEAGLViewSmallSystemFontSize),
                                end.size.width, 0.0);
        isKeyboardShown_ = true;
    } else if (notification.name == host::kKeyboardWillHideNotification) {
        dispatcher->dispatchKeyboardWillHide(info);
    } else if (notification.name == host::kKeyboardDidHideNotification) {
        // The caret is cleared before the delegates run, the shown flag only after them.
        caretRect_ = host::Rect();
        dispatcher->dispatchKeyboardDidHide(info);
        isKeyboardShown_ = false;
    }
}

void GEEAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    host::View::beginAnimations("");
    host::View::setAnimationDelegate(this);
    host::View::setAnimationDuration(duration);
    host::View::setAnimationBeginsFromCurrentState(true);
    // A negative distance counts as 0, which brings the view back to originalRect_.
    const float d = distance < 0.0f ? 0.0f : distance;
    const int orientation = eaglKeyboardOrientation();
    if (orientation >= 1 && orientation <= 4) {
        ge::GLView* glview = eaglTextInputGLView();
        const float scaleY = glview ? glview->getScaleY() : 1.0f;
        // From design units through pixels to points: a distance of 200 with scaleY 1.5 and a
        // content scale of 2 gives 200 * 1.5 / 2 = 150.
        const float s = static_cast<float>(static_cast<double>(d * scaleY) / contentScaleFactor());
        // Starts from the resting frame and not the current one, so moves do not add up: two calls
        // worth 150 leave the view 150 away, not 300.
        host::Rect moved = originalRect_;
        switch (orientation) {
        case 1: moved.origin.y -= s; break;
        case 2: moved.origin.y += s; break;
        case 3: moved.origin.x += s; break;
        case 4: moved.origin.x -= s; break;
        default: break;
        }
        // Set between beginAnimations and commitAnimations, which is what makes the change
        // animate.
        setFrame(moved);
    }
    host::View::commitAnimations();
}

void GEEAGLView::doAnimationWhenAnotherEditBeClicked() {
    if (!keyboardShowNotification_) return;
    // Posting leads back to the will-show branch, which overwrites the member, so a separate copy
    // is posted.
    const host::Notification again = *keyboardShowNotification_;
    host::NotificationCenter::defaultCenter().post(again);
}

void GEEAGLView::handleTouchesAfterKeyboardShow() {
    // Iterates over a local list, so a change to the subviews while one resigns does not disturb
    // the loop.
    const auto views = subviews();
    for (const auto& view : views) {
        if (!view->isKindOf("GECustomUITextField") && !view->isKindOf("UICustomUITextField")) continue;
        if (view->isFirstResponder()) {
            view->resignFirstResponder();
            return;
        }
    }
}

void GEEAGLView::animationDidStop(const std::string&, bool) {}
