// Fuzz target: node files built by the node-tree loader. Whatever the verifier accepts goes
// through the readers (sprites, widgets, containers, sound holders, embedded files), with a
// headless GL context for the textures they load. The input is written as self.gsb in a folder
// of its own, so an embedded "self.gsb" reaches the nesting and cycle checks; the tree's action
// is read and stepped too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "NodeWalk.h"
#include "PrivateFolder.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/ActionTimelineCache.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

std::shared_ptr<host::GLContext> context;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    host::Backend::setCurrent(host::Backend::makeHeadless());
    context = host::GLContext::create(2);
    // The texture size limit comes from the context: without it no image would load.
    if (context && host::GLContext::setCurrent(context.get())) ge::Configuration::getInstance()->gatherGPUInfo();
    ge::FileUtils::getInstance()->setSearchPaths({fuzzing::privateFolder()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzing::writePrivateFile("self.gsb", data, size);
    ge::Node* root = ge::StudioLoader::getInstance()->createNodeWithFlatBuffersFile(file);
    sink = fuzzing::walkNodes(root);
    if (root) {
        studio::timeline::ActionTimeline* action = ge::StudioLoader::createTimeline(file);
        if (action) {
            root->runAction(action);
            action->gotoFrameAndPlay(0, size % 2 == 0);
            for (float delta : {0.0f, 0.1f, 1.0f, 10.0f}) action->step(delta);
        }
    }
    studio::timeline::ActionTimelineCache::getInstance()->removeAction(file);
    ge::Director::getInstance()->getActionManager()->removeAllActions();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
