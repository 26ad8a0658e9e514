// CRegisterLayer least form.
#include "client/screens/CRegisterLayer.h"

namespace {
// Makes the registration screen; one whose init fails is deleted, not counted, and reported to the
// caller as null.
int g_registerLayerCreated = 0;
}

CRegisterLayer* CRegisterLayer::create() {
    auto* layer = new CRegisterLayer();
    if (layer->init()) {
        layer->autorelease();
        ++g_registerLayerCreated;
        return layer;
    }
    delete layer;
    return nullptr;
}

int CRegisterLayer::GetCreatedCount() { return g_registerLayerCreated; }
