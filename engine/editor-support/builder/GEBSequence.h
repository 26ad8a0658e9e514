// builder::GEBSequence: one named timeline of a builder document: its duration, its id, the
// sequence that follows it, and its callback and sound channels. Data only; main thread.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "builder/GEBSequenceProperty.h"

namespace builder {

class GEBSequence : public ge::Ref {
public:
    GEBSequence() = default;
    ~GEBSequence() override;

    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }
    const char* getName() const { return name.c_str(); }
    void setName(const char* newName) { name = newName ? newName : ""; }
    int getSequenceId() const { return sequenceId; }
    void setSequenceId(int id) { sequenceId = id; }
    // The sequence started when this one ends; -1 for none.
    int getChainedSequenceId() const { return chainedSequenceId; }
    void setChainedSequenceId(int id) { chainedSequenceId = id; }
    // Both setters hold the new channel, then let the old one go; null clears it.
    GEBSequenceProperty* getCallbackChannel() const { return callbackChannel; }
    void setCallbackChannel(GEBSequenceProperty* channel);
    GEBSequenceProperty* getSoundChannel() const { return soundChannel; }
    void setSoundChannel(GEBSequenceProperty* channel);

private:
    float duration = 0.0f;
    std::string name;
    int sequenceId = 0;
    int chainedSequenceId = 0;
    ge::RefPtr<GEBSequenceProperty> callbackChannel;
    ge::RefPtr<GEBSequenceProperty> soundChannel;
};

} // namespace builder
