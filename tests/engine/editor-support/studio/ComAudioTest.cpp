// The audio component: every operation reaches the one simple audio engine unchanged, with the
// component's own file and loop for the argument-less forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "studio/ComAudio.h"

namespace comaudio_test {

class RecordingAudio : public sound::SimpleAudioEngine {
public:
    void note(const std::string& call) { calls.push_back(call); }
    static std::string s(const char* p) { return p ? p : "(null)"; }

    void preloadBackgroundMusic(const char* p) override { note("preloadMusic " + s(p)); }
    void playBackgroundMusic(const char* p, bool loop) override { note("playMusic " + s(p) + (loop ? " loop" : "")); }
    void stopBackgroundMusic(bool release) override { note(release ? "stopMusic release" : "stopMusic"); }
    void pauseBackgroundMusic() override { note("pauseMusic"); }
    void resumeBackgroundMusic() override { note("resumeMusic"); }
    void rewindBackgroundMusic() override { note("rewindMusic"); }
    bool willPlayBackgroundMusic() override { return true; }
    bool isBackgroundMusicPlaying() override { return true; }
    float getBackgroundMusicVolume() override { return 0.25f; }
    void setBackgroundMusicVolume(float v) override { note("musicVolume " + std::to_string(v)); }
    float getEffectsVolume() override { return 0.75f; }
    void setEffectsVolume(float v) override { note("effectsVolume " + std::to_string(v)); }
    unsigned int playEffect(const char* p, bool loop, float pitch, float pan, float gain) override {
        note("playEffect " + s(p) + (loop ? " loop " : " ") + std::to_string(pitch) + " " + std::to_string(pan) +
             " " + std::to_string(gain));
        return 42;
    }
    void pauseEffect(unsigned int id) override { note("pauseEffect " + std::to_string(id)); }
    void pauseAllEffects() override { note("pauseAllEffects"); }
    void resumeEffect(unsigned int id) override { note("resumeEffect " + std::to_string(id)); }
    void resumeAllEffects() override { note("resumeAllEffects"); }
    void stopEffect(unsigned int id) override { note("stopEffect " + std::to_string(id)); }
    void stopAllEffects() override { note("stopAllEffects"); }
    void preloadEffect(const char* p) override { note("preloadEffect " + s(p)); }
    void unloadEffect(const char* p) override { note("unloadEffect " + s(p)); }

    std::vector<std::string> calls;
};

} // namespace comaudio_test

class ComAudioTest : public ::testing::Test {
protected:
    void SetUp() override { sound::SimpleAudioEngine::setInstance(&audio); }
    void TearDown() override {
        sound::SimpleAudioEngine::setInstance(nullptr);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    comaudio_test::RecordingAudio audio;
};


TEST_F(ComAudioTest, passesEveryOperationOnToTheEngine) {
    studio::ComAudio* com = studio::ComAudio::create();
    ASSERT_NE(nullptr, com);
    EXPECT_EQ("GEComAudio", com->getName());
    com->setFile("a.mp3");
    com->setLoop(true);
    com->playBackgroundMusic();
    com->playBackgroundMusic("b.mp3");
    com->playBackgroundMusic("c.mp3", true);
    com->stopBackgroundMusic();
    com->stopBackgroundMusic(true);
    com->pauseBackgroundMusic();
    com->resumeBackgroundMusic();
    com->rewindBackgroundMusic();
    com->setBackgroundMusicVolume(0.5f);
    com->setEffectsVolume(0.5f);
    EXPECT_EQ(42u, com->playEffect());
    EXPECT_EQ(42u, com->playEffect("e.wav"));
    EXPECT_EQ(42u, com->playEffect("f.wav", true));
    com->pauseEffect(3);
    com->pauseAllEffects();
    com->resumeEffect(3);
    com->resumeAllEffects();
    com->stopEffect(3);
    com->unloadEffect("e.wav");
    EXPECT_TRUE(com->willPlayBackgroundMusic());
    EXPECT_TRUE(com->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(0.25f, com->getBackgroundMusicVolume());
    EXPECT_FLOAT_EQ(0.75f, com->getEffectsVolume());
    const std::vector<std::string> expected = {
        "playMusic a.mp3 loop", "playMusic b.mp3", "playMusic c.mp3 loop", "stopMusic", "stopMusic release",
        "pauseMusic", "resumeMusic", "rewindMusic", "musicVolume 0.500000", "effectsVolume 0.500000",
        "playEffect a.mp3 loop 1.000000 0.000000 1.000000", "playEffect e.wav 1.000000 0.000000 1.000000",
        "playEffect f.wav loop 1.000000 0.000000 1.000000", "pauseEffect 3", "pauseAllEffects", "resumeEffect 3",
        "resumeAllEffects", "stopEffect 3", "unloadEffect e.wav"};
    EXPECT_EQ(expected, audio.calls);
}

TEST_F(ComAudioTest, preloadingTakesTheFileWithoutLoopAndLeavingStopsEverything) {
    for (bool music : {true, false}) {
        studio::ComAudio* com = studio::ComAudio::create();
        com->setLoop(true);
        audio.calls.clear();
        if (music) com->preloadBackgroundMusic("m.mp3");
        else com->preloadEffect("m.mp3");
        EXPECT_STREQ("m.mp3", com->getFile());
        EXPECT_FALSE(com->isLoop());
        com->onExit();
        EXPECT_EQ((std::vector<std::string>{music ? "preloadMusic m.mp3" : "preloadEffect m.mp3", "stopMusic release",
                                            "stopAllEffects"}),
                  audio.calls);
    }
}

TEST_F(ComAudioTest, theFactoryMakesComponentsByName) {
    for (const char* name : {"ComAudio", "ComAttribute"}) {
        ge::Ref* made = ge::ObjectFactory::getInstance()->createObject(name);
        auto* component = dynamic_cast<ge::Component*>(made);
        ASSERT_NE(nullptr, component) << name;
        EXPECT_EQ(std::string("GE") + name, component->getName());
    }
}
