// studio::DataReaderHelper: decodes armature files into the data model and hands what it
// decodes to the armature data manager, on the calling thread or on its one loading thread.
// The entries, the hand-back and the stores run on the main thread; only the decoders of
// asynchronous loads run on the loading thread, and they touch nothing shared: their objects
// wait in the file's DecodeContext until the hand-back stores them.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"

namespace studio {

class AnimationData;
class ArmatureData;
class DisplayData;
class FrameData;
class MovementBoneData;
class TextureData;

class DataReaderHelper : public ge::Ref {
public:
    enum ConfigType : int { Xml = 0, Json = 1, Binary = 2 };

    // One queued asynchronous load; holds its target.
    struct AsyncRequest {
        AsyncRequest() = default;
        AsyncRequest(const AsyncRequest&) = delete;
        AsyncRequest& operator=(const AsyncRequest&) = delete;
        ~AsyncRequest();

        std::string fileName;     // as the caller passed it
        std::string fileContent;  // the whole file, read on the calling thread
        ConfigType configType = Xml;
        std::string basePath;     // directory of fileName with its "/"
        ge::RefPtr<ge::Ref> target;
        ge::SEL_SCHEDULE callback = nullptr;
        bool autoLoadSpriteFile = false;  // the manager's setting when the request was made
        std::string imagePath;
        std::string plistPath;
    };

    // The state of decoding one file, handed to every decoder.
    struct DecodeContext {
        DecodeContext() = default;
        DecodeContext(const DecodeContext&) = delete;
        DecodeContext& operator=(const DecodeContext&) = delete;
        ~DecodeContext();

        // The decoded armature not yet stored under name, or null: a decoder that reads
        // movements for an armature of the same file looks here before the manager.
        ArmatureData* findArmatureData(const std::string& name) const;

        enum class Kind { Armature, Animation, Texture };
        std::unique_ptr<AsyncRequest> request;  // none for a synchronous load
        std::deque<std::string> spriteSheetQueue;  // sheet stems for the hand-back (asynchronous)
        // Objects of an asynchronous load in file order, stored by the hand-back. Each handle
        // adopts the count of the loading thread's new and is released on the main thread: the
        // context passes to it whole through the result queue and dies there.
        std::vector<std::pair<Kind, ge::RefPtr<ge::Ref>>> decoded;
        float contentScale = 1.0f;
        std::string fileName;  // every decoded object is registered under it
        std::string basePath;
        float xmlVersion = 0.0f;
        float dataVersion = 0.0f;  // of the last armature decoded from a JSON or binary file
    };

    static DataReaderHelper* getInstance();
    // Empties the file list and destroys the instance: the thread ends after decoding what is
    // queued; results not handed back are dropped with their targets, callbacks not run.
    static void destroyInstance();

    // Returns once the file's data is in the data manager; a path already loaded does nothing.
    void addDataFromFile(const std::string& filePath);
    // Returns at once; the hand-back stores the data and calls callback on target with the
    // batch's progress. imagePath, plistPath, target and callback may be empty or null.
    void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                              const std::string& filePath, ge::Ref* target, ge::SEL_SCHEDULE callback);
    // The path may be loaded again.
    void removeConfigFile(const std::string& filePath);

    // The per-frame hand-back of one decoded file while asynchronous loads are pending.
    void addDataAsyncCallback(float dt);

    void addDataFromXmlCache(const std::string& fileContent, DecodeContext* context);
    void addDataFromJsonCache(const std::string& fileContent, DecodeContext* context);
    // Reads no byte past size; a damaged document adds nothing.
    void addDataFromBinaryCache(const char* bytes, size_t size, DecodeContext* context);

    // Data-version thresholds of the JSON and binary forms, compared as "below".
    static constexpr float kVersionFrameIndex = 0.3f;  // from here on frames carry "fi"; below, "dr" times them
    static constexpr float kVersionSkewKept = 1.0f;    // below it, skews are unwrapped
    static constexpr float kVersionColor = 1.1f;       // from here on frames and bones may carry "color"

    // What the decoders share: storing a decoded top-level object (null stores nothing), the
    // sprite sheets a file names, and the bone-track steps of the old versions.
    static void storeArmatureData(ge::RefPtr<ArmatureData> armatureData, DecodeContext* context);
    static void storeAnimationData(ge::RefPtr<AnimationData> animationData, DecodeContext* context);
    static void storeTextureData(ge::RefPtr<TextureData> textureData, DecodeContext* context);
    static bool isAutoLoadSpriteFile(const DecodeContext* context);
    static void addSpriteSheetOfFile(const std::string& sheetName, DecodeContext* context);
    // From the last frame down to the second, a skew jump of more than pi between neighbours
    // moves the earlier frame by 2 pi towards the later one.
    static void unwrapTrackSkews(MovementBoneData* track);
    // A copy of the last frame at the track's end, when it has frames.
    static void appendClosingFrame(MovementBoneData* track);
    // The JSON and binary forms' track steps: a frame appended (and, below 0.3, placed at the
    // track's running duration), then the finished track's skews and closing frame by version.
    static void addTrackFrame(MovementBoneData* track, FrameData* frameData, const DecodeContext* context);
    static void finishTrack(MovementBoneData* track, const DecodeContext* context);
    // The whole part of value (towards zero), held inside the int range.
    static int clampToInt(double value);
    // A new display of the kind the number names (any other number: a sprite display carrying it).
    static ge::RefPtr<DisplayData> newDisplayData(int displayType);

    // Files the loading thread has decoded that wait for the hand-back.
    size_t getDecodedFileCount();

protected:
    DataReaderHelper() = default;
    ~DataReaderHelper() override;
    // Starts the loading thread; false, with a log line, when the system refuses one.
    virtual bool startLoadingThread();

private:
    void loadData();
    static void storeDecoded(DecodeContext::Kind kind, ge::RefPtr<ge::Ref> object, DecodeContext* context);
    void decode(DecodeContext* context);
    void scheduleHandBack();
    void unscheduleHandBack();
    float batchProgress() const;

    std::condition_variable sleepCondition;  // signalled with requestQueueMutex
    std::unique_ptr<std::thread> loadingThread;
    std::mutex requestQueueMutex;  // guards requestQueue and needQuit
    std::mutex resultQueueMutex;
    std::mutex fileMutex;
    uint64_t pendingCount = 0;
    uint64_t batchTotal = 0;
    bool needQuit = false;
    std::deque<std::unique_ptr<AsyncRequest>> requestQueue;
    std::deque<std::unique_ptr<DecodeContext>> resultQueue;
    std::vector<std::string> configFileList;  // main thread: paths loaded or queued, as given
    ge::RefPtr<ge::Scheduler> handBackScheduler;  // while the hand-back is scheduled
};

} // namespace studio
