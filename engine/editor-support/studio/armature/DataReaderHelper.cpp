// studio::DataReaderHelper: the load entries, the loading thread and the per-frame hand-back.
// Main thread, except loadData and the decoders it calls.
#include "studio/armature/DataReaderHelper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "studio/JsonValueHelper.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {

// Reads armature files and delivers their decoded objects to ArmatureDataManager, by one of two
// routes. addDataFromFile decodes and stores within the call. addDataFromFileAsync reads the file,
// queues a request for loadData to decode on the worker, and addDataAsyncCallback later stores the
// result on the main thread. A context that owns a request marks the second route, and the store
// methods branch on it. Each queue has its own mutex, while the file list and the batch counters
// have none and belong to the main thread.
DataReaderHelper* sharedHelper = nullptr;

std::string armatureBasePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that names can be appended directly: "res/hero/a.json" gives
    // "res/hero/", and a bare "a.json" gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// From the last "." on, "." included; empty without one. Compared exactly, with case.
std::string armatureExtension(const std::string& path) {
    // Only the last dot counts: "hero.v2.json" gives ".json".
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

bool isArmatureJsonExtension(const std::string& ext) { return ext == ".json" || ext == ".ExportJson"; }

// The whole file through the file utilities; empty when it cannot be read.
std::string readArmatureFile(const std::string& path, const char* mode) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files) return std::string();
    ssize_t size = 0;
    unsigned char* bytes = files->getFileData(path, mode, &size);
    std::string content;
    if (bytes && size > 0) content.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    // The buffer is the caller's to free once its bytes are copied; free accepts null, so a failed
    // read needs no branch.
    free(bytes);
    return content;
}

const char* armatureReadMode(const std::string& ext) { return ext == ".gsb" ? "rb" : "r"; }

// Stores a decoded top-level object under its own name for the file (the manager retains it).
void addDecodedToManager(DataReaderHelper::DecodeContext::Kind kind, ge::Ref* object, const std::string& fileName) {
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    switch (kind) {
    case DataReaderHelper::DecodeContext::Kind::Armature: {
        // The cast relies on the kind stored beside the object; the three store methods are what
        // pair them correctly.
        auto* armature = static_cast<ArmatureData*>(object);
        manager->addArmatureData(armature->name, armature, fileName);
        break;
    }
    case DataReaderHelper::DecodeContext::Kind::Animation: {
        auto* animation = static_cast<AnimationData*>(object);
        manager->addAnimationData(animation->name, animation, fileName);
        break;
    }
    case DataReaderHelper::DecodeContext::Kind::Texture: {
        auto* texture = static_cast<TextureData*>(object);
        manager->addTextureData(texture->name, texture, fileName);
        break;
    }
    }
}

} // namespace

DataReaderHelper::AsyncRequest::~AsyncRequest() = default;

DataReaderHelper::DecodeContext::~DecodeContext() = default;

ArmatureData* DataReaderHelper::DecodeContext::findArmatureData(const std::string& name) const {
    // Searches what this file has decoded so far, since on the loading thread those objects have
    // not reached the manager yet. The first match wins. On the direct route the list stays empty
    // and the result is null.
    for (const auto& entry : decoded) {
        if (entry.first != Kind::Armature) continue;
        auto* armature = static_cast<ArmatureData*>(entry.second.get());
        if (armature->name == name) return armature;
    }
    return nullptr;
}

DataReaderHelper* DataReaderHelper::getInstance() {
    // Created on first use without a lock, so the first call has to come from the main thread.
    if (!sharedHelper) sharedHelper = new DataReaderHelper();
    return sharedHelper;
}

void DataReaderHelper::destroyInstance() {
    if (!sharedHelper) return;
    DataReaderHelper* helper = sharedHelper;
    // Cleared before the release, so the helper can no longer be reached through the static
    // pointer while it goes away. If addDataAsyncCallback is running, its own reference keeps the
    // object alive until that call returns.
    sharedHelper = nullptr;
    helper->configFileList.clear();
    helper->release();
}

