// The room's quick recharge against the web-service simulator of tools/sim and a fake purchase
// plugin: the request of each road, the offer after the unfinished-order check (in-app) or at
// once (order), the purchase and its receipt check, web failures that stop the flow, and a shop
// opened over the room that leaves the room's purchase results with the room when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/screens/plaza/CShopLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/support/FakeIAPPlugin.h"
#include "client/support/RoomScreenFixture.h"
#include "client/support/WebPeer.h"
#include "client/ui/CHttpClientLayer.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/IAPWrapper.h"
#include "ui/UIButton.h"

namespace {

// Expected again as the password in the bodies of the order and of the receipt check.
const char* const kQuickPayDigest = "0123456789abcdef0123456789abcdef";
const char* const kQuickPayOffer = "金币快冲 6元 = 60000金币";   // the simulator's package: 6 yuan, 60000 coins

// The flag given to openRoom picks the road. The fake plugin only logs what the room asks of it,
// so the tests play the store by calling the callbacks of IAPWrapper. Boxes are recorded instead
// of shown, and calling the result of a record stands for pressing a button: 0 agrees, 1 cancels.
class CRoomLayerQuickPayPeerTest : public roomscreentest::RoomScreenFixture {
protected:
    void SetUp() override {
        RoomScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The fake is registered before a room is opened, so the room and the shop find it instead
        // of the built-in plugin.
        clienttest::registerFakeIAP(&iap);
        plazatest::copyField(data->GetOwnUser().passwordDigest, sizeof data->GetOwnUser().passwordDigest, kQuickPayDigest);
    }
    void TearDown() override {
        // The room holds the plugin, so it leaves and a frame runs before the built-in one is put
        // back.
        if (room) room->removeFromParent();
        room = nullptr;
        getest::runFrame();
        web.Stop();
        clienttest::restoreBuiltinIAP();
        RoomScreenFixture::TearDown();
    }
    // The room on the road chosen, with the simulator answering from the script.
    void openRoom(bool iapOn, const std::string& script = "{}") {
        ASSERT_TRUE(web.Start(script));
        // The setting lives in a singleton and outlasts a test, so it is set on each opening,
        // before the room is shown.
        CAppSettings::GetInstance()->SetIAPEnabled(iapOn);
        ASSERT_NE(showRoom(), nullptr);
    }
    // Frames until the node has a request overlay and then none.
    bool waitForReplies(ge::Node* node) {
        // Having no overlay also describes the moment before the request starts, so two frames
        // pass before the wait begins.
        getest::runFrame();
        getest::runFrame();
        return ge::test::pumpMainThreadUntil([&] { return !node->getChildByTag(kHttpClientLayerTag); }, 15);
    }
    void tapQuickPay() {
        tapNode(room->GetButton(CRoomLayer::BTN_QUICKPAY));
        // The overlay and its tip are read right after the tap, because they are gone once the
        // reply is in.
        auto* request = dynamic_cast<CHttpClientLayer*>(room->getChildByTag(kHttpClientLayerTag));
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->GetTipText(), "正在获取快充商品，请稍后...");
        ASSERT_TRUE(waitForReplies(room));
    }
    // The in-app road up to the products request.
    void quickPayInApp(const std::string& script = "{}") {
        openRoom(true, script);
        if (HasFatalFailure()) return;
        tapQuickPay();
    }
    // Texts of the recorded calls of one kind, in the order they were made, so a test can check a
    // sequence as well as the last one.
    std::vector<std::string> texts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& c : overlays.calls) {
            if (c.kind == kind) out.push_back(c.text);
        }
        return out;
    }

    clienttest::FakeIAPLog iap;
    webtest::WebPeer web;
};

