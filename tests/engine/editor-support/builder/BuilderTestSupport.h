// Small makers and a fixture for the builder timeline tests: keyframes, channels and sequences
// built in memory, a root node with its animation manager, a clock that steps the director's
// actions, and a sound engine that records the effects it is asked to play.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBReader.h"
#include "engine/base/DirectorTestSupport.h"

namespace gebtest {

inline ge::Value listOf(std::initializer_list<ge::Value> values) {
    return ge::Value(ge::ValueVector(values));
}

inline ge::Value point(float x, float y) {
    return listOf({ge::Value(x), ge::Value(y)});
}

inline builder::GEBKeyframe* keyframe(float time, const ge::Value& value, int easing = builder::GEBKeyframe::kLinear,
                                      float parameter = 0.0f) {
    auto* k = new builder::GEBKeyframe();
    k->autorelease();
    k->setTime(time);
    k->setValue(value);
    k->setEasingType(easing);
    k->setEasingParameter(parameter);
    return k;
}

inline builder::GEBSequenceProperty* channel(const char* name, std::initializer_list<builder::GEBKeyframe*> keys) {
    auto* c = new builder::GEBSequenceProperty();
    c->autorelease();
    c->setName(name);
    for (builder::GEBKeyframe* k : keys) c->getKeyframes().pushBack(k);
    return c;
}

inline builder::GEBSequence* sequence(int id, const char* name, float duration, int chainedId = -1) {
    auto* s = new builder::GEBSequence();
    s->autorelease();
    s->setSequenceId(id);
    s->setName(name);
    s->setDuration(duration);
    s->setChainedSequenceId(chainedId);
    return s;
}

// Records every effect: file, loop, pitch, pan, gain.
class RecordingAudio : public sound::SimpleAudioEngine {
public:
    struct Effect {
        std::string file;
        bool loop;
        float pitch, pan, gain;
    };
    unsigned int playEffect(const char* file, bool loop, float pitch, float pan, float gain) override {
        effects.push_back({file, loop, pitch, pan, gain});
        return 1;
    }
    std::vector<Effect> effects;
};

// Hears finished sequences, with the manager's state at that moment.
class RecordingDelegate : public ge::Ref, public builder::GEBAnimationManagerDelegate {
public:
    RecordingDelegate() { autorelease(); }
    void onAnimationSequenceFinished(const char* name) override {
        const char* running = manager->getRunningSequenceName();
        heard.push_back(std::string(name) + " last=" + manager->getLastCompletedSequenceName() +
                        " running=" + (running ? running : "none"));
    }
    builder::GEBAnimationManager* manager = nullptr;
    std::vector<std::string> heard;
};

class BuilderTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        getest::DirectorTestBase::SetUp();
        root = ge::Node::create();
        root->retain();
        manager = new builder::GEBAnimationManager();
        manager->setRootNode(root);
        manager->setRootContainerSize(ge::Size(200, 100));
    }
    void TearDown() override {
        sound::SimpleAudioEngine::setInstance(nullptr);
        builder::GEBReader::setResolutionScale(1.0f);
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        manager->release();
        root->release();
        getest::DirectorTestBase::TearDown();
    }

    // A new child of the root.
    ge::Node* child() {
        ge::Node* node = ge::Node::create();
        root->addChild(node);
        return node;
    }
    void addSequence(builder::GEBSequence* s) { manager->getSequences().pushBack(s); }
    // Channels of one node in one sequence.
    void animate(ge::Node* node, int sequenceId, std::initializer_list<builder::GEBSequenceProperty*> channels) {
        builder::GEBAnimationManager::SequenceChannels table;
        for (builder::GEBSequenceProperty* c : channels) table[sequenceId].insert(c->getName(), c);
        manager->setNodeChannels(node, table);
    }
    // Starts the sequence with the nodes running, and takes the actions' first (zero) step.
    void start(const char* name, float tween = 0.0f) {
        if (!root->isRunning()) root->onEnter();
        manager->runAnimationsForSequenceNamedTweenDuration(name, tween);
        tick(0.0f);
    }
    void tick(float seconds) { ge::Director::getInstance()->getActionManager()->update(seconds); }

    ge::Node* root = nullptr;
    builder::GEBAnimationManager* manager = nullptr;
};

} // namespace gebtest
