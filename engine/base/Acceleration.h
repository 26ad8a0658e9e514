// ge::Acceleration: one accelerometer sample, in units of gravity, already turned to the
// interface orientation. Main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class Acceleration : public Ref {
public:
    Acceleration() = default;
    ~Acceleration() override = default;

    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;  // seconds, as the platform reports it
};

} // namespace ge
