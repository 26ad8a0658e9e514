// The script table "gl": one entry per OpenGL ES 2 function. The entries that only pass plain
// arguments are written as rows of their argument shape; the others live beside this file.
// The wrappers call GL directly, past the engine's GL state cache (only glEnableVertexAttribs
// goes through it). Main thread only, with the GL context current.
#include "LuaGLBridge.h"

#include <lua.hpp>

#include <GLES2/gl2.h>

#include "LuaGLArguments.h"
#include "renderer/GLStateCache.h"

namespace ge {
// Inside luagl, so the argument kinds are found before any engine names of the same spelling;
// the rows are named apart from the other binding files, which a unity build may join with this one.
namespace luagl {
namespace rows {
namespace {

// Builds the C functions behind a script table and installs them. Each macro row expands to one
// Lua C function that hands its argument kinds, its error text and the GL function to a call
// helper, and kGLEntries pairs those functions with the names scripts see. registerGLModule wraps
// each pair in a closure over glEntryNotingState, so a script call first marks the state as
// changed, then runs the wrapper on the same Lua stack. A new function needs both a row and a
// table entry, since the row alone is not reachable from scripts.
#define GE_GL_MESSAGE(glName) "#ferror in function '" #glName "'."

// Arguments of the kinds passed to the GL function in order, no result.
#define GE_GL_VOID(entry, glName, ...) \
    int lua_gl_##entry(lua_State* L) { return callVoid<__VA_ARGS__>(L, GE_GL_MESSAGE(glName), glName); }
// Kept apart from GE_GL_VOID because a variadic macro used with nothing after glName would leave a
// stray comma or, before C++20, break the rule that the variable part gets at least one argument.
// The empty kind list is spelled out as callVoid<> here.
#define GE_GL_VOID_NO_ARGUMENT(entry, glName) \
    int lua_gl_##entry(lua_State* L) { return callVoid<>(L, GE_GL_MESSAGE(glName), glName); }
// The GL function's result as a number.
#define GE_GL_NUMBER(entry, glName, ...) \
    int lua_gl_##entry(lua_State* L) { return callNumber<__VA_ARGS__>(L, GE_GL_MESSAGE(glName), glName); }
// The same split for functions with a result. createProgram and getError use it, so a GL result of
// 0 reaches the script as the number 0, which Lua counts as true: scripts have to compare it with
// 0 and not test it bare.
#define GE_GL_NUMBER_NO_ARGUMENT(entry, glName) \
    int lua_gl_##entry(lua_State* L) { return callNumber<>(L, GE_GL_MESSAGE(glName), glName); }
// One name tested, the result as a boolean.
#define GE_GL_BOOLEAN(entry, glName) \
    int lua_gl_##entry(lua_State* L) { return callBoolean<Enum>(L, GE_GL_MESSAGE(glName), glName); }
// One name deleted (a count of 1).
#define GE_GL_DELETE(entry, glName)                                                                     \
    int lua_gl_##entry(lua_State* L) {                                                                  \
        return callVoid<Enum>(L, GE_GL_MESSAGE(glName), [](GLuint name) { glName(1, &name); }); \
    }
// One new name returned. The _IGNORING form tests one number argument and does not use it.
#define GE_GL_CREATE(entry, glName)                                             \
    int lua_gl_##entry(lua_State* L) {                                          \
        return callNumber<>(L, GE_GL_MESSAGE(glName), [] {                      \
            GLuint name = 0;                                                    \
            glName(1, &name);                                                   \
            return name;                                                        \
        });                                                                     \
    }
// The lambda must accept a GLfloat, though unnamed, because the kind list Float makes callNumber
// pass one value. As in GE_GL_CREATE, name starts at 0 so that a glGen call which fails and writes
// nothing yields 0 and not an indeterminate value.
#define GE_GL_CREATE_IGNORING(entry, glName)                                    \
    int lua_gl_##entry(lua_State* L) {                                          \
        return callNumber<Float>(L, GE_GL_MESSAGE(glName), [](GLfloat) {        \
            GLuint name = 0;                                                    \
            glName(1, &name);                                                   \
            return name;                                                        \
        });                                                                     \
    }

// The kinds must match the GL parameters in number and order. The attachShader row, for example,
// becomes lua_gl_attachShader, which runs callVoid<Enum, Enum> with the text "#ferror in function
// 'glAttachShader'." and glAttachShader itself. Enum also serves for object names and bit masks,
// as in bindBuffer and clear, while uniform locations use Int because -1 is a legal location that
// GL ignores.
GE_GL_VOID(activeTexture, glActiveTexture, Enum)
GE_GL_VOID(attachShader, glAttachShader, Enum, Enum)
GE_GL_VOID(bindAttribLocation, glBindAttribLocation, Enum, Enum, String)
GE_GL_VOID(bindBuffer, glBindBuffer, Enum, Enum)
GE_GL_VOID(bindFramebuffer, glBindFramebuffer, Enum, Enum)
GE_GL_VOID(bindRenderbuffer, glBindRenderbuffer, Enum, Enum)
GE_GL_VOID(bindTexture, glBindTexture, Enum, Enum)
GE_GL_VOID(blendColor, glBlendColor, Float, Float, Float, Float)
GE_GL_VOID(blendEquation, glBlendEquation, Enum)
GE_GL_VOID(blendEquationSeparate, glBlendEquationSeparate, Enum, Enum)
GE_GL_VOID(blendFunc, glBlendFunc, Enum, Enum)
GE_GL_VOID(blendFuncSeparate, glBlendFuncSeparate, Enum, Enum, Enum, Enum)
GE_GL_NUMBER(checkFramebufferStatus, glCheckFramebufferStatus, Enum)
GE_GL_VOID(clear, glClear, Enum)
GE_GL_VOID(clearColor, glClearColor, Float, Float, Float, Float)
GE_GL_VOID(clearDepthf, glClearDepthf, Float)
GE_GL_VOID(clearStencil, glClearStencil, Enum)
GE_GL_VOID(colorMask, glColorMask, Flag, Flag, Flag, Flag)
GE_GL_VOID(compileShader, glCompileShader, Enum)
GE_GL_VOID(copyTexImage2D, glCopyTexImage2D, Enum, Int, Enum, Int, Int, Int, Int, Int)
GE_GL_VOID(copyTexSubImage2D, glCopyTexSubImage2D, Enum, Int, Int, Int, Int, Int, Int, Int)
GE_GL_NUMBER_NO_ARGUMENT(createProgram, glCreateProgram)
GE_GL_NUMBER(createShader, glCreateShader, Enum)
GE_GL_VOID(cullFace, glCullFace, Enum)
GE_GL_DELETE(deleteBuffer, glDeleteBuffers)
GE_GL_DELETE(deleteFramebuffer, glDeleteFramebuffers)
GE_GL_VOID(deleteProgram, glDeleteProgram, Enum)
GE_GL_DELETE(deleteRenderbuffer, glDeleteRenderbuffers)
GE_GL_VOID(deleteShader, glDeleteShader, Enum)
GE_GL_DELETE(deleteTexture, glDeleteTextures)
GE_GL_VOID(depthFunc, glDepthFunc, Enum)
GE_GL_VOID(depthMask, glDepthMask, Flag)
GE_GL_VOID(depthRangef, glDepthRangef, Float, Float)
GE_GL_VOID(detachShader, glDetachShader, Enum, Enum)
GE_GL_VOID(disable, glDisable, Enum)
GE_GL_VOID(disableVertexAttribArray, glDisableVertexAttribArray, Enum)
GE_GL_VOID(enable, glEnable, Enum)
GE_GL_VOID(enableVertexAttribArray, glEnableVertexAttribArray, Enum)
GE_GL_VOID_NO_ARGUMENT(finish, glFinish)
GE_GL_VOID_NO_ARGUMENT(flush, glFlush)
GE_GL_VOID(framebufferRenderbuffer, glFramebufferRenderbuffer, Enum, Enum, Enum, Enum)
GE_GL_VOID(framebufferTexture2D, glFramebufferTexture2D, Enum, Enum, Enum, Enum, Int)
GE_GL_VOID(frontFace, glFrontFace, Enum)
GE_GL_CREATE(createBuffer, glGenBuffers)
GE_GL_CREATE_IGNORING(createFramebuffer, glGenFramebuffers)
GE_GL_CREATE_IGNORING(createRenderbuffer, glGenRenderbuffers)
GE_GL_CREATE(createTexture, glGenTextures)
GE_GL_VOID(generateMipmap, glGenerateMipmap, Enum)
GE_GL_NUMBER(getAttribLocation, glGetAttribLocation, Enum, String)
GE_GL_NUMBER_NO_ARGUMENT(getError, glGetError)
GE_GL_NUMBER(getUniformLocation, glGetUniformLocation, Enum, String)
GE_GL_VOID(hint, glHint, Enum, Enum)
GE_GL_BOOLEAN(isBuffer, glIsBuffer)
GE_GL_BOOLEAN(isEnabled, glIsEnabled)
GE_GL_BOOLEAN(isFramebuffer, glIsFramebuffer)
GE_GL_BOOLEAN(isProgram, glIsProgram)
GE_GL_BOOLEAN(isRenderbuffer, glIsRenderbuffer)
GE_GL_BOOLEAN(isShader, glIsShader)
GE_GL_BOOLEAN(isTexture, glIsTexture)
GE_GL_VOID(lineWidth, glLineWidth, Float)
GE_GL_VOID(linkProgram, glLinkProgram, Enum)
GE_GL_VOID(pixelStorei, glPixelStorei, Enum, Int)
GE_GL_VOID(polygonOffset, glPolygonOffset, Float, Float)
GE_GL_VOID_NO_ARGUMENT(releaseShaderCompiler, glReleaseShaderCompiler)
GE_GL_VOID(renderbufferStorage, glRenderbufferStorage, Enum, Enum, Int, Int)
GE_GL_VOID(sampleCoverage, glSampleCoverage, Float, Flag)
GE_GL_VOID(scissor, glScissor, Int, Int, Int, Int)
GE_GL_VOID(stencilFunc, glStencilFunc, Enum, Int, Enum)
GE_GL_VOID(stencilFuncSeparate, glStencilFuncSeparate, Enum, Enum, Int, Enum)
GE_GL_VOID(stencilMask, glStencilMask, Enum)
GE_GL_VOID(stencilMaskSeparate, glStencilMaskSeparate, Enum, Enum)
GE_GL_VOID(stencilOp, glStencilOp, Enum, Enum, Enum)
GE_GL_VOID(stencilOpSeparate, glStencilOpSeparate, Enum, Enum, Enum, Enum)
GE_GL_VOID(texParameterf, glTexParameterf, Enum, Enum, Float)
GE_GL_VOID(texParameteri, glTexParameteri, Enum, Enum, Int)
GE_GL_VOID(uniform1f, glUniform1f, Int, Float)
GE_GL_VOID(uniform1i, glUniform1i, Int, Int)
GE_GL_VOID(uniform2f, glUniform2f, Int, Float, Float)
GE_GL_VOID(uniform2i, glUniform2i, Int, Int, Int)
GE_GL_VOID(uniform3f, glUniform3f, Int, Float, Float, Float)
GE_GL_VOID(uniform3i, glUniform3i, Int, Int, Int, Int)
GE_GL_VOID(uniform4f, glUniform4f, Int, Float, Float, Float, Float)
GE_GL_VOID(uniform4i, glUniform4i, Int, Int, Int, Int, Int)
GE_GL_VOID(useProgram, glUseProgram, Enum)
GE_GL_VOID(validateProgram, glValidateProgram, Enum)
GE_GL_VOID(vertexAttrib1f, glVertexAttrib1f, Enum, Float)
GE_GL_VOID(vertexAttrib2f, glVertexAttrib2f, Enum, Float, Float)
GE_GL_VOID(vertexAttrib3f, glVertexAttrib3f, Enum, Float, Float, Float)
GE_GL_VOID(vertexAttrib4f, glVertexAttrib4f, Enum, Float, Float, Float, Float)
GE_GL_VOID(viewport, glViewport, Int, Int, Int, Int)

// One value of a program, shader or texture parameter.
template <class Value, class Getter>
int parameter(lua_State* L, const char* message, Getter get) {
    // Turns GL's out-pointer form into a returned value: the two script arguments go to the getter
    // along with the address of a local, and that local is the result. Value must be the type the
    // getter writes, GLint for the iv functions and GLfloat for the fv one, and pname must be one
    // that yields a single value, as there is room for just one.
    return callNumber<Enum, Enum>(L, message, [get](GLuint object, GLenum pname) {
        // GL writes nothing when it rejects the object or pname, so the script then gets 0. That
        // looks the same as a real 0, and only getError tells the two apart.
        Value value = 0;
        get(object, pname, &value);
        // The lambda's return type follows Value, so integer and float parameters share this path
        // up to the point where callNumber hands the result to Lua.
        return value;
    });
}

// The error text carries the GL name glGetProgramiv, not the script name _getProgramParameter. A
// link status comes back as the number 1 or 0, never as a boolean, so a script must write "== 0"
// to detect a failed link.
int lua_gl_getProgramParameter(lua_State* L) {
    return parameter<GLint>(L, GE_GL_MESSAGE(glGetProgramiv), glGetProgramiv);
}
// Takes the same path as the program form with the shader getter; a compile status is likewise a
// number to be compared, not tested for truth.
int lua_gl_getShaderParameter(lua_State* L) {
    return parameter<GLint>(L, GE_GL_MESSAGE(glGetShaderiv), glGetShaderiv);
}
// The first argument is a texture target, not a texture name: the answer is about the texture
// bound to that target on the active unit. Reading as float loses nothing for enum values, since
// GL_LINEAR, 9729, is far below 2^24 and so exact in a GLfloat.
int lua_gl_getTexParameter(lua_State* L) {
    return parameter<GLfloat>(L, GE_GL_MESSAGE(glGetTexParameterfv), glGetTexParameterfv);
}
// One string and no length array.
int lua_gl_shaderSource(lua_State* L) {
    // The shader name is read as a signed Int here, unlike the Enum used for shaders in the rows,
    // and the cast below restores the unsigned name with the same bits.
    return callVoid<Int, String>(L, GE_GL_MESSAGE(glShaderSource), [](GLint shader, const char* source) {
        // The address of the single pointer serves as an array of one string. With null for the
        // lengths, GL reads up to the terminating zero, so a Lua string with a zero byte inside is
        // cut there. GL copies the text during the call, so the Lua string need not outlive it.
        glShaderSource(static_cast<GLuint>(shader), 1, &source, nullptr);
    });
}
// Registered with its gl prefix, unlike the other entries, and the one wrapper here that hands its
// argument to the engine's state cache instead of to GL.
int lua_gl_enableVertexAttribs(lua_State* L) {
    // GE_GL_MESSAGE only turns its argument into text, so it can name something that is not a GL
    // function. The flags arrive signed and are cast to 32 unsigned bits: -1 becomes 0xFFFFFFFF,
    // with every bit set.
    return callVoid<Int>(L, GE_GL_MESSAGE(glEnableVertexAttribs),
                                [](GLint flags) { GLStateCache::enableVertexAttribs(static_cast<uint32_t>(flags)); });
}

#undef GE_GL_CREATE_IGNORING
#undef GE_GL_CREATE
#undef GE_GL_DELETE
#undef GE_GL_BOOLEAN
#undef GE_GL_NUMBER_NO_ARGUMENT
#undef GE_GL_NUMBER
#undef GE_GL_VOID_NO_ARGUMENT
#undef GE_GL_VOID
#undef GE_GL_MESSAGE

// In registration order.
const luaL_Reg kGLEntries[] = {
    {"getSupportedExtensions", queries::lua_gl_getSupportedExtensions},
    {"activeTexture", lua_gl_activeTexture},
    {"_attachShader", lua_gl_attachShader},
    {"_bindAttribLocation", lua_gl_bindAttribLocation},
    {"_bindBuffer", lua_gl_bindBuffer},
    {"_bindFramebuffer", lua_gl_bindFramebuffer},
    {"_bindRenderbuffer", lua_gl_bindRenderbuffer},
    {"_bindTexture", lua_gl_bindTexture},
    {"blendColor", lua_gl_blendColor},
    {"blendEquation", lua_gl_blendEquation},
    {"blendEquationSeparate", lua_gl_blendEquationSeparate},
    {"blendFunc", lua_gl_blendFunc},
    {"blendFuncSeparate", lua_gl_blendFuncSeparate},
    {"bufferData", buffers::lua_gl_bufferData},
    {"bufferSubData", buffers::lua_gl_bufferSubData},
    {"checkFramebufferStatus", lua_gl_checkFramebufferStatus},
    {"clear", lua_gl_clear},
    {"clearColor", lua_gl_clearColor},
    {"clearDepthf", lua_gl_clearDepthf},
    {"clearStencil", lua_gl_clearStencil},
    {"colorMask", lua_gl_colorMask},
    {"_compileShader", lua_gl_compileShader},
    {"compressedTexImage2D", buffers::lua_gl_compressedTexImage2D},
    {"compressedTexSubImage2D", buffers::lua_gl_compressedTexSubImage2D},
    {"copyTexImage2D", lua_gl_copyTexImage2D},
    {"copyTexSubImage2D", lua_gl_copyTexSubImage2D},
    {"_createProgram", lua_gl_createProgram},
    {"_createShader", lua_gl_createShader},
    {"cullFace", lua_gl_cullFace},
    {"_deleteBuffer", lua_gl_deleteBuffer},
    {"_deleteFramebuffer", lua_gl_deleteFramebuffer},
    {"_deleteProgram", lua_gl_deleteProgram},
    {"_deleteRenderbuffer", lua_gl_deleteRenderbuffer},
    {"_deleteShader", lua_gl_deleteShader},
    {"_deleteTexture", lua_gl_deleteTexture},
    {"depthFunc", lua_gl_depthFunc},
    {"depthMask", lua_gl_depthMask},
    {"depthRangef", lua_gl_depthRangef},
    {"detachShader", lua_gl_detachShader},
    {"disable", lua_gl_disable},
    {"disableVertexAttribArray", lua_gl_disableVertexAttribArray},
    {"drawArrays", buffers::lua_gl_drawArrays},
    {"drawElements", buffers::lua_gl_drawElements},
    {"enable", lua_gl_enable},
    {"enableVertexAttribArray", lua_gl_enableVertexAttribArray},
    {"finish", lua_gl_finish},
    {"flush", lua_gl_flush},
    {"framebufferRenderbuffer", lua_gl_framebufferRenderbuffer},
    {"framebufferTexture2D", lua_gl_framebufferTexture2D},
    {"frontFace", lua_gl_frontFace},
    {"_createBuffer", lua_gl_createBuffer},
    {"_createFramebuffer", lua_gl_createFramebuffer},
    {"_createRenderbuffer", lua_gl_createRenderbuffer},
    {"_createTexture", lua_gl_createTexture},
    {"generateMipmap", lua_gl_generateMipmap},
    {"_getActiveAttrib", queries::lua_gl_getActiveAttrib},
    {"_getActiveUniform", queries::lua_gl_getActiveUniform},
    {"_getAttachedShaders", queries::lua_gl_getAttachedShaders},
    {"_getAttribLocation", lua_gl_getAttribLocation},
    {"getError", lua_gl_getError},
    {"_getProgramInfoLog", queries::lua_gl_getProgramInfoLog},
    {"_getProgramParameter", lua_gl_getProgramParameter},
    {"_getShaderInfoLog", queries::lua_gl_getShaderInfoLog},
    {"_getShaderSource", queries::lua_gl_getShaderSource},
    {"_getShaderParameter", lua_gl_getShaderParameter},
    {"getTexParameter", lua_gl_getTexParameter},
    {"_getUniformLocation", lua_gl_getUniformLocation},
    {"_getUniform", queries::lua_gl_getUniform},
    {"hint", lua_gl_hint},
    {"isBuffer", lua_gl_isBuffer},
    {"isEnabled", lua_gl_isEnabled},
    {"isFramebuffer", lua_gl_isFramebuffer},
    {"isProgram", lua_gl_isProgram},
    {"isRenderbuffer", lua_gl_isRenderbuffer},
    {"isShader", lua_gl_isShader},
    {"isTexture", lua_gl_isTexture},
    {"lineWidth", lua_gl_lineWidth},
    {"_linkProgram", lua_gl_linkProgram},
    {"pixelStorei", lua_gl_pixelStorei},
    {"polygonOffset", lua_gl_polygonOffset},
    {"readPixels", buffers::lua_gl_readPixels},
    {"releaseShaderCompiler", lua_gl_releaseShaderCompiler},
    {"renderbufferStorage", lua_gl_renderbufferStorage},
    {"sampleCoverage", lua_gl_sampleCoverage},
    {"scissor", lua_gl_scissor},
    {"_shaderSource", lua_gl_shaderSource},
    {"stencilFunc", lua_gl_stencilFunc},
    {"stencilFuncSeparate", lua_gl_stencilFuncSeparate},
    {"stencilMask", lua_gl_stencilMask},
    {"stencilMaskSeparate", lua_gl_stencilMaskSeparate},
    {"stencilOp", lua_gl_stencilOp},
    {"stencilOpSeparate", lua_gl_stencilOpSeparate},
    {"_texImage2D", buffers::lua_gl_texImage2D},
    {"texParameterf", lua_gl_texParameterf},
    {"texParameteri", lua_gl_texParameteri},
    {"_texSubImage2D", buffers::lua_gl_texSubImage2D},
    {"uniform1f", lua_gl_uniform1f},
    {"uniform1fv", buffers::lua_gl_uniform1fv},
    {"uniform1i", lua_gl_uniform1i},
    {"uniform1iv", buffers::lua_gl_uniform1iv},
    {"uniform2f", lua_gl_uniform2f},
    {"uniform2fv", buffers::lua_gl_uniform2fv},
    {"uniform2i", lua_gl_uniform2i},
    {"uniform2iv", buffers::lua_gl_uniform2iv},
    {"uniform3f", lua_gl_uniform3f},
    {"uniform3fv", buffers::lua_gl_uniform3fv},
    {"uniform3i", lua_gl_uniform3i},
    {"uniform3iv", buffers::lua_gl_uniform3iv},
    {"uniform4f", lua_gl_uniform4f},
    {"uniform4fv", buffers::lua_gl_uniform4fv},
    {"uniform4i", lua_gl_uniform4i},
    {"uniform4iv", buffers::lua_gl_uniform4iv},
    {"uniformMatrix2fv", buffers::lua_gl_uniformMatrix2fv},
    {"uniformMatrix3fv", buffers::lua_gl_uniformMatrix3fv},
    {"uniformMatrix4fv", buffers::lua_gl_uniformMatrix4fv},
    {"_useProgram", lua_gl_useProgram},
    {"_validateProgram", lua_gl_validateProgram},
    {"vertexAttrib1f", lua_gl_vertexAttrib1f},
    {"vertexAttrib1fv", buffers::lua_gl_vertexAttrib1fv},
    {"vertexAttrib2f", lua_gl_vertexAttrib2f},
    {"vertexAttrib2fv", buffers::lua_gl_vertexAttrib2fv},
    {"vertexAttrib3f", lua_gl_vertexAttrib3f},
    {"vertexAttrib3fv", buffers::lua_gl_vertexAttrib3fv},
    {"vertexAttrib4f", lua_gl_vertexAttrib4f},
    {"vertexAttrib4fv", buffers::lua_gl_vertexAttrib4fv},
    {"vertexAttribPointer", buffers::lua_gl_vertexAttribPointer},
    {"viewport", lua_gl_viewport},
    {"glEnableVertexAttribs", lua_gl_enableVertexAttribs},
};

} // namespace
} // namespace rows
} // namespace luagl

