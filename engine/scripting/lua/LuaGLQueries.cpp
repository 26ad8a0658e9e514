// The gl entries that read GL state into Lua values: extension names, logs and sources,
// active attributes and uniforms, attached shaders and uniform values. Text is read only when
// GL reports a length above 0, and only as far as GL says it wrote.
#include <lua.hpp>

#include <GLES2/gl2.h>

#include <cstring>

#include "LuaGLArguments.h"

namespace ge {
namespace luagl {
// Named apart from the other binding files, which a unity build may join with this one.
namespace queries {
namespace {

// Up to `length` bytes of text from the getter (GL's own count of what it wrote), pushed as
// one string; "" when GL has nothing.
template <class Getter>
void pushText(lua_State* L, GLint length, Getter get) {
    if (length <= 0) {
        lua_pushliteral(L, "");
        return;
    }
    GLchar* text = scratch<GLchar>(L, static_cast<size_t>(length));
    GLsizei written = 0;
    get(length, &written, text);
    if (written < 0 || written >= length) written = 0;
    lua_pushlstring(L, text, static_cast<size_t>(written));
    lua_remove(L, -2);
}

// The text of a program or shader (argument 1) whose length GL gives under lengthParameter.
template <class LengthQuery, class Getter>
int objectText(lua_State* L, const char* message, LengthQuery query, GLenum lengthParameter, Getter get) {
    tolua_Error err;
    if (!testArguments<Enum>(L, &err)) return raiseArgumentError(L, message, &err);
    const GLuint object = Enum::read(L, 1);
    GLint length = 0;
    query(object, lengthParameter, &length);
    pushText(L, length, [&](GLsizei size, GLsizei* written, GLchar* text) { get(object, size, written, text); });
    return 1;
}

// size, type and name of one active attribute or uniform; 0, 0 and "" for an index GL refuses.
template <class Getter>
int activeVariable(lua_State* L, const char* message, GLenum maxLengthParameter, Getter get) {
    tolua_Error err;
    if (!testArguments<Enum, Enum>(L, &err)) return raiseArgumentError(L, message, &err);
    const GLuint program = Enum::read(L, 1);
    const GLuint index = Enum::read(L, 2);
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthParameter, &maxLength);
    GLint size = 0;
    GLenum type = 0;
    pushText(L, maxLength, [&](GLsizei length, GLsizei* written, GLchar* name) {
        get(program, index, length, written, &size, &type, name);
    });
    lua_pushnumber(L, size);
    lua_insert(L, -2);
    lua_pushnumber(L, type);
    lua_insert(L, -2);
    return 3;
}

// The uniform's type, read with the location as its index; 0 when GL gives none.
GLenum uniformType(lua_State* L, GLuint program, GLuint location) {
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0) return 0;
    GLchar* name = scratch<GLchar>(L, static_cast<size_t>(maxLength));
    GLint size = 0;
    GLenum type = 0;
    GLsizei written = 0;
    glGetActiveUniform(program, location, maxLength, &written, &size, &type, name);
    lua_pop(L, 1);
    return type;
}

int floatComponents(GLenum type) {
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
    }
}

int intComponents(GLenum type) {
    switch (type) {
    case GL_INT: return 1;
    case GL_INT_VEC2: return 2;
    case GL_INT_VEC3: return 3;
    case GL_INT_VEC4: return 4;
    default: return 0;
    }
}

} // namespace

int lua_gl_getSupportedExtensions(lua_State* L) {
    tolua_Error err;
    if (!tolua_isnoobj(L, 1, &err)) {
        return raiseArgumentError(L, "#ferror in function 'glGetSupportedExtensions'.", &err);
    }
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    lua_newtable(L);
    if (!text) return 1;
    const size_t length = std::strlen(text);
    int count = 0;
    size_t start = 0;
    size_t i = 0;
    // A separator ends a name; the character after it starts the next one untested, so a
    // trailing separator adds no empty name.
    while (i <= length) {
        if (i == length || text[i] == ' ' || text[i] == ',') {
            lua_pushlstring(L, text + start, i - start);
            lua_rawseti(L, -2, ++count);
            start = i + 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return 1;
}

int lua_gl_getProgramInfoLog(lua_State* L) {
    return objectText(L, "#ferror in function 'glGetProgramInfoLog'.", glGetProgramiv, GL_INFO_LOG_LENGTH,
                      glGetProgramInfoLog);
}

int lua_gl_getShaderInfoLog(lua_State* L) {
    return objectText(L, "#ferror in function 'glGetShaderInfoLog'.", glGetShaderiv, GL_INFO_LOG_LENGTH,
                      glGetShaderInfoLog);
}

int lua_gl_getShaderSource(lua_State* L) {
    return objectText(L, "#ferror in function 'glGetShaderSource'.", glGetShaderiv, GL_SHADER_SOURCE_LENGTH,
                      glGetShaderSource);
}

int lua_gl_getActiveAttrib(lua_State* L) {
    return activeVariable(L, "#ferror in function 'glGetActiveAttrib'.", GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
                          glGetActiveAttrib);
}

int lua_gl_getActiveUniform(lua_State* L) {
    return activeVariable(L, "#ferror in function 'glGetActiveUniform'.", GL_ACTIVE_UNIFORM_MAX_LENGTH,
                          glGetActiveUniform);
}

int lua_gl_getAttachedShaders(lua_State* L) {
    tolua_Error err;
    if (!testArguments<Enum>(L, &err)) {
        return raiseArgumentError(L, "#ferror in function 'glGetAttachedShaders'.", &err);
    }
    const GLuint program = Enum::read(L, 1);
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    if (count < 0) count = 0;
    GLuint* shaders = scratch<GLuint>(L, static_cast<size_t>(count));
    GLsizei written = 0;
    if (count > 0) glGetAttachedShaders(program, count, &written, shaders);
    if (written < 0 || written > count) written = 0;
    pushArray(L, shaders, static_cast<size_t>(written));
    return 1;
}

int lua_gl_getUniform(lua_State* L) {
    const char* message = "#ferror in function 'glGetUniformfv'.";
    tolua_Error err;
    if (!testArguments<Enum, Enum>(L, &err)) return raiseArgumentError(L, message, &err);
    const GLuint program = Enum::read(L, 1);
    const GLuint location = Enum::read(L, 2);
    const GLenum type = uniformType(L, program, location);
    const GLint where = static_cast<GLint>(location);
    if (const int n = floatComponents(type)) {
        GLfloat values[16] = {};
        glGetUniformfv(program, where, values);
        pushArray(L, values, static_cast<size_t>(n));
        return 1;
    }
    if (const int n = intComponents(type)) {
        GLint values[4] = {};
        glGetUniformiv(program, where, values);
        pushArray(L, values, static_cast<size_t>(n));
        return 1;
    }
    // Booleans, samplers, or no uniform at that index.
    return raiseArgumentError(L, message, 2, "location of a float or integer uniform");
}

} // namespace queries
} // namespace luagl
} // namespace ge
