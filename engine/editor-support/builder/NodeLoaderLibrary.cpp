// The registry of node loaders, with the standard ones.
#include "builder/NodeLoaderLibrary.h"

#include "builder/ControlLoader.h"
#include "builder/GEBFileLoader.h"
#include "builder/LabelLoader.h"
#include "builder/LayerLoader.h"
#include "builder/MenuItemLoader.h"
#include "builder/NodeLoader.h"
#include "builder/ParticleSystemQuadLoader.h"
#include "builder/Scale9SpriteLoader.h"
#include "builder/ScrollViewLoader.h"
#include "builder/SpriteLoader.h"

namespace builder {

NodeLoaderLibrary* NodeLoaderLibrary::getInstance() {
    // Registration runs inside the initializer, so the first caller already gets a filled registry
    // and later calls skip it. No loader's create() may call getInstance(), since re-entering this
    // initialization is undefined behaviour.
    static NodeLoaderLibrary* instance = [] {
        auto* library = new NodeLoaderLibrary();
        library->registerStandardLoaders();
        return library;
    }();
    return instance;
}

NodeLoaderLibrary::~NodeLoaderLibrary() {
    removeAllLoaders(true);
}

void NodeLoaderLibrary::registerStandardLoaders() {
    registerLoader("GENode", NodeLoader::create());
    registerLoader("GELayer", LayerLoader::create());
    registerLoader("GELayerColor", LayerColorLoader::create());
    registerLoader("GELayerGradient", LayerGradientLoader::create());
    registerLoader("GESprite", SpriteLoader::create());
    registerLoader("GELabelBMFont", LabelBMFontLoader::create());
    registerLoader("GELabelTTF", LabelTTFLoader::create());
    registerLoader("GEScale9Sprite", Scale9SpriteLoader::create());
    registerLoader("GEScrollView", ScrollViewLoader::create());
    registerLoader("GEBFile", GEBFileLoader::create());
    registerLoader("GEMenu", MenuLoader::create());
    registerLoader("GEMenuItemImage", MenuItemImageLoader::create());
    registerLoader("GEControlButton", ControlButtonLoader::create());
    registerLoader("GEParticleSystemQuad", ParticleSystemQuadLoader::create());
}

void NodeLoaderLibrary::registerLoader(const char* className, NodeLoader* loader) {
    if (!className || !loader) return;
    // The first registration of a name wins: emplace leaves an existing entry alone, so
    // registering "GESprite" again still finds the standard loader. To replace one, clear the
    // registry first.
    loaders.emplace(className, loader);
}

// The result is borrowed from the map; a caller that needs it beyond removeAllLoaders(true) must
// hold its own reference.
NodeLoader* NodeLoaderLibrary::findLoader(const char* className) const {
    // Null becomes an empty name because a std::string cannot be built from a null pointer.
    auto it = loaders.find(className ? className : "");
    return it == loaders.end() ? nullptr : it->second;
}

void NodeLoaderLibrary::removeAllLoaders(bool releaseLoaders) {
    std::unordered_map<std::string, ge::RefPtr<NodeLoader>> old;
    // The registry is emptied before any reference is dropped, so a loader destructor that looks
    // here finds no half-cleared map. The references go when old leaves scope.
    old.swap(loaders);
    // Kept counts stay with whoever asked to keep them.
    if (!releaseLoaders) {
        for (auto& entry : old) entry.second.detach();
    }
}

} // namespace builder
