// Fuzz target: builder documents (".gebi"), read with every loader the client's reader has (the
// standard library: layers, sprites, labels, menus, buttons, scroll views, particles, embedded
// documents) on a headless GL context. Each input is the file "self.gebi" of a folder of its own,
// loaded by name: header, tables, node records, property records and keyframes, then the
// auto-play sequence starts and the tree is drawn and stepped. In the folder D leads back to the
// folder, so a sub-document naming "self", "D/self", "D//self" or "./self" embeds the input
// itself. The sequences are run once more after the tree is gone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/actions/ActionManager.h"
#include "HeadlessGL.h"
#include "NodeWalk.h"
#include "PrivateFolder.h"
#include "EditorInputReset.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBReader.h"
#include "builder/GEBSequence.h"
#include "builder/NodeLoaderLibrary.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::Context& c = fuzzgl::context();
    fuzzing::linkBackToPrivateFolder("D");
    ge::FileUtils::getInstance()->setSearchPaths({fuzzing::privateFolder(), c.folder});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzzing::writePrivateFile("self.gebi", data, size);
    auto* reader = new builder::GEBReader(builder::NodeLoaderLibrary::getInstance());
    reader->setGEBRootPath(fuzzing::privateFolder());
    builder::GEBAnimationManager* manager = reader->getAnimationManager();
    manager->retain();
    ge::ActionManager* actions = ge::Director::getInstance()->getActionManager();
    {
        ge::AutoreleasePool pool("document");
        if (ge::Node* root = reader->load(file, nullptr, ge::Size(100, 100))) {
            ge::RefPtr<ge::Node> kept(root);
            sink = fuzzing::walkNodes(root);
            fuzzgl::drawFrame(root, ge::Node::kFlagTransformDirty);
            for (float delta : {0.1f, 1.0f, 10.0f}) {
                actions->update(delta);
                fuzzgl::drawFrame(root, 0);
            }
        }
        reader->release();
        actions->removeAllActions();
    }
    // The tree is gone; its manager is not.
    for (builder::GEBSequence* sequence : manager->getSequences())
        manager->runAnimationsForSequenceIdTweenDuration(sequence->getSequenceId(), 0);
    manager->release();
    actions->removeAllActions();
    fuzzing::resetEditorInput();
    return 0;
}
