// Argument readers, the argument error and the byte counts of the gl table.
#include "LuaGLArguments.h"

#include <GLES2/gl2ext.h>

#include <cstdio>

#include "LuaBasicConversions.h"

namespace ge {
namespace luagl {

GLuint Enum::read(lua_State* L, int index) {
    unsigned int value = 0;
    luaval_to_uint32(L, index, &value);
    return value;
}

GLint truncateInt(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<GLint>(value);
}

bool String::test(lua_State* L, int index, tolua_Error* err) {
    if (lua_isstring(L, index)) return true;
    err->index = index;
    err->array = 0;
    err->type = "string";
    return false;
}

int raiseArgumentError(lua_State* L, const char* message, tolua_Error* err) {
    tolua_error(L, message, err);
    return 0;
}

int raiseArgumentError(lua_State* L, const char* message, int index, const char* expected) {
    tolua_Error err;
    err.index = index;
    err.array = 0;
    err.type = expected;
    tolua_error(L, message, &err);
    return 0;
}

namespace image {
namespace {

int components(GLenum format) {
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
    case GL_BGRA_EXT:
        return 4;
    default:
        return 0;
    }
}

// 0 when the pair is not one this table knows.
int pixelBytes(GLenum format, GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE: return components(format);
    case GL_UNSIGNED_SHORT_5_6_5: return format == GL_RGB ? 2 : 0;
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1: return format == GL_RGBA ? 2 : 0;
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT_OES: return 2 * components(format);
    case GL_UNSIGNED_INT:
    case GL_FLOAT: return 4 * components(format);
    case GL_UNSIGNED_INT_24_8_OES: return format == GL_DEPTH_STENCIL_OES ? 4 : 0;
    default: return 0;
    }
}

} // namespace
} // namespace image

int64_t imageBytes(GLenum format, GLenum type, GLint width, GLint height, GLenum alignmentParameter) {
    const int bytes = image::pixelBytes(format, type);
    if (bytes == 0) return -1;
    if (width <= 0 || height <= 0) return 0;
    GLint alignment = 4;
    glGetIntegerv(alignmentParameter, &alignment);
    if (alignment <= 0) alignment = 1;
    const int64_t row = static_cast<int64_t>(width) * bytes;
    const int64_t stride = (row + alignment - 1) / alignment * alignment;
    // The last row is not padded.
    return stride * (height - 1) + row;
}

size_t checkedCount(lua_State* L, const char* message, int countIndex, int tableIndex, int64_t needed) {
    const int64_t n = Int::read(L, countIndex);
    const int64_t least = needed < 0 ? 0 : needed;
    // Without a table the count sizes a buffer of the call's own (pixels read back): more than
    // GL touches would only cost memory and time.
    const bool exact = tableIndex <= 0;
    if (n < least || (exact && n > least)) {
        // Lua's formatter knows no 64-bit forms; tolua_error copies the text.
        char expected[64];
        std::snprintf(expected, sizeof expected, exact ? "count of %lld" : "count of at least %lld",
                      static_cast<long long>(least));
        raiseArgumentError(L, message, countIndex, expected);
    }
    if (tableIndex > 0 && lua_objlen(L, tableIndex) < static_cast<size_t>(n)) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "table of at least %lld entries", static_cast<long long>(n));
        raiseArgumentError(L, message, tableIndex, expected);
    }
    return static_cast<size_t>(n);
}

} // namespace luagl
} // namespace ge
