// The game-script API: the cxx_ global functions game scripts call to build and parse game
// messages, convert texts, query the device and drive the running game. Main thread only.
#pragma once

#include <cstddef>

struct lua_State;

constexpr size_t kCxxFunctionCount = 73;
// Largest buffer cxx_GetBuffer makes; a game packet's payload is at most 5104 bytes.
constexpr size_t kCxxMaxBufferSize = 65536;

// Sets every cxx_ function as a global of L.
void RegisterCxxFunctions(lua_State* L);
// The names, in registration order (kCxxFunctionCount of them).
const char* const* GetCxxFunctionNames();
