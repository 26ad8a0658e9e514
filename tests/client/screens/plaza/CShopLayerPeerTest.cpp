// The shop against the web-service simulator of tools/sim and a fake purchase plugin: the list
// requests on both roads, the price grid and record rows, the unfinished-order check, paying with
// its receipt check, the order road, and failures that stop the flow where they happen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/FakeIAPPlugin.h"
#include "client/support/PlazaFixture.h"
#include "client/support/SocketTestSupport.h"
#include "client/support/WebPeer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "platform/host/RunLoop.h"
#include "platform/host/store/Store.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/IAPWrapper.h"
#include "support/PeerProcess.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScrollView.h"

namespace {

// Given to the own user in SetUp and expected unchanged after "password=" in the request bodies,
// so both sides use one value.
const char* const kDigest = "0123456789abcdef0123456789abcdef";

// Runs a CShopLayer between two partners the tests control: a web peer that answers by a JSON
// script and a purchase plugin that logs its calls. A tab sends a list request, the reply fills
// the cards, and on the in-app road the shop then asks the plugin for the products; the tests play
// the store's answers by calling the IAPWrapper callbacks themselves. The web peer has to run
// before a tab is opened, and waitForReplies is the point after which results may be checked.
class CShopLayerPeerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        // Registered before a shop is created. The log also holds the plugin object that the tests
        // hand to the callbacks.
        clienttest::registerFakeIAP(&iap);
        tagOwnUserData& user = data->GetOwnUser();
        user.userID = 1001;
        plazatest::copyField(user.passwordDigest, sizeof user.passwordDigest, kDigest);
    }
    void TearDown() override {
        // The shop goes first, while the web peer and the plugin are still there, and the frame
        // lets its removal finish. Tests that removed the shop themselves have set the pointer to
        // null.
        if (shop) shop->removeFromParent();
        getest::runFrame();
        web.Stop();
        clienttest::restoreBuiltinIAP();
        PlazaFixture::TearDown();
    }

    bool startWeb(const std::string& script = "{}") { return web.Start(script); }
    void openShop(bool iapOn) {
        // Set before the shop exists, as this switch decides between the in-app road and the order
        // road. The overlays are put in before the shop joins the scene, so its boxes, toasts and
        // wait notes are recorded.
        CAppSettings::GetInstance()->SetIAPEnabled(iapOn);
        shop = CShopLayer::create();
        ASSERT_NE(shop, nullptr);
        shop->SetOverlays(&overlays);
        scene->addChild(shop);
    }
    int requestCount(const std::string& path) { return web.RequestCount(path); }
    // The index counts the requests to one path from 0, so requestCount(path) - 1 is the latest.
    std::string body(const std::string& path, int index = 0) { return web.Body(path, index); }
    std::string formValue(const std::string& path, int index, const std::string& name) {
        return web.FormValue(path, index, name);
    }
    // Frames until the shop has no request overlay left.
    bool waitForReplies() {
        // A request just started needs a moment to put up its overlay; without these frames the
        // condition below could hold before the request has begun. With several requests open it
        // waits for the last overlay to go, and gives false after 15 seconds.
        getest::runFrame();
        getest::runFrame();
        return ge::test::pumpMainThreadUntil([&] { return !shop->getChildByTag(kHttpClientLayerTag); }, 15);
    }
    std::string lastText(const std::string& kind) {
        const roomtest::OverlayCall* call = overlays.last(kind);
        return call ? call->text : std::string("<none>");
    }
    // Reads a toast that is a child of the shop itself; lastText("toast") reads those sent through
    // the overlays.
    std::string shopToast() {
        auto* toast = dynamic_cast<CToastLayer*>(shop->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string("<none>");
    }
    static std::string labelText(ge::Node* card, const std::string& name) {
        auto* label = dynamic_cast<ge::Label*>(card ? card->getChildByName(name) : nullptr);
        return label ? label->getString() : std::string("<none>");
    }
    // The card of an item index in a price view.
    static ge::Node* card(ge::ui::ScrollView* view, int index) {
        const auto& columns = view->getChildren();
        // Two cards share a column: items 0 and 1 are in column 0, item 5 in column 5 / 2 = 2. The
        // card's tag is its item index, and an index past the last column gives null.
        const size_t k = static_cast<size_t>(index / 2);
        if (k >= columns.size()) return nullptr;
        for (ge::Node* c : columns.at(k)->getChildren()) {
            if (c->getTag() == index) return c;
        }
        return nullptr;
    }
    // When this returns without a failure the gold cards are in place and, with iapOn, the product
    // request has been made.
    void loadGoldList(bool iapOn, const std::string& script) {
        ASSERT_TRUE(startWeb(script));
        openShop(iapOn);
        shop->OpenGoldTab();
        ASSERT_TRUE(waitForReplies());
    }

    clienttest::FakeIAPLog iap;
    CShopLayer* shop = nullptr;
    webtest::WebPeer web;
};

