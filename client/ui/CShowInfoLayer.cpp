// CShowInfoLayer. Main thread only.
#include "client/ui/CShowInfoLayer.h"

CShowInfoLayer* CShowInfoLayer::create() {
    auto* layer = new CShowInfoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CShowInfoLayer::PressClose() {
    retain();
    std::function<void()> callback = m_closeCallback;
    if (callback) {
        callback();
    }
    removeFromParent();
    release();
}
