// CFindPwdLayer least form.
#include "client/screens/CFindPwdLayer.h"

namespace {
// Makes the screen and counts it only once init has succeeded; a failed one is deleted and create
// returns null.
int g_findPwdLayerCreated = 0;
}

CFindPwdLayer* CFindPwdLayer::create() {
    auto* layer = new CFindPwdLayer();
    if (layer->init()) {
        layer->autorelease();
        ++g_findPwdLayerCreated;
        return layer;
    }
    delete layer;
    return nullptr;
}

int CFindPwdLayer::GetCreatedCount() { return g_findPwdLayerCreated; }