DataReaderHelper::~DataReaderHelper() {
    if (loadingThread) {
        {
            // The flag is set under the queue's mutex because the worker tests it under the same
            // one. Otherwise it could change between the worker's test and its sleep, the
            // notification would be missed, and join would wait forever.
            std::lock_guard<std::mutex> lock(requestQueueMutex);
            needQuit = true;
        }
        sleepCondition.notify_all();
        // Blocks until the worker has decoded whatever is still queued. After that no other thread
        // touches the queues, so they are cleared below without locks.
        loadingThread->join();
        loadingThread.reset();
    }
    // The hand-back must never run on a freed helper; what was not handed back goes with it.
    unscheduleHandBack();
    requestQueue.clear();
    resultQueue.clear();
    // The pointer may already be null or name a newer helper; only a pointer to this object is
    // cleared.
    if (sharedHelper == this) sharedHelper = nullptr;
}

void DataReaderHelper::addDataFromFile(const std::string& filePath) {
    // A listed path is not loaded again until removeConfigFile takes it off. It is listed before
    // the file is read, so a file that yields nothing counts as loaded too.
    if (std::find(configFileList.begin(), configFileList.end(), filePath) != configFileList.end()) return;
    configFileList.push_back(filePath);

    const std::string ext = armatureExtension(filePath);
    std::string content;
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        // The lock covers just the read; decoding works on the private copy and would only hold up
        // other file users.
        content = readArmatureFile(filePath, armatureReadMode(ext));
    }

    // The context has no request, which is what sends the decoded objects straight to the manager.
    DecodeContext context;
    context.fileName = filePath;
    context.basePath = armatureBasePath(filePath);
    if (ext == ".xml")
        addDataFromXmlCache(content, &context);
    else if (isArmatureJsonExtension(ext))
        addDataFromJsonCache(content, &context);
    else if (ext == ".gsb")
        addDataFromBinaryCache(content.data(), content.size(), &context);
    // Any other extension decodes nothing.
}

void DataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                            const std::string& filePath, ge::Ref* target,
                                            ge::SEL_SCHEDULE callback) {
    if (std::find(configFileList.begin(), configFileList.end(), filePath) != configFileList.end()) {
        // A path already listed gets its callback at once, with the progress of the running batch,
        // or 1 when there is none. Its own data may still be waiting for the hand-back.
        if (target && callback) (target->*callback)(batchProgress());
        return;
    }
    // The thread first, so that a refusal leaves no trace: the path can be asked for again.
    if (!loadingThread) {
        needQuit = false;
        if (!startLoadingThread()) return;
    }
    configFileList.push_back(filePath);
    // The decoders read through the JSON getters; their instance is made here, not there.
    JsonValueHelper::getInstance();

    // Scheduled only when the count leaves zero, so one scheduled callback serves the whole batch;
    // addDataAsyncCallback removes it when the count is back at zero.
    if (pendingCount == 0) scheduleHandBack();
    ++pendingCount;
    ++batchTotal;

    auto request = std::make_unique<AsyncRequest>();
    request->fileName = filePath;
    request->basePath = armatureBasePath(filePath);
    request->target = target;
    request->callback = callback;
    // Copied here on the main thread, so that the worker reads the request and not the manager.
    request->autoLoadSpriteFile = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    request->imagePath = imagePath;
    request->plistPath = plistPath;

    const std::string ext = armatureExtension(filePath);
    {
        ge::FileUtils* files = ge::FileUtils::getInstance();
        const std::string fullPath = files ? files->fullPathForFilename(filePath) : filePath;
        std::lock_guard<std::mutex> lock(fileMutex);
        // The read itself happens on the calling thread; only the decoding is moved to the worker.
        // The request keeps filePath as it was given, since that is the name the file's objects
        // are stored under.
        request->fileContent = readArmatureFile(fullPath, armatureReadMode(ext));
    }
    if (isArmatureJsonExtension(ext))
        request->configType = Json;
    else if (ext == ".gsb")
        request->configType = Binary;
    else
        request->configType = Xml;

    {
        std::lock_guard<std::mutex> lock(requestQueueMutex);
        // The request belongs to the worker from here on, and the local pointer is null
        // afterwards.
        requestQueue.push_back(std::move(request));
    }
    sleepCondition.notify_one();
}

