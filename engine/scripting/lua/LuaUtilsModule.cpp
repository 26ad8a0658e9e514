// ge.utils and the global math functions. A value that does not convert ends a math function
// with no value and no error. Main thread only.
#include "LuaUtilsModule.h"

#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "tolua_fix.h"
#include "2d/node/Node.h"
#include "base/FileUtils.h"
#include "base/Utils.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace ge {

// Gives scripts screen capture, child search and a few matrix and vector functions, each reading
// its arguments from the Lua stack and pushing its results back. A capture first turns the
// script's name into a path under the writable folder; an empty path means refusal and is reported
// through the same handler that would get the real outcome. That handler is kept by id until its
// single answer. The math functions convert into local values, so results come back as return
// values, not through the tables passed in.
std::string luaCapturePath(const std::string& name, const std::string& writablePath) {
    if (writablePath.empty()) return std::string();
    size_t start = 0;
    // Checks each component between slashes. For "a/../b" the first pass sees "a" and the second,
    // from 2 to 4, sees ".." and refuses. A last component has no slash after it, so the end is
    // cut to the name's size; names such as "..a" pass.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return std::string();
        start = end + 1;
    }
    if (!name.empty() && name[0] == '/') {
        // The trailing slash keeps a sibling with the same prefix out: with the folder
        // "/data/app", "/data/app/x.png" is returned unchanged while "/data/apple.png" gives "".
        const std::string folder = writablePath.back() == '/' ? writablePath : writablePath + "/";
        return name.compare(0, folder.size(), folder) == 0 && name.size() > folder.size() ? name : std::string();
    }
    return writablePath.back() == '/' ? writablePath + name : writablePath + "/" + name;
}

