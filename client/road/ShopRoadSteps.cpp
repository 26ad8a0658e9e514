// The shop steps of the road: the gold and member tabs, a purchase, the share box. Main thread.
#include "client/road/ShopRoadSteps.h"

#include <string>

#include "2d/node/Scene.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CWaittingLayer.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScrollView.h"

namespace {

// Builds the list of steps that goes from the plaza into the shop, buys the first gold card, opens
// the member and record tabs, goes back and opens the share box. Each step pairs a condition read
// from the running scene with a tap that looks its target up again, so no widget pointer is kept
// from one step to the next. The order matters: each tap brings up the screen that the next
// condition looks for.
constexpr const char* kPurchasedText = "购买成功，请重新登陆大厅或进入游戏房间刷新用户数据。";
constexpr const char* kSharedText = "分享成功！";

template <class T>
bool shopRoadIs(ge::Node* n) {
    // A class derived from T matches too, and a null node gives false.
    return dynamic_cast<T*>(n) != nullptr;
}

// Nothing in flight or waiting anywhere on the scene.
bool shopRoadIdle() {
    ge::Node* scene = RoadKit::RunningScene();
    // Either layer found on the scene makes the answer false, so a step waits for both the request
    // and the waiting overlay to go.
    return !RoadKit::FindNode(scene, shopRoadIs<CHttpClientLayer>) && !RoadKit::FindNode(scene, shopRoadIs<CWaittingLayer>);
}

// The plaza with nothing in front of it.
CPlazaLayer* shopRoadPlaza() {
    CPlazaLayer* plaza = RoadKit::FindOnScene<CPlazaLayer>();
    // The shop must be gone as well, so the share step cannot begin until the record tab's back
    // button has closed it.
    return plaza && plaza->GetGameList() && !RoadKit::FindOnScene<CShopLayer>() && !RoadKit::FindOnScene<CPopupLayer>() &&
                   !RoadKit::FindOnScene<CLoginRewardLayer>() && shopRoadIdle()
               ? plaza
               : nullptr;
}

// The shop on that tab, its list in and nothing in flight.
CShopLayer* shopRoadTab(CShopLayer::Tab tab) {
    CShopLayer* shop = RoadKit::FindOnScene<CShopLayer>();
    // An open message box hides the tab from this lookup, which keeps a tap from going to the shop
    // behind the box.
    return shop && shop->GetOpenTab() == tab && !RoadKit::FindOnScene<CPopupLayer>() && shopRoadIdle() ? shop : nullptr;
}

// The first card of a price grid: the first column's first card.
ge::Node* shopRoadFirstCard(ge::ui::ScrollView* grid) {
    // A grid that is not built yet counts as having no card, so the step's condition just stays
    // false.
    if (!grid) return nullptr;
    for (ge::Node* column : grid->getInnerContainer()->getChildren()) {
        for (ge::Node* card : column->getChildren()) {
            // Children that are not a Layout are passed over. With columns {image, layout A} and
            // {layout B} the result is A; if the first column held only the image, it would be B.
            if (shopRoadIs<ge::ui::Layout>(card)) return card;
        }
    }
    return nullptr;
}

RoadKit::KeyNode shopRoadNode(const char* what, CShopLayer::Tab tab, ge::Node* (*get)(CShopLayer*)) {
    // The getter runs only with a shop on the wanted tab, so it needs no null check of its own;
    // otherwise the key node is null.
    return {what, [tab, get]() -> ge::Node* {
                CShopLayer* shop = shopRoadTab(tab);
                return shop ? get(shop) : nullptr;
            }};
}

// The message box with exactly that text.
CPopupLayer* shopRoadBox(const std::string& text) {
    CPopupLayer* box = RoadKit::FindOnScene<CPopupLayer>();
    // A box with another text, such as a failure message, gives null and does not satisfy the
    // step. Button 0 is part of the test because the step's tap uses it.
    return box && box->GetMessage() == text && box->GetButton(0) ? box : nullptr;
}

RoadKit::Step shopRoadBoxStep(const char* name, std::string text) {
    // The lambdas hold their own copies of the text, since they outlive this call. The tap uses
    // the box without a null check and so relies on the condition having just held.
    return {name, RoadKit::kSettleFrames, [text] { return shopRoadBox(text) != nullptr; },
            [text] { return RoadKit::TapNode(shopRoadBox(text)->GetButton(0)); },
            {{"message box", [text]() -> ge::Node* {
                  CPopupLayer* box = shopRoadBox(text);
                  return box ? box->GetPanel() : nullptr;
              }},
             {"message", [text]() -> ge::Node* {
                  CPopupLayer* box = shopRoadBox(text);
                  return box ? box->GetMessageLabel() : nullptr;
              }}}};
}

} // namespace

