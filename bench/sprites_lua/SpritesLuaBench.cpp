// bench_sprites_lua: the scene of bench_sprites (N = 1,000, 10,000 and 50,000 moving 32 x 32
// sprites of one texture, 960 x 640 off-screen surface) as a game script makes it: the sprites
// come from ge.Sprite:create of a PNG file and a Lua function moves them each frame, called
// through the engine's script host and generated bindings. Prints per size the frames per
// second, the script's CPU per frame, the engine's visit / batch / GL submission CPU, and the
// ratio to the same sprites moved in C++ in this run. Each size runs in a process of its own;
// a size whose last frame covers too little of the surface, or whose script fails, fails.
// Usage: bench_sprites_lua [seconds per size] [one size, run in this process].
#include <lua.hpp>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "../sprites/SpriteScene.h"
#include "LuaAppModules.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "base/ScriptSupport.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace {

// What a game screen's script does: make the sprites once, move them every frame. Both answer 1
// so that a failed call (which answers 0) is told apart.
const char* const kScript = R"lua(
local sprites = {}
function makeSprites(root, n, path)
    for i = 1, n do
        local sprite = ge.Sprite:create(path)
        sprite:setAnchorPoint({x = 0, y = 0})
        root:addChild(sprite)
        sprites[i] = sprite
    end
    return 1
end
local fmod, sin = math.fmod, math.sin
-- Where the raw baseline puts quad i - 1 in this frame (bench/raw_quads/RawQuads.h).
function moveSprites(frame)
    for i = 1, #sprites do
        local k = i - 1
        sprites[i]:setPosition(fmod(k * 13 % 960 + frame, 928), 304 * (1 + sin(k * 0.37 + frame * 0.05)))
    end
    return 1
end
)lua";

// The checker of the baseline written as a PNG file in a fresh temporary folder; empty on failure.
std::string writeCheckerPng() {
    char folder[] = "/tmp/bench_sprites_lua.XXXXXX";
    if (!mkdtemp(folder)) return "";
    const std::string path = std::string(folder) + "/checker.png";
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    ge::Image image;
    if (!image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), rawquads::kQuadSize,
                               rawquads::kQuadSize, 8) ||
        !image.saveToFile(path, false))
        return "";
    return path;
}

void removePng(const std::string& path) {
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

// Calls the script's global function with the arguments pushed by push; true when it answered 1.
template <typename Push>
bool callScript(ge::LuaStack* stack, const char* function, int numArgs, Push&& push) {
    lua_getglobal(stack->luaState(), function);
    push();
    return stack->callFunction(numArgs) == 1;
}

void printRun(const char* what, int n, const spritescene::SceneRun& run, double lit) {
    std::printf("N=%6d  %-4s %8.1f fps  lit %5.1f %%  CPU per frame: move %.3f ms  visit %.3f ms  batch %.3f ms  "
                "GL submission %.3f ms\n",
                n, what, run.fps, lit * 100, run.move * 1e3, run.visit * 1e3, run.batch * 1e3, run.submit * 1e3);
}

// One size, script then C++, each frame checked; answers the process's exit code.
int runSize(int n, double seconds) {
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    const std::string png = writeCheckerPng();
    if (png.empty()) {
        std::fprintf(stderr, "could not write the sprite's PNG file\n");
        return 1;
    }
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    ge::LuaStack* stack = engine->luaStack();
    ge::registerApplicationModules(stack->luaState());

    ge::Node* root = ge::Node::create();
    root->retain();
    bool scripted = stack->runString(kScript) == 0 && callScript(stack, "makeSprites", 3, [&] {
        stack->pushObject(root, "ge.Node");
        stack->pushInt(n);
        stack->pushString(png.c_str());
    });
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    scripted = scripted && root->getChildrenCount() == static_cast<ssize_t>(n);
    spritescene::SceneRun lua;
    if (scripted) {
        lua = spritescene::runScene(root, seconds, [&](int frame) {
            scripted = callScript(stack, "moveSprites", 1, [&] { stack->pushInt(frame); }) && scripted;
        });
    }
    const double luaLit = rawquads::litFraction();
    root->release();

    // The same sprites moved by C++: the texture the script's sprites drew, from the cache.
    std::vector<ge::Sprite*> sprites;
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(png);
    root = spritescene::spriteRoot(texture, n, &sprites);
    const spritescene::SceneRun cxx =
        spritescene::runScene(root, seconds, [&](int frame) { spritescene::moveSprites(sprites, frame); });
    const double cxxLit = rawquads::litFraction();
    root->release();
    removePng(png);

    printRun("lua", n, lua, luaLit);
    printRun("C++", n, cxx, cxxLit);
    std::printf("N=%6d  lua/C++ %.2f  script per sprite %.0f ns\n", n, cxx.fps > 0 ? lua.fps / cxx.fps : 0.0,
                lua.move * 1e9 / n);
    std::fflush(stdout);
    if (!scripted) std::fprintf(stderr, "N=%d: the script failed\n", n);
    const bool covered = rawquads::coverageHolds("script sprites", n, luaLit) &&
                         rawquads::coverageHolds("C++ sprites", n, cxxLit);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    enginebench::closeEngine(surface);
    return scripted && covered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2) return runSize(std::atoi(argv[2]), seconds);
    return enginebench::eachInOwnProcess({1000, 10000, 50000}, [&](int n) { return runSize(n, seconds); }) ? 0 : 1;
}
