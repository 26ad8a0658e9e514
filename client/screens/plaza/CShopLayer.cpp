// CShopLayer: the shop's tabs, price grids, purchases, orders and recharge record. Main thread.
// Sections: Layout; Taps and tasks; List replies; Purchase.
#include "client/screens/plaza/CShopLayer.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/WebApiPaths.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UIScrollView.h"

namespace {

// Runs the shop screen: three tabs over a gold price grid, a member price grid and a recharge
// record. A tab tap selects the panel and schedules a layer task; the task posts the web request,
// and the reply handler parses the body into a reply member and fills the panel from it. A card
// keeps only its index, so a tap on it looks the item up again in the last reply. From there the
// purchase goes straight to m_purchase when IsIAPEnabled() is true, or else first fetches an order
// from the web service and then hands the product to CPlazaData.
constexpr float kShopBarHeight = 68;
constexpr float kShopCardWidth = 266;
constexpr float kShopCardHeight = 157;
constexpr float kShopRowWidth = 960;
constexpr float kShopRowHeight = 89;
const ge::Color4B kShopAmountColour(80, 37, 10, 255);
const ge::Color4B kShopPriceColour = kLobbyPeach;
const ge::Color4B kShopRecordColour = kLobbyCream;

// Missing settings count as off. The answer is read afresh at each use: it picks the list paths,
// decides whether product ids are requested and chooses the way a card tap buys.
bool shopIapOn() {
    const CAppSettings* settings = CAppSettings::GetInstance();
    return settings && settings->IsIAPEnabled();
}

std::string shopUserID() { return std::to_string(CPlazaData::GetInstance()->GetOwnUser().userID); }

std::string shopPassword() { return CPlazaData::GetInstance()->GetOwnUser().GetPasswordDigest(); }

ge::Node* shopSprite(ge::Node* parent, const std::string& frame, const ge::Vec2& anchor, const ge::Vec2& at) {
    ge::Sprite* sprite = AddSprite(parent, frame);
    if (sprite) {
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(at);
    }
    return sprite;
}

ge::Label* shopLabel(ge::Node* parent, const std::string& text, float size, const ge::Color4B& colour,
                      const ge::Vec2& anchor, const ge::Vec2& at, const ge::Size& dimensions = ge::Size::ZERO) {
    ge::Label* label = AddLabel(parent, dimensions, true, size);
    label->setString(text);
    label->setTextColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    return label;
}

// The insets mark the part of the picture that stretches: Rect(29, 28, 2, 2) stretches a 2 x 2
// middle and keeps the corners at their own size.
void shopFrame(ge::Node* parent, const char* name, const ge::Rect& insets, const ge::Size& size, const ge::Vec2& at) {
    if (ge::ui::Scale9Sprite* sprite = AddScale9Sprite(parent, insets, name)) {
        sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        sprite->setContentSize(size);
        sprite->setPosition(at);
    }
}

} // namespace

// Fills the request fields that stay the same for the layer's life. The user's id and password
// digest are read once here, so the layer must be created after sign-in and serves that one user.
// Fields 2 and 3 of the order request are left for OnWidgetClickB, which knows the tapped product.
CShopLayer::CShopLayer() {
    m_goldListRequest.SetValue(0, "11");
    m_memberListRequest.SetValue(0, "10");
    const std::string userID = shopUserID();
    const std::string password = shopPassword();
    m_payLogRequest.SetValue(0, "20");
    m_payLogRequest.SetValue(1, userID);
    m_payLogRequest.SetValue(2, password);
    m_payOrderRequest.SetValue(0, userID);
    m_payOrderRequest.SetValue(1, password);
    m_payOrderRequest.SetValue(4, "0");
}

CShopLayer::~CShopLayer() = default;

