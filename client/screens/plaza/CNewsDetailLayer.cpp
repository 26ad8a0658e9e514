// CNewsDetailLayer: the notice page's layout from its own copy of the notice. Main thread only.
#include "client/screens/plaza/CNewsDetailLayer.h"

#include <string>

#include "client/base/CommonHelpers.h"
#include "client/ui/InfoScreenParts.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

// Shows one notice on a full-screen frame with a back button. init builds only the frame and keeps
// its background; SetNotice then lays a page on that background with the headline, the date line
// and the scrolling text, all converted from GB2312. So SetNotice must come after a successful
// create.
CNewsDetailLayer* CNewsDetailLayer::create() {
    auto* layer = new CNewsDetailLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CNewsDetailLayer::init() {
    if (!CBaseLayer::init()) return false;
    const tagInfoScreenFrame frame = AddInfoScreenFrame(this, 68, "news/title_news.png");
    m_background = frame.background;
    m_backButton = frame.backButton;
    BindTouchesA(this, m_backButton, BTN_BACK);
    return true;
}

void CNewsDetailLayer::SetNotice(const tagNoticeItem* notice) {
    if (!notice) return;
    ge::ui::Layout* page = AddInfoPage(m_background, ge::Size(800, 430));
    if (!page) return;
    // Stored only once the page exists, so a failed call leaves GetPage at the earlier page.
    m_page = page;
    AddCentredLabel(page, ge::Size(800, 27), 28, kInfoHeadlineColor, ge::Vec2(400, 430),
                    GBK2UTF8Text(notice->GetNewsTitle()));
    // Only the reply's date is converted: the product name is already UTF-8.
    AddCentredLabel(page, ge::Size(800, 20), 20, kInfoValueColor, ge::Vec2(400, 381),
                    std::string(kInfoProductName) + " " + GBK2UTF8Text(notice->GetNewsDate()));
    AddScrollingText(page, ge::Size(880, 324), ge::Vec2(400, 323), GBK2UTF8Text(notice->GetNewsDetail()));
}

void CNewsDetailLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    // The back button is the one widget bound here; other ids are ignored.
    if (id == BTN_BACK) Close();
}
