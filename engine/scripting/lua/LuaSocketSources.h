// The packaged LuaSocket Lua modules, compiled into the program at build time so that scripts
// can require them without any file on the search paths. Read-only data; any thread.
#pragma once

#include <cstddef>

namespace ge {

struct LuaModuleSource {
    const char* name;  // the name require is given, e.g. "socket.http"
    const char* text;
    size_t size;
};

extern const LuaModuleSource kLuaSocketSources[];
extern const size_t kLuaSocketSourcesCount;

} // namespace ge
