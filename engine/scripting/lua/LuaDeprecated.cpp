// registerDeprecatedClasses and extendDeprecatedClasses: the value constructors, the kmGL
// globals and the cast with short and legacy names; the containers are in
// LuaDeprecatedContainers.cpp. Main thread only.
#include "LuaDeprecated.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstring>
#include <string>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "base/Utils.h"
#include "generated/LuaGeneratedModules.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "tolua_fix.h"

namespace ge {
namespace lua_deprecated {
namespace {

// Argument 1 is the class table and exactly `numbers` numbers follow.
bool isNumberedForm(lua_State* L, const char* type, int numbers, tolua_Error* err) {
    if (!tolua_isusertable(L, 1, type, 0, err)) return false;
    for (int i = 2; i < 2 + numbers; ++i) {
        if (!tolua_isnumber(L, i, 0, err)) return false;
    }
    return tolua_isnoobj(L, 2 + numbers, err) != 0;
}

// The numbered form first; when it does not fit, the empty form; else the argument error.
// Numbers pass through 32-bit floats. Fills `values`; false for the empty form.
bool readValueArguments(lua_State* L, const char* type, int numbers, float* values) {
    tolua_Error err;
    if (isNumberedForm(L, type, numbers, &err)) {
        for (int i = 0; i < numbers; ++i) values[i] = static_cast<float>(tolua_tonumber(L, i + 2, 0));
        return true;
    }
    if (!isNumberedForm(L, type, 0, &err)) tolua_error(L, "#ferror in function 'new'.", &err);
    for (int i = 0; i < numbers; ++i) values[i] = 0;
    return false;
}

int lua_GEPoint_new(lua_State* L) {
    float v[2];
    readValueArguments(L, "GEPoint", 2, v);
    vec2_to_luaval(L, Vec2(v[0], v[1]));
    return 1;
}

int lua_GERect_new(lua_State* L) {
    float v[4];
    readValueArguments(L, "GERect", 4, v);
    rect_to_luaval(L, Rect(v[0], v[1], v[2], v[3]));
    return 1;
}

int lua_GESize_new(lua_State* L) {
    float v[2];
    readValueArguments(L, "GESize", 2, v);
    size_to_luaval(L, Size(v[0], v[1]));
    return 1;
}

void registerValueClass(lua_State* L, const char* name, lua_CFunction constructor) {
    luaRegisterClass(L, name, name, nullptr, nullptr,
                     {{"new", constructor}, {"new_local", constructor}, {".call", constructor}});
}

int lua_kmGLPushMatrix(lua_State* L) {
    tolua_Error err;
    if (!tolua_isnoobj(L, 1, &err)) tolua_error(L, "#ferror in function 'kmGLPushMatrix'.", &err);
    kmGLPushMatrix();
    return 0;
}

int lua_kmGLPopMatrix(lua_State* L) {
    tolua_Error err;
    if (!tolua_isnoobj(L, 1, &err)) tolua_error(L, "#ferror in function 'kmGLPopMatrix'.", &err);
    kmGLPopMatrix();
    return 0;
}

int lua_kmGLTranslatef(lua_State* L) {
    tolua_Error err;
    if (!tolua_isnumber(L, 1, 0, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnumber(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'kmGLTranslatef'.", &err);
    }
    kmGLTranslatef(static_cast<float>(tolua_tonumber(L, 1, 0)), static_cast<float>(tolua_tonumber(L, 2, 0)),
                   static_cast<float>(tolua_tonumber(L, 3, 0)));
    return 0;
}

// Column-major entries over the identity; every entry is checked before the stack is touched,
// and a matrix has 16 of them at most.
int lua_kmGLLoadMatrix(lua_State* L) {
    tolua_Error err;
    if (!tolua_istable(L, 1, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'kmGLLoadMatrix'.", &err);
    }
    const size_t length = lua_objlen(L, 1);
    if (length > 16) {
        err.index = 1;
        err.array = 0;
        err.type = "table of at most 16 numbers";
        tolua_error(L, "#ferror in function 'kmGLLoadMatrix'.", &err);
    }
    Mat4 matrix;
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, 1, static_cast<int>(i + 1));
        if (!lua_isnumber(L, -1)) {
            err.index = 1;
            err.array = 1;
            err.type = "number";
            tolua_error(L, "#ferror in function 'kmGLLoadMatrix'.", &err);
        }
        matrix.m[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    kmGLLoadMatrix(matrix);
    return 0;
}

// The six names that begin with "GE" and are no legacy names.
bool isLegacyName(const char* name) {
    if (std::strncmp(name, "GE", 2) != 0) return false;
    for (const char* own : {"GEBAnimationManager", "GEString", "GEPoint", "GERect", "GESize", "GEArray"}) {
        if (std::strstr(name, own)) return false;
    }
    return true;
}

// Whether a user object of the script type `from` may be read as `to`: the same type or one of
// its bases.
bool isTypeOrBase(lua_State* L, const char* from, const char* to) {
    if (std::strcmp(from, to) == 0) return true;
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    luaL_getmetatable(L, from);
    lua_rawget(L, -2);
    bool found = false;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, to);
        found = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return found;
}

// The type an engine object really is, as far as scripts know it: its own class's script type,
// else the type it was last pushed under.
const char* knownTypeOf(lua_State* L, int index, Ref* object) {
    if (const char* own = getLuaTypeName(object, nullptr)) return own;
    return tolua_typename(L, index);  // pushes the name
}

// The userdata a pointer was pushed as, by the root that keeps pushed engine objects; nil when
// it names none.
void pushUserObjectOf(lua_State* L, void* pointer) {
    lua_pushstring(L, TOLUA_VALUE_ROOT);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// tolua.cast(object, type name). A short name ("Sprite") and a legacy one ("GESprite") stand
// for their registered type ("ge.Sprite"). Only engine objects known to scripts are cast, and
// only to a type they are of: a cast to anything else, or of a pointer that names no live
// engine object, gives nil, since a method of the wrong class would run on the object.
int lua_tolua_cast(lua_State* L) {
    std::string name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    const auto& shortNames = luaShortTypeMap();
    auto found = shortNames.find(name);
    // A short name of its own ("GEBReader") wins over the legacy reading of it.
    if (found == shortNames.end() && isLegacyName(name.c_str())) {
        name = name.substr(2);
        found = shortNames.find(name);
    }
    if (found != shortNames.end()) name = found->second;
    luaL_getmetatable(L, name.c_str());
    const bool registered = !name.empty() && lua_istable(L, -1);
    lua_pop(L, 1);

    lua_settop(L, 1);
    if (lua_islightuserdata(L, 1)) {
        void* pointer = lua_touserdata(L, 1);
        lua_pop(L, 1);
        pushUserObjectOf(L, pointer);
    }
    void* native = nullptr;
    if (registered && lua_isuserdata(L, 1) && !lua_islightuserdata(L, 1)) {
        tolua_Error err;
        // Engine objects: the ge.Ref family, and GEArray, whose base stands apart.
        if (tolua_isusertype(L, 1, "ge.Ref", 0, &err) || tolua_isusertype(L, 1, "GEObject", 0, &err)) {
            native = tolua_tousertype(L, 1, nullptr);
        }
    }
    Ref* object = static_cast<Ref*>(native);
    if (!object || !isTypeOrBase(L, knownTypeOf(L, 1, object), name.c_str())) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, object, name.c_str());
    return 1;
}

bool globalIsTable(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    return isTable;
}

} // namespace
} // namespace lua_deprecated

int registerDeprecatedClasses(lua_State* L) {
    using namespace lua_deprecated;
    if (!L) return 0;
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    registerValueClass(L, "GEPoint", lua_GEPoint_new);
    registerValueClass(L, "GERect", lua_GERect_new);
    registerValueClass(L, "GESize", lua_GESize_new);
    registerDeprecatedContainers(L);
    tolua_endmodule(L);
    registerGeneratedLabelModule(L);
    lua_register(L, "kmGLPushMatrix", lua_kmGLPushMatrix);
    lua_register(L, "kmGLPopMatrix", lua_kmGLPopMatrix);
    lua_register(L, "kmGLTranslatef", lua_kmGLTranslatef);
    lua_register(L, "kmGLLoadMatrix", lua_kmGLLoadMatrix);
    return 1;
}

int extendDeprecatedClasses(lua_State* L) {
    using namespace lua_deprecated;
    if (!L || !globalIsTable(L, "_G") || !globalIsTable(L, "tolua")) return 1;
    lua_getglobal(L, "tolua");
    lua_pushstring(L, "cast");
    lua_pushcfunction(L, lua_tolua_cast);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 1;
}

} // namespace ge
