// Fuzz target: studio timeline actions. The input is read as a timeline JSON file and, when the
// node file verifier accepts it, as a node file's action table; whatever loads is cloned and
// played frame by frame on a node that carries every action tag it names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "studio/timeline/ActionTimelineData.h"

namespace {

void play(studio::timeline::ActionTimeline* loaded) {
    if (!loaded) return;
    studio::timeline::ActionTimeline* action = loaded->clone();
    ge::Node* root = ge::Node::create();
    for (studio::timeline::Timeline* timeline : action->getTimelines()) {
        ge::Node* child = ge::Node::create();
        child->setUserObject(studio::timeline::ActionTimelineData::create(timeline->getActionTag()));
        root->addChild(child);
    }
    action->setFrameEventCallFunc([](studio::timeline::Frame*) {});
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0, false);
    for (int i = 0; i < 64 && action->isPlaying(); ++i) action->step(1.0f / 30.0f);
    action->gotoFrameAndPause(3);
    action->stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* cache = studio::timeline::ActionTimelineCache::getInstance();
    const std::string text(reinterpret_cast<const char*>(data), size);
    play(cache->loadAnimationActionWithContent("fuzz.json", text));
    cache->removeAction("fuzz.json");

    // A copy with the alignment a file read into memory has.
    std::vector<uint64_t> aligned((size + 7) / 8);
    if (size) std::memcpy(aligned.data(), data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    if (studio::NodeFileVerifier::verify(bytes, size))
        play(cache->createActionFromRecord(studio::GetNodeFileRoot(bytes)->action()));
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
