// The refusals of values the rigid-body library cannot take, and the last one kept. Main thread.
#include "physics/PhysicsValueCheck.h"

#include <cmath>

#include "base/Log.h"
#include "physics/PhysicsShape.h"

namespace ge {

// Rises with each refusal, so comparing it before and after a call reveals one even when the text
// in last_ repeats.
unsigned PhysicsValueCheck::count_ = 0;
std::string PhysicsValueCheck::last_;

namespace {
// One spelling for every NaN, whatever its sign bit.
std::string shown(float value) {
    return std::isnan(value) ? "nan" : formatString("%g", static_cast<double>(value));
}
std::string shown(const Vec2& value) {
    return "(" + shown(value.x) + ", " + shown(value.y) + ")";
}
bool isFinite(const Vec2& value) {
    return std::isfinite(value.x) && std::isfinite(value.y);
}
} // namespace

// The constant false result lets a check end in "passes || refuse(...)", which builds the message
// only on failure.
bool PhysicsValueCheck::refuse(const char* call, std::string what) {
    ++count_;
    last_ = std::move(what);
    logError("%s: %s; the call is ignored", call, last_.c_str());
    return false;
}

bool PhysicsValueCheck::finite(const char* call, const char* what, float value) {
    return std::isfinite(value) || refuse(call, std::string(what) + " " + shown(value) + " is not finite");
}

bool PhysicsValueCheck::finite(const char* call, const char* what, const Vec2& value) {
    return isFinite(value) || refuse(call, std::string(what) + " " + shown(value) + " is not finite");
}

// Stops at the first bad point and counts from 1: a NaN x in points[2] is reported as number 3. A
// null array or a count of 0 passes.
bool PhysicsValueCheck::finite(const char* call, const char* what, const Vec2* points, int count) {
    for (int i = 0; points && i < count; ++i) {
        if (!isFinite(points[i]))
            return refuse(call, formatString("%s %d %s is not finite", what, i + 1, shown(points[i]).c_str()));
    }
    return true;
}

bool PhysicsValueCheck::nonNegative(const char* call, const char* what, float value) {
    // Runs first, so negative infinity is reported as not finite rather than as negative.
    if (!finite(call, what, value)) return false;
    return value >= 0.0f || refuse(call, std::string(what) + " " + shown(value) + " is negative");
}

bool PhysicsValueCheck::limit(const char* call, const char* what, float value) {
    // Every comparison with NaN is false, so this one test refuses NaN and negatives while letting
    // infinity through.
    return value >= 0.0f || refuse(call, std::string(what) + " " + shown(value) + " is not a number of 0 or more");
}

bool PhysicsValueCheck::finiteNonZero(const char* call, const char* what, float value) {
    if (!finite(call, what, value)) return false;
    // Negative zero equals 0 here and is refused too.
    return value != 0.0f || refuse(call, std::string(what) + " is 0");
}

bool PhysicsValueCheck::material(const char* call, const PhysicsMaterial& m) {
    // Restitution is checked first and a failure skips friction, so a material with both wrong
    // counts as one refusal.
    return nonNegative(call, "restitution", m.restitution) && nonNegative(call, "friction", m.friction);
}

bool PhysicsValueCheck::atMost(const char* call, const char* what, int value, int most) {
    // Only the upper bound is checked: with most at 10, 10 and -3 pass and 11 is refused.
    return value <= most || refuse(call, formatString("%s %d is more than %d", what, value, most));
}

} // namespace ge
