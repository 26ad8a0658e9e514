// Forms of the script API a script can reach that must end in a Lua error naming the call, not
// in a crash: methods on a destroyed single instance, tolua's own library functions and class
// fields given other values, a value too large to convert, and an engine exception inside a
// binding.
#include "LuaAppTestSupport.h"

#include <cstdio>
#include <string>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "base/UserDefault.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

class LuaApiMisuseTest : public luatest::LuaAppFixture {
protected:
    // The text of the error the chunk raises inside a protected call, "" when none.
    std::string errorOf(const std::string& chunk) {
        EXPECT_EQ(run("ok, e = pcall(function() " + chunk + " end) e = ok and '' or tostring(e)"), "") << chunk;
        return text("e");
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(LuaApiMisuseTest, methodsOnADestroyedSingleInstanceRaiseInvalidSelf) {
    const struct {
        const char* type;
        const char* call;
    } cases[] = {
        {"ge.FileUtils", "getWritablePath"},
        {"ge.UserDefault", "flush"},
        {"ges.SceneReader", "getAttachComponentType"},
        {"ge.SimpleAudioEngine", "getMusicVolume"},
    };
    for (const auto& c : cases) {
        const std::string type = c.type;
        ASSERT_EQ(run("held = " + type + ":getInstance() held:" + c.call + "() " + type + ":destroyInstance()"), "")
            << type;
        const std::string error = errorOf(std::string("held:") + c.call + "()");
        EXPECT_TRUE(contains(error, "invalid 'self'")) << type << ": " << error;
        // A new instance is a new user object that works.
        EXPECT_EQ(errorOf("fresh = " + type + ":getInstance() fresh:" + c.call + "() assert(fresh ~= held)"), "")
            << type;
    }
}

TEST_F(LuaApiMisuseTest, toluasOwnFunctionsRefuseValuesOfAnotherKind) {
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"tolua.setpeer(ge.Node:create(), 5)", "tolua.setpeer"},
        {"tolua.setpeer(5, {})", "tolua.setpeer"},
        {"tolua.inherit(5, 6)", "tolua.inherit"},
        {"tolua.inherit({}, 6)", ""},
        {"tolua.setpeer(ge.Node:create(), {})", ""},
        {"tolua.setpeer(ge.Node:create(), nil)", ""},
        {"tolua.getpeer(5)", "tolua.getpeer"},
        // A file's environment holds its close: no peer goes there, and none is handed out.
        {"f = io.tmpfile() local ok = pcall(tolua.setpeer, f, {}) f:close() f = nil assert(not ok)", ""},
        {"tolua.setpeer(io.stdout, {})", "tolua.setpeer: argument 1 is no object of a bound class"},
        {"tolua.getpeer(io.stdout)", "tolua.getpeer: argument 1 is another library's userdata"},
        {"assert(tolua.getpeer(ge.Node:create()) == nil)", ""},
        {"tolua.takeownership(io.stdout)", "tolua.takeownership"},
        {"tolua.releaseownership(io.stdout)", "tolua.releaseownership"},
        {"tolua.takeownership(5)", ""},
        // Arguments past those a function takes do not shift what it reads.
        {"t, n = {}, ge.Node:create() tolua.inherit(t, n, ge.Node:create()) assert(rawget(t, '.c_instance') == n)",
         ""},
        {"n = ge.Node:create() tolua.setpeer(n, {v = 1}, ge.Node:create()) assert(tolua.getpeer(n, 5).v == 1)", ""},
        {"tolua.setpeer(ge.Node:create(), 5, {})", "tolua.setpeer"},
        {"tolua.takeownership(5, ge.Node:create())", ""},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.chunk);
        if (*c.error)
            EXPECT_TRUE(contains(error, c.error)) << c.chunk << ": " << error;
        else
            EXPECT_EQ(error, "") << c.chunk;
    }
    // Collected with the ownership tolua refused to take, the file handle is closed by Lua.
    EXPECT_EQ(run("collectgarbage() collectgarbage()"), "");
}

// A size no texture can take is refused with a line naming it, before its pixels are made
// (100 x 1,000,000 would have zeroed 400 MB first).
TEST_F(LuaApiMisuseTest, aRenderTexturePastTheTextureSizeIsRefusedBeforeItsPixelsAreMade) {
    for (const char* size : {"100, 1000000", "20000, 20000", "1e6, 1e6", "2147483647, 2147483647"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(std::string("assert(ge.RenderTexture:create(") + size + ") == nil)"), "") << size;
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("past the maximum texture size"), std::string::npos) << size << ": " << logged;
    }
    EXPECT_EQ(run("assert(ge.RenderTexture:create(8, 8) ~= nil)"), "");
}