CShopLayer* CShopLayer::create() {
    auto* layer = new CShopLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Overlays set on the layer take precedence; without them the default ones are used.
IScreenOverlays* CShopLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

// [SECTION] Layout

bool CShopLayer::init() {
    if (!CBaseLayer::init()) return false;
    const CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddImageLayout(this, "bg1.png", 1);
    background->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    background->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    // The background may be smaller than the visible area: children are placed in visible-area
    // coordinates from its lower-left corner.
    const ge::Size bgSize = background->getContentSize();
    // The lower-left corner of the visible area, in background coordinates. A background 1136 wide
    // under a visible width of 960 gives x = 88; one 960 wide under 1136 gives -88. Whatever is
    // added straight to the background must add this origin to its position.
    const ge::Vec2 origin((bgSize.width - w) / 2, (bgSize.height - h) / 2);

    ge::ui::Layout* bar = AddLayout(background, ge::Size(w, kShopBarHeight));
    bar->setTouchEnabled(false);
    bar->setAnchorPoint(ge::Vec2(0, 1));
    bar->setPosition(origin + ge::Vec2(0, h));
    shopSprite(bar, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, kShopBarHeight));
    ge::ui::Layout* backArea = AddLayout(bar, ge::Size(93, 85));
    backArea->setTouchEnabled(false);
    backArea->setAnchorPoint(ge::Vec2(0, 1));
    backArea->setPosition(ge::Vec2(0, kShopBarHeight));
    shopSprite(backArea, "top_left1.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f));
    m_backButton = AddTabButton(backArea, "btn_back1_nor.png", "btn_back1_press.png", 46.5f, kBtnBack);
    // AddTabButton puts its button at y 37, which suits the bar; the back button moves to the
    // middle of its own 93 x 85 area instead.
    if (m_backButton) m_backButton->setPosition(ge::Vec2(46.5f, 42.5f));
    // The order of these three is the order of the Tab values, since SelectTab compares a tab with
    // the index. A button that could not be made is still pushed as null, so that the later ones
    // keep their index.
    m_tabs.push_back(AddTabButton(bar, "shop/btn_gold_nor.png", "shop/btn_gold_press.png", w - 400, kBtnGoldTab));
    m_tabs.push_back(AddTabButton(bar, "shop/btn_vip_nor.png", "shop/btn_vip_press.png", w - 243, kBtnMemberTab));
    m_tabs.push_back(AddTabButton(bar, "shop/btn_record_nor.png", "shop/btn_record_press.png", w - 86, kBtnRecordTab));

    m_goldPanel = AddPricePanel(background, w, h, &m_goldView);
    m_goldPanel->setPosition(origin + ge::Vec2(w / 2, h / 2 - 39));
    m_memberPanel = AddPricePanel(background, w, h, &m_memberView);
    m_memberPanel->setPosition(origin + ge::Vec2(w / 2, h / 2 - 39));
    // A child of the member panel, so it shows and hides with that tab. Its centre at y 452 lies 6
    // above the top edge of the 446 high panel.
    m_vipButton = AddTabButton(m_memberPanel, "shop/btn_vip_privi_nor.png", "shop/btn_vip_privi_press.png", 812,
                               kBtnVipPrivilege);
    if (m_vipButton) m_vipButton->setPosition(ge::Vec2(812, 452));
    m_recordPanel = AddLayout(background, ge::Size(kShopRowWidth, 387));
    m_recordPanel->setTouchEnabled(false);
    m_recordPanel->setPosition(origin + ge::Vec2(w / 2, h / 2 - 49));
    // Same order as m_tabs: SelectTab shows the panel whose index equals the tab.
    m_panels = {m_goldPanel, m_memberPanel, m_recordPanel};
    return true;
}

// Makes a button whose touches are passed on with its id to OnWidgetTouchA. The back button and
// the privilege button use it too and then set their own position. Returns null if the button
// could not be made, so callers check before they use it.
ge::ui::Button* CShopLayer::AddTabButton(ge::Node* parent, const char* normal, const char* pressed, float x, int id) {
    ge::ui::Button* button = AddButton(parent, normal, true, pressed, "", 1);
    if (!button) return nullptr;
    button->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    button->setPosition(ge::Vec2(x, 37));
    button->addTouchEventListener([this, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { OnWidgetTouchA(s, t, id); });
    return button;
}

// Gives back two things: the framed panel as the result and the scroll view inside it through
// `view`. The view starts empty; FillPriceGrid puts the cards in when the list arrives.
ge::ui::Layout* CShopLayer::AddPricePanel(ge::Node* background, float, float, ge::ui::ScrollView** view) {
    ge::ui::Layout* panel = AddLayout(background, ge::Size(928, 446));
    panel->setTouchEnabled(false);
    shopFrame(panel, "fill2.png", ge::Rect(29, 28, 2, 2), ge::Size(928, 446), ge::Vec2(464, 223));
    *view = AddScrollView(panel, ge::Size(844, kColumnHeight));
    (*view)->setPosition(ge::Vec2(464, 223));
    return panel;
}

// A tab outside the range is kept as kTabNone; the loops then match no index, so all tabs look
// normal and all panels are hidden. Only looks and visibility change here: what a panel was filled
// with before stays in it until its next reply.
void CShopLayer::SelectTab(int tab) {
    m_selectedTab = tab >= kTabGold && tab <= kTabRecord ? static_cast<Tab>(tab) : kTabNone;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (!m_tabs[i]) continue;
        m_tabs[i]->setBrightStyle(static_cast<int>(i) == tab ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                             : ge::ui::Widget::BrightStyle::NORMAL);
    }
    for (size_t i = 0; i < m_panels.size(); ++i) {
        if (m_panels[i]) m_panels[i]->setVisible(static_cast<int>(i) == tab);
    }
}

// Selects first and loads afterwards: the panel shows at once with its former content, and the
// request goes out when OnLayerTask runs the task. Calling it again loads the list again.
void CShopLayer::OpenGoldTab() {
    SelectTab(kTabGold);
    ScheduleLayerTask(kTaskLoadGoldList, "loadgoldlist", 0, 0, 0);
}

void CShopLayer::OpenMemberTab() {
    SelectTab(kTabMember);
    ScheduleLayerTask(kTaskLoadMemberList, "loadmemberlist", 0, 0, 0);
}

// [SECTION] Taps and tasks

void CShopLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case kBtnBack: Close(); break;
    case kBtnGoldTab: OpenGoldTab(); break;
    case kBtnMemberTab: OpenMemberTab(); break;
    case kBtnRecordTab:
        SelectTab(kTabRecord);
        ScheduleLayerTask(kTaskLoadPayLog, "loadpaylog", 0, 0, 0);
        break;
    case kBtnVipPrivilege:
        if (CUserCenterLayer* centre = CUserCenterLayer::create()) {
            // The plaza and the tab are set before the layer is added to the scene.
            centre->SetPlaza(m_plaza);
            centre->OpenVipTab();
            addChild(centre);
        }
        break;
    default: break;
    }
}

