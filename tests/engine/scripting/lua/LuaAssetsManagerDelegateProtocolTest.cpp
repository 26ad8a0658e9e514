// The script host's delegate of the single-package assets manager: each report reaches the
// script handler of its own type with its argument, and a missing handler is skipped.
#include "LuaTestSupport.h"

#include "LuaAssetsManagerDelegateProtocol.h"

namespace {

using luatest::LuaFixture;
using Mgr = ge::ScriptHandlerMgr;
using Code = ge::extension::AssetsManager::ErrorCode;

class LuaAssetsManagerDelegateProtocolTest : public LuaFixture {};

TEST_F(LuaAssetsManagerDelegateProtocolTest, reportsReachTheHandlersOfTheirTypes) {
    ASSERT_EQ(run("log = ''\n"
                  "function onErr(code) log = log .. 'e' .. code .. ';' end\n"
                  "function onProg(p) log = log .. 'p' .. p .. ';' end\n"
                  "function onOk(...) log = log .. 's' .. select('#', ...) .. ';' end"),
              "");
    // The test holds the one reference that new gives, and the release at the end gives it back.
    auto* delegate = new ge::LuaAssetsManagerDelegateProtocol();
    // refGlobal turns the named global function into a handler id, which is stored under the
    // delegate and the event type together.
    Mgr::getInstance()->registerScriptHandler(delegate, refGlobal("onErr"), Mgr::kAssetsManagerError);
    Mgr::getInstance()->registerScriptHandler(delegate, refGlobal("onProg"), Mgr::kAssetsManagerProgress);
    Mgr::getInstance()->registerScriptHandler(delegate, refGlobal("onOk"), Mgr::kAssetsManagerSuccess);
    // The numbers are pinned so that renumbering the enum, which would still compile, fails here.
    EXPECT_EQ(Mgr::kAssetsManagerError, 33);
    EXPECT_EQ(Mgr::kAssetsManagerProgress, 31);
    EXPECT_EQ(Mgr::kAssetsManagerSuccess, 32);

    // Calling through the interface pointer checks the overrides. In the log, e3 is the error code
    // as a number, and s0 means the success handler got no arguments.
    ge::extension::AssetsManagerDelegateProtocol* asDelegate = delegate;
    asDelegate->onProgress(40);
    asDelegate->onError(Code::UNCOMPRESS_FAILED);
    asDelegate->onSuccess();
    EXPECT_EQ(text("log"), "p40;e3;s0;");
    delegate->release();
}

TEST_F(LuaAssetsManagerDelegateProtocolTest, aReportWithoutAHandlerDoesNothing) {
    ASSERT_EQ(run("log = ''\nfunction onErr(code) log = log .. code end"), "");
    auto* delegate = new ge::LuaAssetsManagerDelegateProtocol();
    Mgr::getInstance()->registerScriptHandler(delegate, refGlobal("onErr"), Mgr::kAssetsManagerError);
    // Progress and success have no handler and must add nothing, so the log holds only the error's
    // code, 1.
    delegate->onProgress(10);
    delegate->onSuccess();
    delegate->onError(Code::NETWORK_FAILED);
    EXPECT_EQ(text("log"), "1");
    delegate->release();
    // The delegate is gone by now and its address serves only as a lookup key; 0 means no handler
    // is left under it.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(delegate, Mgr::kAssetsManagerError), 0);
}

} // namespace
