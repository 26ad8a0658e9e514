// Fuzz target: the editor's XML node file, from the converter to a drawn tree. Whatever converts
// is walked whole (sheet lists, every node record, the action with its timelines and frames) and
// its action is read the way the timeline cache reads it; then the node-tree loader builds the
// tree from the file, runs and steps its action and draws it on a headless GL context. The input
// is self.csd of a folder of its own, in which D leads back to the folder, so a project node
// naming "self.csd", "D/self.csd" or "D//self.csd" reaches the nesting and cycle checks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "HeadlessGL.h"
#include "NodeWalk.h"
#include "PrivateFolder.h"
#include "EditorInputReset.h"
#include "2d/actions/ActionManager.h"
#include "base/FileUtils.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFile_generated.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/ActionTimelineCache.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

size_t walk(const studio::NodeTreeRecord* node) {
    size_t sum = node->classname()->size() + node->customClassName()->size();
    for (const studio::NodeTreeRecord* child : *node->children()) sum += walk(child);
    return sum;
}

// What the converter alone makes of the file.
void convert(const std::string& file, bool forSimulator) {
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    converter->setForSimulator(forSimulator);
    std::unique_ptr<studio::NodeFileConverter::Builder> builder = converter->convertXmlFile(file);
    if (!builder) return;
    const studio::NodeFileRoot* root = studio::GetNodeFileRoot(builder->GetBufferPointer());
    size_t sum = root->textures()->size() + root->texturesPng()->size();
    if (root->nodeTree()) sum += walk(root->nodeTree());
    if (root->action()) {
        for (const studio::TimelineRecord* timeline : *root->action()->timelines())
            sum += timeline->frameType()->size() + timeline->frames()->size();
    }
    studio::timeline::ActionTimelineCache::getInstance()->createActionFromRecord(root->action());
    sink = sum;
    converter->destroyBuilder(builder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::Context& c = fuzzgl::context();
    fuzzing::linkBackToPrivateFolder("D");
    ge::FileUtils::getInstance()->setSearchPaths({fuzzing::privateFolder(), c.folder});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzing::writePrivateFile("self.csd", data, size);
    convert(file, size % 2 == 0);
    {
        ge::AutoreleasePool pool("tree");
        ge::Node* root = ge::StudioLoader::getInstance()->createNodeWithFlatBuffersForSimulator(file);
        if (root) {
            ge::RefPtr<ge::Node> kept(root);
            sink = fuzzing::walkNodes(root);
            auto* cache = studio::timeline::ActionTimelineCache::getInstance();
            if (studio::timeline::ActionTimeline* action = cache->createActionWithFlatBuffersForSimulator(file)) {
                root->runAction(action);
                action->gotoFrameAndPlay(0, size % 2 == 0);
            }
            fuzzgl::drawFrame(root, ge::Node::kFlagTransformDirty);
            for (float delta : {0.1f, 1.0f, 10.0f}) {
                ge::Director::getInstance()->getActionManager()->update(delta);
                fuzzgl::drawFrame(root, 0);
            }
        }
        ge::Director::getInstance()->getActionManager()->removeAllActions();
    }
    fuzzing::resetEditorInput();
    return 0;
}
