// Fixture of the tests that run scripts on the whole application API: every module the client
// registers, on a GL context whose director shows a square view of the size the test asks for.
#pragma once

#include "LuaAppModules.h"
#include "LuaTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"

namespace luatest {

class LuaAppFixture : public LuaFixtureOn<gltest::GLTest> {
protected:
    explicit LuaAppFixture(int viewSize = 16) : viewSize_(viewSize) {}
    void SetUp() override {
        LuaFixtureOn::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        getest::director()->setOpenGLView(getest::FakeGLView::create(viewSize_, viewSize_));
        ge::registerApplicationModules(L);
        lua_settop(L, 0);
    }

private:
    int viewSize_;
};

} // namespace luatest
