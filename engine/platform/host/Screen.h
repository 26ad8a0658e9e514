// host::Screen: the main screen's bounds (points) and scale (pixels per point), from the
// environment. Main thread.
#pragma once

#include "platform/host/Geometry.h"

namespace host {

class Screen {
public:
    static Screen& main();
    Rect bounds() const;
    double scale() const;
    // The device answers the scale query on every version this layer stands in for.
    bool answersScaleQuery() const { return true; }
};

} // namespace host
