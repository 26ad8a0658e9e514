// Values the rigid-body library stops the process for (not a number, an infinity, a negative
// friction, a gear ratio of 0, ...) are refused before they reach it: the refusing call logs
// what it was given and changes nothing. The last refusal is kept so that the script bindings
// can raise it as the calling script's error. Main thread only.
#pragma once

#include <string>

#include "math/Vec2.h"

namespace ge {

struct PhysicsMaterial;

class PhysicsValueCheck {
public:
    // Each is true when the value may pass; otherwise the refusal is logged and recorded.
    static bool finite(const char* call, const char* what, float value);
    static bool finite(const char* call, const char* what, const Vec2& value);
    static bool finite(const char* call, const char* what, const Vec2* points, int count);
    // Finite and not negative.
    static bool nonNegative(const char* call, const char* what, float value);
    // Not a number below 0; infinity means no limit.
    static bool limit(const char* call, const char* what, float value);
    static bool finiteNonZero(const char* call, const char* what, float value);
    // Restitution and friction finite and not negative (the density's own rules stand).
    static bool material(const char* call, const PhysicsMaterial& material);
    static bool atMost(const char* call, const char* what, int value, int most);

    // Refusals since the process started, and the last one ("velocity (nan, 0) is not finite").
    static unsigned refusals() { return count_; }
    static const std::string& lastRefusal() { return last_; }

private:
    static bool refuse(const char* call, std::string what);

    static unsigned count_;
    static std::string last_;
};

} // namespace ge