TEST_F(CRoomLayerQuickPayPeerTest, inAppRoadOffersThePackageOnlyAfterTheCheckAndBuysIt) {
    quickPayInApp();
    // The offer is asked for with giftid -1. The id of the package, 1, is only known from the
    // reply and appears in the later requests.
    EXPECT_EQ(web.Body("Pay/IAPQuickPay"), "giftid=-1&pid=1");
    EXPECT_EQ(web.RequestCount("Pay/QuickPay"), 0);
    ASSERT_EQ(iap.count("requestProducts"), 1);
    EXPECT_EQ(iap.productIds, "1");
    EXPECT_EQ(overlays.count("box"), 0) << "no offer before the unfinished-order check";

    // The test answers for the store. Result 0 lets the flow go on to the check for unfinished
    // orders, which shows the second waiting text.
    ge::plugin::IAPWrapper::onRequestProduct(iap.object, 0, nullptr);
    EXPECT_EQ(texts("wait"), (std::vector<std::string>{"正在连接iTunes store验证产品信息，请稍后...",
                                                       "正在检测未完成订单，如果存在，请继续完成..."}));
    EXPECT_TRUE(room->IsCheckingUnDone());
    tick();   // the frame that starts the timer
    // The check lasts 3 s: nothing is offered after 2.9 s, and the offer is there after 3.1 s.
    // When the time runs out the observer is removed too.
    tick(2.9f);
    EXPECT_EQ(overlays.count("box"), 0);
    tick(0.2f);
    EXPECT_EQ(iap.count("removeObserver"), 1);
    EXPECT_FALSE(room->IsCheckingUnDone());
    const roomtest::OverlayCall* offer = overlays.last("box");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text, kQuickPayOffer);
    EXPECT_EQ(offer->style, kMessageBoxTwoButtons);
    EXPECT_EQ(offer->node, room);

    offer->result(1);
    EXPECT_TRUE(iap.payments.empty()) << "cancel buys nothing";
    // The recorded box can be answered a second time, so the same offer is first cancelled and
    // then accepted.
    overlays.last("box")->result(0);
    EXPECT_EQ(overlays.last("wait")->text, "正在向iTunes store购买[6万金币]产品，请耐心等候...");
    ASSERT_EQ(iap.payments.size(), 1u);
    // The product id is the one requested above, and appUserID is the own user's id, by which the
    // purchase names its buyer.
    EXPECT_EQ(iap.payments[0], (ge::plugin::TProductInfo{{"productId", "1"}, {"productName", "6万金币"}, {"appUserID", "1001"}}));
    // The in-app road buys from the store directly and asks the web service for no order.
    EXPECT_EQ(web.RequestCount("Pay/SetOrder"), 0);
}

TEST_F(CRoomLayerQuickPayPeerTest, unfinishedOrdersAreCompletedInsteadOfTheOffer) {
    quickPayInApp();
    ge::plugin::IAPWrapper::onRequestProduct(iap.object, 0, nullptr);
    // Two open orders are reported before the 3 s of the check are over, which has to keep the
    // offer from coming up.
    ge::plugin::IAPWrapper::onUnDoneTransactions(iap.object, 2);
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "您有(2笔)未完成订单，请继续完成。");
    EXPECT_EQ(box->style, kMessageBoxOneButton);
    box->result(0);
    EXPECT_EQ(iap.count("doUnDoneTransactions"), 1);
    tick();
    // 3.5 s is past the end of the check, so an offer still waiting on the timer would have shown
    // up by now. The single box is the one about the unfinished orders.
    tick(3.5f);
    EXPECT_EQ(overlays.count("box"), 1) << "the package is not offered";
    // The observer stays, unlike in the case where the check ran out with nothing found.
    EXPECT_EQ(iap.count("removeObserver"), 0);
}

TEST_F(CRoomLayerQuickPayPeerTest, orderRoadAsksAtOnceAndEndsInNoRecharge) {
    openRoom(false);
    tapQuickPay();
    EXPECT_EQ(web.Body("Pay/QuickPay"), "giftid=-1&pid=1");
    EXPECT_EQ(web.RequestCount("Pay/IAPQuickPay"), 0);
    const roomtest::OverlayCall* offer = overlays.last("box");
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->text, kQuickPayOffer);
    EXPECT_EQ(offer->style, kMessageBoxTwoButtons);
    // Cancelling is tried first, and a frame runs, so that a request started by mistake would show
    // its overlay.
    offer->result(1);
    getest::runFrame();
    EXPECT_EQ(room->getChildByTag(kHttpClientLayerTag), nullptr) << "cancel orders nothing";

    overlays.last("box")->result(0);
    auto* request = dynamic_cast<CHttpClientLayer*>(room->getChildByTag(kHttpClientLayerTag));
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetTipText(), "正在获取充值凭证，请稍后...");
    ASSERT_TRUE(waitForReplies(room));
    // The gift id now comes from the offer, where the first request had -1.
    EXPECT_EQ(web.Body("Pay/SetOrder"), std::string("userid=1001&password=") + kQuickPayDigest + "&giftid=1&pid=1&quickpay=1");
    // This toast lies on the scene and not on the room. The failure cases below check for an empty
    // scene toast to show that the flow ended before this step.
    EXPECT_EQ(toastOn(scene), "游戏充值赞不支持ios版本！");
    EXPECT_TRUE(iap.payments.empty());
    EXPECT_EQ(iap.count("requestProducts"), 0);
}