TEST_F(CShopLayerPeerTest, listRequestsFollowThePurchaseSwitch) {
    const struct {
        bool iapOn;
        // The button tags run one ahead of the tab indexes, hence c.tab - 1 wherever buttons,
        // panels or the open tab are looked up.
        int tab;
        const char* path;
        const char* body;
        const char* tip;
    } cases[] = {
        {true, CShopLayer::kBtnGoldTab, "Pay/GetGiftListStoreId/13", "t=11", "正在加载金币列表，请稍后..."},
        {false, CShopLayer::kBtnGoldTab, "Pay/GetGiftList/11", "t=11", "正在加载金币列表，请稍后..."},
        {true, CShopLayer::kBtnMemberTab, "Pay/GetGiftListStoreId/12", "t=10", "正在加载会员列表，请稍后..."},
        {false, CShopLayer::kBtnMemberTab, "Pay/GetGiftList/10", "t=10", "正在加载会员列表，请稍后..."},
        {true, CShopLayer::kBtnRecordTab, "Pay/GetPayLog", "top=20&userid=1001&password=" /* + digest */,
         "正在加载充值记录，请稍后..."},
    };
    ASSERT_TRUE(startWeb());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // One log serves all the shops of this loop, so it is emptied for the count to concern the
        // current one.
        iap.calls.clear();
        iap.productIds.clear();
        openShop(c.iapOn);
        tapNode(shop->GetTabButtons()[static_cast<size_t>(c.tab - 1)]);
        // The tip can be read only while the request is under way, so the test first waits for the
        // overlay to appear and only then for it to go.
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return shop->getChildByTag(kHttpClientLayerTag) != nullptr; }, 2));
        auto* request = dynamic_cast<CHttpClientLayer*>(shop->getChildByTag(kHttpClientLayerTag));
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->GetTipText(), c.tip);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(shop->GetOpenTab(), c.tab - 1);
        for (size_t i = 0; i < shop->GetPanels().size(); ++i) {
            EXPECT_EQ(shop->GetPanels()[i]->isVisible(), static_cast<int>(i) == c.tab - 1);
            EXPECT_EQ(shop->GetTabButtons()[i]->getBrightStyle(), static_cast<int>(i) == c.tab - 1
                                                                       ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                                       : ge::ui::Widget::BrightStyle::NORMAL);
        }
        // The record request also identifies the user, so the digest is added to its body; the
        // price lists send just their type.
        const std::string expected = c.tab == CShopLayer::kBtnRecordTab ? std::string(c.body) + kDigest : c.body;
        EXPECT_EQ(body(c.path, requestCount(c.path) - 1), expected);
        // A loaded price list asks the store for its products only on the in-app road.
        const bool products = c.iapOn && c.tab != CShopLayer::kBtnRecordTab;
        EXPECT_EQ(iap.count("requestProducts"), products ? 1 : 0);
        if (products) {
            // The ids of the loaded items go to the store as one string, joined by commas.
            EXPECT_EQ(iap.productIds, "giftid1,giftid2");
            EXPECT_EQ(lastText("wait"), "正在连接iTunes store验证产品信息，请稍后...");
        }
        shop->removeFromParent();
        getest::runFrame();
        shop = nullptr;
    }
}

