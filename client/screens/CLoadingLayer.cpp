// CLoadingLayer (least form). Main thread only.
#include "client/screens/CLoadingLayer.h"

#include "base/Log.h"

namespace {
// Makes the loading screen and counts it inside init, so a second init on the same layer would
// count again.
int g_loadingLayersCreated = 0;
}

CLoadingLayer* CLoadingLayer::create() {
    auto* layer = new CLoadingLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CLoadingLayer::init() {
    // A failed base init returns before the counter and the log line.
    if (!ge::Layer::init()) return false;
    ++g_loadingLayersCreated;
    ge::log("plaza: loading screen");
    return true;
}

int CLoadingLayer::GetCreatedCount() { return g_loadingLayersCreated; }
