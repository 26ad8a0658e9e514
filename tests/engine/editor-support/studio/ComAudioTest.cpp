// The audio component: every operation reaches the one simple audio engine unchanged, with the
// component's own file and loop for the argument-less forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "studio/ComAudio.h"
#include "ComponentSourceFixture.h"

namespace comaudio_test {

// Checks that the audio component forwards its calls to the shared audio engine, and that scene
// records trigger the right ones. A recording engine takes the real one's place: commands are
// written down as short texts, while queries return fixed values. The fixture installs it before
// each test and removes it afterwards, so whatever a component asks of the engine ends up in one
// ordered list. The tests compare that whole list, which also catches extra, missing or reordered
// calls.
class RecordingAudio : public sound::SimpleAudioEngine {
public:
    void note(const std::string& call) { calls.push_back(call); }
    // Building a `std::string` from a null pointer is undefined, so a null path is written as a
    // visible word instead.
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
        // The text holds pitch, pan and gain in that order, with the six decimals of
        // `std::to_string`: a call with the defaults reads "playEffect e.wav 1.000000 0.000000
        // 1.000000".
        note("playEffect " + s(p) + (loop ? " loop " : " ") + std::to_string(pitch) + " " + std::to_string(pan) +
             " " + std::to_string(gain));
        // A fixed id that the component must hand back unchanged.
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

    // Holds the calls in the order they arrived. Tests that run several cases clear it before each
    // one.
    std::vector<std::string> calls;
};

} // namespace comaudio_test

class ComAudioTest : public ::testing::Test {
protected:
    void SetUp() override { sound::SimpleAudioEngine::setInstance(&audio); }
    // The recorder is a member of the fixture and dies with it, so the engine's pointer to it is
    // reset while it still exists. Clearing the pool then drops the components the test created.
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
    // This file and loop setting serve the calls without arguments. The calls that name a file
    // must not pick up the loop: "b.mp3" is played once although the component is set to loop.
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
    // The queries leave no entry in the list; their fixed answers show that they were passed on.
    // The two volumes differ, so mixing up music and effects would fail.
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
        // Looping is switched on first so that the later check proves that preloading turns it
        // off.
        com->setLoop(true);
        audio.calls.clear();
        if (music) com->preloadBackgroundMusic("m.mp3");
        else com->preloadEffect("m.mp3");
        EXPECT_STREQ("m.mp3", com->getFile());
        EXPECT_FALSE(com->isLoop());
        // Leaving stops the music with release and then all effects, whichever of the two was
        // preloaded.
        com->onExit();
        EXPECT_EQ((std::vector<std::string>{music ? "preloadMusic m.mp3" : "preloadEffect m.mp3", "stopMusic release",
                                            "stopAllEffects"}),
                  audio.calls);
    }
}

TEST_F(ComAudioTest, theFactoryMakesComponentsByName) {
    for (const char* name : {"ComAudio", "ComAttribute"}) {
        // The factory returns the general base type, so the cast confirms that a component was
        // made under the short name. The component's own name has the "GE" prefix: "ComAudio"
        // gives "GEComAudio".
        ge::Ref* made = ge::ObjectFactory::getInstance()->createObject(name);
        auto* component = dynamic_cast<ge::Component*>(made);
        ASSERT_NE(nullptr, component) << name;
        EXPECT_EQ(std::string("GE") + name, component->getName());
    }
}

TEST_F(ComAudioTest, sceneRecordsStartMusicOrPreloadEffects) {
    // `name` and `loop` are compared only for accepted records; `calls` is compared for refused
    // ones too, which must leave the engine untouched.
    struct Case {
        std::string json;
        bool ok;
        std::vector<std::string> calls;
        std::string name;
        bool loop;
    };
    // Background audio is preloaded and then played, with the loop from the record. An effect is
    // only preloaded, and as preloading clears the loop, its `loop` of 1 ends as false. The
    // refused records lack a resource type, a path, a known class, file data or a class name.
    const Case cases[] = {
        {R"({"classname": "GEBackgroundAudio", "fileData": {"path": "/s/theme.mp3", "resourceType": 0}, "loop": 1})",
         true, {"preloadMusic /s/theme.mp3", "playMusic /s/theme.mp3 loop"}, "GEBackgroundAudio", true},
        {R"({"classname": "GEComAudio", "name": "hit", "fileData": {"path": "/s/hit.wav", "resourceType": 0}, "loop": 1})",
         true, {"preloadEffect /s/hit.wav"}, "hit", false},
        {R"({"classname": "GEComAudio", "fileData": {"path": "/s/hit.wav"}})", false, {}, "", false},
        {R"({"classname": "GEComAudio", "fileData": {"path": "", "resourceType": 0}})", false, {}, "", false},
        {R"({"classname": "GEOther", "fileData": {"path": "/s/hit.wav", "resourceType": 0}})", false, {}, "", false},
        {R"({"classname": "GEComAudio"})", false, {}, "", false},
        {R"({"fileData": {"path": "/s/hit.wav", "resourceType": 0}})", false, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        audio.calls.clear();
        comsource::JsonRecord record(c.json);
        studio::ComAudio* com = studio::ComAudio::create();
        EXPECT_EQ(c.ok, com->serialize(&record.source));
        EXPECT_EQ(c.calls, audio.calls);
        if (!c.ok) continue;
        EXPECT_EQ(c.name, com->getName());
        EXPECT_EQ(c.loop, com->isLoop());
        // Takes the path out of the first recorded call: from "preloadMusic /s/theme.mp3" the part
        // after the first space is "/s/theme.mp3". Reading `calls[0]` relies on each accepted
        // record having at least one call.
        EXPECT_STREQ(c.calls[0].substr(c.calls[0].find(' ') + 1).c_str(), com->getFile());
    }
    // A null record is refused and not dereferenced.
    EXPECT_FALSE(studio::ComAudio::create()->serialize(nullptr));
}

TEST_F(ComAudioTest, binaryRecordsWithoutFileOrOfOtherClassesStillMakeAComponent) {
    struct Case {
        binfile::Node record;
        bool ok;
        std::vector<std::string> calls;
    };
    // The binary form is more lenient than JSON: an empty path or another class is accepted
    // without any engine call, where JSON refuses both. A resource type of "1" is still refused,
    // and so is a record that ends after its class name. The 4 is the position of the file data,
    // one later than for the attribute component.
    const Case cases[] = {
        {comsource::component("GEBackgroundAudio", "bgm", 4, "/s/theme.mp3", "0", "1"), true,
         {"preloadMusic /s/theme.mp3", "playMusic /s/theme.mp3 loop"}},
        {comsource::component("GEComAudio", "", 4, "", "0"), true, {}},
        {comsource::component("GEOther", "", 4, "/s/hit.wav", "0"), true, {}},
        {comsource::component("GEComAudio", "", 4, "/s/hit.wav", "1"), false, {}},
        {binfile::object("", {{"__type", binfile::str("x")}, {"classname", binfile::str("GEComAudio")}}), false, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        audio.calls.clear();
        // The record owns the source that `serialize` reads, so it has to live through the call.
        comsource::BinaryRecord record(cases[i].record);
        studio::ComAudio* com = studio::ComAudio::create();
        EXPECT_EQ(cases[i].ok, com->serialize(&record.source));
        EXPECT_EQ(cases[i].calls, audio.calls);
    }
}
