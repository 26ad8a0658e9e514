// The audio modules for scripts: the generated simple audio engine under its script names, the
// audio engine with its profile fields and finish callback, their rows and their errors, on
// OpenAL's null output.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "audio/SimpleAudioEngine.h"
#include "engine/audio/AudioEngineTestSupport.h"

namespace lua_audio_modules_test {

using AudioEngine = ge::experimental::AudioEngine;

// Records the operations the script names reach.
class RecordingAudio : public sound::SimpleAudioEngine {
public:
    void preloadBackgroundMusic(const char* path) override { note("preload", path); }
    void playBackgroundMusic(const char* path, bool loop) override { note("play", path, loop); }
    void stopBackgroundMusic(bool release) override { note("stop", "", release); }
    void pauseBackgroundMusic() override { note("pause"); }
    void resumeBackgroundMusic() override { note("resume"); }
    void rewindBackgroundMusic() override { note("rewind"); }
    // The comma operator records the call first and then returns a fixed answer, which the test
    // expects to find again in the script.
    bool willPlayBackgroundMusic() override { return note("will"), true; }
    bool isBackgroundMusicPlaying() override { return note("playing"), true; }
    float getBackgroundMusicVolume() override { return note("volume"), 0.25f; }
    void setBackgroundMusicVolume(float volume) override { note("setVolume", std::to_string(volume)); }
    // Only the path and the loop flag are recorded, so the three floats are not checked. The fixed
    // 77 shows that the returned id reaches the script.
    unsigned int playEffect(const char* path, bool loop, float, float, float) override {
        note("effect", path, loop);
        return 77;
    }

    std::vector<std::string> calls;

private:
    // Builds one entry from the name, the path if there is one, and a mark for a true flag: play
    // with bg.mp3 and true gives "play bg.mp3 !", while stop with true gives "stop !".
    void note(const std::string& what, const std::string& path = "", bool flag = false) {
        calls.push_back(what + (path.empty() ? "" : " " + path) + (flag ? " !" : ""));
    }
};

class LuaAudioModulesTest : public luatest::LuaFixtureOn<ge_test::AudioEngineTestBase> {
protected:
    // The base SetUp has to come first because it provides L. Both modules must register and leave
    // the stack empty before the script side is prepared; onFinish then logs each call as the id,
    // a space and the path.
    void SetUp() override {
        LuaFixtureOn::SetUp();
        ASSERT_EQ(ge::registerSoundModule(L), 1);
        ASSERT_EQ(ge::registerAudioEngineModuleExtras(L), 1);
        ASSERT_EQ(lua_gettop(L), 0);
        ASSERT_EQ(run("finished = {}\n"
                      "function onFinish(id, path) finished[#finished + 1] = id .. ' ' .. path end"),
                  "");
    }
    // A test that stops early at a failed ASSERT can leave its local recorder installed. Clearing
    // the instance here keeps later code from reaching an object that no longer exists.
    void TearDown() override {
        sound::SimpleAudioEngine::setInstance(nullptr);
        LuaFixtureOn::TearDown();
    }

