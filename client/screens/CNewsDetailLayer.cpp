// CNewsDetailLayer least form.
#include "client/screens/CNewsDetailLayer.h"

namespace {
// Makes the notice screen, counting successful creations only, and copies the title and text it is
// given.
int g_newsDetailLayerCreated = 0;
}

CNewsDetailLayer* CNewsDetailLayer::create() {
    auto* layer = new CNewsDetailLayer();
    if (layer->init()) {
        layer->autorelease();
        ++g_newsDetailLayerCreated;
        return layer;
    }
    delete layer;
    return nullptr;
}

int CNewsDetailLayer::GetCreatedCount() { return g_newsDetailLayerCreated; }

void CNewsDetailLayer::SetNotice(const tagNoticeItem* notice) {
    // A null notice changes nothing, so the title and text set earlier stay.
    if (!notice) return;
    m_title = notice->GetNewsTitle();
    m_detail = notice->GetNewsDetail();
}
