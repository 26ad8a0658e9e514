// Hand-written functions of "ge.Node": the node-event handler, the Lua per-frame update, the
// child search with a Lua callback and the convenience forms of a few setters and getters.
// Main thread only.
#include <lua.hpp>

#include <string>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "2d/node/Node.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_node_manual {
namespace {

// Adds hand-written methods to the "ge.Node" script class: registerNodeManualBindings gives
// luaExtendClass a list of names and functions for Lua to call. The usual shape is that luaSelf
// resolves the node, luaArgumentCount gives the number of arguments without self, the arguments
// are converted from stack index 2 upwards, and the node's own method runs last. Where a Lua
// function is stored here through toluafix_ref_function, it travels as an integer id, made only
// after the other argument has converted.
constexpr const char* kNodeType = "ge.Node";

int lua_ge_Node_registerScriptHandler(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_registerScriptHandler");
    // The node and kNode together name the handler. unregisterScriptHandler passes the same pair,
    // so both functions must keep using the same kind.
    return luaRegisterHandlerArgument(L, self, "ge.Node:registerScriptHandler", ScriptHandlerMgr::kNode);
}

int lua_ge_Node_unregisterScriptHandler(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_unregisterScriptHandler");
    return luaUnregisterHandlerNoArgument(L, self, "ge.Node:unregisterScriptHandler", ScriptHandlerMgr::kNode);
}

int lua_ge_Node_scheduleUpdateWithPriorityLua(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_scheduleUpdateWithPriorityLua");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorManualArgumentCount(L, "ge.Node:scheduleUpdateWithPriorityLua", argc, 2);
    // The priority is tested before the handler is stored, so a refused call keeps no id.
    int priority = 0;
    if (!luaval_to_int32(L, 3, &priority)) return 0;
    // The id now goes with the scheduled update, which outlasts this call, so it is not removed
    // here as enumerateChildren removes its own.
    self->scheduleUpdateWithPriorityLua(toluafix_ref_function(L, 2, 0), priority);
    return 0;
}

int lua_ge_Node_unscheduleUpdate(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_unscheduleUpdate");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.Node:unscheduleUpdate", argc, 0);
    self->unscheduleUpdate();
    return 0;
}

// Pushes the child as the handler's only argument, hence the 1, and returns the handler's answer
// as a number that the search callback turns into a bool.
int nodeBindingsCallWithChild(lua_State* L, int handler, Node* child) {
    object_to_luaval(L, kNodeType, child);
    return luaCallHandlerInFrame(L, handler, 1);
}

int lua_ge_Node_enumerateChildren(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_enumerateChildren");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCount(L, "enumerateChildren", argc, 2);
    std::string name;
    // The name is converted before the function is stored, so returning here leaves no id behind.
    if (!luaval_to_std_string(L, 2, &name)) return 0;
    const int handler = toluafix_ref_function(L, 3, 0);
    // The callback holds only the state and the id, and the id is removed as soon as the search
    // returns. It may therefore run only during enumerateChildren and must not be kept for later.
    self->enumerateChildren(name, [L, handler](Node* child) {
        return nodeBindingsCallWithChild(L, handler, child) != 0;
    });
    // One id serves every match of the call.
    toluafix_remove_function(L, handler);
    return 0;
}

// Up to two arguments are accepted and ignored.
int lua_ge_Node_getPosition(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_getPosition");
    const int argc = luaArgumentCount(L);
    if (argc > 2) {
        return luaL_error(L, "%s function in Node has wrong number of arguments: %d, was expecting %d\n",
                          "ge.Node:getPosition", argc, 0);
    }
    float x = 0;
    float y = 0;
    // The script gets two plain numbers instead of a table, x first, as in "local x, y =
    // node:getPosition()".
    self->getPosition(&x, &y);
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    return 2;
}

// One table (read by the reader) or two numbers; a value that does not convert changes nothing.
template <class T>
int nodeSetPair(lua_State* L, const char* bindingName, const char* luaName,
                bool (*readTable)(lua_State*, int, T*, const char*), void (Node::*set)(const T&)) {
    auto* self = luaSelf<Node>(L, kNodeType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc == 1) {
        T value;
        if (readTable(L, 2, &value, luaName)) (self->*set)(value);
        return 0;
    }
    // Both numbers must convert before the setter runs, so a half-read pair never reaches the
    // node. For example, setContentSize(480, 320) has an argc of 2, reads 480 at index 2 and 320
    // at index 3, narrows both to float and sets Size(480, 320).
    if (argc == 2) {
        double first = 0;
        double second = 0;
        if (luaval_to_number(L, 2, &first) && luaval_to_number(L, 3, &second)) {
            (self->*set)(T(static_cast<float>(first), static_cast<float>(second)));
        }
        return 0;
    }
    return luaErrorArgumentCount(L, luaName, argc, 1);
}

int lua_ge_Node_setContentSize(lua_State* L) {
    // The parameter type of nodeSetPair picks the setter overload that takes a const Size&, and
    // luaval_to_size handles the form with one table.
    return nodeSetPair<Size>(L, "lua_ge_Node_setContentSize", "ge.Node:setContentSize", luaval_to_size,
                             &Node::setContentSize);
}

int lua_ge_Node_setAnchorPoint(lua_State* L) {
    return nodeSetPair<Vec2>(L, "lua_ge_Node_setAnchorPoint", "ge.Node:setAnchorPoint", luaval_to_vec2,
                             &Node::setAnchorPoint);
}

int lua_ge_Node_setAdditionalTransform(lua_State* L) {
    auto* self = luaSelf<Node>(L, kNodeType, "lua_ge_Node_setAdditionalTransform");
    const int argc = luaArgumentCount(L);
    if (argc == 1) {
        AffineTransform affine;
        // The affine reader is tried first, so a table it accepts is never read as a Mat4.
        // Swapping the two tests could change which overload such a table reaches.
        if (luaval_to_affinetransform(L, 2, &affine)) {
            self->setAdditionalTransform(affine);
            return 0;
        }
        Mat4 matrix;
        if (luaval_to_mat4(L, 2, &matrix)) {
            // This overload takes a pointer to a local matrix, which is valid only until the
            // function returns.
            self->setAdditionalTransform(&matrix);
            return 0;
        }
    }
    return luaErrorArgumentCount(L, "ge.Node:setAdditionalTransform", argc, 1);
}

} // namespace

void registerAll(lua_State* L) {
    // The strings are the names scripts use. A function added above stays out of their reach until
    // it is listed here.
    luaExtendClass(L, kNodeType,
                   {
                       {"registerScriptHandler", lua_ge_Node_registerScriptHandler},
                       {"unregisterScriptHandler", lua_ge_Node_unregisterScriptHandler},
                       {"scheduleUpdateWithPriorityLua", lua_ge_Node_scheduleUpdateWithPriorityLua},
                       {"unscheduleUpdate", lua_ge_Node_unscheduleUpdate},
                       {"enumerateChildren", lua_ge_Node_enumerateChildren},
                       {"getPosition", lua_ge_Node_getPosition},
                       {"setContentSize", lua_ge_Node_setContentSize},
                       {"setAnchorPoint", lua_ge_Node_setAnchorPoint},
                       {"setAdditionalTransform", lua_ge_Node_setAdditionalTransform},
                   });
}

} // namespace lua_node_manual

// The functions above sit in an unnamed namespace, so other source files install them through this
// entry point.
void registerNodeManualBindings(lua_State* L) { lua_node_manual::registerAll(L); }

} // namespace ge
