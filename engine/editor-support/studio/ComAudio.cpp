// studio::ComAudio: a node's sound over the process-wide simple audio engine.
#include "studio/ComAudio.h"

#include <new>

#include "audio/SimpleAudioEngine.h"
#include "base/Create.h"
#include "base/FileUtils.h"
#include "base/ObjectFactory.h"
#include "studio/ComponentSerializeSource.h"

namespace studio {

namespace {

// Binary position of the file data in an audio record.
constexpr int kAudioFileDataMember = 4;

// Registers createInstance with the object factory under "ComAudio" during static initialization,
// so a component can be made from its name alone.
ge::ObjectFactory::TypeInfo comAudioType("ComAudio", &ComAudio::createInstance);

// Fetched anew on each call, so no component holds an engine pointer across end().
sound::SimpleAudioEngine* engine() { return sound::SimpleAudioEngine::getInstance(); }

} // namespace

ComAudio::ComAudio() { name = "GEComAudio"; }

ComAudio* ComAudio::create() { return ge::createAutoreleased(new (std::nothrow) ComAudio()); }

ge::Ref* ComAudio::createInstance() { return create(); }

bool ComAudio::init() { return true; }

void ComAudio::onEnter() {}

// onEnter starts nothing, so sound stopped here does not come back when the node enters again;
// someone has to call a play method.
void ComAudio::onExit() {
    stopBackgroundMusic(true);
    stopAllEffects();
}

bool ComAudio::serialize(void* data) {
    auto* source = static_cast<ComponentSerializeSource*>(data);
    ComponentRecord record;
    if (!record.read(source, kAudioFileDataMember)) return false;
    // The class name must be known to be non-null before it becomes a std::string below.
    // ComponentRecord starts resourceType at -1, so a binary record whose file data has fewer than
    // three fields is refused here too.
    if (!record.className || !record.hasFileData || !record.path || record.resourceType != 0) return false;
    const bool json = source->json != nullptr;
    setName(record.componentName());
    // A binary record without a file still makes a silent component.
    if (!record.path[0]) return !json;
    // The resolved path is what the preload calls pass to setFile, so getFile() returns this one
    // and not the text of the record.
    const std::string fullPath = ge::FileUtils::getInstance()->fullPathForFilename(record.path);
    const std::string className = record.className;
    if (className == "GEBackgroundAudio") {
        preloadBackgroundMusic(fullPath.c_str());
        // Has to follow the preload, which clears the flag: a record with loop 1 goes false in the
        // preload, then true here, and the music starts looping.
        loop = record.loop != 0;
        playBackgroundMusic(fullPath.c_str(), loop);
        return true;
    }
    if (className == "GEComAudio") {
        // The preload leaves loop false and the record's own loop value is not applied to an
        // effect; call setLoop before the playEffect() without arguments to repeat it.
        preloadEffect(fullPath.c_str());
        return true;
    }
    return !json;
}

// Ends the engine shared by the whole process, not just this component's use of it.
void ComAudio::end() { sound::SimpleAudioEngine::end(); }

// Also makes path the remembered file and clears the loop flag, so setLoop has to come after this
// call.
void ComAudio::preloadBackgroundMusic(const char* path) {
    engine()->preloadBackgroundMusic(path);
    setFile(path);
    loop = false;
}

// The parameter hides the member of the same name: neither the remembered file nor the stored flag
// changes, and a later call without arguments still uses those.
void ComAudio::playBackgroundMusic(const char* path, bool loop) { engine()->playBackgroundMusic(path, loop); }

void ComAudio::playBackgroundMusic(const char* path) { engine()->playBackgroundMusic(path, false); }

void ComAudio::playBackgroundMusic() { engine()->playBackgroundMusic(filePath.c_str(), loop); }

void ComAudio::stopBackgroundMusic(bool releaseData) { engine()->stopBackgroundMusic(releaseData); }

void ComAudio::stopBackgroundMusic() { engine()->stopBackgroundMusic(false); }

void ComAudio::pauseBackgroundMusic() { engine()->pauseBackgroundMusic(); }

void ComAudio::resumeBackgroundMusic() { engine()->resumeBackgroundMusic(); }

void ComAudio::rewindBackgroundMusic() { engine()->rewindBackgroundMusic(); }

bool ComAudio::willPlayBackgroundMusic() { return engine()->willPlayBackgroundMusic(); }

bool ComAudio::isBackgroundMusicPlaying() { return engine()->isBackgroundMusicPlaying(); }

float ComAudio::getBackgroundMusicVolume() { return engine()->getBackgroundMusicVolume(); }

void ComAudio::setBackgroundMusicVolume(float volume) { engine()->setBackgroundMusicVolume(volume); }

float ComAudio::getEffectsVolume() { return engine()->getEffectsVolume(); }

void ComAudio::setEffectsVolume(float volume) { engine()->setEffectsVolume(volume); }

unsigned int ComAudio::playEffect(const char* path, bool loop) {
    return engine()->playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int ComAudio::playEffect(const char* path) { return playEffect(path, false); }

// Plays the remembered file with the stored flag. Music and effects share both fields, so after
// preloadBackgroundMusic("a") and preloadEffect("b") this method and playBackgroundMusic() both
// use "b".
unsigned int ComAudio::playEffect() { return playEffect(filePath.c_str(), loop); }

void ComAudio::pauseEffect(unsigned int soundId) { engine()->pauseEffect(soundId); }

void ComAudio::pauseAllEffects() { engine()->pauseAllEffects(); }

void ComAudio::resumeEffect(unsigned int soundId) { engine()->resumeEffect(soundId); }

void ComAudio::resumeAllEffects() { engine()->resumeAllEffects(); }

void ComAudio::stopEffect(unsigned int soundId) { engine()->stopEffect(soundId); }

void ComAudio::stopAllEffects() { engine()->stopAllEffects(); }

void ComAudio::preloadEffect(const char* path) {
    engine()->preloadEffect(path);
    setFile(path);
    loop = false;
}

void ComAudio::unloadEffect(const char* path) { engine()->unloadEffect(path); }

} // namespace studio
