// Hand-written functions of "ge.GLProgram", "ge.GLProgramState" and "ge.Texture2D" that take
// C arrays, several argument forms or packed GL values. Main thread only, with the GL context
// current for the uniform and texture calls.
#include <lua.hpp>

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_gl_program_manual {
namespace {

// Lets scripts call program, program state and texture methods whose arguments need unpacking by
// hand. Each function follows one path: fetch self from index 1, check the argument count, convert
// the arguments from index 2 on into C++ values, and only then make a single call on the engine
// object, so a failed conversion leaves the object as it was. The array setters for uniforms share
// uniformArray and differ only in item size, value type and target method.
// registerGLProgramBindings attaches them all to their classes.
constexpr const char* kProgramType = "ge.GLProgram";

// Called on the class, so index 1 is the class itself and the two file names sit at 2 and 3. A
// wrong count raises a Lua error, while a name that does not convert, or a failed allocation, ends
// the call with no result, which a script sees as nil.
int lua_ge_GLProgram_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2) {
        return luaL_error(L, "%s wrong number of arguments: %d, was expecting %d\n", "ge.GLProgram:create", argc, 2);
    }
    std::string vertexFile;
    std::string fragmentFile;
    if (!luaval_to_std_string(L, 2, &vertexFile, "lua_ge_GLProgram_create") ||
        !luaval_to_std_string(L, 3, &fragmentFile, "lua_ge_GLProgram_create")) {
        return 0;
    }
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return 0;
    // A program whose shaders fail is returned all the same; the engine refuses to use it.
    program->initWithFilenames(vertexFile, fragmentFile);
    luaPushNewObject(L, program, kProgramType);
    return 1;
}

// Returns the GL name as a number, which is the form the program functions of the "gl" table take.
int lua_ge_GLProgram_getProgram(lua_State* L) {
    auto* self = luaSelf<GLProgram>(L, kProgramType, "lua_ge_GLProgram_getProgram");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.GLProgram:getProgram", argc, 0);
    lua_pushnumber(L, self->getProgram());
    return 1;
}

int lua_ge_GLProgram_setUniformLocationF32(lua_State* L) {
    auto* self = luaSelf<GLProgram>(L, kProgramType, "lua_ge_GLProgram_setUniformLocationF32");
    const int argc = luaArgumentCount(L);
    // The upper limit protects values below: 5 arguments are the location plus 4 floats, which
    // fills the array exactly. The error text names only the smallest accepted count, 2.
    if (argc < 2 || argc > 5) {
        return luaL_error(L, " %s has wrong number of arguments: %d, was expecting %d\n",
                          "ge.GLProgram:setUniformLocationF32", argc, 2);
    }
    int location = 0;
    if (!luaval_to_int32(L, 2, &location, "lua_ge_GLProgram_setUniformLocationF32")) return 0;
    float values[4] = {};
    // Floats start at index 3, after the location. With argc 4 the loop reads indexes 3, 4 and 5
    // into values[0] to values[2], and the switch then picks the 3f form.
    for (int i = 0; i < argc - 1; ++i) {
        double value = 0;
        if (!luaval_to_number(L, 3 + i, &value, "lua_ge_GLProgram_setUniformLocationF32")) return 0;
        values[i] = static_cast<float>(value);
    }
    // The count check has left only 1 to 4 here, so default means exactly 4.
    switch (argc - 1) {
    case 1: self->setUniformLocationWith1f(location, values[0]); break;
    case 2: self->setUniformLocationWith2f(location, values[0], values[1]); break;
    case 3: self->setUniformLocationWith3f(location, values[0], values[1], values[2]); break;
    default: self->setUniformLocationWith4f(location, values[0], values[1], values[2], values[3]); break;
    }
    return 0;
}

