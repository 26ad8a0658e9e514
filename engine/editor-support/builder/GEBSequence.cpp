// A builder timeline.
#include "builder/GEBSequence.h"

namespace builder {

// Defines the timeline's out-of-line members; the channels' reference counting is left to the
// RefPtr fields.
GEBSequence::~GEBSequence() = default;

void GEBSequence::setCallbackChannel(GEBSequenceProperty* channel) { callbackChannel = channel; }

void GEBSequence::setSoundChannel(GEBSequenceProperty* channel) { soundChannel = channel; }

} // namespace builder