TEST_F(CShopLayerPeerTest, priceGridColumnsWidthsAndCards) {
    const struct {
        int items;
        // Items are paired and an odd one gets its own column: 15 items make 8 columns, the last
        // with one card.
        size_t columns;
        // Columns are 266 wide with gaps of 23: two take 2 * 266 + 23 = 555, eight take 8 * 266 +
        // 7 * 23 = 2289.
        float width;
        // The centre of the first column. Content narrower than the view's 844 is centred: one
        // column starts at 133 + 289 = 422. At 2289 it is wider than the view, so it starts at
        // half a column, 133.
        float firstX;
        size_t lastColumnCards;
    } cases[] = {
        {1, 1, 266, 133 + (844 - 266) / 2.0f, 1},
        {4, 2, 555, 133 + (844 - 555) / 2.0f, 2},
        {15, 8, 2289, 133, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const std::string n = std::to_string(c.items);
        // The item count goes into both lists, and item 0 of each gets fixed numbers so that its
        // labels can be compared.
        ASSERT_TRUE(startWeb(R"({"routes": {"Pay/GetGiftList/11": {"items": )" + n +
                             R"(, "itemMerge": [{"index": 0, "set": {"amount": 60000, "giftmoney": 6}}]},
                                 "Pay/GetGiftList/10": {"items": )" + n +
                             R"(, "itemMerge": [{"index": 0, "set": {"amount": 30, "giftmoney": 20}}]}}})"));
        openShop(false);
        shop->OpenMemberTab();
        ASSERT_TRUE(waitForReplies());
        shop->OpenGoldTab();
        ASSERT_TRUE(waitForReplies());
        for (ge::ui::ScrollView* view : {shop->GetGoldView(), shop->GetMemberView()}) {
            ASSERT_EQ(view->getChildren().size(), c.columns);
            // The view keeps its inner container at least as wide as itself.
            EXPECT_FLOAT_EQ(view->getInnerContainerSize().width, std::max(c.width, 844.0f));
            EXPECT_FLOAT_EQ(view->getChildren().at(0)->getPositionX(), c.firstX);
            // Column centres are 266 + 23 = 289 apart: the eighth lies at 133 + 7 * 289 = 2156,
            // and half a column more gives the full width of 2289.
            EXPECT_FLOAT_EQ(view->getChildren().at(c.columns - 1)->getPositionX(),
                            c.firstX + (c.columns - 1) * (266 + 23));
            EXPECT_EQ(view->getChildren().at(c.columns - 1)->getChildren().size(), c.lastColumnCards);
            ASSERT_NE(card(view, 0), nullptr);
            EXPECT_EQ(card(view, 0)->getPositionY(), 332);   // the first card at the top of its column
        }
        EXPECT_EQ(labelText(card(shop->GetGoldView(), 0), "amount"), "60000");
        EXPECT_EQ(labelText(card(shop->GetGoldView(), 0), "price"), "￥6");
        // The member card adds the day unit to its amount, while the gold card shows the bare
        // number.
        EXPECT_EQ(labelText(card(shop->GetMemberView(), 0), "amount"), "30天");
        EXPECT_EQ(labelText(card(shop->GetMemberView(), 0), "price"), "￥20");
        shop->removeFromParent();
        getest::runFrame();
        shop = nullptr;
    }
}

TEST_F(CShopLayerPeerTest, emptyListsAndRecordsToastAndKeepWhatWasShown) {
    // A list of replies is used in order, and "times" says how often one serves before the next
    // takes over. Gold and records therefore answer first with items, then with none; the member
    // list is empty from the start.
    ASSERT_TRUE(startWeb(R"({"routes": {
        "Pay/GetGiftList/11": [{"items": 3, "times": 1}, {"items": 0}],
        "Pay/GetGiftList/10": {"items": 0},
        "Pay/GetPayLog": [{"itemList": [{"index": 1, "paychannel": "\u5fae\u4fe1", "date": "2026-12-01", "detail": "6"},
                                        {"index": 2, "paychannel": "b", "date": "2026-12-02", "detail": "30"}],
                           "times": 1},
                          {"items": 0}]}})"));
    openShop(false);
    shop->OpenGoldTab();
    ASSERT_TRUE(waitForReplies());
    // Three items fill two columns, the second with a single card.
    ASSERT_EQ(shop->GetGoldView()->getChildren().size(), 2u);
    shop->OpenGoldTab();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(lastText("toast"), "未能加载金币充值列表，请稍后重试！");
    // Still two columns: an empty reply must not clear the cards already shown.
    EXPECT_EQ(shop->GetGoldView()->getChildren().size(), 2u);
    shop->OpenMemberTab();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(lastText("toast"), "未能加载会员充值列表，请稍后重试！");
    EXPECT_TRUE(shop->GetMemberView()->getChildren().empty());

    tapNode(shop->GetTabButtons()[CShopLayer::kTabRecord]);
    ASSERT_TRUE(waitForReplies());
    ge::ui::ListView* rows = shop->GetPayLogView();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->getItems().size(), 2u);
    std::vector<std::string> texts;
    for (ge::Node* child : rows->getItem(0)->getChildren()) {
        // Children of a row that are not labels are skipped; the texts come in the order channel,
        // date, detail.
        if (auto* label = dynamic_cast<ge::Label*>(child)) texts.push_back(label->getString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"微信", "2026-12-01", "6"}));
    tapNode(shop->GetTabButtons()[CShopLayer::kTabRecord]);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(lastText("toast"), "您没有充值记录，请先充值试试吧！");
    // The same pointer as before shows that the list was not rebuilt for the empty reply.
    EXPECT_EQ(shop->GetPayLogView(), rows);
    EXPECT_EQ(rows->getItems().size(), 2u);
}

