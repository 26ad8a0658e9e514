// A builder timeline.
#include "builder/GEBSequence.h"

namespace builder {

GEBSequence::~GEBSequence() {
    ge::safeRelease(callbackChannel);
    ge::safeRelease(soundChannel);
}

void GEBSequence::setCallbackChannel(GEBSequenceProperty* channel) {
    ge::safeAssign(callbackChannel, channel);
}

void GEBSequence::setSoundChannel(GEBSequenceProperty* channel) {
    ge::safeAssign(soundChannel, channel);
}

} // namespace builder