int lua_ge_GLProgram_getUniform(lua_State* L) {
    auto* self = luaSelf<GLProgram>(L, kProgramType, "lua_ge_GLProgram_getUniform");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCount(L, "ge.GLProgram:getUniform:getUniform", argc, 1);
    // Numbers pass this test too, as Lua converts them to strings. Any other type returns nothing
    // at all, whereas an unknown name returns an explicit nil.
    if (!lua_isstring(L, 2)) return 0;
    const Uniform* uniform = self->getUniform(lua_tostring(L, 2));
    if (uniform) {
        uniform_to_luaval(L, *uniform);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Works like getUniform: a found attribute is converted to a Lua value, an unknown name gives nil,
// and an argument that is no string gives no result.
int lua_ge_GLProgram_getVertexAttrib(lua_State* L) {
    auto* self = luaSelf<GLProgram>(L, kProgramType, "lua_ge_GLProgram_getVertexAttrib");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCount(L, "ge.GLProgram:getVertexAttrib", argc, 1);
    if (!lua_isstring(L, 2)) return 0;
    const VertexAttrib* attrib = self->getVertexAttrib(lua_tostring(L, 2));
    if (attrib) {
        vertexattrib_to_luaval(L, *attrib);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// location, values table, number of items: perItem values each, read as numbers (a missing
// entry as 0), truncated for the integer forms.
template <class Value>
int uniformArray(lua_State* L, const char* method, const char* luaName, unsigned int perItem, const char* what,
                 void (GLProgram::*send)(int32_t, const Value*, unsigned int)) {
    const std::string binding = std::string("lua_ge_GLProgram_") + method;
    auto* self = luaSelf<GLProgram>(L, kProgramType, binding.c_str());
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, luaName, argc, 3);
    int location = 0;
    unsigned int count = 0;
    // The table at index 3 is left for later. Unlike most functions here, a bad location or count
    // raises an error instead of returning quietly.
    if (!luaval_to_int32(L, 2, &location, binding.c_str()) || !luaval_to_uint32(L, 4, &count, binding.c_str())) {
        return luaL_error(L, "Parse params error in the %s", binding.c_str());
    }
    // Used only after count itself has passed the check against the table, so a product that wraps
    // where size_t is 32 bits never reaches the allocation.
    const size_t total = static_cast<size_t>(count) * perItem;
    // The count is bounded by the items the table begins (the last may be short, its missing
    // values read as 0), so that a script cannot make the call allocate and fill without end.
    const bool isTable = lua_istable(L, 3);
    // Anything but a table counts as 0 values, so only a count of 0 gets past the check with it.
    const size_t given = isTable ? lua_objlen(L, 3) : 0;
    // Rounds up, so a begun item counts: 6 values at 4 per item give (6 + 3) / 4 = 2 items, the
    // second padded with two zeros.
    const size_t items = (given + perItem - 1) / perItem;
    // With those 6 values a count of 3 fails, and the text asks for more than (3 - 1) * 4 = 8
    // values. Since count exceeds items it is at least 1, so count - 1 cannot wrap. The limits to
    // INT_MAX are there because %d takes an int.
    if (count > items) {
        return luaL_error(L, "%s: a count of %d needs a table of more than %d values, it holds %d", luaName,
                          static_cast<int>(std::min<unsigned int>(count, INT_MAX)),
                          static_cast<int>(std::min<size_t>((static_cast<size_t>(count) - 1) * perItem, INT_MAX)),
                          static_cast<int>(std::min<size_t>(given, INT_MAX)));
    }
    // A count of 0 still gives a non-null pointer to an empty array, so the null test catches only
    // a failed allocation. The elements start uninitialised; the loop must write every one.
    std::unique_ptr<Value[]> values(new (std::nothrow) Value[total]);
    if (!values) return luaL_error(L, "Allocate %s in the %s failed!", what, binding.c_str());
    for (size_t k = 0; k < total; ++k) {
        double number = 0;
        if (isTable) {
            // Lua tables count from 1, hence k + 1. Each value read is popped again in the same
            // pass, or a long table would overflow the Lua stack.
            lua_rawgeti(L, 3, static_cast<int>(k + 1));
            // Numeric strings such as "2.5" are accepted as well.
            if (lua_isnumber(L, -1)) number = lua_tonumber(L, -1);
            lua_pop(L, 1);
        }
        values[k] = static_cast<Value>(number);
    }
    (self->*send)(location, values.get(), count);
    return 0;
}

// 4 is the number of floats in a 2x2 matrix: a count of 2 sends 8 floats and needs a table of at
// least 5 values.
int lua_ge_GLProgram_setUniformLocationWithMatrix2fv(lua_State* L) {
    return uniformArray<float>(L, "setUniformLocationWithMatrix2fv", "ge.GLProgram:setUniformLocationWithMatrix2fv", 4,
                               "matrixArry", &GLProgram::setUniformLocationWithMatrix2fv);
}
int lua_ge_GLProgram_setUniformLocationWithMatrix3fv(lua_State* L) {
    return uniformArray<float>(L, "setUniformLocationWithMatrix3fv", "ge.GLProgram:setUniformLocationWithMatrix3fv", 9,
                               "matrixArry", &GLProgram::setUniformLocationWithMatrix3fv);
}
int lua_ge_GLProgram_setUniformLocationWithMatrix4fv(lua_State* L) {
    return uniformArray<float>(L, "setUniformLocationWithMatrix4fv", "ge.GLProgram:setUniformLocationWithMatrix4fv",
                               16, "matrixArry", &GLProgram::setUniformLocationWithMatrix4fv);
}
// The int32_t form drops fractions toward zero, so 2.9 is sent as 2 and -1.9 as -1.
int lua_ge_GLProgram_setUniformLocationWith2iv(lua_State* L) {
    return uniformArray<int32_t>(L, "setUniformLocationWith2iv", "ge.GLProgram:setUniformLocationWith2iv", 2,
                                 "intArray", &GLProgram::setUniformLocationWith2iv);
}
int lua_ge_GLProgram_setUniformLocationWith3iv(lua_State* L) {
    return uniformArray<int32_t>(L, "setUniformLocationWith3iv", "ge.GLProgram:setUniformLocationWith3iv", 3,
                                 "intArray", &GLProgram::setUniformLocationWith3iv);
}
int lua_ge_GLProgram_setUniformLocationWith4iv(lua_State* L) {
    return uniformArray<int32_t>(L, "setUniformLocationWith4iv", "ge.GLProgram:setUniformLocationWith4iv", 4,
                                 "intArray", &GLProgram::setUniformLocationWith4iv);
}

// Seven arguments: the values are copied and kept by the program state. Six: the integer is a
// byte offset into the array buffer bound now, never an address; without a bound buffer the
// call is refused.
int lua_ge_GLProgramState_setVertexAttribPointer(lua_State* L) {
    const char* binding = "lua_ge_GLProgramState_setVertexAttribPointer";
    auto* self = luaSelf<GLProgramState>(L, "ge.GLProgramState", binding);
    const int argc = luaArgumentCount(L);
    if (argc != 6 && argc != 7) return luaErrorArgumentCount(L, "ge.GLProgramState:setVertexAttribPointer", argc, 6);
    std::string name;
    int size = 0;
    unsigned int type = 0;
    bool normalized = false;
    int stride = 0;
    // Indexes 2 to 6 mean the same in both forms; what follows them, a table and its length or a
    // byte offset, depends on argc.
    if (!luaval_to_std_string(L, 2, &name, binding) || !luaval_to_int32(L, 3, &size, binding) ||
        !luaval_to_uint32(L, 4, &type, binding) || !luaval_to_boolean(L, 5, &normalized, binding) ||
        !luaval_to_int32(L, 6, &stride, binding)) {
        return 0;
    }
    if (argc == 7) {
        int count = 0;
        if (!lua_istable(L, 7) || !luaval_to_int32(L, 8, &count, binding)) return 0;
        const size_t length = lua_objlen(L, 7);
        // The length must match exactly, with no padding as in uniformArray. Testing for a
        // negative count first keeps the cast from turning -1 into a huge size.
        if (count < 0 || length != static_cast<size_t>(count)) {
            // Lua's formatter knows no %zu.
            return luaL_error(L, "table size is  %d,but input size is %d \n", static_cast<int>(length), count);
        }
        std::vector<float> values(length);
        for (size_t i = 0; i < length; ++i) {
            lua_rawgeti(L, 7, static_cast<int>(i + 1));
            values[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        // The vector is moved, not copied again, and must not be used after this line.
        self->setVertexAttribValues(name, size, type, normalized, stride, std::move(values));
        return 0;
    }
    double offset = 0;
    // Read as a double because a signed 32-bit integer could not hold offsets from 2^31 up to the
    // limit, 2^32 - 1. An offset outside the range ends the call without an error.
    if (!luaval_to_number(L, 7, &offset, binding) || offset < 0 || offset > 4294967295.0) return 0;
    GLint buffer = 0;
    // Asks GL itself, because a script's gl._bindBuffer goes past the engine's state cache. The
    // name found is passed on with the offset, so the script has to bind its buffer before this
    // call.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    if (buffer == 0) return 0;
    self->setVertexAttribBufferOffset(name, size, type, normalized, stride, static_cast<uint32_t>(buffer),
                                      static_cast<uintptr_t>(offset));
    return 0;
}

int lua_ge_Texture2D_setTexParameters(lua_State* L) {
    auto* self = luaSelf<Texture2D>(L, "ge.Texture2D", "lua_ge_Texture2D_setTexParameters");
    const int argc = luaArgumentCount(L);
    if (argc != 4) {
        return luaL_error(L, "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n",
                          argc, 4);
    }
    // All four values are converted before the texture is touched, so a bad fourth argument
    // changes nothing.
    unsigned int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!luaval_to_uint32(L, 2 + i, &values[i], "lua_ge_Texture2D_setTexParameters")) return 0;
    }
    // The braces fill the fields by position, so the script's argument order must follow the field
    // order of TextureParameters.
    self->setTexParameters(Texture2D::TextureParameters{values[0], values[1], values[2], values[3]});
    return 0;
}

} // namespace
} // namespace lua_gl_program_manual

// Expects the three classes to be registered already, as luaExtendClass adds to an existing class
// table and creates none.
void registerGLProgramBindings(lua_State* L) {
    using namespace lua_gl_program_manual;
    luaExtendClass(L, "ge.GLProgram",
                   {{"create", lua_ge_GLProgram_create},
                    {"getProgram", lua_ge_GLProgram_getProgram},
                    {"setUniformLocationF32", lua_ge_GLProgram_setUniformLocationF32},
                    {"getUniform", lua_ge_GLProgram_getUniform},
                    {"getVertexAttrib", lua_ge_GLProgram_getVertexAttrib},
                    {"setUniformLocationWithMatrix2fv", lua_ge_GLProgram_setUniformLocationWithMatrix2fv},
                    {"setUniformLocationWithMatrix3fv", lua_ge_GLProgram_setUniformLocationWithMatrix3fv},
                    {"setUniformLocationWithMatrix4fv", lua_ge_GLProgram_setUniformLocationWithMatrix4fv},
                    {"setUniformLocationWith2iv", lua_ge_GLProgram_setUniformLocationWith2iv},
                    {"setUniformLocationWith3iv", lua_ge_GLProgram_setUniformLocationWith3iv},
                    {"setUniformLocationWith4iv", lua_ge_GLProgram_setUniformLocationWith4iv}});
    luaExtendClass(L, "ge.GLProgramState", {{"setVertexAttribPointer", lua_ge_GLProgramState_setVertexAttribPointer}});
    luaExtendClass(L, "ge.Texture2D", {{"setTexParameters", lua_ge_Texture2D_setTexParameters}});
}

} // namespace ge
