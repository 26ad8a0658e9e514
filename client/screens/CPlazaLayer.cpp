// CPlazaLayer least form.
#include "client/screens/CPlazaLayer.h"

#include "2d/Scene.h"

namespace {
// Makes the plaza layer, alone or wrapped in a scene, and counts each layer whose init succeeded.
int g_plazaLayersCreated = 0;
}

CPlazaLayer* CPlazaLayer::create() {
    auto* layer = new CPlazaLayer();
    if (layer->init()) {
        layer->autorelease();
        ++g_plazaLayersCreated;
        return layer;
    }
    delete layer;
    return nullptr;
}

ge::Scene* CPlazaLayer::CreateScene() {
    ge::Scene* scene = ge::Scene::create();
    CPlazaLayer* layer = create();
    // If the layer could not be made, the caller still gets the scene, but empty.
    if (scene && layer) scene->addChild(layer);
    return scene;
}

int CPlazaLayer::GetCreatedCount() { return g_plazaLayersCreated; }
