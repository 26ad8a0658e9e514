// The gl entries that hand GL a buffer built from a table, read pixels into one, or draw from
// the bound arrays. Each sizes what GL will touch from the call's own parameters (count x
// components, width x height x bytes per pixel with the pack or unpack alignment, imageSize,
// the vertices a draw reads) and raises its argument error before anything is allocated or
// drawn when the count n, the table or a bound buffer falls short.
#include <lua.hpp>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>

#include "LuaGLArguments.h"

namespace ge {
namespace luagl {
// Named apart from the other binding files, which a unity build may join with this one.
namespace buffers {
namespace {

GLfloat toFloat(double value) { return static_cast<GLfloat>(value); }
GLint toInt(double value) { return truncateInt(value); }
GLubyte toByte(double value) { return static_cast<GLubyte>(truncateInt(value) & 0xFF); }

// n values of the table converted (GL gets an address even when n is 0).
template <class Value, class Convert>
Value* tableValues(lua_State* L, int tableIndex, size_t n, Convert convert) {
    Value* values = scratch<Value>(L, n);
    readTable(L, tableIndex, n, values, convert);
    return values;
}

// Entries whose n (at countIndex) is followed by the table: n checked against what GL reads,
// the values handed to send.
template <class Value, class Convert, class Send>
int withTable(lua_State* L, const char* message, int countIndex, int64_t needed, Convert convert, Send send) {
    const size_t n = checkedCount(L, message, countIndex, countIndex + 1, needed);
    send(tableValues<Value>(L, countIndex + 1, n, convert), n);
    return 0;
}

template <class... Kinds>
bool argumentsFit(lua_State* L, const char* message) {
    tolua_Error err;
    if (testArguments<Kinds...>(L, &err)) return true;
    raiseArgumentError(L, message, &err);
    return false;
}

// uniformNfv and uniformNiv (location, count, n, table): GL reads count x components values.
template <class Value, class Convert, class Send>
int uniformVector(lua_State* L, const char* message, int components, Convert convert, Send send) {
    if (!argumentsFit<Int, Int, Int, Table>(L, message)) return 0;
    const GLint location = Int::read(L, 1);
    const GLint count = Int::read(L, 2);
    const int64_t needed = count > 0 ? static_cast<int64_t>(count) * components : 0;
    return withTable<Value>(L, message, 3, needed, convert, [&](const Value* values, size_t) {
        send(location, count, values);
    });
}

// uniformMatrixNfv (location, transpose, n, table): one matrix of size x size floats.
template <class Transpose, class Send>
int uniformMatrix(lua_State* L, const char* message, int size, Send send) {
    if (!argumentsFit<Int, Transpose, Int, Table>(L, message)) return 0;
    const GLint location = Int::read(L, 1);
    const GLboolean transpose = Transpose::read(L, 2);
    return withTable<GLfloat>(L, message, 3, size * size, toFloat, [&](const GLfloat* values, size_t) {
        send(location, 1, transpose, values);
    });
}

// vertexAttribNfv (index, n, table): GL reads N floats.
template <class Send>
int vertexAttribVector(lua_State* L, const char* message, int components, Send send) {
    if (!argumentsFit<Int, Int, Table>(L, message)) return 0;
    const GLuint index = static_cast<GLuint>(Int::read(L, 1));
    return withTable<GLfloat>(L, message, 2, components, toFloat,
                              [&](const GLfloat* values, size_t) { send(index, values); });
}

// Bytes of the image GL reads or writes; raises on the type argument when the pair of format
// and type has no size known here.
int64_t imageBytesOrRaise(lua_State* L, const char* message, int formatIndex, GLint width, GLint height,
                          GLenum alignmentParameter) {
    const int64_t bytes =
        imageBytes(Enum::read(L, formatIndex), Enum::read(L, formatIndex + 1), width, height, alignmentParameter);
    if (bytes < 0) raiseArgumentError(L, message, formatIndex + 1, "pixel type of the format");
    return bytes;
}

GLint boundBuffer(GLenum bindingParameter) {
    GLint buffer = 0;
    glGetIntegerv(bindingParameter, &buffer);
    return buffer;
}

int64_t bufferBytes(GLenum target, GLenum bindingParameter, GLuint buffer) {
    const GLint previous = boundBuffer(bindingParameter);
    if (previous != static_cast<GLint>(buffer)) glBindBuffer(target, buffer);
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    if (previous != static_cast<GLint>(buffer)) glBindBuffer(target, static_cast<GLuint>(previous));
    return size;
}

int componentBytes(GLenum type) {
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    default: return 4;  // GL_FIXED, GL_FLOAT
    }
}

// Before a draw that reads vertices up to last (unknown when it comes from an element buffer):
// every enabled attribute array must read a bound array buffer that holds the last vertex. A
// client-side array (one the engine's own drawing left behind, or a null one) has no size to
// check and may point at freed memory: it is refused. Raises on the argument at index, which
// `what` names with its value.
void checkVertexArrays(lua_State* L, const char* message, int index, bool lastKnown, int64_t last,
                       const char* what) {
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLuint a = 0; a < static_cast<GLuint>(attributes); ++a) {
        GLint enabled = GL_FALSE;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (!enabled) continue;
        GLint buffer = 0;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        char expected[160];
        if (buffer == 0) {
            std::snprintf(expected, sizeof expected, "%s with vertex attribute %u on an array buffer, "
                          "not a client-side array", what, a);
            raiseArgumentError(L, message, index, expected);
        }
        if (!lastKnown) continue;
        GLint size = 0, type = 0, stride = 0;
        void* pointer = nullptr;
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        const int64_t element = static_cast<int64_t>(size) * componentBytes(static_cast<GLenum>(type));
        const int64_t step = stride > 0 ? stride : element;
        const int64_t offset = static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
        const int64_t bytes = bufferBytes(GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, static_cast<GLuint>(buffer));
        if (offset + last * step + element > bytes) {
            const int64_t held = bytes < offset + element ? 0 : (bytes - offset - element) / step + 1;
            std::snprintf(expected, sizeof expected, "%s within the %lld vertices of vertex attribute %u's buffer "
                          "(up to vertex %lld)", what, static_cast<long long>(held), a, static_cast<long long>(last));
            raiseArgumentError(L, message, index, expected);
        }
    }
}

} // namespace

int lua_gl_bufferData(lua_State* L) {
    const char* message = "#ferror in function 'glBufferData'.";
    // (target, n, data, usage): the table is not last here.
    if (!argumentsFit<Enum, Int, Table, Enum>(L, message)) return 0;
    const GLenum target = Enum::read(L, 1);
    const GLenum usage = Enum::read(L, 4);
    const size_t n = checkedCount(L, message, 2, 3, 0);
    glBufferData(target, static_cast<GLsizeiptr>(n * sizeof(GLfloat)), tableValues<GLfloat>(L, 3, n, toFloat), usage);
    return 0;
}

int lua_gl_bufferSubData(lua_State* L) {
    const char* message = "#ferror in function 'glBufferSubData'.";
    if (!argumentsFit<Enum, Int, Int, Table>(L, message)) return 0;
    const GLenum target = Enum::read(L, 1);
    // The offset counts floats.
    const GLintptr offset = static_cast<GLintptr>(Int::read(L, 2)) * static_cast<GLintptr>(sizeof(GLfloat));
    return withTable<GLfloat>(L, message, 3, 0, toFloat, [&](const GLfloat* values, size_t n) {
        glBufferSubData(target, offset, static_cast<GLsizeiptr>(n * sizeof(GLfloat)), values);
    });
}

int lua_gl_uniform1fv(lua_State* L) {
    return uniformVector<GLfloat>(L, "#ferror in function 'glUniform1fv'.", 1, toFloat, glUniform1fv);
}
int lua_gl_uniform2fv(lua_State* L) {
    return uniformVector<GLfloat>(L, "#ferror in function 'glUniform2fv'.", 2, toFloat, glUniform2fv);
}
int lua_gl_uniform3fv(lua_State* L) {
    return uniformVector<GLfloat>(L, "#ferror in function 'glUniform3fv'.", 3, toFloat, glUniform3fv);
}
int lua_gl_uniform4fv(lua_State* L) {
    return uniformVector<GLfloat>(L, "#ferror in function 'glUniform4fv'.", 4, toFloat, glUniform4fv);
}
int lua_gl_uniform1iv(lua_State* L) {
    return uniformVector<GLint>(L, "#ferror in function 'glUniform1iv'.", 1, toInt, glUniform1iv);
}
int lua_gl_uniform2iv(lua_State* L) {
    return uniformVector<GLint>(L, "#ferror in function 'glUniform2iv'.", 2, toInt, glUniform2iv);
}
int lua_gl_uniform3iv(lua_State* L) {
    return uniformVector<GLint>(L, "#ferror in function 'glUniform3iv'.", 3, toInt, glUniform3iv);
}
int lua_gl_uniform4iv(lua_State* L) {
    return uniformVector<GLint>(L, "#ferror in function 'glUniform4iv'.", 4, toInt, glUniform4iv);
}

int lua_gl_uniformMatrix2fv(lua_State* L) {
    return uniformMatrix<Flag>(L, "#ferror in function 'glUniformMatrix2fv'.", 2, glUniformMatrix2fv);
}
int lua_gl_uniformMatrix3fv(lua_State* L) {
    return uniformMatrix<Flag>(L, "#ferror in function 'glUniformMatrix3fv'.", 3, glUniformMatrix3fv);
}
int lua_gl_uniformMatrix4fv(lua_State* L) {
    return uniformMatrix<Bool>(L, "#ferror in function 'glUniformMatrix4fv'.", 4, glUniformMatrix4fv);
}

int lua_gl_vertexAttrib1fv(lua_State* L) {
    return vertexAttribVector(L, "#ferror in function 'glVertexAttrib1fv'.", 1, glVertexAttrib1fv);
}
int lua_gl_vertexAttrib2fv(lua_State* L) {
    return vertexAttribVector(L, "#ferror in function 'glVertexAttrib2fv'.", 2, glVertexAttrib2fv);
}
int lua_gl_vertexAttrib3fv(lua_State* L) {
    return vertexAttribVector(L, "#ferror in function 'glVertexAttrib3fv'.", 3, glVertexAttrib3fv);
}
int lua_gl_vertexAttrib4fv(lua_State* L) {
    return vertexAttribVector(L, "#ferror in function 'glVertexAttrib4fv'.", 4, glVertexAttrib4fv);
}

int lua_gl_texImage2D(lua_State* L) {
    const char* message = "#ferror in function 'glTexImage2D'.";
    if (!argumentsFit<Enum, Int, Int, Int, Int, Int, Enum, Enum, Int, Table>(L, message)) return 0;
    const GLint width = Int::read(L, 4);
    const GLint height = Int::read(L, 5);
    const int64_t needed = imageBytesOrRaise(L, message, 7, width, height, GL_UNPACK_ALIGNMENT);
    return withTable<GLubyte>(L, message, 9, needed, toByte, [&](const GLubyte* pixels, size_t) {
        glTexImage2D(Enum::read(L, 1), Int::read(L, 2), Int::read(L, 3), width, height, Int::read(L, 6),
                     Enum::read(L, 7), Enum::read(L, 8), pixels);
    });
}

// The compressed uploads store each entry's low 8 bits, and GL reads imageSize of them.
int lua_gl_compressedTexImage2D(lua_State* L) {
    const char* message = "#ferror in function 'glCompressedTexImage2D'.";
    if (!argumentsFit<Enum, Int, Enum, Int, Int, Int, Int, Int, Table>(L, message)) return 0;
    const GLint imageSize = Int::read(L, 7);
    return withTable<GLubyte>(L, message, 8, imageSize, toByte, [&](const GLubyte* data, size_t) {
        glCompressedTexImage2D(Enum::read(L, 1), Int::read(L, 2), Enum::read(L, 3), Int::read(L, 4),
                               Int::read(L, 5), Int::read(L, 6), imageSize, data);
    });
}

int lua_gl_compressedTexSubImage2D(lua_State* L) {
    const char* message = "#ferror in function 'glCompressedTexSubImage2D'.";
    if (!argumentsFit<Enum, Int, Int, Int, Int, Int, Enum, Int, Int, Table>(L, message)) return 0;
    const GLint imageSize = Int::read(L, 8);
    return withTable<GLubyte>(L, message, 9, imageSize, toByte, [&](const GLubyte* data, size_t) {
        glCompressedTexSubImage2D(Enum::read(L, 1), Int::read(L, 2), Int::read(L, 3), Int::read(L, 4),
                                  Int::read(L, 5), Int::read(L, 6), Enum::read(L, 7), imageSize, data);
    });
}

int lua_gl_drawArrays(lua_State* L) {
    const char* message = "#ferror in function 'glDrawArrays'.";
    if (!argumentsFit<Enum, Enum, Enum>(L, message)) return 0;
    // A negative count draws nothing (GL_INVALID_VALUE); a negative first is no error to the
    // driver, which reads the vertices before the arrays' start.
    const GLint first = static_cast<GLint>(Enum::read(L, 2));
    const GLint count = static_cast<GLint>(Enum::read(L, 3));
    if (first < 0) return raiseArgumentError(L, message, 2, "first vertex of 0 or more");
    if (count > 0) {
        char what[48];
        std::snprintf(what, sizeof what, "count %d from %d", count, first);
        checkVertexArrays(L, message, 3, true, static_cast<int64_t>(first) + count - 1, what);
    }
    glDrawArrays(Enum::read(L, 1), first, count);
    return 0;
}

int lua_gl_drawElements(lua_State* L) {
    const char* message = "#ferror in function 'glDrawElements'.";
    tolua_Error err;
    // (mode, count, type, n [, indices]): the indices may be left out only when n is 0.
    if (!testArguments<Enum, Int, Enum, Enum>(L, &err)) {
        if (!(Enum::test(L, 1, &err) && Int::test(L, 2, &err) && Enum::test(L, 3, &err) && Enum::test(L, 4, &err) &&
              tolua_istable(L, 5, 0, &err) && tolua_isnoobj(L, 6, &err))) {
            return raiseArgumentError(L, message, &err);
        }
    }
    const GLenum mode = Enum::read(L, 1);
    const GLint count = Int::read(L, 2);
    const GLenum type = Enum::read(L, 3);
    const bool haveIndices = lua_istable(L, 5);
    if (Int::read(L, 4) != 0 && !haveIndices) return raiseArgumentError(L, message, 5, "table");
    size_t indexBytes = 0;
    switch (type) {
    case GL_UNSIGNED_BYTE: indexBytes = 1; break;
    case GL_UNSIGNED_SHORT: indexBytes = 2; break;
    case GL_UNSIGNED_INT: indexBytes = 4; break;
    default: return 0;
    }
    if (Int::read(L, 4) == 0) {
        // From the bound element array buffer at offset 0; without one GL would read address 0.
        const GLint elementBuffer = boundBuffer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
        if (count > 0 && elementBuffer == 0) {
            return raiseArgumentError(L, message, 4, "count of indices (no element array buffer is bound)");
        }
        if (count > 0) {
            const int64_t bytes =
                bufferBytes(GL_ELEMENT_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER_BINDING, static_cast<GLuint>(elementBuffer));
            if (static_cast<int64_t>(count) * static_cast<int64_t>(indexBytes) > bytes) {
                char expected[96];
                std::snprintf(expected, sizeof expected, "count of at most %lld (the element array buffer's indices)",
                              static_cast<long long>(bytes / static_cast<int64_t>(indexBytes)));
                return raiseArgumentError(L, message, 2, expected);
            }
            // The indices stay in the buffer; the attribute buffers bound the vertices GL fetches.
            char what[32];
            std::snprintf(what, sizeof what, "count %d", count);
            checkVertexArrays(L, message, 2, false, 0, what);
        }
        glDrawElements(mode, count, type, nullptr);
        return 0;
    }
    const size_t n = checkedCount(L, message, 4, 5, count);
    unsigned char* indices = scratch<unsigned char>(L, n * indexBytes);
    int64_t last = -1;  // the highest vertex of the count GL draws
    for (size_t i = 0; i < n; ++i) {
        lua_rawgeti(L, 5, static_cast<int>(i + 1));
        uint32_t value = lua_isnumber(L, -1) ? static_cast<uint32_t>(truncateInt(lua_tonumber(L, -1))) : 0;
        lua_pop(L, 1);
        switch (indexBytes) {
        case 1:
            value = static_cast<uint8_t>(value);
            indices[i] = static_cast<uint8_t>(value);
            break;
        case 2:
            value = static_cast<uint16_t>(value);
            reinterpret_cast<uint16_t*>(indices)[i] = static_cast<uint16_t>(value);
            break;
        default: reinterpret_cast<uint32_t*>(indices)[i] = value; break;
        }
        if (static_cast<int64_t>(i) < count && static_cast<int64_t>(value) > last) last = value;
    }
    if (count > 0) {
        char what[48];
        std::snprintf(what, sizeof what, "indices up to %lld", static_cast<long long>(last));
        checkVertexArrays(L, message, 5, true, last, what);
    }
    // Client indices: a bound element array buffer would turn the address into an offset.
    const GLint elementBuffer = boundBuffer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    if (elementBuffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(mode, count, type, indices);
    if (elementBuffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    return 0;
}

int lua_gl_vertexAttribPointer(lua_State* L) {
    const char* message = "#ferror in function 'glVertexAttribPointer'.";
    tolua_Error err;
    if (!testArguments<Enum, Int, Enum, Bool, Int, Float>(L, &err)) {
        return raiseArgumentError(L, message, &err);
    }
    // The offset is one into the bound array buffer; without a buffer it would be an address.
    const double offset = lua_tonumber(L, 6);
    if (!(offset >= 0) || offset > 2147483647.0 || boundBuffer(GL_ARRAY_BUFFER_BINDING) == 0) {
        return raiseArgumentError(L, message, 6, "offset into the bound array buffer");
    }
    glVertexAttribPointer(Enum::read(L, 1), Int::read(L, 2), Enum::read(L, 3), Bool::read(L, 4), Int::read(L, 5),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
    return 0;
}

int lua_gl_readPixels(lua_State* L) {
    const char* message = "#ferror in function 'glReadPixels'.";
    if (!argumentsFit<Int, Int, Int, Int, Enum, Enum, Int>(L, message)) return 0;
    const GLint width = Int::read(L, 3);
    const GLint height = Int::read(L, 4);
    const int64_t needed = imageBytesOrRaise(L, message, 5, width, height, GL_PACK_ALIGNMENT);
    const size_t n = checkedCount(L, message, 7, 0, needed);
    GLubyte* pixels = scratch<GLubyte>(L, n);
    if (n > 0) {
        glReadPixels(Int::read(L, 1), Int::read(L, 2), width, height, Enum::read(L, 5), Enum::read(L, 6), pixels);
    }
    pushArray(L, pixels, n);
    return 1;
}

// Uploads zeros; takes no pixel data from the script.
int lua_gl_texSubImage2D(lua_State* L) {
    const char* message = "#ferror in function 'glTexSubImage2D'.";
    if (!argumentsFit<Enum, Int, Int, Int, Int, Int, Enum, Enum, Enum>(L, message)) return 0;
    const GLint width = Int::read(L, 5);
    const GLint height = Int::read(L, 6);
    const int64_t needed = imageBytesOrRaise(L, message, 7, width, height, GL_UNPACK_ALIGNMENT);
    const size_t n = checkedCount(L, message, 9, 0, needed);
    GLubyte* pixels = scratch<GLubyte>(L, n);
    glTexSubImage2D(Enum::read(L, 1), Int::read(L, 2), Int::read(L, 3), Int::read(L, 4), width, height,
                    Enum::read(L, 7), Enum::read(L, 8), pixels);
    pushArray(L, pixels, n);
    return 1;
}

} // namespace buffers
} // namespace luagl
} // namespace ge
