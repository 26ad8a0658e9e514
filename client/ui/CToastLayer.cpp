// CToastLayer. Main thread only.
#include "client/ui/CToastLayer.h"

CToastLayer* CToastLayer::create() {
    auto* layer = new CToastLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CToastLayer::Show(const std::string& text, uint8_t opacity, int position) {
    m_text = text;
    m_opacity = opacity;
    m_position = position;
}
