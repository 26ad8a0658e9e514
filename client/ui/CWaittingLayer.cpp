// CWaittingLayer. Main thread only.
#include "client/ui/CWaittingLayer.h"

CWaittingLayer* CWaittingLayer::create() {
    auto* layer = new CWaittingLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CWaittingLayer::PressClose() {
    if (!m_closeVisible) {
        return;
    }
    std::function<void()> callback = m_callback;
    if (callback) {
        callback();
    }
}
