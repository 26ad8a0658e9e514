// The argument kinds of the script table "gl" and the entry forms built from them: every entry
// tests all its arguments (and that none follows) before it calls GL, and raises tolua++'s
// argument error naming its GL function otherwise. Numbers are tested with Lua's number test,
// so numeric strings pass. Errors are raised with no C++ object alive in the raising frame.
// Main thread only, with the GL context current.
#pragma once

#include <lua.hpp>
#include <tolua++.h>

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ge {
namespace luagl {

// Fraction dropped; negative numbers wrap to their unsigned form (GLenum, GLuint, GLbitfield).
struct Enum {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 0, err) != 0; }
    static GLuint read(lua_State* L, int index);
};
// Fraction dropped, saturated to 32 bits; NaN reads as 0.
GLint truncateInt(double value);

// Fraction dropped, saturated to 32 bits (GLint, GLsizei, locations).
struct Int {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 0, err) != 0; }
    static GLint read(lua_State* L, int index) { return truncateInt(lua_tonumber(L, index)); }
};
// An integer whose low 8 bits are the GLboolean.
struct Flag {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 0, err) != 0; }
    static GLboolean read(lua_State* L, int index) { return static_cast<GLboolean>(Int::read(L, index) & 0xFF); }
};
struct Float {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_isnumber(L, index, 0, err) != 0; }
    static GLfloat read(lua_State* L, int index) { return static_cast<GLfloat>(lua_tonumber(L, index)); }
};
// A Lua boolean, or nil read as false.
struct Bool {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_isboolean(L, index, 0, err) != 0; }
    static GLboolean read(lua_State* L, int index) { return lua_toboolean(L, index) ? GL_TRUE : GL_FALSE; }
};
// A string or a number (as its text); nil is refused: GL never gets a null name or source.
struct String {
    static bool test(lua_State* L, int index, tolua_Error* err);
    static const char* read(lua_State* L, int index) { return lua_tostring(L, index); }
};
struct Table {
    static bool test(lua_State* L, int index, tolua_Error* err) { return tolua_istable(L, index, 0, err) != 0; }
};

// Arguments 1 to N of the kinds and nothing after them.
template <class... Kinds, size_t... I>
bool testArguments(lua_State* L, tolua_Error* err, std::index_sequence<I...>) {
    return (Kinds::test(L, static_cast<int>(I) + 1, err) && ...) &&
           tolua_isnoobj(L, static_cast<int>(sizeof...(Kinds)) + 1, err);
}
template <class... Kinds>
bool testArguments(lua_State* L, tolua_Error* err) {
    return testArguments<Kinds...>(L, err, std::index_sequence_for<Kinds...>{});
}

// Raises the entry's argument error (message "#ferror in function '<glName>'."); returns 0
// only in name, for `return raiseArgumentError(...)`.
int raiseArgumentError(lua_State* L, const char* message, tolua_Error* err);
// The same for a value GL cannot take whole: the argument at index is described by what it
// should have been.
int raiseArgumentError(lua_State* L, const char* message, int index, const char* expected);

template <class... Kinds, class Function, size_t... I>
auto invoke(lua_State* L, Function function, std::index_sequence<I...>) {
    (void)L;  // no arguments to read for the entries that take none
    return function(Kinds::read(L, static_cast<int>(I) + 1)...);
}

// The entry forms: tested arguments passed in order, no result, a number or a boolean.
template <class... Kinds, class Function>
int callVoid(lua_State* L, const char* message, Function function) {
    tolua_Error err;
    if (!testArguments<Kinds...>(L, &err)) return raiseArgumentError(L, message, &err);
    invoke<Kinds...>(L, function, std::index_sequence_for<Kinds...>{});
    return 0;
}
template <class... Kinds, class Function>
int callNumber(lua_State* L, const char* message, Function function) {
    tolua_Error err;
    if (!testArguments<Kinds...>(L, &err)) return raiseArgumentError(L, message, &err);
    lua_pushnumber(L, static_cast<lua_Number>(invoke<Kinds...>(L, function, std::index_sequence_for<Kinds...>{})));
    return 1;
}
template <class... Kinds, class Function>
int callBoolean(lua_State* L, const char* message, Function function) {
    tolua_Error err;
    if (!testArguments<Kinds...>(L, &err)) return raiseArgumentError(L, message, &err);
    lua_pushboolean(L, invoke<Kinds...>(L, function, std::index_sequence_for<Kinds...>{}) != GL_FALSE);
    return 1;
}

