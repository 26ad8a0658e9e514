// Fuzz target: builder documents (".gebi"). Every input goes through the whole reader: header,
// tables, node records, property records and keyframes, then the auto-play sequence starts. The
// node kinds are made as plain nodes, so no GL context is needed. The input is also the file
// "self.gebi" of the document's root folder, so a sub-document naming "self" embeds the input
// itself; the sequences are run once more after the tree is gone.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "PrivateFolder.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "base/Director.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBFileLoader.h"
#include "builder/GEBReader.h"
#include "builder/GEBSequence.h"
#include "builder/NodeLoader.h"
#include "builder/NodeLoaderLibrary.h"

namespace {

// Keeps the reads from being optimised away.
volatile size_t sink;

builder::NodeLoaderLibrary* plainLibrary() {
    static builder::NodeLoaderLibrary* library = [] {
        auto* made = new builder::NodeLoaderLibrary();
        for (const char* name : {"GENode", "GELayer", "GELayerColor", "GESprite", "GELabelTTF", "GEMenu"}) {
            made->registerLoader(name, builder::NodeLoader::create());
        }
        made->registerLoader("GEBFile", builder::GEBFileLoader::create());
        return made;
    }();
    return library;
}

size_t countNodes(ge::Node* node) {
    size_t n = 1;
    for (ge::Node* child : node->getChildren()) n += countNodes(child);
    return n;
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writePrivateFile("self.gebi", data, size);
    auto bytes = std::make_shared<ge::Data>();
    if (size) bytes->copy(data, static_cast<ssize_t>(size));
    auto* reader = new builder::GEBReader(plainLibrary());
    reader->setGEBRootPath(fuzzing::privateFolder());
    builder::GEBAnimationManager* manager = reader->getAnimationManager();
    manager->retain();
    {
        ge::AutoreleasePool pool("document");
        if (ge::Node* root = reader->loadFromData(bytes, nullptr, ge::Size(100, 100))) sink = countNodes(root);
        reader->release();
        ge::Director::getInstance()->getActionManager()->removeAllActions();
    }
    // The tree is gone; its manager is not.
    for (builder::GEBSequence* sequence : manager->getSequences())
        manager->runAnimationsForSequenceIdTweenDuration(sequence->getSequenceId(), 0);
    manager->release();
    ge::Director::getInstance()->getActionManager()->removeAllActions();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
