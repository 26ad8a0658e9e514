// CActivityLayer: the activities' request, their rows and the page each opens. Main thread only.
#include "client/screens/plaza/CActivityLayer.h"

#include <string>

#include "client/base/CommonHelpers.h"
#include "client/screens/plaza/CActivityDetailLayer.h"

namespace {

// Supplies the activity-specific parts of a CInfoListLayer: the look and texts given to its
// constructor, the request body, the text of a row and the page a row opens. Rows and pages both
// read their items from the shared reply by index.
const tagInfoListLook kActivityLook = {"activity/title_activity.png", 18, "loadactivitylist",
                                       "正在加载活动列表，请稍后...", kWebPathListActivity,
                                       "未能加载活动列表，请稍后重试！"};

} // namespace

CActivityLayer* CActivityLayer::create() {
    auto* layer = new CActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

CActivityLayer::CActivityLayer() : CInfoListLayer(kActivityLook) {}

std::string CActivityLayer::GetRequestBody() {
    m_request.SetValue(0, "10");
    m_request.SetValue(1, std::to_string(GetWebsiteID()));
    return m_request.GetQueryString();
}

// The item is used without a null check, so the index must be one the reply holds.
tagInfoRowText CActivityLayer::GetRowText(size_t index) const {
    const tagActivityItem* activity = m_reply.GetItem(index);
    // Only the reply's time is converted: the caption is already UTF-8.
    return {GBK2UTF8Text(activity->GetName()), "开始时间：" + GBK2UTF8Text(activity->GetStartTime()),
            InfoPreview(GBK2UTF8Text(activity->GetDiscription()), 20)};
}

void CActivityLayer::OpenItem(size_t index) {
    if (CActivityDetailLayer* page = CActivityDetailLayer::create()) {
        // The page is filled before it is added, so it joins the screen complete. It keeps a copy
        // of the target and no pointer to the item.
        page->SetActivity(m_reply.GetItem(index));
        addChild(page);
    }
}
