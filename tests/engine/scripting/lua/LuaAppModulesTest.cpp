// The application's binding-module entries run only on a state whose global "_G" is a table.
#include "LuaTestSupport.h"

#include "LuaAppModules.h"

namespace {

using luatest::LuaFixture;

using LuaAppModulesTest = LuaFixture;

TEST_F(LuaAppModulesTest, eachEntryRunsOnlyWhenTheGlobalTableIsATable) {
    using Entry = int (*)(lua_State*);
    const Entry entries[] = {ge::registerSoundModule,         ge::registerBuilderModule,
                             ge::registerStudioModuleExtras,  ge::registerUiModuleExtras,
                             ge::registerExtensionModuleExtras, ge::registerSpineModuleExtras,
                             ge::register3DModuleExtras,      ge::registerAudioEngineModuleExtras};
    // Each entry answers 1 for success and must leave the stack empty. Checking inside the loop
    // ties a stray value to the entry that pushed it.
    for (Entry entry : entries) {
        EXPECT_EQ(entry(L), 1);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Assigning _G replaces only a field of the globals table, so scripts would still run. The
    // entries must refuse because of the field's value, and push nothing.
    ASSERT_EQ(run("_G = 5"), "");
    for (Entry entry : entries) {
        EXPECT_EQ(entry(L), 0);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_EQ(ge::registerSoundModule(nullptr), 0);
}

} // namespace
