// CWebViewLayer. Main thread only.
#include "client/ui/CWebViewLayer.h"

CWebViewLayer* CWebViewLayer::create() {
    auto* layer = new CWebViewLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CWebViewLayer::OpenUrl(const std::string& url, int mode) {
    m_url = url;
    m_mode = mode;
}
