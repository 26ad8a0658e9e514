// GLNode: queues its command on every visit and hands the drawing to its Lua handler.
#include "GLNode.h"

#include <lua.hpp>

#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

void GLNode::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    customCommand.init(getGlobalZOrder());
    // The matrix is copied now: later changes to the caller's do not reach the callback.
    customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&customCommand);
}

void GLNode::onDraw(const ge::Mat4& transform, uint32_t flags) {
    const int handler =
        ge::ScriptHandlerMgr::getInstance()->getObjectHandler(this, ge::ScriptHandlerMgr::kGLNodeDraw);
    if (handler == 0) return;
    ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
    ge::LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack) return;
    lua_State* L = stack->luaState();
    lua_newtable(L);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushinteger(L, static_cast<lua_Integer>(flags));
    // The protected call reports a failing handler; the stack is left empty either way.
    stack->callHandler(handler, 2);
    stack->clearStack();
}
