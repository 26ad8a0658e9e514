// The demo game's table drawn with the script bindings: in the lobby's font where it loads, and
// with a system-font label (and a log line) where it does not, so the table still shows its text.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "2d/Label.h"
#include "base/ScriptSupport.h"
#include "client/support/PlazaFixture.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

class DemoGameScriptTest : public plazatest::PlazaFixture {
protected:
    void TearDown() override {
        if (L) {
            luaL_dostring(L, "if DemoGame and DemoGame.layer then DemoGame.layer:removeFromParent() end DemoGame = nil");
        }
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        PlazaFixture::TearDown();
    }
    // The game's scripts loaded from the checkout, then its table made.
    void makeTable() {
        ge::LuaEngine* lua = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        L = lua->luaStack()->luaState();
        const std::string src = ge::test::sourceDir() + "/res/src/";
        for (const char* file : {"common/game.lua", "game/demo/main.lua"}) {
            ASSERT_EQ(luaL_dofile(L, (src + file).c_str()), 0) << lua_tostring(L, -1);
        }
        ASSERT_EQ(luaL_dostring(L, "DemoGame.tableLayer = lua_InitGameScene()"), 0) << lua_tostring(L, -1);
    }
    std::string lua(const std::string& expr) { return roomtest::luaText(L, expr); }
    ge::Label* text() { return dynamic_cast<ge::Label*>(findNamed(scene, "demo-text")); }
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
        luaL_dostring(L, "DemoGame.layer:removeFromParent() DemoGame.layer = nil");
    }
}

} // namespace
