// Objects a script makes with new are bare until the script calls init: every generated function
// of every class with new must take such an object, given simple arguments, without crashing.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "LuaNetworkModule.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"

namespace {

class LuaNewObjectsTest : public luatest::LuaFixtureOn<gltest::GLTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        getest::director()->setOpenGLView(getest::FakeGLView::create(16, 16));
        // The modules the client registers on top of the core, in its order.
        ge::registerSoundModule(L);
        ge::registerLuaNetworkModule(L);
        ge::registerBuilderModule(L);
        ge::registerStudioModuleExtras(L);
        ge::registerUiModuleExtras(L);
        ge::registerExtensionModuleExtras(L);
        ge::registerSpineModuleExtras(L);
        ge::register3DModuleExtras(L);
        ge::registerAudioEngineModuleExtras(L);
        lua_settop(L, 0);
    }
};

TEST_F(LuaNewObjectsTest, everyGeneratedFunctionTakesAnObjectBeforeItsInit) {
    size_t rowsWithNew = 0;
    int objects = 0, calls = 0;
    for (const char* registration : {"core", "labels", "experimental", "physics", "extension", "builder", "studio",
                                     "studioloader", "ui", "spine", "3d", "sound", "audioengine"}) {
        for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
            bool hasNew = false;
            for (const std::string& name : row.generated) hasNew = hasNew || name == "new";
            if (!hasNew) continue;
            ++rowsWithNew;
            ASSERT_EQ(run(luatest::newObjectCallsChunk(row)), "") << row.luaType;
            calls += static_cast<int>(number("calls"));
            objects += static_cast<int>(number("objects"));
            ge::PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }
    // Some classes' new wants arguments (event codes, names); the rest made an object each.
    EXPECT_GT(rowsWithNew, 100u);
    EXPECT_GT(objects, 100);
    EXPECT_GT(calls, 5000);
}

} // namespace
