// The frame numbers of the director's main loop. Main thread only.
#include "FrameSerial.h"

namespace ge {

namespace {

uint64_t g_frameSerial = 0;
uint64_t g_framesSoFar = 0;

} // namespace

uint64_t currentFrameSerial() { return g_frameSerial; }

FrameSpan::FrameSpan() : outer(g_frameSerial) { g_frameSerial = ++g_framesSoFar; }

FrameSpan::~FrameSpan() { g_frameSerial = outer; }

} // namespace ge
