// CNewsDetailLayer: the full-screen page of one notice: its title, the product name with the
// date, and the whole text in a scrolling view. It copies what it shows, so the notice need not
// outlive SetNotice. Main thread only.
#pragma once

#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"

namespace ge {
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CNewsDetailLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_BACK = 0 };

    static CNewsDetailLayer* create();

    // The frame only; SetNotice builds the page.
    bool init() override;
    // Adds a page for the notice (a second call adds a second page over the first); a null
    // notice adds nothing.
    void SetNotice(const tagNoticeItem* notice);
    void OnWidgetClickA(ge::Ref* sender, int id) override;

    ge::ui::Button* GetBackButton() const { return m_backButton; }
    // The page of the last notice; null before.
    ge::ui::Layout* GetPage() const { return m_page; }

private:
    CNewsDetailLayer() = default;

    ge::ui::Layout* m_background = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Layout* m_page = nullptr;
};