    // The value goes in by length and not as script source, so quotes or backslashes in a path
    // need no escaping.
    void setGlobalText(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    // The error text without the position in front.
    std::string error(const std::string& code) {
        // Cuts after the first colon and space, which ends the position. A message raised without
        // a position would lose its own beginning instead, so such messages are compared through
        // run directly.
        const std::string text = run(code);
        const size_t colon = text.find(": ");
        return colon == std::string::npos ? text : text.substr(colon + 2);
    }
    // Whether the handler id still names a stored function.
    bool handlerStored(int id) {
        // An id that names no function leaves something other than a function on the stack; the
        // pop removes it either way, so the stack stays balanced.
        toluafix_push_function(L, id);
        const bool stored = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return stored;
    }
    // The id the next handler will be stored under.
    int nextHandlerId() {
        // Ids count upwards, so storing a function and removing it at once reveals the next one.
        // The answer holds only as long as no other handler is stored before the call under test.
        const int id = refGlobal("onFinish");
        toluafix_remove_function(L, id);
        return id + 1;
    }
};

TEST_F(LuaAudioModulesTest, everyRowOfBothModulesIsThereWithItsHandWrittenNames) {
    for (const char* registration : {"sound", "audioengine"}) {
        for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
            // tolua keeps the class table in the registry under its type name. The global must be
            // that very table, or functions added to one would be missing from the other.
            std::string code = "local cls = " + row.luaType + "\n"
                               "assert(type(cls) == 'table' and cls == debug.getregistry()['" + row.luaType + "'])\n";
            // rawget passes over inherited functions, so a name that only a base class has does
            // not count.
            for (const std::string& name : row.generated)
                code += "assert(type(rawget(cls, '" + name + "')) == 'function', 'no function " + name + "')\n";
            EXPECT_EQ(run(code), "") << row.luaType;
        }
    }
    EXPECT_EQ(run("assert(type(rawget(geexp.AudioEngine, 'setFinishCallback')) == 'function')\n"
                  "local p = geexp.AudioProfile:new()\n"
                  "assert(p.name == '' and p.maxInstances == 0 and p.minDelay == 0)\n"
                  "assert(tolua.type(geexp.AudioEngine:getDefaultProfile()) == 'geexp.AudioProfile')"),
              "");
}

TEST_F(LuaAudioModulesTest, withoutAGlobalTableNeitherModuleRegisters) {
    // SetUp has already registered both modules on this state, so the zeros below can only come
    // from the missing _G.
    ASSERT_EQ(run("_G = nil"), "");
    EXPECT_EQ(ge::registerSoundModule(L), 0);
    EXPECT_EQ(ge::registerAudioEngineModuleExtras(L), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaAudioModulesTest, theSimpleAudioEngineScriptNamesReachItsOperations) {
    RecordingAudio recorder;
    // The script's getInstance now returns the recorder. It lives on this function's stack, so the
    // engine may forget it but must not delete it.
    sound::SimpleAudioEngine::setInstance(&recorder);
    const struct {
        std::string call, result, recorded;
    } cases[] = {
        {"audio:preloadMusic('bg.mp3')", "nil", "preload bg.mp3"},
        {"audio:playMusic('bg.mp3')", "nil", "play bg.mp3"},
        {"audio:playMusic('bg.mp3', true)", "nil", "play bg.mp3 !"},
        {"audio:stopMusic()", "nil", "stop"},
        {"audio:stopMusic(true)", "nil", "stop !"},
        {"audio:pauseMusic()", "nil", "pause"},
        {"audio:resumeMusic()", "nil", "resume"},
        {"audio:rewindMusic()", "nil", "rewind"},
        {"audio:willPlayMusic()", "true", "will"},
        {"audio:isMusicPlaying()", "true", "playing"},
        {"audio:getMusicVolume()", "0.25", "volume"},
        {"audio:setMusicVolume(0.5)", "nil", "setVolume 0.500000"},
        {"audio:playEffect('click.wav')", "77", "effect click.wav"},
        {"audio:playEffect('click.wav', true, 1, 0, 1)", "77", "effect click.wav !"},
    };
    for (const auto& c : cases) {
        recorder.calls.clear();
        // The extra parentheses cut the call to exactly one value. A function that returns nothing
        // then gives nil, where a bare tostring() would raise an error for its missing argument.
        ASSERT_EQ(run("audio = ge.SimpleAudioEngine:getInstance(); result = tostring((" + c.call + "))"), "") << c.call;
        EXPECT_EQ(text("result"), c.result) << c.call;
        // The whole list is compared, so a second operation reached by the same call would fail as
        // well.
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.recorded}) << c.call;
    }
    EXPECT_EQ(error("ge.SimpleAudioEngine:getInstance():playMusic()"),
              "ge.SimpleAudioEngine:playMusic has wrong number of arguments: 0, was expecting 1 \n");
    // Ending forgets an installed engine: the built-in one answers again.
    ASSERT_EQ(run("ge.SimpleAudioEngine:destroyInstance()"), "");
    EXPECT_NE(sound::SimpleAudioEngine::getInstance(), &recorder);
}

TEST_F(LuaAudioModulesTest, profileFieldsConvertWhatTheyAreGivenAndIgnoreTheRest) {
    // Numbers are fitted to the unsigned field: 3.7 is cut to 3, -2 and the NaN from 0/0 become 0,
    // and 1e20 stops at 4294967295, the largest 32-bit value. Numeric strings convert, and a
    // number given as name becomes text.
    const struct {
        std::string field, assigned, read;
    } cases[] = {
        {"maxInstances", "3.7", "3"},   {"maxInstances", "'5'", "5"},   {"maxInstances", "-2", "0"},
        {"maxInstances", "0/0", "0"},   {"maxInstances", "1e20", "4294967295"},
        {"maxInstances", "{}", "9"},    {"minDelay", "0.25", "0.25"},   {"minDelay", "true", "9"},
        {"name", "'ui'", "ui"},         {"name", "12", "12"},           {"name", "{}", "9"},
    };
    for (const auto& c : cases) {
        // All fields start at 9, so reading 9 back means the assignment was ignored, as with a
        // table or a boolean.
        ASSERT_EQ(run("p = geexp.AudioProfile:new(); p.name = '9'; p.maxInstances = 9; p.minDelay = 9\n"
                      "p." + c.field + " = " + c.assigned + "\nresult = tostring(p." + c.field + ")"),
                  "")
            << c.field << " = " << c.assigned;
        EXPECT_EQ(text("result"), c.read) << c.field << " = " << c.assigned;
    }
}

