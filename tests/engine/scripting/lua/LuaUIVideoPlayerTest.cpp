// The video player for scripts: its event listener hears the player and the number of each
// event its platform side reports, a second listener replaces the first, and the count error.
// Runs on the device view with the host movie player.
#include "LuaUITestSupport.h"

#include <string>
#include <vector>

#include "engine/ui/DeviceViewTestSupport.h"
#include "ui/UIVideoPlayer.h"

namespace {

using ge::experimental::ui::VideoPlayer;

class LuaUIVideoPlayerTest : public luatest::UiModuleFixture<getest::DeviceViewTestBase> {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        if (HasFatalFailure()) return;
        makeView();
        setGlobal("scene", scene, "ge.Scene");
    }
};

TEST_F(LuaUIVideoPlayerTest, onlyTheSecondListenerHearsThePlayerAndTheEventNumber) {
    ASSERT_EQ(run("p = geexp.VideoPlayer:create()\n"
                  "scene:addChild(p)\n"
                  "p:addEventListener(function(s, e) note('first', e) end)\n"
                  "p:addEventListener(function(s, e) note('second', s == p, tolua.type(s), type(e), e) end)\n"
                  "widget = type(p.setTouchEnabled)"),
              "");
    EXPECT_EQ(text("widget"), "function");
    auto* player = objectGlobal<VideoPlayer>("p", "geexp.VideoPlayer");
    ASSERT_NE(player, nullptr);
    for (VideoPlayer::EventType e : {VideoPlayer::EventType::PLAYING, VideoPlayer::EventType::COMPLETED}) {
        player->onPlayEvent(static_cast<int>(e));
    }
    EXPECT_EQ(log(), (std::vector<std::string>{"second true geexp.VideoPlayer number 0",
                                               "second true geexp.VideoPlayer number 3"}));
}

// A coroutine's thread is gone by the time the player reports; the handler runs on the engine's.
TEST_F(LuaUIVideoPlayerTest, aListenerAddedInsideACoroutineIsHeard) {
    ASSERT_EQ(run("p = geexp.VideoPlayer:create() scene:addChild(p)\n"
                  "coroutine.wrap(function() p:addEventListener(function(s, e) note('heard', s == p, e) end) end)()\n"
                  "collectgarbage('collect')"),
              "");
    auto* player = objectGlobal<VideoPlayer>("p", "geexp.VideoPlayer");
    ASSERT_NE(player, nullptr);
    player->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAYING));
    EXPECT_EQ(log(), (std::vector<std::string>{"heard true 0"}));
}

TEST_F(LuaUIVideoPlayerTest, aWrongCountNamesTheFunction) {
    const std::string error = run("geexp.VideoPlayer:create():addEventListener()");
    EXPECT_TRUE(endsWith(error, "geexp.VideoPlayer:addEventListener has wrong number of arguments: 0, was expecting 1\n "))
        << error;
}

} // namespace