bool DataReaderHelper::startLoadingThread() {
    try {
        // The thread starts by waiting on the queue. If the start throws, loadingThread stays null
        // and the next request tries again.
        loadingThread = std::make_unique<std::thread>(&DataReaderHelper::loadData, this);
        return true;
    } catch (const std::system_error& e) {
        ge::logWarning("DataReaderHelper: cannot start the armature loading thread: %s", e.what());
        return false;
    }
}

void DataReaderHelper::removeConfigFile(const std::string& filePath) {
    auto it = std::find(configFileList.begin(), configFileList.end(), filePath);
    if (it != configFileList.end()) configFileList.erase(it);
}

void DataReaderHelper::loadData() {
    for (;;) {
        std::unique_ptr<AsyncRequest> request;
        {
            // The queue is tested under the lock the requester signals with: no wake-up is lost.
            std::unique_lock<std::mutex> lock(requestQueueMutex);
            // The condition is tested again after each wake-up, so a spurious one does no work.
            sleepCondition.wait(lock, [this] { return !requestQueue.empty() || needQuit; });
            // Quitting waits until the queue is empty: every accepted request is decoded.
            if (requestQueue.empty()) break;
            // The request is taken out under the lock but decoded after it is released, so the
            // main thread can queue more files in the meantime.
            request = std::move(requestQueue.front());
            requestQueue.pop_front();
        }
        auto context = std::make_unique<DecodeContext>();
        context->fileName = request->fileName;
        context->basePath = request->basePath;
        // The names above are copied first because request is null after the move. Owning the
        // request is also what makes the store methods collect the objects instead of calling the
        // manager.
        context->request = std::move(request);
        decode(context.get());
        std::lock_guard<std::mutex> lock(resultQueueMutex);
        resultQueue.push_back(std::move(context));
    }
}

void DataReaderHelper::decode(DecodeContext* context) {
    switch (context->request->configType) {
    case Json:
        addDataFromJsonCache(context->request->fileContent, context);
        break;
    case Xml:
        addDataFromXmlCache(context->request->fileContent, context);
        break;
    case Binary:
        // The request's own copy of the file, checked whole before anything is read from it.
        addDataFromBinaryCache(context->request->fileContent.data(), context->request->fileContent.size(),
                               context);
        break;
    }
}

size_t DataReaderHelper::getDecodedFileCount() {
    std::lock_guard<std::mutex> lock(resultQueueMutex);
    // Counts files that are decoded but not yet handed back, so the number falls again with each
    // hand-back.
    return resultQueue.size();
}

float DataReaderHelper::batchProgress() const {
    // Without a batch there is nothing to wait for, and the division below would be by zero. With
    // 4 files requested and 1 still pending the result is 0.75.
    if (batchTotal == 0) return 1.0f;
    return static_cast<float>(batchTotal - pendingCount) / static_cast<float>(batchTotal);
}

void DataReaderHelper::scheduleHandBack() {
    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    // Remembered so that the callback is later removed from the very scheduler it was added to,
    // without asking the director again.
    handBackScheduler = scheduler;
    scheduler->schedule(GE_SCHEDULE_SELECTOR(DataReaderHelper::addDataAsyncCallback), this, 0.0f, false);
}

void DataReaderHelper::unscheduleHandBack() {
    // Null when nothing is scheduled, so the destructor can call here after a batch has already
    // ended.
    if (!handBackScheduler) return;
    handBackScheduler->unschedule(GE_SCHEDULE_SELECTOR(DataReaderHelper::addDataAsyncCallback), this);
    handBackScheduler.reset();
}