TEST_F(CShopLayerPeerTest, badRepliesStopBeforeAnyProductRequest) {
    const struct {
        // The reply for the gold list's path, put into the script as JSON. The first cannot be
        // parsed; the second carries an error text, which the toast shows word for word.
        const char* route;
        const char* toast;
    } cases[] = {
        {R"({"text": "not json"})", "数据解析错误，请稍后重试！"},
        {R"({"error": "\u7cfb\u7edf\u7ef4\u62a4"})", "系统维护"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        iap.calls.clear();
        loadGoldList(true, std::string(R"({"routes": {"Pay/GetGiftListStoreId/13": )") + c.route + "}}");
        // These toasts hang on the shop, unlike those for empty lists, which go through the
        // overlays.
        EXPECT_EQ(shopToast(), c.toast);
        EXPECT_TRUE(shop->GetGoldView()->getChildren().empty());
        EXPECT_EQ(iap.count("requestProducts"), 0);
        shop->removeFromParent();
        getest::runFrame();
        shop = nullptr;
    }
}

TEST_F(CShopLayerPeerTest, unfinishedOrderCheck) {
    loadGoldList(true, "{}");
    ASSERT_EQ(iap.count("requestProducts"), 1);
    // Plays the store's answer to the product request; that answer is what starts the check for
    // unfinished orders.
    ge::plugin::IAPWrapper::onRequestProduct(iap.object, 0, nullptr);
    EXPECT_EQ(lastText("wait"), "正在检测未完成订单，如果存在，请继续完成...");
    EXPECT_EQ(iap.calls.back(), "addObserver:1");
    EXPECT_TRUE(shop->IsCheckingUnDone());

    // Two unfinished: the box's button processes the queue; the later timer does nothing.
    ge::plugin::IAPWrapper::onUnDoneTransactions(iap.object, 2);
    EXPECT_FALSE(shop->IsCheckingUnDone());
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "您有(2笔)未完成订单，请继续完成。");
    EXPECT_EQ(box->style, kMessageBoxOneButton);
    // Calling the recorded result stands for pressing the button. The queue is processed from
    // here, not when the count arrives.
    box->result(0);
    EXPECT_EQ(iap.count("doUnDoneTransactions"), 1);
    // Goes past the 3 second limit. No observer is removed, so the answer has already ended the
    // timed check.
    tick(3.5f);
    tick(0.1f);
    EXPECT_EQ(iap.count("removeObserver"), 0);

    // No answer: 3 seconds later the check ends by itself.
    ge::plugin::IAPWrapper::onRequestProduct(iap.object, 0, nullptr);
    // Earlier steps may have closed wait notes too, so the test looks for a rise over this number.
    const int closes = overlays.count("closeWait");
    // At 2 seconds the check must still run; the next tick brings it to 3.5, past the limit.
    tick(2.0f);
    EXPECT_EQ(iap.count("removeObserver"), 0);
    tick(1.5f);
    tick(0.1f);
    EXPECT_EQ(iap.count("removeObserver"), 1);
    EXPECT_FALSE(shop->IsCheckingUnDone());
    EXPECT_GT(overlays.count("closeWait"), closes);
}

