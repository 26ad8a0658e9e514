// CActivityDetailLayer: the full-screen page of one activity: its name, the timeline strip with
// the start and end times, the description in a scrolling view, and a link line that opens the
// activity's web page in the page overlay (asking first away from Wi-Fi). Only http and https
// addresses are opened: the address comes from the web service. Main thread only.
#pragma once

#include <string>

#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"

namespace ge {
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

class CActivityDetailLayer : public CBaseLayer {
public:
    enum emBtnID { BTN_BACK = 0 };
    enum emLayoutID { LAYOUT_LINK = 0 };

    static CActivityDetailLayer* create();

    // The frame only; SetActivity builds the page.
    bool init() override;
    // Keeps the target and builds the page; a null activity does nothing.
    void SetActivity(const tagActivityItem* activity);
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    // The answer of the Wi-Fi question: tag 0 (yes) opens the target.
    void OnNetworkWarningResult(int buttonTag);
    // Opens the target in the page overlay: nothing for an empty target, and an address that
    // is not http or https is refused (logged only).
    void OpenTarget();

    const std::string& GetTarget() const { return m_target; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Layout* GetPage() const { return m_page; }
    ge::ui::Layout* GetLinkLine() const { return m_linkLine; }

private:
    CActivityDetailLayer() = default;

    std::string m_target;
    ge::ui::Layout* m_background = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Layout* m_page = nullptr;
    ge::ui::Layout* m_linkLine = nullptr;
};
