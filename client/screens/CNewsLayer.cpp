// CNewsLayer least form.
#include "client/screens/CNewsLayer.h"

namespace {
// Makes the news screen; the count rises only after init succeeds, and a failure returns null.
int g_newsLayerCreated = 0;
}

CNewsLayer* CNewsLayer::create() {
    auto* layer = new CNewsLayer();
    if (layer->init()) {
        layer->autorelease();
        ++g_newsLayerCreated;
        return layer;
    }
    delete layer;
    return nullptr;
}

int CNewsLayer::GetCreatedCount() { return g_newsLayerCreated; }
