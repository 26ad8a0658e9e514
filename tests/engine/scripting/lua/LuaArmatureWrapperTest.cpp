// The armature wrapper: the progress of an asynchronous load reaches the handler registered
// under it, and its registry entries (and their Lua functions) go when it dies.
#include "LuaStudioTestSupport.h"

#include <string>
#include <vector>

#include "LuaArmatureWrapper.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

class LuaArmatureWrapperTest : public luatest::StudioScriptFixture<::testing::Test> {};

TEST_F(LuaArmatureWrapperTest, aWrapperTakesItsRegistryEntriesAlongWhenItDies) {
    const int before = storedFunctions();
    ge::LuaArmatureWrapper* wrapper = ge::LuaArmatureWrapper::create();
    wrapper->retain();
    ASSERT_EQ(run("function progress(p) note('progress', p) end"), "");
    Mgr::getInstance()->registerScriptHandler(wrapper, refGlobal("progress"), Mgr::kArmatureEvent);
    wrapper->asyncLoadProgress(0.5f);
    EXPECT_EQ(heard(), (std::vector<std::string>{"progress 0.5"}));
    void* address = static_cast<ge::Ref*>(wrapper);
    wrapper->release();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(address, Mgr::kArmatureEvent), 0);
    EXPECT_EQ(storedFunctions(), before);
}

} // namespace
