// CNewsLayer: the notices' request, their rows and the page each opens. Main thread only.
#include "client/screens/plaza/CNewsLayer.h"

#include <string>

#include "client/base/CommonHelpers.h"
#include "client/screens/plaza/CNewsDetailLayer.h"

namespace {

const tagInfoListLook kNewsLook = {"news/title_news.png", 14, "loadnoticelist", "正在加载公告列表，请稍后...",
                                   kWebPathListNotice, "未能加载公告列表，请稍后重试！"};

} // namespace

CNewsLayer* CNewsLayer::create() {
    auto* layer = new CNewsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CNewsLayer::CNewsLayer() : CInfoListLayer(kNewsLook) {}

std::string CNewsLayer::GetRequestBody() {
    m_request.SetValue(0, "10");
    m_request.SetValue(1, std::to_string(GetWebsiteID()));
    m_request.SetValue(2, "2");
    return m_request.GetQueryString();
}

tagInfoRowText CNewsLayer::GetRowText(size_t index) const {
    const tagNoticeItem* notice = m_reply.GetItem(index);
    // Converted before the cut, so that a GB2312 text is never cut inside a character.
    return {GBK2UTF8Text(notice->GetNewsTitle()), GBK2UTF8Text(notice->GetNewsDate()),
            InfoPreview(GBK2UTF8Text(notice->GetNewsDetail()), 20)};
}

void CNewsLayer::OpenItem(size_t index) {
    if (CNewsDetailLayer* page = CNewsDetailLayer::create()) {
        page->SetNotice(m_reply.GetItem(index));
        addChild(page);
    }
}
