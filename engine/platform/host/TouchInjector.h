// host::Touch and host::TouchInjector: touches made from plain points (tests, scripted input,
// the window's mouse) and delivered to views as the device delivers them. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Geometry.h"
#include "platform/host/Responder.h"

namespace host {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    // The caller's identity for the touch, stable from began to ended.
    uintptr_t identity() const { return identity_; }
    View* view() const { return view_.lock().get(); }
    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // In the given view's points (null: the window's).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

private:
    friend class TouchInjector;
    uintptr_t identity_ = 0;
    std::weak_ptr<View> view_;
    Point location_;          // window points
    Point previousLocation_;  // window points
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
};

struct TouchPoint {
    uintptr_t identity;
    Point location;  // in the key window's points
};

class TouchInjector {
public:
    // A began touch goes to target, or to the view of the key window under its location.
    // Calls may carry any number of touches (more than ten, too). A second began for a live
    // identity, and moved/ended/cancelled for an unknown one, are ignored.
    static void began(const std::vector<TouchPoint>& points, View* target = nullptr);
    static void moved(const std::vector<TouchPoint>& points);
    static void ended(const std::vector<TouchPoint>& points);
    static void cancelled(const std::vector<TouchPoint>& points);
    static size_t activeTouchCount();
    // The mouse wheel (a desktop has one) at a point of the key window, to the view under it;
    // see Responder::scrollWheel. False when nothing took it.
    static bool wheel(const Point& location, double dx, double dy);
    static void reset();

private:
    static void update(const std::vector<TouchPoint>& points, TouchPhase phase);
};

} // namespace host
