// Script loader: module name -> candidate files -> bytes -> chunk (decrypted when signed).
// Logs nothing: a missing module or one that does not compile is raised as require's error.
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

namespace {

enum class LoadOutcome { Loaded, Unreadable, CompileError, Missing };

// Lua's own default entries (a desktop installation's library folders), which are no place of
// the engine's resource tree; "./?.lua" is kept, as the search paths resolve its names.
bool isLuaDefaultPrefix(const std::string& prefix) {
    if (prefix.empty()) return false;
    std::string defaults = LUA_PATH_DEFAULT;
    size_t begin = 0;
    while (begin <= defaults.size()) {
        size_t end = defaults.find(';', begin);
        if (end == std::string::npos) end = defaults.size();
        std::string entry = defaults.substr(begin, end - begin);
        // The prefix as the candidates take it: before "?.lua", or the whole entry.
        const size_t mark = entry.find("?.lua");
        if (entry.compare(0, 2, "./") != 0 && entry.substr(0, mark) == prefix) return true;
        begin = end + 1;
    }
    return false;
}

// Searches and loads; leaves the chunk, or the text of the error to raise, on the stack. Holds
// every C++ object itself, so that the caller can raise once they are gone.
LoadOutcome findAndLoad(lua_State* L, const char* name) {
    const std::string moduleName = name;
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
    if (!files) return LoadOutcome::Unreadable;
    const std::vector<std::string> candidates = luaScriptCandidates(modulePath, packagePath);
    for (const std::string& candidate : candidates) {
        if (!files->isFileExist(candidate)) continue;
        ssize_t size = 0;
        unsigned char* bytes = files->getFileData(candidate, "rb", &size);
        // A file that exists but cannot be read ends the search.
        if (!bytes) return LoadOutcome::Unreadable;
        if (size > INT32_MAX) {
            std::free(bytes);
            return LoadOutcome::Unreadable;
        }
        LuaStack* stack = LuaStack::fromState(L);
        if (!stack) {
            if (LuaEngine* engine = LuaEngine::existingInstance()) stack = engine->luaStack();
        }
        const char* chunk = reinterpret_cast<const char*>(bytes);
        const int status = stack ? stack->loadChunk(L, chunk, static_cast<int>(size), candidate.c_str())
                                 : luaL_loadbuffer(L, chunk, static_cast<size_t>(size), candidate.c_str());
        std::free(bytes);
        if (status == 0) return LoadOutcome::Loaded;
        // The file's own error (its line and message), as Lua's file searcher reports one.
        const char* why = lua_tostring(L, -1);
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", moduleName.c_str(), candidate.c_str(),
                        why ? why : "?");
        lua_remove(L, -2);
        return LoadOutcome::CompileError;
    }
    // Missing: the places the engine looked, each pair of names once.
    std::string searched;
    for (const std::string& folder : files->getSearchPaths()) searched += (searched.empty() ? "" : ", ") + folder;
    std::string message = "module '" + moduleName + "' not found:";
    for (size_t i = 0; i + 1 < candidates.size(); i += 2) {
        const std::string& compiled = candidates[i];
        const std::string prefix = compiled.substr(0, compiled.size() - modulePath.size() - 5);
        if (isLuaDefaultPrefix(prefix)) continue;
        const std::string pair = "\n\tno file '" + compiled + "' or '" + candidates[i + 1] + "'";
        if (message.find(pair) != std::string::npos) continue;
        message += pair;
        if (!files->isAbsolutePath(compiled)) message += " in the search paths (" + searched + ")";
    }
    lua_pushlstring(L, message.data(), message.size());
    return LoadOutcome::Missing;
}

} // namespace

int luaScriptLoader(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    switch (findAndLoad(L, name)) {
        case LoadOutcome::Loaded: return 1;
        case LoadOutcome::Unreadable: return 0;
        // Raised here, where no C++ object is alive: Lua's error unwinds without destructors. A
        // module that is missing or does not compile ends the search, so its message names only
        // the engine's places rather than the desktop's Lua and C library folders as well.
        case LoadOutcome::CompileError:
        case LoadOutcome::Missing: break;
    }
    return lua_error(L);
}

} // namespace ge
