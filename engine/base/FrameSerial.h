// The director's frames, numbered: work that is bounded per frame (the scripts' time) tells one
// frame from the next by this number, and work done outside any frame by its 0. Main thread only.
#pragma once

#include <cstdint>

namespace ge {

// The number of the frame the director's main loop is running, 0 outside a frame.
uint64_t currentFrameSerial();

// Held by the main loop for the span of one frame.
class FrameSpan {
public:
    FrameSpan();
    ~FrameSpan();
    FrameSpan(const FrameSpan&) = delete;
    FrameSpan& operator=(const FrameSpan&) = delete;

private:
    uint64_t outer;
};

} // namespace ge