void DataReaderHelper::addDataAsyncCallback(float) {
    std::unique_ptr<DecodeContext> context;
    {
        std::lock_guard<std::mutex> lock(resultQueueMutex);
        // One file at most is handed back per call, which spreads the cost of a large batch over
        // several frames.
        if (resultQueue.empty()) return;
        context = std::move(resultQueue.front());
        resultQueue.pop_front();
    }
    // A progress callback may destroy the manager and with it this helper.
    const ge::RefPtr<DataReaderHelper> keep(this);
    // Borrowed from the context, so it must not be used after the context is reset below.
    AsyncRequest* request = context->request.get();

    // The file's objects reach the manager here, on the main thread, before its callback runs.
    for (auto& entry : context->decoded) {
        addDecodedToManager(entry.first, entry.second, context->fileName);
        entry.second.reset();
    }
    context->decoded.clear();

    if (!request->imagePath.empty() && !request->plistPath.empty()) {
        std::lock_guard<std::mutex> lock(fileMutex);
        ArmatureDataManager::getInstance()->addSpriteFrameFromFile(request->plistPath, request->imagePath,
                                                                   context->fileName);
    }
    // These stems were collected by addSpriteSheetOfFile on the worker. With base path "res/", the
    // stem "skins/hero0" loads "res/skins/hero0.plist" and "res/skins/hero0.png".
    for (const std::string& sheet : context->spriteSheetQueue) {
        std::lock_guard<std::mutex> lock(fileMutex);
        ArmatureDataManager::getInstance()->addSpriteFrameFromFile(
            request->basePath + sheet + ".plist", request->basePath + sheet + ".png", context->fileName);
    }

    // Lowered before the callback so that this file counts as done: a batch of two reports 0.5 and
    // then 1.
    --pendingCount;
    if (request->target && request->callback) (request->target.get()->*request->callback)(batchProgress());
    context.reset();  // releases the target

    // Tested after the callback, which may have requested another file. The count is then above
    // zero, and both the batch total and the scheduled callback stay.
    if (pendingCount == 0) {
        batchTotal = 0;
        unscheduleHandBack();
    }
}

void DataReaderHelper::storeDecoded(DecodeContext::Kind kind, ge::RefPtr<ge::Ref> object, DecodeContext* context) {
    if (!object) return;
    // With a request the object waits in the context, in decoding order; without one it goes to
    // the manager at once.
    if (context->request) {
        context->decoded.emplace_back(kind, std::move(object));
        return;
    }
    addDecodedToManager(kind, object, context->fileName);
}

// The decoder's count moves on as it is: detach and adopt touch no count on the loading thread.
void DataReaderHelper::storeArmatureData(ge::RefPtr<ArmatureData> armatureData, DecodeContext* context) {
    storeDecoded(DecodeContext::Kind::Armature, ge::RefPtr<ge::Ref>::adopt(armatureData.detach()), context);
}

void DataReaderHelper::storeAnimationData(ge::RefPtr<AnimationData> animationData, DecodeContext* context) {
    storeDecoded(DecodeContext::Kind::Animation, ge::RefPtr<ge::Ref>::adopt(animationData.detach()), context);
}

void DataReaderHelper::storeTextureData(ge::RefPtr<TextureData> textureData, DecodeContext* context) {
    storeDecoded(DecodeContext::Kind::Texture, ge::RefPtr<ge::Ref>::adopt(textureData.detach()), context);
}

bool DataReaderHelper::isAutoLoadSpriteFile(const DecodeContext* context) {
    if (context->request) return context->request->autoLoadSpriteFile;
    return ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
}

