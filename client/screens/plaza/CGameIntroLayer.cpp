// CGameIntroLayer: the rules cards of the game kinds and the rules page each opens. Main thread.
#include "client/screens/plaza/CGameIntroLayer.h"

#include <cstring>
#include <string>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CServerListData.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScrollView.h"

namespace {

// Builds a horizontally scrolling row of cards, one for a game kind that the server list reports
// as visible, and opens a rules page for the tapped card. A card carries its index into m_kinds as
// its tag, and that index is the only thing passed along: from the tap, through the network
// question, to OpenGameRule, which turns it into a kind ID and a web address. The kinds and cards
// are gathered in init, so the index stays valid while the screen lives.
constexpr float kIntroViewWidth = 835;
constexpr float kIntroCardWidth = 193;
constexpr float kIntroCardHeight = 263;
constexpr float kIntroCardGap = 21;
const ge::Color4B kIntroNameColor(55, 22, 9, 255);

} // namespace

// The layer is autoreleased only after init succeeds, so the caller must add it to a parent before
// the pool drains; a failed init is deleted directly and gives null.
CGameIntroLayer* CGameIntroLayer::create() {
    auto* layer = new CGameIntroLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CGameIntroLayer::init() {
    if (!CMaskLayer::init()) return false;
    const tagInfoScreenFrame frame = AddInfoScreenFrame(this, 68, "gameintro/title_gameintro.png");
    m_backButton = frame.backButton;
    BindTouchesA(this, m_backButton, BTN_BACK);

    m_kinds.clear();
    if (CServerListData* list = CServerListData::GetInstance()) list->GetVisibleKinds(m_kinds);
    const int n = static_cast<int>(m_kinds.size());
    float w = 0, h = 0;
    CAppSettings::GetInstance()->GetVisibleSize(w, h);
    m_scrollView = AddScrollView(frame.background, ge::Size(kIntroViewWidth, kIntroCardHeight));
    // Without a scroll view the screen still counts as built, so that its back button works and
    // the player can leave.
    if (!m_scrollView) return true;
    m_scrollView->setDirection(ge::ui::ScrollView::Direction::HORIZONTAL);
    m_scrollView->setPosition(ge::Vec2(w / 2, h / 2 - 20));
    // Cards centred while they fit, else from the left edge with the view scrolling.
    const float total = n * kIntroCardWidth + (n - 1) * kIntroCardGap;
    // Three cards take 3 * 193 + 2 * 21 = 621, so the offset is 107 and the first centre lies at
    // 203.5. Four take exactly 835 and start at 0; five take 1049 and scroll.
    const float offset = total <= kIntroViewWidth ? (kIntroViewWidth - total) / 2 : 0;
    for (int i = 0; i < n; ++i) {
        ge::ui::Layout* card = AddLayout(m_scrollView, ge::Size(kIntroCardWidth, kIntroCardHeight));
        if (!card) continue;
        // The tag indexes m_kinds, not m_cards: a card that could not be made is skipped, which
        // would shift positions in m_cards.
        card->setTag(i);
        card->setPosition(
            ge::Vec2(kIntroCardWidth / 2 + offset + (kIntroCardWidth + kIntroCardGap) * i, kIntroCardHeight / 2));
        BindTouchesB(this, card, LAYOUT_CARD);
        const ge::Vec2 centre(kIntroCardWidth / 2, kIntroCardHeight / 2);
        if (ge::Sprite* back = AddSprite(card, "gameintro/introbg.png")) {
            back->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            back->setPosition(centre);
        }
        const CGameKindItem* kind = m_kinds[static_cast<size_t>(i)];
        if (ge::Label* name = AddPlacedLabel(card, ge::Size(145, 80), 28, kIntroNameColor, centre,
                                             GBK2UTF8Text(kind->GetKindName()))) {
            name->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            name->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
        }
        m_cards.push_back(card);
    }
    // Never below the view's own size, so no kind leaves an empty view of its size.
    m_scrollView->setInnerContainerSize(ge::Size(total, kIntroCardHeight));
    return true;
}

void CGameIntroLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    if (id == BTN_BACK) Close();
}

void CGameIntroLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    auto* card = dynamic_cast<ge::Node*>(sender);
    if (id != LAYOUT_CARD || !card) return;
    const int index = card->getTag();
    // The index is captured by value, so the later answer does not need the tapped card.
    AskBeforeCellularBrowsing(this, [this, index](int buttonTag) { OnNetworkWarningResult(buttonTag, index); });
}

void CGameIntroLayer::OnNetworkWarningResult(int buttonTag, int index) {
    if (buttonTag == 0) OpenGameRule(index);
}

void CGameIntroLayer::OpenGameRule(int index) {
    // The answer arrives later than the tap, so the index is checked again here before it is used.
    if (index < 0 || index >= static_cast<int>(m_kinds.size()) || !m_kinds[static_cast<size_t>(index)]) return;
    const std::string path = "topic/gamerule/" + std::to_string(m_kinds[static_cast<size_t>(index)]->GetKindID());
    ShowWebViewLayer(this, MakeWebServiceUrl(path), 1);
}