namespace {

// Calls the handler once with the outcome, then releases it.
void captureScreenAnswer(int handler, bool succeeded, const std::string& path) {
    // Looked up when the answer arrives, which may be after the engine has gone; then there is
    // nothing to call and no engine to release the id through.
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    if (!stack) return;
    stack->pushBoolean(succeeded);
    stack->pushString(path.c_str(), static_cast<int>(path.size()));
    stack->callHandler(handler, 2);
    engine->releaseHandler(handler);
}

// A name that would leave the writable folder is answered false with an empty path at once.
int tolua_ge_utils_captureScreen(lua_State* L) {
    const int handler = toluafix_ref_function(L, 2, 0);
    std::string name;
    if (!luaval_to_std_string(L, 3, &name, "tolua_ge_utils_captureScreen")) name.clear();
    FileUtils* files = FileUtils::getInstance();
    // Without FileUtils the writable path is empty, which luaCapturePath refuses like a bad name.
    const std::string path = luaCapturePath(name, files ? files->getWritablePath() : std::string());
    if (path.empty()) {
        captureScreenAnswer(handler, false, std::string());
        return 0;
    }
    // Only the id is captured, and the script is told the path the capture reports, not the one
    // asked for.
    utils::captureScreen([handler](bool succeeded, const std::string& written) {
        captureScreenAnswer(handler, succeeded, written);
    }, path);
    return 0;
}

// Anything but a node at argument 2 finds nothing.
int tolua_ge_utils_findChildren(lua_State* L) {
    Node* node = nullptr;
    tolua_Error err;
    // The tests run left to right and stop at the first failure. Nil is ruled out separately
    // because tolua_isusertype accepts it.
    const bool isNode = lua_gettop(L) >= 2 && !lua_isnil(L, 2) && tolua_isusertype(L, 2, "ge.Node", 0, &err) &&
                        luaval_to_object(L, 2, "ge.Node", &node, "tolua_ge_utils_findChildren");
    std::string name;
    if (!luaval_to_std_string(L, 3, &name, "tolua_ge_utils_findChildren")) name.clear();
    // Made before the node is checked, so the script gets a table to iterate in either case, empty
    // when there is no node.
    lua_newtable(L);
    if (!isNode || !node) return 1;
    int index = 1;
    for (Node* child : utils::findChildren(*node, name)) {
        // A null child is skipped without advancing the index, so the array has no holes: A, null,
        // B are stored at 1 and 2.
        if (!child) continue;
        object_to_luaval(L, "ge.Node", child);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int registerUtilsTable(lua_State* L) {
    // tolua_beginmodule pushes the table the functions are then entered in, and tolua_endmodule
    // pops it, so the two must stay paired.
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tolua_function(L, "captureScreen", tolua_ge_utils_captureScreen);
    tolua_function(L, "findChildren", tolua_ge_utils_findChildren);
    tolua_endmodule(L);
    return 0;
}

int lua_mat4_getInversed(lua_State* L) {
    Mat4 matrix;
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_getInversed")) return 0;
    mat4_to_luaval(L, matrix.getInversed());
    return 1;
}

// (matrix, x, y, z, w, destination {x, y, z}) or (matrix, {x, y, z, w}, destination).
int lua_mat4_transformVector(lua_State* L) {
    const int argc = lua_gettop(L);
    Mat4 matrix;
    // Six arguments are the matrix at 1, the components at 2 to 5 and the destination at 6. The
    // destination must convert too, or the call returns nothing, although the script reads the
    // result from the return value.
    if (argc == 6) {
        double v[4] = {};
        Vec3 destination;
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector")) return 0;
        for (int i = 0; i < 4; ++i) {
            // The loop reads x at argument 2 (i = 0) through w at argument 5 (i = 3).
            if (!luaval_to_number(L, 2 + i, &v[i], "mat4_transformVector")) return 0;
        }
        if (!luaval_to_vec3(L, 6, &destination, "mat4_transformVector")) return 0;
        matrix.transformVector(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                               static_cast<float>(v[3]), &destination);
        vec3_to_luaval(L, destination);
        return 1;
    }
    if (argc == 3) {
        Vec4 vector;
        Vec4 destination;
        if (!luaval_to_mat4(L, 1, &matrix, "mat4_transformVector") ||
            !luaval_to_vec4(L, 2, &vector, "mat4_transformVector") ||
            !luaval_to_vec4(L, 3, &destination, "mat4_transformVector")) {
            return 0;
        }
        matrix.transformVector(vector, &destination);
        vec4_to_luaval(L, destination);
        return 1;
    }
    // Any other argument count returns no value and raises no error.
    return 0;
}

int lua_mat4_decompose(lua_State* L) {
    Mat4 matrix;
    Vec3 scale;
    Quaternion rotation;
    // Scale and rotation are required as arguments although decompose receives them as outputs;
    // translation has no argument of its own.
    if (!luaval_to_mat4(L, 1, &matrix, "mat4_decompose") || !luaval_to_vec3(L, 2, &scale, "mat4_decompose") ||
        !luaval_to_quaternion(L, 3, &rotation, "mat4_decompose")) {
        return 0;
    }
    Vec3 translation;
    matrix.decompose(&scale, &rotation, &translation);
    // The push order is the order the script receives: scale, rotation, translation.
    vec3_to_luaval(L, scale);
    quaternion_to_luaval(L, rotation);
    vec3_to_luaval(L, translation);
    return 3;
}

int lua_vec3_cross(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc != 2 && argc != 3) return 0;
    Vec3 a;
    Vec3 b;
    Vec3 product;
    if (!luaval_to_vec3(L, 1, &a, "vec3_cross") || !luaval_to_vec3(L, 2, &b, "vec3_cross")) return 0;
    // The optional third argument is a destination; it must convert, but the product is still the
    // return value.
    if (argc == 3 && !luaval_to_vec3(L, 3, &product, "vec3_cross")) return 0;
    Vec3::cross(a, b, &product);
    vec3_to_luaval(L, product);
    return 1;
}

} // namespace

int registerUtilsModule(lua_State* L) {
    if (!L) return 0;
    return luaRegisterModule(L, "ge", {registerUtilsTable});
}

int registerMathFunctions(lua_State* L) {
    if (!L) return 0;
    // lua_register sets plain globals, so scripts call these without the "ge" prefix.
    lua_register(L, "mat4_getInversed", lua_mat4_getInversed);
    lua_register(L, "mat4_transformVector", lua_mat4_transformVector);
    lua_register(L, "mat4_decompose", lua_mat4_decompose);
    lua_register(L, "vec3_cross", lua_vec3_cross);
    return 1;
}

} // namespace ge