void DataReaderHelper::addSpriteSheetOfFile(const std::string& sheetName, DecodeContext* context) {
    // The stem keeps the folders it names, relative to the armature file's folder.
    const size_t dot = sheetName.find_last_of('.');
    // Only the last extension is cut: "skins/hero0.plist" gives "skins/hero0", from which both the
    // plist and the image name are made.
    const std::string stem = dot == std::string::npos ? sheetName : sheetName.substr(0, dot);
    if (context->request) {
        context->spriteSheetQueue.push_back(stem);
        return;
    }
    ArmatureDataManager::getInstance()->addSpriteFrameFromFile(context->basePath + stem + ".plist",
                                                               context->basePath + stem + ".png",
                                                               context->fileName);
}

void DataReaderHelper::unwrapTrackSkews(MovementBoneData* track) {
    const ge::Vector<FrameData*>& frames = track->frameList;
    // Runs from the last pair to the first, so a frame is compared with a later one that is
    // already corrected and a turn carries on to the frames before it. With no frame or just one,
    // the condition fails at once.
    for (size_t j = frames.size(); j-- > 1;) {
        FrameData* later = frames.at(j);
        FrameData* earlier = frames.at(j - 1);
        for (auto skew : {&BaseData::skewX, &BaseData::skewY}) {
            const double d = static_cast<double>(later->*skew) - static_cast<double>(earlier->*skew);
            if (d < -M_PI || d > M_PI) {
                // Moves the earlier skew a full turn towards the later one. For 3.0 followed by
                // -3.0 the difference is -6.0, so the earlier becomes about -3.28 and the tween
                // covers 0.28 instead of 6.0.
                const double turn = d < 0 ? -2.0 * M_PI : 2.0 * M_PI;
                earlier->*skew = static_cast<float>(static_cast<double>(earlier->*skew) + turn);
            }
        }
    }
}

void DataReaderHelper::appendClosingFrame(MovementBoneData* track) {
    if (track->frameList.empty()) return;
    auto closing = ge::RefPtr<FrameData>::adopt(new FrameData());
    // Repeats the last frame at the track's end, so that its duration has a key to run to.
    // Durations 10 and 5 give frames at 0 and 10 and a closing one at 15.
    closing->copy(track->frameList.back());
    closing->frameIndex = clampToInt(track->duration);
    track->addFrameData(closing);
}

void DataReaderHelper::addTrackFrame(MovementBoneData* track, FrameData* frameData, const DecodeContext* context) {
    track->addFrameData(frameData);
    if (context->dataVersion < kVersionFrameIndex) {
        // The index is taken before this frame's own duration is added, since a frame starts where
        // the one before it ends.
        frameData->frameIndex = clampToInt(track->duration);
        track->duration += static_cast<float>(frameData->duration);
    }
}

void DataReaderHelper::finishTrack(MovementBoneData* track, const DecodeContext* context) {
    // The two limits are tested separately, because a file's version can call for one correction
    // without the other.
    if (context->dataVersion < kVersionSkewKept) unwrapTrackSkews(track);
    if (context->dataVersion < kVersionFrameIndex) appendClosingFrame(track);
}

int DataReaderHelper::clampToInt(double value) {
    // Durations come from files: their sums can leave the int range, where a cast is undefined.
    if (!(value > static_cast<double>(INT_MIN))) return value != value ? 0 : INT_MIN;
    // The fraction is dropped towards zero: 12.9 gives 12, while 3e9 gives INT_MAX. A NaN fails
    // the first comparison above and gives 0.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

ge::RefPtr<DisplayData> DataReaderHelper::newDisplayData(int displayType) {
    DisplayData* display = nullptr;
    switch (displayType) {
    case DisplayType::Sprite:
        display = new SpriteDisplayData();
        break;
    case DisplayType::Armature:
        display = new ArmatureDisplayData();
        break;
    case DisplayType::Particle:
        display = new ParticleDisplayData();
        break;
    default:
        // An unknown type gets a sprite display object with the file's number written over its
        // type, so callers receive an object for any number. Code that casts must therefore go by
        // displayType, not by the object being non-null.
        display = new SpriteDisplayData();
        display->displayType = displayType;
        break;
    }
    return ge::RefPtr<DisplayData>::adopt(display);
}

} // namespace studio
