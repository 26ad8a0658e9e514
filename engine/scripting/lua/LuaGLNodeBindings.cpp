// The class "ge.GLNode" for scripts, and the registration of the GL bridge: the node class and
// ge.DrawPrimitives in the module "ge", then the table "gl". The draw-handler functions join
// the class in a later start-up step. Main thread only.
#include "LuaGLBridge.h"

#include <lua.hpp>
#include <tolua++.h>

#include <new>

#include "GLNode.h"
#include "LuaBindingSupport.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "renderer/GLProgram.h"

namespace ge {
// Named apart from the other binding files, which a unity build may join with this one.
namespace lua_gl_node {
namespace {

constexpr const char* kGLNodeType = "ge.GLNode";

int lua_ge_GLNode_create(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kGLNodeType, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    auto* node = new (std::nothrow) GLNode();
    if (!node) return 0;
    luaPushNewObject(L, node, kGLNodeType);
    return 1;
}

int lua_ge_GLNode_setShaderProgram(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kGLNodeType, 0, &err) || !tolua_isusertype(L, 2, "ge.GLProgram", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'setShaderProgram'.", &err);
        return 0;
    }
    auto* self = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setShaderProgram'", nullptr);
        return 0;
    }
    self->setGLProgram(static_cast<GLProgram*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

// The node of argument 1, raising the function's error when it is none (a nil self too).
GLNode* drawHandlerSelf(lua_State* L, const char* message, tolua_Error* err) {
    GLNode* self = nullptr;
    if (tolua_isusertype(L, 1, kGLNodeType, 0, err)) self = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        err->index = 1;
        err->array = 0;
        err->type = kGLNodeType;
        tolua_error(L, message, err);
    }
    return self;
}

int lua_ge_GLNode_registerScriptDrawHandler(lua_State* L) {
    const char* message = "#ferror in function 'registerScriptDrawHandler'.";
    tolua_Error err;
    GLNode* self = drawHandlerSelf(L, message, &err);
    if (!toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, message, &err);
        return 0;
    }
    // Replaces (and releases) any earlier draw handler of the node.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self, toluafix_ref_function(L, 2, 0),
                                                           ScriptHandlerMgr::kGLNodeDraw);
    return 0;
}

int lua_ge_GLNode_unregisterScriptDrawHandler(lua_State* L) {
    const char* message = "#ferror in function 'unregisterScriptDrawHandler'.";
    tolua_Error err;
    GLNode* self = drawHandlerSelf(L, message, &err);
    if (!tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, message, &err);
        return 0;
    }
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self, ScriptHandlerMgr::kGLNodeDraw);
    return 0;
}

int registerGLNodeClass(lua_State* L) {
    luaRegisterClass<GLNode>(L, "GLNode", kGLNodeType, "ge.Node",
                             {{"create", lua_ge_GLNode_create}, {"setShaderProgram", lua_ge_GLNode_setShaderProgram}});
    return 1;
}

} // namespace
} // namespace lua_gl_node

int registerGLBridge(lua_State* L) {
    if (!L) return 0;
    luaRegisterModule(L, "ge", {lua_gl_node::registerGLNodeClass, registerDrawPrimitivesBindings});
    registerGLModule(L);
    return 1;
}

void extendGLNode(lua_State* L) {
    if (!L) return;
    // Nothing is added when the class table is not there.
    using namespace lua_gl_node;
    luaExtendClass(L, kGLNodeType,
                   {{"registerScriptDrawHandler", lua_ge_GLNode_registerScriptDrawHandler},
                    {"unregisterScriptDrawHandler", lua_ge_GLNode_unregisterScriptDrawHandler}});
}

} // namespace ge
