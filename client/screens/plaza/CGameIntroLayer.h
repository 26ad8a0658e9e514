// CGameIntroLayer: the game rules screen, a modal full-screen dialog with one card per visible
// game kind of the game list; a tapped card opens that game's rules page of the web service in
// the page overlay, asking first away from Wi-Fi. The kinds are taken once, when it is built.
// Main thread only.
#pragma once

#include <vector>

#include "client/ui/CMaskLayer.h"

class CGameKindItem;
namespace ge {
namespace ui {
class Button;
class Layout;
class ScrollView;
} // namespace ui
} // namespace ge

class CGameIntroLayer : public CMaskLayer {
public:
    enum emBtnID { BTN_BACK = 0 };
    enum emLayoutID { LAYOUT_CARD = 0 };

    static CGameIntroLayer* create();

    bool init() override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    // The answer of the Wi-Fi question for the card index: tag 0 (yes) opens its page.
    void OnNetworkWarningResult(int buttonTag, int index);
    // The rules page of the kind at index; nothing for an index without a kind.
    void OpenGameRule(int index);

    const std::vector<CGameKindItem*>& GetKinds() const { return m_kinds; }
    const std::vector<ge::ui::Layout*>& GetCards() const { return m_cards; }
    ge::ui::ScrollView* GetScrollView() const { return m_scrollView; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }

private:
    CGameIntroLayer() = default;

    std::vector<CGameKindItem*> m_kinds;   // the game list's; read only
    std::vector<ge::ui::Layout*> m_cards;
    ge::ui::ScrollView* m_scrollView = nullptr;
    ge::ui::Button* m_backButton = nullptr;
};