// Bytes GL reads or writes for a width x height image of the format and type, each row padded
// to the alignment (GL_PACK_ALIGNMENT or GL_UNPACK_ALIGNMENT). -1 for a format and type pair
// whose pixel size is not known here; 0 when either side is 0 or negative (GL refuses those).
int64_t imageBytes(GLenum format, GLenum type, GLint width, GLint height, GLenum alignmentParameter);

// Entries 1 to n of the table at index, each through the conversion, into out (n values).
// Entries that are missing or not numbers read as 0.
template <class Value, class Convert>
void readTable(lua_State* L, int index, size_t n, Value* out, Convert convert) {
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, index, static_cast<int>(i + 1));
        out[i] = lua_isnumber(L, -1) ? convert(lua_tonumber(L, -1)) : Value(0);
        lua_pop(L, 1);
    }
}

// The count argument n at countIndex and the table at tableIndex, both already tested: n must
// be at least needed and not negative, the table must hold n entries; without a table
// (tableIndex 0) n must be exactly needed. Raises the entry's argument error otherwise;
// returns n.
size_t checkedCount(lua_State* L, const char* message, int countIndex, int tableIndex, int64_t needed);

// A zeroed buffer of n values (room for one at least) owned by Lua: pushed as a userdata and
// collected after the call, so an error raised while it is in use (a short count, memory
// running out) leaks nothing. Raises Lua's memory error when it cannot be had.
template <class Value>
Value* scratch(lua_State* L, size_t n) {
    static_assert(std::is_trivially_copyable<Value>::value, "raw values only");
    const size_t count = n > 0 ? n : 1;
    if (count > static_cast<size_t>(-1) / sizeof(Value)) luaL_error(L, "not enough memory");
    void* memory = lua_newuserdata(L, count * sizeof(Value));
    std::memset(memory, 0, count * sizeof(Value));
    return static_cast<Value*>(memory);
}

// A new Lua array of the values as numbers.
template <class Value>
void pushArray(lua_State* L, const Value* values, size_t n) {
    lua_createtable(L, static_cast<int>(n), 0);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(values[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// The entries of the gl table written apart from the entry forms: the queries,
namespace queries {
int lua_gl_getSupportedExtensions(lua_State* L);
int lua_gl_getProgramInfoLog(lua_State* L);
int lua_gl_getShaderInfoLog(lua_State* L);
int lua_gl_getShaderSource(lua_State* L);
int lua_gl_getActiveAttrib(lua_State* L);
int lua_gl_getActiveUniform(lua_State* L);
int lua_gl_getAttachedShaders(lua_State* L);
int lua_gl_getUniform(lua_State* L);
} // namespace queries

// and the entries of arrays and pixels.
namespace buffers {
int lua_gl_vertexAttribPointer(lua_State* L);
int lua_gl_bufferData(lua_State* L);
int lua_gl_bufferSubData(lua_State* L);
int lua_gl_uniform1fv(lua_State* L);
int lua_gl_uniform2fv(lua_State* L);
int lua_gl_uniform3fv(lua_State* L);
int lua_gl_uniform4fv(lua_State* L);
int lua_gl_uniform1iv(lua_State* L);
int lua_gl_uniform2iv(lua_State* L);
int lua_gl_uniform3iv(lua_State* L);
int lua_gl_uniform4iv(lua_State* L);
int lua_gl_uniformMatrix2fv(lua_State* L);
int lua_gl_uniformMatrix3fv(lua_State* L);
int lua_gl_uniformMatrix4fv(lua_State* L);
int lua_gl_vertexAttrib1fv(lua_State* L);
int lua_gl_vertexAttrib2fv(lua_State* L);
int lua_gl_vertexAttrib3fv(lua_State* L);
int lua_gl_vertexAttrib4fv(lua_State* L);
int lua_gl_texImage2D(lua_State* L);
int lua_gl_compressedTexImage2D(lua_State* L);
int lua_gl_compressedTexSubImage2D(lua_State* L);
int lua_gl_drawArrays(lua_State* L);
int lua_gl_drawElements(lua_State* L);
int lua_gl_readPixels(lua_State* L);
int lua_gl_texSubImage2D(lua_State* L);
} // namespace buffers

} // namespace luagl
} // namespace ge
