// The demo game's table drawn with the script bindings: in the lobby's font where it loads, and
// with a system-font label (and a log line) where it does not, so the table still shows its text;
// the table is a scene of its own over the room's, and the felt keeps its touches.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "2d/labels/Label.h"
#include "2d/node/Layer.h"
#include "base/EventListenerTouch.h"
#include "base/ScriptSupport.h"
#include "client/settings/CAppSettings.h"
#include "client/support/PlazaFixture.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

class DemoGameScriptTest : public plazatest::PlazaFixture {
protected:
    void TearDown() override {
        popGame();
        if (L) luaL_dostring(L, "DemoGame = nil");
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        PlazaFixture::TearDown();
    }
    // The game's scripts loaded from the checkout, then its table made and its scene pushed.
    void makeTable() {
        ge::LuaEngine* lua = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        CAppSettings::GetInstance()->RegisterGameScriptApi();
        L = lua->luaStack()->luaState();
        const std::string src = ge::test::sourceDir() + "/res/src/";
        for (const char* file : {"common/game.lua", "game/demo/main.lua"}) {
            ASSERT_EQ(luaL_dofile(L, (src + file).c_str()), 0) << lua_tostring(L, -1);
        }
        ASSERT_EQ(luaL_dostring(L, "assert(lua_InitGameScene()) assert(lua_StartGameScene())"), 0)
            << lua_tostring(L, -1);
        getest::runFrame();
    }
    // Back to the fixture's scene, as the client pops what the game pushed.
    void popGame() {
        if (director()->getSceneStackSize() > 1) {
            director()->popToSceneStackLevel(1);
            getest::runFrame();
        }
    }
    std::string lua(const std::string& expr) { return roomtest::luaText(L, expr); }
    ge::Label* text() { return dynamic_cast<ge::Label*>(findNamed(director()->getRunningScene(), "demo-text")); }
    static ge::Node* findNamed(ge::Node* root, const std::string& name) {
        if (root->getName() == name) return root;
        for (ge::Node* child : root->getChildren()) {
            if (ge::Node* found = findNamed(child, name)) return found;
        }
        return nullptr;
    }

    lua_State* L = nullptr;
};

TEST_F(DemoGameScriptTest, theTableShowsItsTextWithOrWithoutTheLobbyFont) {
    const struct {
        bool fontOnPath;
        bool ttf;
    } cases[] = {{false, false}, {true, true}};   // without first: a loaded font stays cached
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fontOnPath);
        // The fixture's own folder holds the lobby font; the writable scratch folder holds none.
        files->setSearchPaths({c.fontOnPath ? std::string(dir.path()) : scratch});
        files->purgeCachedEntries();
        const std::string out = getest::captureStdout([&] { makeTable(); });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(lua("DemoGame.text ~= nil"), "true") << out;
        ge::Label* label = text();
        ASSERT_NE(label, nullptr) << "the table has its text";
        EXPECT_EQ(label->getString(), "demo");
        EXPECT_EQ(!label->getTTFConfig().fontFilePath.empty(), c.ttf);
        EXPECT_EQ(out.find("did not load; a system-font label instead") != std::string::npos, !c.ttf) << out;
        EXPECT_EQ(lua("DemoGame.callButton ~= nil"), "true") << "the call button has its caption";
        popGame();
    }
}

TEST_F(DemoGameScriptTest, theTableIsASceneOfItsOwnAndTheFeltKeepsItsTouches) {
    // The room's screen under the game: a full-screen listener that would take any touch.
    int roomTouches = 0;
    ge::Layer* room = ge::Layer::create();
    scene->addChild(room);
    auto* listener = ge::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&roomTouches](ge::Touch*, ge::Event*) { return ++roomTouches > 0; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, room);

    makeTable();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(director()->getRunningScene(), scene);
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    ASSERT_NE(text(), nullptr);
    // The felt covers the middle of the 960 x 640 view: (192, 192) to (768, 448).
    const struct {
        float x, y;
        int felt;
    } taps[] = {{480, 320, 1}, {200, 440, 2}, {100, 100, 2}, {900, 600, 2}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.x);
        tap(t.x, t.y);
        EXPECT_EQ(lua("DemoGame.feltTouches or 0"), std::to_string(t.felt));
        EXPECT_EQ(roomTouches, 0);
    }
    // The game's end lets go of the table; once popped the room hears touches again.
    ASSERT_EQ(luaL_dostring(L, "lua_EndGameScene()"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua("DemoGame.scene"), "nil");
    popGame();
    EXPECT_EQ(director()->getRunningScene(), scene);
    tap(480, 320);
    EXPECT_EQ(roomTouches, 1);
    EXPECT_EQ(lua("DemoGame.feltTouches"), "2");
}

} // namespace