// The debug library stays, but not where it would change what the engine's type checks and
// the io library rely on.
TEST_F(LuaApiMisuseTest, theDebugLibraryLeavesUserdataTheirTypeAndEnvironment) {
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"n = ge.Node:create() debug.setmetatable(n, getmetatable(ge.Sprite:create()))", "debug.setmetatable"},
        {"debug.setmetatable(io.stdout, {})", "debug.setmetatable"},
        {"f = io.tmpfile() local ok = pcall(debug.setfenv, f, {}) f:close() f = nil assert(not ok)", ""},
        {"debug.setfenv(ge.Node:create(), {})", "debug.setfenv"},
        // Values that are no userdata keep the library as it is.
        {"local f = function() return x end debug.setfenv(f, {x = 3}) assert(f() == 3)", ""},
        {"local t = {} debug.setmetatable(t, {__index = function() return 4 end}) assert(t.y == 4)", ""},
        {"debug.setmetatable(5, nil) assert(debug.getmetatable(5) == nil)", ""},
        {"assert(debug.getmetatable(ge.Node:create()) ~= nil)", ""},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.chunk);
        if (*c.error)
            EXPECT_TRUE(contains(error, c.error)) << c.chunk << ": " << error;
        else
            EXPECT_EQ(error, "") << c.chunk;
    }
    // A node still is a node: a sprite's method refuses it.
    EXPECT_TRUE(contains(errorOf("ge.Sprite.setTexture(ge.Node:create(), 'x.png')"), "setTexture"));
    EXPECT_EQ(run("collectgarbage() collectgarbage()"), "");
}

TEST_F(LuaApiMisuseTest, aClassWhoseBoxAScriptReplacedStillPushesItsObjects) {
    EXPECT_EQ(run("kept = ge.Node:create() kept:retain()\n"
                  "ge.Node.tolua_ubox = 5\n"
                  "local n = ge.Node:create() n:addChild(ge.Node:create())\n"
                  "assert(tolua.type(n:getChildren()[1]) == 'ge.Node')\n"
                  "assert(kept:getParent() == nil) kept:release()"),
              "");
}

TEST_F(LuaApiMisuseTest, aValueTooLargeToConvertIsTheCallsError) {
    const std::string path = ge::FileUtils::getInstance()->getWritablePath() + "misuse-shared.plist";
    std::remove(path.c_str());
    const std::string error = errorOf("local t = {1} for i = 1, 20 do t = {t, t} end "
                                      "ge.FileUtils:getInstance():writeToFile({a = t}, '" + path + "')");
    EXPECT_TRUE(contains(error, "writeToFile")) << error;
    EXPECT_FALSE(ge::FileUtils::getInstance()->isFileExist(path));
    std::remove(path.c_str());
}

TEST_F(LuaApiMisuseTest, anEngineExceptionInsideABindingIsAnErrorWithAMessage) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process on a size no memory holds instead of throwing";
#endif
    ASSERT_EQ(run("tv = ge.TableView:create({width = 100, height = 100}) tv:retain()\n"
                  "tv:setDataSource()\n"
                  "tv:registerScriptHandler(function() return 1e14 end, 8)\n"
                  "tv:registerScriptHandler(function() return 10, 10 end, 6)"),
              "");
    const std::string error = errorOf("tv:reloadData()");
    EXPECT_TRUE(contains(error, "ge.TableView:reloadData: ")) << error;
    EXPECT_EQ(run("tv:release()"), "");
}