TEST_F(CShopLayerPeerTest, paidPurchaseIsCheckedAndFinishedExactlyOnce) {
    // Two purchases under check at once: the first reply is slow and accepts, the second refuses.
    loadGoldList(true, R"({"routes": {
        "Pay/GetGiftListStoreId/13": {"itemMerge": [{"index": 1, "set": {"giftname": "\u91d1\u5e01\u5305"}}]},
        "Pay/IAPCheck": [{"json": {"errorcode": 0, "errordesc": ""}, "delay": 0.6, "times": 1},
                         {"error": "\u5df2\u4f7f\u7528", "times": 1}]}})");
    // Item 1 is the second gold card, the one the script names 金币包; its product is giftid2.
    ASSERT_NE(card(shop->GetGoldView(), 1), nullptr);
    tapNode(card(shop->GetGoldView(), 1));
    EXPECT_EQ(lastText("wait"), "正在向iTunes store购买[金币包]产品，请耐心等候...");
    ASSERT_EQ(iap.payments.size(), 1u);
    EXPECT_EQ(iap.payments[0].at("productId"), "giftid2");
    EXPECT_EQ(iap.payments[0].at("productName"), "金币包");
    EXPECT_EQ(iap.payments[0].at("appUserID"), "1001");

    // Holds +, / and =, which have a meaning of their own in a form body. Reading it back
    // unchanged shows that the shop encodes it.
    const std::string receipt = "eyJh+Yi/Ij==";
    ge::plugin::IAPWrapper::onPayResult(iap.object, 0, "item1", "T1", receipt.c_str(), "ok");
    // Sent while the first check is open. The first reply is held for 0.6 seconds, so the refusal
    // of T2 can come in before T1 is accepted, and each reply has to act on its own transaction.
    ge::plugin::IAPWrapper::onPayResult(iap.object, 0, "item1", "T2", "UkVD", "ok");
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(requestCount("Pay/IAPCheck"), 2);
    EXPECT_EQ(formValue("Pay/IAPCheck", 0, "transreceipt"), receipt);
    EXPECT_EQ(formValue("Pay/IAPCheck", 0, "giftid"), "item1");
    // rfind with position 0 tests for a prefix: the result is 0 only if the body begins with this
    // text. The receipt behind it is encoded and was compared above.
    EXPECT_EQ(body("Pay/IAPCheck", 0).rfind(std::string("userid=1001&password=") + kDigest + "&giftid=item1&transreceipt=", 0),
              0u);
    EXPECT_EQ(iap.count("finish:T1"), 1);
    // A refused purchase must not be finished, or the store would drop it and it could not be
    // offered again.
    EXPECT_EQ(iap.count("finish:T2"), 0);
    EXPECT_EQ(lastText("box"), "购买成功，请重新登陆大厅或进入游戏房间刷新用户数据。");

    // A failed payment toasts and sends nothing.
    tapNode(card(shop->GetGoldView(), 1));
    // The toast joins the name of the tapped product and the message given here, "cancel".
    ge::plugin::IAPWrapper::onPayResult(iap.object, 2, "item1", "", "", "cancel");
    EXPECT_EQ(lastText("toast"), "购买金币包失败！cancel");
    // A frame in which a wrong request could still start; the count must stay at the two from
    // before.
    getest::runFrame();
    EXPECT_EQ(requestCount("Pay/IAPCheck"), 2);
}

TEST_F(CShopLayerPeerTest, orderRoadPostsTheOrderAndReportsNoRecharge) {
    ASSERT_TRUE(startWeb());
    openShop(false);
    shop->OpenMemberTab();
    ASSERT_TRUE(waitForReplies());
    tapNode(card(shop->GetMemberView(), 1));
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return shop->getChildByTag(kHttpClientLayerTag) != nullptr; }, 2));
    auto* request = dynamic_cast<CHttpClientLayer*>(shop->getChildByTag(kHttpClientLayerTag));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetTipText(), "正在获取充值凭证，请稍后...");
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(body("Pay/SetOrder"), std::string("userid=1001&password=") + kDigest + "&giftid=giftid2&pid=2&quickpay=0");
    // This toast is looked for on the scene, not on the shop.
    auto* toast = dynamic_cast<CToastLayer*>(scene->getChildByTag(kToastLayerTag));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->GetText(), "游戏充值赞不支持ios版本！");
    // Nothing reached the plugin: with the purchase switch off the order goes to the web service
    // instead.
    EXPECT_TRUE(iap.payments.empty());
    EXPECT_EQ(iap.count("requestProducts"), 0);
}