namespace {

// A script's own GL call may change what the next frame shows outside the queued commands:
// each entry notes it before it runs, so that frame is drawn.
int glEntryNotingState(lua_State* L) {
    // Has to come before the entry: an argument error in the entry may leave through Lua's error
    // jump, and code placed after the call would then be skipped. Entries that only read, such as
    // getError, are noted as well, since no distinction is made.
    GLStateCache::noteStateChanged();
    // Upvalue 1 is the pointer stored by registerGLModule. It must be cast back to exactly the
    // type it was made from, lua_CFunction, for the call to be valid.
    auto entry = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    // A plain C call, not lua_call, so the entry sees the script's arguments from index 1 and its
    // result count goes straight back to Lua. The running closure is still this one, so an entry
    // cannot have upvalues of its own: index 1 would give it its own address.
    return entry(L);
}

} // namespace

// Expects a valid state; registerGLBridge turns a null one away before calling. The begin and end
// calls must stay paired, because each begin leaves a table on the stack that the code between
// them works on.
void registerGLModule(lua_State* L) {
    // Sets up tolua's registry tables, which the module calls below rely on. Repeating it on a
    // state that is already open does no harm.
    tolua_open(L);
    // A null name stands for the global table, and the last argument, 0, says the module has no
    // variables that need get and set hooks.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // Creates the global "gl", or keeps a table already there under that name, in which case the
    // loop overwrites the fields it shares with kGLEntries and leaves the others.
    tolua_module(L, "gl", 0);
    // Leaves the "gl" table on top of the stack, where the loop expects it at the start of each
    // pass.
    tolua_beginmodule(L, "gl");
    // The loop runs over the array's own length, so kGLEntries needs no closing null row; adding
    // one, as luaL_register wants, would make this loop register a null name. If a name occurs
    // twice, the later row wins.
    for (const luaL_Reg& entry : luagl::rows::kGLEntries) {
        lua_pushstring(L, entry.name);
        // A light userdata holds just the address, with nothing for the garbage collector to free.
        // This relies on a platform where a function pointer survives a trip through void*, as it
        // does wherever dlsym is used.
        lua_pushlightuserdata(L, reinterpret_cast<void*>(entry.func));
        // Pops the pointer and makes it upvalue 1. All entries thus share one C function and
        // differ only in this value.
        lua_pushcclosure(L, glEntryNotingState, 1);
        // The stack now holds the table at -3, the name at -2 and the closure at -1. The store
        // pops the last two, so the table is on top again for the next row.
        lua_rawset(L, -3);
    }
    // The first call pops "gl", the second the global table, which leaves the stack as high as it
    // was on entry.
    tolua_endmodule(L);
    tolua_endmodule(L);
}

} // namespace ge