// A nil the engine can only ignore (most often a lookup that found nothing, or a handler's name
// misspelt) is said in a warning, and a list with a wrong entry names the entry.
TEST_F(LuaApiMisuseTest, aNilArgumentTheCallCannotUseIsSaid) {
    ASSERT_EQ(run("s = ge.Sprite:create() s:retain() p = ge.ParticleSystemQuad:createWithTotalParticles(4) p:retain() "
                  "b = geui.Button:create() b:retain()"),
              "");
    const struct {
        const char* code;
        const char* warning;
    } cases[] = {
        {"s:setSpriteFrame(nil)", "Sprite: setSpriteFrame of no frame (nil): the sprite keeps its picture"},
        {"assert(ge.Sprite:createWithSpriteFrame(nil) == nil)", "Sprite: createWithSpriteFrame of no frame (nil)"},
        {"p:setTexture(nil)", "ParticleSystem: setTexture of no texture (nil)"},
        {"b:addTouchEventListener(nil)",
         ":1: addTouchEventListener: the handler given is nil, not a function: nothing will be called"},
        {"b:registerScriptHandler(onEnterr)", ": registerScriptHandler: the handler given is nil, not a function"},
        {"assert(geui.Helper:seekWidgetByName(nil, 'x') == nil)",
         "Helper: seekWidgetByName(\"x\") without a root widget (nil)"},
        {"assert(ge.SimpleAudioEngine:getInstance():playEffect('missing.wav') == 0xFEEDBAB)",
         "playEffect: no sound file \"missing.wav\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testing::internal::CaptureStderr();
        const std::string error = run(c.code);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "");
        EXPECT_TRUE(contains(logged, c.warning)) << logged;
    }
    // A function given is no warning.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("b:addTouchEventListener(function() end)"), "");
    EXPECT_FALSE(contains(testing::internal::GetCapturedStderr(), "not a function"));

    EXPECT_TRUE(contains(errorOf("ge.Animation:createWithSpriteFrames({nil, s:getSpriteFrame()}, 0.1)"),
                         "argument 1 is a table whose entry 1 is nil, was expecting table of ge.SpriteFrame"));
    EXPECT_TRUE(contains(errorOf("ge.Animation:createWithSpriteFrames({s:getSpriteFrame(), s}, 0.1)"),
                         "argument 1 is a table whose entry 2 is a ge.Sprite, was expecting table of ge.SpriteFrame"));
    // Where another overload takes an object, nil is that overload's no-object: each call ends
    // in a result or an error, never a crash.
    const char* const nilCalls[] = {
        "ge.ControlSlider:create(nil, nil, nil)",
        "ge.ControlSlider:create(nil, nil, nil, nil)",
        "ge.Label:createWithCharMap(nil, 8, 8, 32)",
        "ge.Label:create():setCharMap(nil, 8, 8, 32)",
        "ge.Node:create():removeComponent(nil)",
        "s:setTexture(nil)",
        "ge.LabelAtlas:create():initWithString('1', nil, 8, 8, 32)",
        "ge.SpriteFrameCache:getInstance():addSpriteFrames('none.plist', nil)",
        "geui.EditBox:create({width = 10, height = 10}, nil)",
        "ge.MotionStreak:create(1, 1, 4, {r = 1, g = 1, b = 1}, nil)",
        "ge.Sprite3D:create():setTexture(nil)",
    };
    for (const char* call : nilCalls) {
        SCOPED_TRACE(call);
        errorOf(call);
    }
    EXPECT_EQ(run("s:release() p:release() b:release()"), "");
}

TEST_F(LuaApiMisuseTest, theDirectorRefusesToLoseItsServicesAndAScriptsViewEndGoesThroughIt) {
    ge::Director* director = ge::Director::getInstance();
    ge::Scheduler* scheduler = director->getScheduler();
    ge::EventDispatcher* dispatcher = director->getEventDispatcher();
    for (const char* setter : {"setScheduler", "setEventDispatcher", "setActionManager"}) {
        const std::string error = errorOf(std::string("ge.Director:getInstance():") + setter + "(nil)");
        EXPECT_TRUE(contains(error, std::string("ge.Director:") + setter + ": nil is refused")) << error;
    }
    // From C++ as well: a log line and the director keeps what it has.
    director->setScheduler(nullptr);
    director->setEventDispatcher(nullptr);
    director->setActionManager(nullptr);
    EXPECT_EQ(director->getScheduler(), scheduler);
    EXPECT_EQ(director->getEventDispatcher(), dispatcher);
    EXPECT_NE(director->getActionManager(), nullptr);
    getest::runFrame();

    auto* view = static_cast<getest::FakeGLView*>(director->getOpenGLView());
    view->retain();
    const unsigned before = view->getReferenceCount();
    EXPECT_EQ(errorOf("local glview = ge.Director:getInstance():getOpenGLView() glview['end'](glview)"), "");
    EXPECT_EQ(view->getReferenceCount(), before);
    EXPECT_EQ(view->ended, 0);
    // The next frame purges the director, which ends its view once.
    getest::runFrame();
    EXPECT_EQ(view->ended, 1);
    // A view the director does not hold is not the script's to end.
    auto* other = getest::FakeGLView::create(8, 8);
    setGlobal("other", other, "ge.GLView");
    EXPECT_TRUE(contains(errorOf("other['end'](other)"), "ge.GLView:end: the view is not the director's"));
    EXPECT_EQ(other->ended, 0);
    view->release();
}

// Objects made with new and never initialised: their looks and touches work on nothing.
TEST_F(LuaApiMisuseTest, slidersMadeWithNewTakeLooksTouchesAndADraw) {
    EXPECT_EQ(errorOf("local s = geui.Slider:new() s:retain()\n"
                      "s:setBright(false) s:setBrightStyle(1) s:setHighlighted(true) s:setEnabled(false)\n"
                      "assert(s:hitTest({x = 0, y = 0}) == false)\n"
                      "s:setCapInsets({x = 1, y = 1, width = 2, height = 2}) s:setContentSize({width = 40, height = 8})\n"
                      "s:visit() s:release()"),
              "");
    EXPECT_EQ(errorOf("local c = ge.ControlSlider:new() c:retain()\n"
                      "local t = ge.Touch:new() t:setTouchInfo(0, 1, 1)\n"
                      "c:onTouchEnded(t, nil) c:onTouchBegan(t, nil) c:onTouchEnded(t, nil) c:release()"),
              "");
}

} // namespace