// Handles a tap on a price card. The id tells which list the card belongs to and its tag, set by
// FillPriceGrid, which item of that list's reply it shows.
void CShopLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    auto* card = dynamic_cast<ge::Node*>(sender);
    if (!card || (id != kLayoutGoldItem && id != kLayoutMemberItem)) return;
    const int list = id == kLayoutGoldItem ? kListGold : kListMember;
    const int index = card->getTag();
    tagPayProductInfo product;
    // An index that finds no item in the reply ends the tap here, before anything is bought or
    // requested.
    if (!MakeProduct(list, index, product)) return;
    // This road needs no order from the web service: the product goes to m_purchase at once.
    if (shopIapOn()) {
        m_purchase.Buy(product, list == kListGold);
        return;
    }
    // These two fields complete the order request begun in the constructor: the product's id, and
    // "1" for gold or "2" for membership.
    m_payOrderRequest.SetValue(2, product.productID);
    m_payOrderRequest.SetValue(3, list == kListGold ? "1" : "2");
    // The order's reply does not say which card was tapped, so the choice is kept for
    // OnPayOrderReply, which builds the product again from it.
    m_selectedIndex = index;
    m_selectedList = list;
    ScheduleLayerTask(kTaskGetPayOrder, "getpayorder", 0, 0, 0);
}

// Builds the product from the last reply of the given list, for both the tap and the order's
// reply. Returns false and leaves `product` untouched when there is no such item.
bool CShopLayer::MakeProduct(int list, int index, tagPayProductInfo& product) const {
    const tagGoldItem* item = nullptr;
    // Checked before the conversion to size_t, which would turn -1 into a huge index.
    if (index >= 0) {
        item = list == kListGold ? m_goldListReply.GetItem(static_cast<size_t>(index))
                                 : static_cast<const tagGoldItem*>(m_memberListReply.GetItem(static_cast<size_t>(index)));
    }
    if (!item) return false;
    // Starts from an empty product, so nothing the caller had in it survives; order data must
    // therefore be added after this call.
    product = tagPayProductInfo();
    product.productID = item->GetGiftID();
    product.amount = item->GetGiftMoney();
    product.productName = item->GetGiftName();   // GB2312 as the web service sent it
    product.buyerID = shopUserID();
    return true;
}

