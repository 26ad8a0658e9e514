// CShopLayer: the shop. Three tabs (coins, membership, recharge record) over panels filled from
// the web service, and the purchase of a tapped price card: through the purchase plugin with a
// receipt check by the web service when in-app purchase is on, else through an order. A paid
// purchase is finished in the store only after the web service accepted its receipt; unfinished
// ones are offered again when a price list is next shown. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/data/CPlazaData.h"
#include "client/ui/CPurchaseFlow.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/ReplyRecords.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
namespace ui {
class Button;
class Layout;
class ListView;
class ScrollView;
} // namespace ui
} // namespace ge
class IPlazaNavigation;
class IScreenOverlays;

class CShopLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnGoldTab = 1, kBtnMemberTab = 2, kBtnRecordTab = 3, kBtnVipPrivilege = 4 };
    enum LayoutID : int { kLayoutGoldItem = 0, kLayoutMemberItem = 1 };
    enum Tab : int { kTabNone = -1, kTabGold = 0, kTabMember = 1, kTabRecord = 2 };
    enum emLayerTask : int {
        kTaskLoadGoldList = 0,
        kTaskLoadMemberList = 1,
        kTaskLoadPayLog = 2,
        kTaskGetPayOrder = 3,
        kTaskStopCheckUnDone = 4
    };
    enum SelectedList : int { kListGold = 0, kListMember = 1, kListNone = 2 };
    // Columns of two cards, 23 points apart.
    static constexpr float kColumnWidth = 266;
    static constexpr float kColumnHeight = 332;
    static constexpr float kColumnGap = 23;

    static CShopLayer* create();
    bool init() override;

    // Select the tab and load its list.
    void OpenGoldTab();
    void OpenMemberTab();
    Tab GetOpenTab() const { return m_selectedTab; }
    void SelectTab(int tab);

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // [SECTION] Web replies
    void OnGoldListReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnMemberListReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnPayLogReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    void OnPayOrderReply(ge::Node* sender, const std::vector<char>* body, bool succeeded);
    // transactionID: the store transaction whose receipt this reply answers.
    void OnIAPCheckReply(const std::string& transactionID, const std::vector<char>* body, bool succeeded);

    // [SECTION] Purchase plugin results
    void OnRequestProduct(int code, const ge::plugin::TProductList& products);
    void OnUnDoneTransactions(const int& count);
    void OnUnDoneConfirm(ge::Ref* button);
    void OnPayResult(int code, const std::string& message, const ge::plugin::TProductInfo& info);

    // [SECTION] Lists
    void ShowGoldList();
    void ShowMemberList();
    void ShowPayLog();
    ge::ui::Layout* CreateGoldItem(const tagGoldItem* item);
    ge::ui::Layout* CreateMemberItem(const tagMemberItem* item);

    const std::vector<ge::ui::Button*>& GetTabButtons() const { return m_tabs; }
    const std::vector<ge::ui::Layout*>& GetPanels() const { return m_panels; }
    ge::ui::ScrollView* GetGoldView() const { return m_goldView; }
    ge::ui::ScrollView* GetMemberView() const { return m_memberView; }
    ge::ui::ListView* GetPayLogView() const { return m_payLogView; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetVipPrivilegeButton() const { return m_vipButton; }
    bool IsCheckingUnDone() const { return m_purchase.IsCheckingUnDone(); }
    // The plaza under the shop, handed to the user centre it opens.
    void SetPlaza(IPlazaNavigation* plaza) { m_plaza = plaza; }
    // Null for the real overlays; tests put a recording double here.
    void SetOverlays(IScreenOverlays* overlays) {
        m_overlays = overlays;
        m_purchase.SetOverlays(overlays);
    }

protected:
    CShopLayer();
    ~CShopLayer() override;

private:
    IScreenOverlays* Overlays() const;
    ge::ui::Button* AddTabButton(ge::Node* parent, const char* normal, const char* pressed, float x, int id);
    ge::ui::Layout* AddPricePanel(ge::Node* background, float w, float h, ge::ui::ScrollView** view);
    // The cards of the items two to a column in the view; false (view kept) for no items.
    template <class Reply, class Make>
    bool FillPriceGrid(ge::ui::ScrollView* view, const Reply& reply, int layoutID, Make make);
    ge::ui::Layout* CreatePriceCard(const char* amountFormat, int amount, int price);
    template <class Reply>
    void RequestProducts(const Reply& reply);
    // Product of the item at index of the gold (kListGold) or member list; false without one.
    bool MakeProduct(int list, int index, tagPayProductInfo& product) const;

    tagGoldListRequest m_goldListRequest;
    tagGoldListResponse m_goldListReply;
    tagMemberListRequest m_memberListRequest;
    tagMemberListResponse m_memberListReply;
    tagPayLogRequest m_payLogRequest;
    tagPayLogResponse m_payLogReply;
    tagPayOrderRequest m_payOrderRequest;
    tagPayOrderResponse m_payOrderReply;
    int m_selectedIndex = 0;
    int m_selectedList = kListNone;
    Tab m_selectedTab = kTabNone;
    ge::ui::ScrollView* m_goldView = nullptr;     // the node tree owns the widgets
    ge::ui::ScrollView* m_memberView = nullptr;
    ge::ui::ListView* m_payLogView = nullptr;
    ge::ui::Layout* m_goldPanel = nullptr;
    ge::ui::Layout* m_memberPanel = nullptr;
    ge::ui::Layout* m_recordPanel = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_vipButton = nullptr;
    std::vector<ge::ui::Button*> m_tabs;
    std::vector<ge::ui::Layout*> m_panels;
    IScreenOverlays* m_overlays = nullptr;
    IPlazaNavigation* m_plaza = nullptr;  // not held: the plaza, whose descendant the shop is
    CPurchaseFlow m_purchase{this, kTaskStopCheckUnDone};
};