// An offer is read whole and shown only when it costs and gives something: -6 yuan for
// 3,000,000,000 gold (-1294967296 once cut to 32 bits) is not offered, said in the log.
TEST_F(CRoomLayerQuickPayPeerTest, anOfferThatIsNotPositiveIsNotOffered) {
    openRoom(false, R"({"routes": {"Pay/QuickPay": {"json": {"errorcode": 0, "errordesc": "", "giftid": "9",
        "giftmoney": -6, "gifttype": 1, "moneyorder": 1, "giftname": "x", "amount": 3000000000}}}})");
    // The capture starts after the room is open, so it holds only what the quick recharge logs. A
    // failed assertion in tapQuickPay returns from that helper alone, so the capture is still
    // ended on the line after it.
    testing::internal::CaptureStderr();
    tapQuickPay();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(overlays.last("box"), nullptr) << "no offer to confirm";
    EXPECT_NE(logged.find("the quick recharge offer of -6 yuan for 3000000000 gold is not offered"), std::string::npos)
        << logged;
}

TEST_F(CRoomLayerQuickPayPeerTest, webFailuresStopTheFlowAtTheirStep) {
    // The first two cases fail at the offer, one by an error from the service and one by a reply
    // that is no JSON. The third gets its offer and fails at the order.
    const struct {
        bool iapOn;
        const char* script;
        const char* toast;
    } cases[] = {
        {true, R"({"routes": {"Pay/IAPQuickPay": {"error": "\u6682\u65e0\u5feb\u5145"}}})", "暂无快充"},
        {false, R"({"routes": {"Pay/QuickPay": {"text": "not json"}}})", "数据解析错误，请稍后重试！"},
        {false, R"({"routes": {"Pay/SetOrder": {"error": "\u4e0b\u5355\u5931\u8d25"}}})", "下单失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        openRoom(c.iapOn, c.script);
        tapQuickPay();
        // Only the third case records a box. Clearing the calls at the end of each round matters
        // here, as an older box would be taken for the offer of this case.
        if (const roomtest::OverlayCall* offer = overlays.last("box")) {
            offer->result(0);
            ASSERT_TRUE(waitForReplies(room));
        }
        EXPECT_EQ(toastOn(room), c.toast);
        EXPECT_EQ(iap.count("requestProducts"), 0);
        EXPECT_EQ(toastOn(scene), "") << "no pay call";
        EXPECT_TRUE(iap.payments.empty());
        room->removeFromParent();
        room = nullptr;
        getest::runFrame();
        overlays.calls.clear();
    }
}

TEST_F(CRoomLayerQuickPayPeerTest, aShopOpenedOverTheRoomLeavesTheRoomItsPurchaseResults) {
    // The replies of the list are used in turn: the first, limited to one time, refuses the
    // receipt and the second accepts.
    quickPayInApp(R"({"routes": {"Pay/IAPCheck": [{"error": "\u6536\u636e\u65e0\u6548", "times": 1},
                                                  {"json": {"errorcode": 0, "errordesc": ""}}]}})");
    CShopLayer* shop = CShopLayer::create();
    ASSERT_NE(shop, nullptr);
    scene->addChild(shop);
    // The room and the shop each hold the plugin. When the shop goes, one hold is left, so the
    // plugin must not be deleted and purchase results must still reach the room.
    EXPECT_EQ(data->GetIAPHoldCount(), 2u);
    shop->removeFromParent();
    getest::runFrame();
    EXPECT_EQ(iap.count("deleted"), 0) << "the room still holds the plugin";

    // A refused receipt finishes nothing; an accepted one finishes exactly its transaction.
    const std::string receipt = "eyJh+Yi/Ij==";
    ge::plugin::IAPWrapper::onPayResult(iap.object, 0, "1", "T1", receipt.c_str(), "ok");
    ASSERT_TRUE(waitForReplies(room));
    EXPECT_EQ(toastOn(room), "收据无效");
    ge::plugin::IAPWrapper::onPayResult(iap.object, 0, "1", "T2", "UkVD", "ok");
    ASSERT_TRUE(waitForReplies(room));
    ASSERT_EQ(web.RequestCount("Pay/IAPCheck"), 2);
    // The receipt contains +, / and =, which have a meaning of their own in a form body. It only
    // comes back unchanged if it was escaped, as a bare + would be read as a space.
    EXPECT_EQ(web.FormValue("Pay/IAPCheck", 0, "transreceipt"), receipt);
    EXPECT_EQ(web.Body("Pay/IAPCheck", 1), std::string("userid=1001&password=") + kQuickPayDigest + "&giftid=1&transreceipt=UkVD");
    // T1 stays unfinished because its receipt was refused.
    EXPECT_EQ(iap.count("finish:T1"), 0);
    EXPECT_EQ(iap.count("finish:T2"), 1);
    EXPECT_EQ(overlays.last("box")->text, "购买成功，请重新登陆大厅或进入游戏房间刷新用户数据。");
}

} // namespace