TEST_F(CShopLayerPeerTest, aRefusedReceiptIsOfferedAgainByTheNextListAndWaitsForItsButton) {
    // The built-in plugin over the stand-in store, which sells the web service's gold items.
    clienttest::restoreBuiltinIAP();
    for (const char* id : {"giftid1", "giftid2"}) host::store::StoreConfig::current().addProduct({id, id, id, "6.00"});
    // The store answers through the host's run loop, which frames and ticks of the scene are not
    // relied on to drain.
    const auto storeIdle = [] { host::RunLoop::main().runUntilIdle(); };
    const auto queued = [] { return host::store::PaymentQueue::defaultQueue().transactions().size(); };
    // Counts by exact text over the whole test, so the expected numbers add up: the unfinished box
    // reaches 1, then 2.
    const auto boxes = [this](const std::string& text) {
        int n = 0;
        for (const auto& call : overlays.calls) n += call.kind == "box" && call.text == text;
        return n;
    };
    const std::string unfinished = "您有(1笔)未完成订单，请继续完成。";
    const std::string bought = "购买成功，请重新登陆大厅或进入游戏房间刷新用户数据。";
    const auto showGoldList = [&] {
        shop->OpenGoldTab();
        ASSERT_TRUE(waitForReplies());
        storeIdle();   // the products, then the check of the queue
        storeIdle();
        getest::runFrame();
    };
    // The first receipt check is refused once; every later one is accepted.
    loadGoldList(true, R"({"routes": {"Pay/IAPCheck": [{"error": "\u51ed\u8bc1\u6821\u9a8c\u5931\u8d25", "times": 1},
                                                       {"json": {"errorcode": 0, "errordesc": ""}}]}})");
    storeIdle();
    storeIdle();
    tick(0.1f);   // nothing waits: the check ends by itself 3 s later
    tick(3.5f);
    tick(0.1f);
    EXPECT_FALSE(shop->IsCheckingUnDone());

    // Paid in the store; the web service refuses the receipt, so the purchase stays open.
    ASSERT_NE(card(shop->GetGoldView(), 0), nullptr);
    tapNode(card(shop->GetGoldView(), 0));
    // Lets the store complete the payment and hand over its receipt, which starts the web check
    // awaited next.
    storeIdle();
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(requestCount("Pay/IAPCheck"), 1);
    // The refusal leaves the transaction in the store's queue, and this is what the next check
    // finds.
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(boxes(bought), 0);

    // The gold tab again: its check offers the open purchase in a box.
    showGoldList();
    EXPECT_EQ(boxes(unfinished), 1);
    EXPECT_FALSE(shop->IsCheckingUnDone());

    // A card tapped before the box's button: the count again, and nothing is processed.
    tapNode(card(shop->GetGoldView(), 1));
    storeIdle();
    getest::runFrame();
    EXPECT_EQ(boxes(unfinished), 2);
    // Still the one refused check: showing the box, even twice, sends no receipt.
    EXPECT_EQ(requestCount("Pay/IAPCheck"), 1);
    EXPECT_EQ(boxes(bought), 0);

    // The button: the purchase is checked again, accepted and finished.
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->text, unfinished);
    box->result(0);
    storeIdle();
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestCount("Pay/IAPCheck"), 2);
    // The second check is for giftid1, the purchase left open, and not for the card tapped last.
    EXPECT_EQ(formValue("Pay/IAPCheck", 1, "giftid"), "giftid1");
    EXPECT_EQ(boxes(bought), 1);
    // Accepting the receipt finishes the transaction, which takes it out of the queue.
    EXPECT_EQ(queued(), 0u);
}

TEST_F(CShopLayerPeerTest, resultsAfterTheShopIsGoneAreNotDelivered) {
    loadGoldList(true, R"({"routes": {"Pay/IAPCheck": {"json": {"errorcode": 0, "errordesc": ""}, "delay": 0.5}}})");
    const host::Object* plugin = iap.object;
    // The receipt check starts while the shop still exists; its reply is held for 0.5 seconds, so
    // the shop is gone before it comes.
    ge::plugin::IAPWrapper::onPayResult(plugin, 0, "item0", "T9", "UkVD", "ok");
    shop->removeFromParent();
    shop = nullptr;
    getest::runFrame();
    EXPECT_EQ(iap.count("deleted"), 1);   // the plugin is released with the shop
    // The condition is never true, so this runs for the full second, twice the reply's delay. A
    // reply that still reached the shop's code would show as a finished T9 or a box.
    ge::test::pumpMainThreadUntil([] { return false; }, 1.0);
    EXPECT_EQ(iap.count("finish:T9"), 0);
    EXPECT_EQ(overlays.count("box"), 0);
}

} // namespace
