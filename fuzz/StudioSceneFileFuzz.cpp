// Fuzz target: studio scene files. The input is written once as a JSON scene and once as a 1.x
// binary scene and each is built into a node tree with both attach types; whatever loads is
// searched by tag, its triggers are fired and removed. Sounds go to a silent engine.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "2d/node/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "studio/SceneReader.h"
#include "studio/TriggerMng.h"

namespace {

class SilentAudio : public sound::SimpleAudioEngine {
public:
    void preloadBackgroundMusic(const char*) override {}
    void playBackgroundMusic(const char*, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void preloadEffect(const char*) override {}
    void stopAllEffects() override {}
};

volatile int sink;

// A private folder for the two files, so relative names in the scene resolve to nothing.
const std::string& folder() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/ge-scene-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return path;
}

void build(const std::string& path) {
    studio::SceneReader* reader = studio::SceneReader::getInstance();
    for (int attach : {0, 1}) {
        if (ge::Node* root = reader->createNodeWithSceneFile(path, attach)) {
            sink = static_cast<int>(root->getChildrenCount());
            if (ge::Node* found = reader->getNodeByTag(1)) sink = found->getTag();
        }
        for (const char* event : {"0", "1", "7"}) ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
        studio::TriggerMng::getInstance()->removeAll();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SilentAudio audio;
    sound::SimpleAudioEngine::setInstance(&audio);
    ge::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    for (const char* name : {"scene.json", "scene.gsb"}) {
        const std::string path = folder() + name;
        FILE* fp = std::fopen(path.c_str(), "wb");
        if (!fp) return 0;
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
        build(path);
        std::remove(path.c_str());
    }
    return 0;
}