// Query strings are built here, when the task runs, so they carry whatever the request fields hold
// at that moment. OnWidgetClickB must set the order's fields before it schedules the task.
void CShopLayer::OnLayerTask(int taskId, float) {
    switch (taskId) {
    case kTaskLoadGoldList:
        PostWebRequest(this, "正在加载金币列表，请稍后...", shopIapOn() ? kWebPathGoldListStore : kWebPathGoldList,
                    m_goldListRequest.GetQueryString(), &CShopLayer::OnGoldListReply);
        break;
    case kTaskLoadMemberList:
        PostWebRequest(this, "正在加载会员列表，请稍后...", shopIapOn() ? kWebPathMemberListStore : kWebPathMemberList,
                    m_memberListRequest.GetQueryString(), &CShopLayer::OnMemberListReply);
        break;
    case kTaskLoadPayLog:
        PostWebRequest(this, "正在加载充值记录，请稍后...", kWebPathPayLog, m_payLogRequest.GetQueryString(),
                    &CShopLayer::OnPayLogReply);
        break;
    case kTaskGetPayOrder:
        PostWebRequest(this, "正在获取充值凭证，请稍后...", kWebPathPayOrder, m_payOrderRequest.GetQueryString(),
                    &CShopLayer::OnPayOrderReply);
        break;
    case kTaskStopCheckUnDone: m_purchase.StopUnDoneCheck(); break;
    default: break;
    }
}

// [SECTION] List replies

void CShopLayer::OnGoldListReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    // A reply that fails to parse stops here: the grid is not rebuilt and no products are
    // requested.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_goldListReply)) return;
    ShowGoldList();
    // Comes after the grid is drawn, so the prices show without waiting for the answer about the
    // products.
    RequestProducts(m_goldListReply);
}

void CShopLayer::OnMemberListReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_memberListReply)) return;
    ShowMemberList();
    RequestProducts(m_memberListReply);
}

void CShopLayer::OnPayLogReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    // As with the lists, a failed reply leaves the record rows as they were.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_payLogReply)) return;
    ShowPayLog();
}

template <class Reply, class Make>
bool CShopLayer::FillPriceGrid(ge::ui::ScrollView* view, const Reply& reply, int layoutID, Make make) {
    // Lays the items out in columns of two, filled downwards and then to the right. Five items
    // make three columns: 0 and 1, then 2 and 3, then 4 alone at the top. `make` builds the card
    // for one item.
    const size_t n = reply.GetItemCount();
    // Tested before the old cards are removed, so an empty reply leaves the grid as it was. The
    // false result makes the caller show its toast.
    if (n == 0 || !view) return false;
    view->removeAllChildren();
    // Rounds up, so an odd last item gets a column of its own.
    const size_t columns = (n + 1) / 2;
    const ge::Size viewSize = view->getContentSize();
    // There is one gap fewer than columns. The subtraction is unsigned and would wrap at zero, but
    // the check above leaves at least one column.
    const float width = columns * kColumnWidth + (columns - 1) * kColumnGap;
    view->setInnerContainerSize(ge::Size(width, viewSize.height));
    // A grid narrower than the view is centred: 300 in a view of 844 starts at 272. A wider one
    // starts at 0 and is scrolled.
    const float offset = width <= viewSize.width ? (viewSize.width - width) / 2 : 0;
    for (size_t k = 0; k < columns; ++k) {
        ge::ui::Layout* column = CreateLayout(ge::Size(kColumnWidth, kColumnHeight));
        column->setTouchEnabled(false);
        column->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        column->setPosition(
            ge::Vec2(kColumnWidth / 2 + k * (kColumnWidth + kColumnGap) + offset, viewSize.height / 2));
        view->addChild(column);
        // The second condition ends an odd list after the upper card of its last column.
        for (size_t j = 0; j < 2 && 2 * k + j < n; ++j) {
            const int index = static_cast<int>(2 * k + j);
            ge::ui::Layout* card = make(reply.GetItem(static_cast<size_t>(index)));
            // The index in the reply, which OnWidgetClickB hands to MakeProduct. It must go on
            // matching the reply member, which is why the grid is drawn from that same member.
            card->setTag(index);
            card->addTouchEventListener([this, layoutID](ge::Ref* s, ge::ui::Widget::TouchEventType t) {
                OnWidgetTouchB(s, t, layoutID);
            });
            // The upper card hangs from the column's top edge and the lower one stands on its
            // bottom edge; the space between them is whatever height the two leave.
            card->setAnchorPoint(j == 0 ? ge::Vec2(0, 1) : ge::Vec2(0, 0));
            card->setPosition(j == 0 ? ge::Vec2(0, kColumnHeight) : ge::Vec2(0, 0));
            column->addChild(card);
        }
    }
    return true;
}

