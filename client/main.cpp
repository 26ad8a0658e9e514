// The plaza executable: starts the engine core headless and runs a few frames.
#include <cstring>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"

namespace {
class FrameProbe : public ge::Ref {};
}

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    for (int frame = 0; frame < 3; ++frame) {
        (new FrameProbe())->autorelease();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ge::log("plaza: engine core started and ran 3 frames");
    ge::ScriptEngineManager::destroyInstance();
    ge::PoolManager::destroyInstance();
    return 0;
}
