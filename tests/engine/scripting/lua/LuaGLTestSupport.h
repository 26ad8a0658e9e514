// Fixture of the script bindings that need a real GL context: a Lua engine on the GL test
// fixture, with the rendering classes the hand-written core additions extend declared as the
// catalogue declares them, and those additions installed on them.
#pragma once

#include <string>
#include <typeinfo>

#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaTestSupport.h"
#include "2d/sprites/AtlasNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/effects/MotionStreak.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace luatest {

class LuaGLFixture : public LuaFixtureOn<gltest::GLTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        declareGeClasses(L, {
            {"DrawNode", "ge.Node", typeid(ge::DrawNode).name()},
            {"Sprite", "ge.Node", typeid(ge::Sprite).name()},
            {"SpriteBatchNode", "ge.Node", typeid(ge::SpriteBatchNode).name()},
            {"MotionStreak", "ge.Node", typeid(ge::MotionStreak).name()},
            {"AtlasNode", "ge.Node", typeid(ge::AtlasNode).name()},
            {"GLProgram", "ge.Ref", typeid(ge::GLProgram).name()},
            {"GLProgramState", "ge.Ref", typeid(ge::GLProgramState).name()},
            {"Texture2D", "ge.Ref", typeid(ge::Texture2D).name()},
        });
        ge::registerCoreModuleExtras(L);
    }

    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
};

} // namespace luatest
