// Touch injection: identities, hit-testing and per-view touch sets in insertion order.
#include "platform/host/TouchInjector.h"

#include <map>

#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"
#include "platform/host/View.h"
#include "platform/host/Window.h"

namespace host {

namespace {

// The touches now down, by identity. An entry lasts from began until ended, cancelled or reset,
// and update uses it to find the same Touch object again.
struct LiveTouches {
    std::map<uintptr_t, std::shared_ptr<Touch>> byIdentity;
};

LiveTouches& liveTouches() {
    static LiveTouches live;
    return live;
}

// Groups touches by view, keeping first-appearance order for both the views and the touches.
void deliverTouches(const TouchSet& touches, TouchPhase phase) {
    // All groups are built before any handler runs, and each holds a strong reference, so a
    // handler that drops a view cannot destroy one still waiting its turn. Touches A and C on one
    // view and B on another give two calls: A with C, then B.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (auto& t : touches) {
        auto view = t->view() ? std::dynamic_pointer_cast<View>(t->view()->weak_from_this().lock()) : nullptr;
        // A touch whose view is gone, or not held by a shared pointer, is left out.
        if (!view) continue;
        auto it = groups.begin();
        for (; it != groups.end(); ++it)
            if (it->first == view) break;
        if (it == groups.end()) groups.push_back({view, {t}});
        else it->second.push_back(t);
    }
    for (auto& g : groups) {
        switch (phase) {
        case TouchPhase::Began: g.first->touchesBegan(g.second); break;
        case TouchPhase::Moved: g.first->touchesMoved(g.second); break;
        case TouchPhase::Ended: g.first->touchesEnded(g.second); break;
        case TouchPhase::Cancelled: g.first->touchesCancelled(g.second); break;
        case TouchPhase::Stationary: break;
        }
    }
}

} // namespace

void TouchInjector::update(const std::vector<TouchPoint>& points, TouchPhase phase) {
    TouchSet set;
    auto& live = liveTouches().byIdentity;
    const double now = RunLoop::main().now();
    for (auto& p : points) {
        auto it = live.find(p.identity);
        // Identities that are not down are ignored, such as one whose began found no view.
        if (it == live.end()) continue;
        // The first point for an identity wins. A second one would overwrite the previous location
        // with a location from this same event.
        bool duplicate = false;
        for (auto& t : set) duplicate = duplicate || t == it->second;
        if (duplicate) continue;
        Touch& t = *it->second;
        // The old location must be saved before the new one replaces it.
        t.previousLocation_ = t.location_;
        t.location_ = p.location;
        t.phase_ = phase;
        t.timestamp_ = now;
        set.push_back(it->second);
    }
    // Ended touches leave the table before delivery, so a handler no longer finds them in the
    // active count and may begin the same identity anew. The set keeps them alive until the
    // handlers return.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (auto& t : set) live.erase(t->identity());
    deliverTouches(set, phase);
}

Point Touch::locationInView(const View* view) const {
    // Without a view the location comes back in the coordinates it was injected with.
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromView(previousLocation_, nullptr) : previousLocation_;
}

void TouchInjector::began(const std::vector<TouchPoint>& points, View* target) {
    assertMainThread("TouchInjector::began");
    TouchSet set;
    auto& live = liveTouches().byIdentity;
    Window* key = Application::shared().keyWindow();
    const double now = RunLoop::main().now();
    for (auto& p : points) {
        // An identity already down is skipped; since each new touch is stored at once, this also
        // covers a repeat within the same points.
        if (live.count(p.identity)) continue;
        View* view = target;
        // The hit test runs only when no target was given. The view found stays with the touch:
        // later moves go to it even when the point has left its bounds.
        if (!view && key) view = key->hitTest(key->convertPointFromView(p.location, nullptr));
        auto owned = view ? std::dynamic_pointer_cast<View>(view->weak_from_this().lock()) : nullptr;
        if (!owned) continue;
        auto touch = std::make_shared<Touch>();
        touch->identity_ = p.identity;
        touch->view_ = owned;
        // Both locations start equal, so a first movement computed from them is zero.
        touch->location_ = touch->previousLocation_ = p.location;
        touch->phase_ = TouchPhase::Began;
        touch->timestamp_ = now;
        live[p.identity] = touch;
        set.push_back(touch);
    }
    deliverTouches(set, TouchPhase::Began);
}

bool TouchInjector::wheel(const Point& location, double dx, double dy) {
    assertMainThread("TouchInjector::wheel");
    Window* key = Application::shared().keyWindow();
    View* view = key ? key->hitTest(key->convertPointFromView(location, nullptr)) : nullptr;
    if (!view) return false;
    // Keeps the view alive while its own handler runs. A wheel step makes no touch, and the result
    // is the view's answer, or false when nothing was hit.
    std::shared_ptr<View> hold = std::dynamic_pointer_cast<View>(view->weak_from_this().lock());
    return hold && hold->scrollWheel(location, dx, dy);
}

void TouchInjector::moved(const std::vector<TouchPoint>& points) {
    assertMainThread("TouchInjector::moved");
    update(points, TouchPhase::Moved);
}

void TouchInjector::ended(const std::vector<TouchPoint>& points) {
    assertMainThread("TouchInjector::ended");
    update(points, TouchPhase::Ended);
}

void TouchInjector::cancelled(const std::vector<TouchPoint>& points) {
    assertMainThread("TouchInjector::cancelled");
    update(points, TouchPhase::Cancelled);
}

size_t TouchInjector::activeTouchCount() { return liveTouches().byIdentity.size(); }

// Forgets the touches without sending the views a cancel.
void TouchInjector::reset() { liveTouches().byIdentity.clear(); }

} // namespace host