void CShopLayer::ShowGoldList() {
    if (!FillPriceGrid(m_goldView, m_goldListReply, kLayoutGoldItem,
                       [this](const tagGoldItem* item) { return CreateGoldItem(item); })) {
        Overlays()->ShowToast(this, "未能加载金币充值列表，请稍后重试！", kToastOpacity, kToastCentre);
    }
}

void CShopLayer::ShowMemberList() {
    if (!FillPriceGrid(m_memberView, m_memberListReply, kLayoutMemberItem,
                       [this](const tagMemberItem* item) { return CreateMemberItem(item); })) {
        Overlays()->ShowToast(this, "未能加载会员充值列表，请稍后重试！", kToastOpacity, kToastCentre);
    }
}

// Builds the part that gold and member cards share and returns it without a parent; FillPriceGrid
// adds it to a column. amountFormat must take exactly one int, as "%d" and "%d天" do.
ge::ui::Layout* CShopLayer::CreatePriceCard(const char* amountFormat, int amount, int price) {
    ge::ui::Layout* card = CreateLayout(ge::Size(kShopCardWidth, kShopCardHeight));
    // Needed for taps: the listener sits on the card itself, while the column around it has touch
    // turned off.
    card->setTouchEnabled(true);
    shopSprite(card, "shop/itembg.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(133, 78.5f));
    shopLabel(card, ge::formatString(amountFormat, amount), 24, kShopAmountColour, ge::Vec2(0, 1), ge::Vec2(130, 97))
        ->setName("amount");
    ge::Label* priceLabel = shopLabel(card, ge::formatString("￥%d", price), 28, kShopPriceColour, ge::Vec2(0.5f, 1),
                                       ge::Vec2(133, 36));
    priceLabel->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    priceLabel->setName("price");
    return card;
}

ge::ui::Layout* CShopLayer::CreateGoldItem(const tagGoldItem* item) {
    ge::ui::Layout* card = CreatePriceCard("%d", item->GetAmount(), item->GetGiftMoney());
    shopSprite(card, "shop/goldflag.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(66.5f, 103));
    return card;
}

ge::ui::Layout* CShopLayer::CreateMemberItem(const tagMemberItem* item) {
    ge::ui::Layout* card = CreatePriceCard("%d天", item->GetAmount(), item->GetGiftMoney());
    // Made unsigned before the remainder, so the icon number stays within 0 to 4 even for a
    // negative order: 7 gives 2, and -1 becomes 4294967295, which gives 0.
    if (ge::Sprite* icon = CreateMemberIcon72(card, static_cast<uint32_t>(item->GetMoneyOrder()) % 5u)) {
        icon->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        icon->setPosition(ge::Vec2(70, 98));
    }
    return card;
}

void CShopLayer::ShowPayLog() {
    // With no entries only the toast appears; rows from an earlier reply are not removed.
    if (m_payLogReply.GetItemCount() == 0) {
        Overlays()->ShowToast(this, "您没有充值记录，请先充值试试吧！", kToastOpacity, kToastCentre);
        return;
    }
    // The whole list view is replaced on each reply. The old one leaves the panel first, so that
    // two lists never lie on top of each other, and the pointer is set to the new one straight
    // away.
    if (m_payLogView) m_payLogView->removeFromParent();
    m_payLogView = AddListView(m_recordPanel, ge::Size(kShopRowWidth, 387));
    m_payLogView->setPosition(ge::Vec2(kShopRowWidth / 2, 387 / 2.0f));
    m_payLogView->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    m_payLogView->setItemsMargin(10);
    for (size_t i = 0; i < m_payLogReply.GetItemCount(); ++i) {
        const tagPayLogItem* item = m_payLogReply.GetItem(i);
        ge::ui::Layout* row = CreateLayout(ge::Size(kShopRowWidth, kShopRowHeight));
        row->setTouchEnabled(false);
        shopFrame(row, "listbg1.png", ge::Rect(10, 10, 2, 2), ge::Size(kShopRowWidth, kShopRowHeight),
                   ge::Vec2(kShopRowWidth / 2, kShopRowHeight / 2));
        // Three left-aligned columns with a fixed width each: 40 to 260, 288 to 572 and 637 to
        // 921, all inside the 960 wide row. The texts arrive in GBK and are converted because
        // labels take UTF-8.
        const struct {
            float x, width;
            std::string text;
        } cells[] = {{40, 220, GBK2UTF8(item->GetPayChannel().c_str())},
                     {288, 284, GBK2UTF8(item->GetDate().c_str())},
                     {637, 284, GBK2UTF8(item->GetDetail().c_str())}};
        for (const auto& cell : cells) {
            shopLabel(row, cell.text, 26, kShopRecordColour, ge::Vec2(0, 0.5f), ge::Vec2(cell.x, kShopRowHeight / 2),
                       ge::Size(cell.width, 26));
        }
        m_payLogView->pushBackCustomItem(row);
    }
}

// [SECTION] Purchase

template <class Reply>
void CShopLayer::RequestProducts(const Reply& reply) {
    // Product ids are needed only for buying through m_purchase, so nothing is asked for when that
    // is off or the list is empty.
    if (!shopIapOn() || reply.GetItemCount() == 0) return;
    std::string ids;
    for (size_t i = 0; i < reply.GetItemCount(); ++i) {
        // The comma goes before every id but the first: three items give "a,b,c" with none at the
        // end.
        if (i) ids += ",";
        ids += reply.GetItem(i)->GetGiftID();
    }
    m_purchase.RequestProducts(ids);
}

// This and the next four handlers only pass their arguments on. The layer is where the callbacks
// arrive, while the state of a running purchase is kept in m_purchase.
void CShopLayer::OnRequestProduct(int code, const ge::plugin::TProductList& products) {
    m_purchase.OnRequestProduct(code, products);
}

void CShopLayer::OnUnDoneTransactions(const int& count) { m_purchase.OnUnDoneTransactions(count); }

void CShopLayer::OnUnDoneConfirm(ge::Ref*) { m_purchase.OnUnDoneConfirm(); }

void CShopLayer::OnPayResult(int code, const std::string& message, const ge::plugin::TProductInfo& info) {
    m_purchase.OnPayResult(code, message, info);
}

void CShopLayer::OnIAPCheckReply(const std::string& transactionID, const std::vector<char>* body, bool succeeded) {
    m_purchase.OnIAPCheckReply(transactionID, body, succeeded);
}

// Second half of a purchase made through a web order: the order's numbers are joined to the
// product chosen in OnWidgetClickB and passed to CPlazaData. If the reply fails to parse, nothing
// is paid.
void CShopLayer::OnPayOrderReply(ge::Node*, const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_payOrderReply)) return;
    tagPayProductInfo product;
    // Looks the saved choice up in the list reply as it is now, and gives up if that index no
    // longer finds an item.
    if (!MakeProduct(m_selectedList, m_selectedIndex, product)) return;
    // Set after MakeProduct, which resets the product and would wipe both values.
    product.transactionID = m_payOrderReply.GetTransID();
    product.orderID = m_payOrderReply.GetOrderID();
    // The switch is off on this road: the pay call reports that recharge is not offered.
    if (m_selectedList == kListGold) {
        CPlazaData::GetInstance()->PayForGoldProduct(product);
    } else {
        CPlazaData::GetInstance()->PayForMemberProduct(product);
    }
}
