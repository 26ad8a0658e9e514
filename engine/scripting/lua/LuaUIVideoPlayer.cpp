// registerVideoPlayerExtras: the video player's event listener, which calls a Lua handler with
// the player and the number of its event. Main thread only.
#include <lua.hpp>

#include "LuaBindingSupport.h"
#include "LuaStack.h"
#include "LuaUIModuleExtras.h"
#include "tolua_fix.h"
#include "ui/UIVideoPlayer.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_ui_manual {
namespace {

using experimental::ui::VideoPlayer;

// The handler lives in the player's callback only: it is entered in no registry, and an
// earlier one stays stored when a later call replaces the callback.
int lua_ge_experimental_video_VideoPlayer_addEventListener(lua_State* L) {
    auto* self = luaSelf<VideoPlayer>(L, "geexp.VideoPlayer", "lua_ge_experimental_video_VideoPlayer_addEventListener");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCountStatic(L, "geexp.VideoPlayer:addEventListener", argc, 1);
    const int handler = toluafix_ref_function(L, 2, 0);
    self->addEventListener([state = luaEngineStateOf(L), handler](Ref* sender, VideoPlayer::EventType type) {
        luaCallSenderEventHandler(state, handler, sender, static_cast<int>(type));
    });
    return 0;
}

} // namespace
} // namespace lua_ui_manual

int registerVideoPlayerExtras(lua_State* L) {
    luaExtendClass(L, "geexp.VideoPlayer",
                   {{"addEventListener", lua_ui_manual::lua_ge_experimental_video_VideoPlayer_addEventListener}});
    return 0;
}

} // namespace ge