std::vector<RoadKit::Step> ShopRoadSteps() {
    std::vector<RoadKit::Step> steps;
    steps.push_back({"", 1, [] { return shopRoadPlaza() != nullptr; },
                     [] { return RoadKit::TapNode(shopRoadPlaza()->GetButton(CPlazaLayer::kBtnShop)); },
                     {}});
    // The gold grid once the store has been asked for its products and for unfinished orders.
    steps.push_back({"05-plaza-shop-gold", RoadKit::kSettleFrames,
                     [] {
                         CShopLayer* shop = shopRoadTab(CShopLayer::kTabGold);
                         // The first card is required too, because the tap below is on it and the
                         // tab can be open before its grid is filled.
                         return shop && shopRoadFirstCard(shop->GetGoldView());
                     },
                     [] { return RoadKit::TapNode(shopRoadFirstCard(shopRoadTab(CShopLayer::kTabGold)->GetGoldView())); },
                     {shopRoadNode("gold tab", CShopLayer::kTabGold, [](CShopLayer* s) -> ge::Node* { return s->GetTabButtons()[0]; }),
                      shopRoadNode("member tab", CShopLayer::kTabGold, [](CShopLayer* s) -> ge::Node* { return s->GetTabButtons()[1]; }),
                      shopRoadNode("record tab", CShopLayer::kTabGold, [](CShopLayer* s) -> ge::Node* { return s->GetTabButtons()[2]; }),
                      shopRoadNode("first gold card", CShopLayer::kTabGold,
                                   [](CShopLayer* s) { return shopRoadFirstCard(s->GetGoldView()); }),
                      shopRoadNode("back button", CShopLayer::kTabGold, [](CShopLayer* s) -> ge::Node* { return s->GetBackButton(); })}});
    // Paid in the store, the receipt accepted by the web service, the transaction finished.
    steps.push_back(shopRoadBoxStep("05-plaza-purchase", kPurchasedText));
    // Waits for the purchase box to be gone and the gold tab to be idle again, then taps button 1,
    // the member tab.
    steps.push_back({"", 1,
                     [] { return shopRoadTab(CShopLayer::kTabGold) != nullptr; },
                     [] { return RoadKit::TapNode(shopRoadTab(CShopLayer::kTabGold)->GetTabButtons()[1]); },
                     {}});
    // Same pattern as the gold tab, but no member card is bought: the tap goes to button 2, the
    // record tab.
    steps.push_back({"05-plaza-shop-member", RoadKit::kSettleFrames,
                     [] {
                         CShopLayer* shop = shopRoadTab(CShopLayer::kTabMember);
                         return shop && shopRoadFirstCard(shop->GetMemberView());
                     },
                     [] { return RoadKit::TapNode(shopRoadTab(CShopLayer::kTabMember)->GetTabButtons()[2]); },
                     {shopRoadNode("first member card", CShopLayer::kTabMember,
                                   [](CShopLayer* s) { return shopRoadFirstCard(s->GetMemberView()); }),
                      shopRoadNode("privileges button", CShopLayer::kTabMember,
                                   [](CShopLayer* s) -> ge::Node* { return s->GetVipPrivilegeButton(); })}});
    steps.push_back({"05-plaza-shop-record", RoadKit::kSettleFrames,
                     [] {
                         CShopLayer* shop = shopRoadTab(CShopLayer::kTabRecord);
                         // The list is tested before its first item is asked for. Without a first
                         // record the condition stays false and the road does not go on.
                         return shop && shop->GetPayLogView() && shop->GetPayLogView()->getItem(0);
                     },
                     [] { return RoadKit::TapNode(shopRoadTab(CShopLayer::kTabRecord)->GetBackButton()); },
                     {shopRoadNode("first record", CShopLayer::kTabRecord,
                                   [](CShopLayer* s) -> ge::Node* { return s->GetPayLogView()->getItem(0); })}});
    // The share invitation: the sharing kit's success in a box.
    steps.push_back({"", 1, [] { return shopRoadPlaza() != nullptr; },
                     [] { return RoadKit::TapNode(shopRoadPlaza()->GetButton(CPlazaLayer::kBtnShare)); },
                     {}});
    // Tapping the box's button 0 is the last action of the road.
    steps.push_back(shopRoadBoxStep("05-plaza-share", kSharedText));
    return steps;
}
