// Script loader: module name -> candidate files -> bytes -> chunk (decrypted when signed).
// Logs nothing: a missing module is reported by require itself.
#include "LuaScriptLoader.h"

#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

#include "LuaEngine.h"
#include "LuaStack.h"
#include "base/FileUtils.h"

namespace ge {

std::string luaScriptModulePath(const std::string& moduleName) {
    std::string path = moduleName;
    const size_t compiled = path.rfind(".luac");
    if (compiled != std::string::npos) {
        path.erase(compiled);
    } else if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".lua") == 0) {
        path.erase(path.size() - 4);
    }
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path;
}

std::vector<std::string> luaScriptCandidates(const std::string& modulePath, const std::string& packagePath) {
    std::vector<std::string> candidates;
    size_t begin = 0;
    while (begin <= packagePath.size()) {
        size_t end = packagePath.find(';', begin);
        if (end == std::string::npos) end = packagePath.size();
        std::string entry = packagePath.substr(begin, end - begin);
        if (entry.compare(0, 2, "./") == 0) entry.erase(0, 2);
        const size_t mark = entry.find("?.lua");
        const std::string prefix = mark == std::string::npos ? entry : entry.substr(0, mark);
        candidates.push_back(prefix + modulePath + ".luac");
        candidates.push_back(prefix + modulePath + ".lua");
        begin = end + 1;
    }
    return candidates;
}

int luaScriptLoader(lua_State* L) {
    const std::string moduleName = luaL_checkstring(L, 1);
    const std::string modulePath = luaScriptModulePath(moduleName);

    std::string packagePath;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (const char* text = lua_tostring(L, -1)) packagePath = text;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    FileUtils* files = FileUtils::getInstance();
    if (!files) return 0;
    for (const std::string& candidate : luaScriptCandidates(modulePath, packagePath)) {
        if (!files->isFileExist(candidate)) continue;
        ssize_t size = 0;
        unsigned char* bytes = files->getFileData(candidate, "rb", &size);
        // A file that exists but cannot be read ends the search.
        if (!bytes) return 0;
        if (size > INT32_MAX) {
            std::free(bytes);
            return 0;
        }
        LuaStack* stack = LuaStack::fromState(L);
        if (!stack) {
            if (LuaEngine* engine = LuaEngine::existingInstance()) stack = engine->luaStack();
        }
        const char* chunk = reinterpret_cast<const char*>(bytes);
        if (stack) {
            stack->loadChunk(L, chunk, static_cast<int>(size), candidate.c_str());
        } else {
            luaL_loadbuffer(L, chunk, static_cast<size_t>(size), candidate.c_str());
        }
        std::free(bytes);
        return 1;
    }
    return 0;
}

} // namespace ge
