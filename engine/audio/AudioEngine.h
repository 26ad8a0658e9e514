// ge::experimental::AudioEngine: the newer audio engine the game scripts use: any number of
// overlapping sounds, each known by an audio id, with per-profile limits, volumes, states and
// finish callbacks. Static operations over the book-keeping; the playing itself is done by the
// one AudioEngineImpl, made on first use. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace ge {
namespace experimental {

class AudioEngineImpl;

struct AudioProfile {
    std::string name;
    // Most instances playing at once under this profile; 0 = no limit.
    unsigned int maxInstances = 0;
    // Least seconds between two starts under this profile; up to 0.0001 = no limit.
    double minDelay = 0.0;
};

class AudioEngine {
public:
    static constexpr int kInvalidAudioId = -1;
    static constexpr float kTimeUnknown = -1.0f;
    // Answers of getState; -1 (error) only for an id without record.
    enum AudioState { kStateError = -1, kStateInitialising = 0, kStatePlaying = 1, kStatePaused = 2 };

    static bool lazyInit();
    // Destroys the implementation; every id and profile record goes with it, and the next
    // play2d starts again from id 0.
    static void end();

    // The audio id, or -1 when the engine cannot start, the file is missing, or a limit
    // refuses it. The volume is clamped to 0..1.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);
    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    static void stop(int audioID);
    // Stops every instance; a listener set with setStopAllListener hears of it even before the
    // engine was ever started (which this call does not do).
    static void stopAll();
    static bool setCurrentTime(int audioID, float seconds);
    static float getCurrentTime(int audioID);
    // -1 until the instance plays.
    static float getDuration(int audioID);
    static int getState(int audioID);
    // Called on the main thread with the id and the path as passed to play2d, once the
    // instance has ended or failed to start.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    static int getMaxAudioInstance();
    // 1 to 32; any other value is refused and the maximum stays.
    static bool setMaxAudioInstance(int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    static AudioProfile* getDefaultProfile();

    // Drops the records of an instance that ended (called by the implementation).
    static void remove(int audioID);

    // For the settings store's tests; an empty function removes it.
    static void setStopAllListener(std::function<void()> listener);
    // The implementation while one lives, else null (tests).
    static AudioEngineImpl* implementation();

private:
    friend class AudioEngineImpl;
    // The implementation started the instance's player.
    static void markPlaying(int audioID);
    // The path the id was played with; empty without a record.
    static std::string recordFilePath(int audioID);
};

} // namespace experimental
} // namespace ge
