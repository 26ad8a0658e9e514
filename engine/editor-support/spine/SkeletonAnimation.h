// spine::SkeletonAnimation: the skeleton node with an animation state. Named animations play on
// numbered tracks, are queued and crossfade into one another; listeners hear when an animation
// starts, ends, completes a loop or fires a keyed event, for the whole node or for one track
// entry. Each frame the node advances the state, poses the skeleton from it and recomputes the
// bones' world transforms; drawing is the renderer's. Main thread only; listeners are called
// from inside the state's operations and may call back into the node.
#pragma once

#include <functional>
#include <string>

#include "spine/SkeletonRenderer.h"

struct spAnimation;
struct spAnimationState;
struct spEvent;
struct spTrackEntry;

namespace spine {

using StartListener = std::function<void(int trackIndex)>;
using EndListener = std::function<void(int trackIndex)>;
using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
using EventListener = std::function<void(int trackIndex, spEvent* event)>;

class SkeletonAnimation : public SkeletonRenderer {
public:
    // Autoreleased; null, with a log line, when the atlas or the skeleton JSON cannot be loaded.
    static SkeletonAnimation* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                             float scale = 1);
    // Without a loaded skeleton the node has no animation state and its operations do nothing.
    SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonAnimation() override;

    // The skeleton's clock and the state advance by deltaTime × the time scale; then the state
    // poses the skeleton and the world transforms follow.
    void update(float deltaTime) override;

    // The crossfade, in seconds, when the animation toName replaces fromName on a track.
    void setMix(const std::string& fromName, const std::string& toName, float duration);
    // The new entry, or null (logged, no track changed) when the skeleton has no such animation.
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    void clearTracks();
    void clearTrack(int trackIndex);

    // Each replaces the one set before; an empty function removes it.
    void setStartListener(const StartListener& listener);
    void setEndListener(const EndListener& listener);
    void setCompleteListener(const CompleteListener& listener);
    void setEventListener(const EventListener& listener);
    // Listeners of one track entry (one the node's state made), released with the entry.
    void setTrackStartListener(spTrackEntry* entry, const StartListener& listener);
    void setTrackEndListener(spTrackEntry* entry, const EndListener& listener);
    void setTrackCompleteListener(spTrackEntry* entry, const CompleteListener& listener);
    void setTrackEventListener(spTrackEntry* entry, const EventListener& listener);

    spAnimationState* getAnimationState() const { return state; }

    // The state's notifications (types 0 start, 1 end, 2 complete, 3 event; others ignored) to
    // the node's listeners.
    virtual void onAnimationStateEvent(int trackIndex, int type, spEvent* event, int loopCount);
    // An entry's notifications to the listeners set on that entry. The entry is passed because
    // by the time a notification arrives the track may play another one (the end of a replaced
    // entry comes after its successor took the track).
    virtual void onTrackEntryEvent(spTrackEntry* entry, int trackIndex, int type, spEvent* event, int loopCount);

    // The listener record of a track entry (start, end, complete, event).
    struct EntryListeners;

private:
    // The skeleton data's animation of that name; null, logged, when it has none.
    const spAnimation* findAnimation(const std::string& name) const;
    // The entry's listener record, made on first use; null for a null entry.
    EntryListeners* entryListeners(spTrackEntry* entry);

    spAnimationState* state = nullptr;
    bool ownsAnimationStateData = true;
    StartListener startListener;
    EndListener endListener;
    CompleteListener completeListener;
    EventListener eventListener;
};

} // namespace spine