TEST_F(LuaAudioModulesTest, aScriptProfileLimitsThePlaysMadeWithIt) {
    setGlobalText("path", monoWav("tone.wav", 0.5));
    // The half-second tone is still playing when the second play asks for the profile's single
    // place, so that play gets -1. The play without the profile is not held back by it. Since end
    // is a Lua keyword, the function is fetched by string and given its class by hand.
    ASSERT_EQ(run("p = geexp.AudioProfile:new(); p.name = 'one'; p.maxInstances = 1\n"
                  "first = geexp.AudioEngine:play2d(path, false, 1, p)\n"
                  "second = geexp.AudioEngine:play2d(path, false, 1, p)\n"
                  "free = geexp.AudioEngine:play2d(path)\n"
                  "held = geexp.AudioEngine:getProfile('one')\n"
                  "kept = held.maxInstances\n"
                  "fallback = geexp.AudioEngine:getDefaultProfile()\n"
                  "geexp.AudioEngine['end'](geexp.AudioEngine)\n"
                  "after = {held.name, held.maxInstances, fallback.maxInstances}"),
              "");
    EXPECT_GE(number("first"), 0);
    EXPECT_EQ(number("second"), -1);
    EXPECT_GE(number("free"), 0);
    EXPECT_EQ(number("kept"), 1);
    // Profiles a script holds outlive the engine's end.
    EXPECT_EQ(strings("after"), (std::vector<std::string>{"one", "1", "0"}));
}

TEST_F(LuaAudioModulesTest, aFinishHandlerRunsOnceWithTheIdAndPathAndIsThenReleased) {
    const std::string path = monoWav("short.wav", 0.05);
    setGlobalText("path", path);
    // Set from the script's main line or from inside a coroutine, which is gone when it runs.
    const char* const registrations[] = {
        "id = geexp.AudioEngine:play2d(path)\n"
        "geexp.AudioEngine:setFinishCallback(id, onFinish)",
        "coroutine.wrap(function()\n"
        "  id = geexp.AudioEngine:play2d(path)\n"
        "  geexp.AudioEngine:setFinishCallback(id, onFinish)\n"
        "end)()",
    };
    for (const char* registration : registrations) {
        SCOPED_TRACE(registration);
        ASSERT_EQ(run("finished = {}"), "");
        // This must be read right before the registration, which then stores onFinish under
        // exactly this id.
        const int handler = nextHandlerId();
        ASSERT_EQ(run(registration), "");
        const int id = static_cast<int>(number("id"));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(handlerStored(handler));
        ASSERT_TRUE(pumpUntil([&] { return !strings("finished").empty(); }));
        // The extra ticks and the stop of an already finished id give a second call the chance to
        // show itself; the list must still hold one entry.
        for (int i = 0; i < 5; ++i) tick();
        AudioEngine::stop(id);
        tick();
        EXPECT_EQ(strings("finished"), std::vector<std::string>{std::to_string(id) + " " + path});
        EXPECT_FALSE(handlerStored(handler));
    }
}

TEST_F(LuaAudioModulesTest, aHandlerForAnIdThatIsNotPlayingNeverRunsAndIsNotKept) {
    const std::string path = monoWav("short.wav", 0.05);
    setGlobalText("path", path);
    // Neither call may keep a handler: 999 is not a playing id, and the second call passes a
    // string. Both must pass without an error.
    const int handler = nextHandlerId();
    ASSERT_EQ(run("geexp.AudioEngine:setFinishCallback(999, onFinish)\n"
                  "id = geexp.AudioEngine:play2d(path)\n"
                  "geexp.AudioEngine:setFinishCallback(id, 'not a function')"),
              "");
    // Checked while the sound may still be playing, so the handler must be dropped at once and not
    // only when the sound ends.
    EXPECT_FALSE(handlerStored(handler));
    const int id = static_cast<int>(number("id"));
    // State -1 means the id is no longer playing. Only after that does an empty list prove that no
    // handler ran.
    ASSERT_TRUE(pumpUntil([&] { return AudioEngine::getState(id) == -1; }));
    EXPECT_TRUE(strings("finished").empty());
}

TEST_F(LuaAudioModulesTest, wrongCountsAndArgumentsRaiseTheConventionalErrors) {
    // The count leaves out the class passed by the colon, so this call has 1 argument and the next
    // has 3.
    EXPECT_EQ(error("geexp.AudioEngine:setFinishCallback(1)"),
              "geexp.AudioEngine:setFinishCallback has wrong number of arguments: 1, was expecting 2\n ");
    EXPECT_EQ(error("geexp.AudioEngine:setFinishCallback(1, onFinish, 3)"),
              "geexp.AudioEngine:setFinishCallback has wrong number of arguments: 3, was expecting 2\n ");
    // The generated functions name themselves by their module part.
    EXPECT_EQ(run("geexp.AudioEngine:play2d({})"), "invalid arguments in function 'lua_ge_audioengine_AudioEngine_play2d': argument 1 is a table, was expecting string");
    EXPECT_EQ(run("ge.SimpleAudioEngine:getInstance():preloadEffect({})"),
              "invalid arguments in function 'lua_ge_sound_SimpleAudioEngine_preloadEffect': argument 1 is a table, was expecting string");
    // The text 'one' does not convert to an id, so the call returns quietly and the valid function
    // beside it must not stay stored.
    const int handler = nextHandlerId();
    EXPECT_EQ(run("geexp.AudioEngine:setFinishCallback('one', onFinish)"), "") << "no id: nothing happens";
    EXPECT_FALSE(handlerStored(handler));
}

} // namespace lua_audio_modules_test
