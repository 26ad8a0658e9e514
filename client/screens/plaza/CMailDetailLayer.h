// CMailDetailLayer: the page of one mail on top of the mail dialog: its title, the product name
// with the time, and the text in a scrolling view. Its close button or a touch outside its panel
// closes it. Main thread only.
#pragma once

#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"

namespace ge {
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CMailDetailLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_CLOSE = 0 };

    static CMailDetailLayer* create();

    // The panel and the empty content area.
    bool init() override;
    // Fills the content area; a null mail does nothing.
    void SetMail(const tagMailItem* mail);
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::Layout* GetContentArea() const { return m_contentArea; }

private:
    CMailDetailLayer() = default;

    ge::ui::Button* m_closeButton = nullptr;
    ge::ui::Layout* m_contentArea = nullptr;
};
