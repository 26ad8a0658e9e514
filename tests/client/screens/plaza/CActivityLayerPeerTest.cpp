// Activity list and activity page against the web-service simulator: the request body, the row
// texts, the page with its converted times, and the link line: at once on Wi-Fi, after a yes
// away from it, never for an empty target or one that is not a web address.
#include <gtest/gtest.h>

#include <string>

#include "client/screens/plaza/CActivityDetailLayer.h"
#include "client/screens/plaza/CActivityLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Each case works on the fixture's scene. openActivities drives the list screen, which sends its
// request by itself and so needs the simulator started and routed beforehand. pageOf skips the
// list and builds a detail page from a parsed item, so the link cases need no web service. answer
// then plays the user's reply to the traffic question the link line raises away from Wi-Fi.
class CActivityLayerPeerTest : public infotest::InfoScreenFixture {
protected:
    // Returns null when creation fails, so callers check before use. Every call adds a further
    // list screen to the scene, which is what checkReplyFailures needs from its opener.
    CActivityLayer* openActivities() {
        CActivityLayer* list = CActivityLayer::create();
        if (list) scene->addChild(list);
        return list;
    }
    // The page of an activity on the running scene, as a row's details button opens it.
    CActivityDetailLayer* pageOf(const std::string& target) {
        // The item dies when pageOf returns, while the tests tap the link and read GetTarget
        // afterwards. SetActivity must therefore leave the page independent of the pointer it is
        // given.
        tagActivityItem item;
        // The target is spliced into the JSON unescaped, so a target with a quote or a backslash
        // would break the parse.
        const std::string json = R"({"unid": 1, "name": "n", "starttime": "s", "endtime": "e", "imageurl": "",
                                     "target": ")" + target + R"(", "kindid": 0, "serverid": 0, "discription": "d"})";
        // EXPECT, because a fatal ASSERT does not compile in a function that returns a value. A
        // failed parse is recorded and the page is still built.
        EXPECT_TRUE(item.Parse(json.c_str()));
        CActivityDetailLayer* page = CActivityDetailLayer::create();
        if (!page) return nullptr;
        scene->addChild(page);
        page->SetActivity(&item);
        return page;
    }
    // A tap on a message-box button, then the frames that close the box.
    void answer(CPopupLayer* box, int buttonTag) {
        // A failed ASSERT leaves only this helper, not the calling test, so callers check the
        // outcome themselves.
        ASSERT_NE(box, nullptr);
        tapNode(box->GetButton(buttonTag));
        tick();
        tick();
    }
};

TEST_F(CActivityLayerPeerTest, listsTheActivitiesAndADetailsButtonOpensThatActivity) {
    startWeb();
    route("Topic/ListActivity", R"({"itemList": [
        {"unid": 1, "name": "周末赛", "starttime": "2026-12-19", "endtime": "2026-12-20", "imageurl": "",
         "target": "http://127.0.0.1:1/a1", "kindid": 1, "serverid": 1, "discription": "赢取金币"},
        {"unid": 2, "name": "新手礼包", "starttime": "十二月一日", "endtime": "十二月三十一日", "imageurl": "",
         "target": "https://example.invalid/a2", "kindid": 0, "serverid": 0,
         "discription": "新手玩家登录即可领取丰厚礼包一份每天一次连续七天"}]})");
    CActivityLayer* list = openActivities();
    ASSERT_NE(list, nullptr);
    // The tip text can be read only while the request is pending, so this wait comes before
    // replyHandled.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(list) != nullptr; }, 30));
    EXPECT_EQ(pendingRequest(list)->GetTipText(), "正在加载活动列表，请稍后...");
    ASSERT_TRUE(replyHandled(list));
    EXPECT_EQ(requestBody("Topic/ListActivity"), "top=10&website=1");
    ASSERT_NE(list->GetListView(), nullptr);
    ASSERT_EQ(list->GetListView()->getItems().size(), 2u);
    // Row 1 rather than row 0: its times are Chinese text, which shows the conversion, and its
    // target differs from row 0's, so a button opening the wrong activity is noticed.
    ge::Node* row = list->GetListView()->getItem(1);
    EXPECT_TRUE(shows(row, "新手礼包"));
    EXPECT_TRUE(shows(row, "开始时间：十二月一日")) << "the reply's time converted, then joined";
    // The description has 24 characters; the row keeps the first 20 and adds dots, dropping the
    // last four.
    EXPECT_TRUE(shows(row, "新手玩家登录即可领取丰厚礼包一份每天一次..."));

    tapNode(firstChild<ge::ui::Button>(row));
    CActivityDetailLayer* page = firstChild<CActivityDetailLayer>(list);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTarget(), "https://example.invalid/a2");
    EXPECT_TRUE(shows(page, "新手礼包"));
    EXPECT_TRUE(shows(page, "十二月一日")) << "start time, converted";
    EXPECT_TRUE(shows(page, "十二月三十一日")) << "end time, converted";
    EXPECT_TRUE(shows(page, "前往活动页面（建议wifi下浏览）"));
    EXPECT_EQ(page->GetPage()->getContentSize(), ge::Size(880, 430));
    EXPECT_EQ(page->GetLinkLine()->getContentSize(), ge::Size(880, 27));
    EXPECT_EQ(requestCount("Topic/ListActivity"), 1);
}

TEST_F(CActivityLayerPeerTest, theLinkOpensAtOnceOnWifiAndAfterAYesAwayFromIt) {
    const std::string target = "http://127.0.0.1:1/activity/7";
    CActivityDetailLayer* page = pageOf(target);
    ASSERT_NE(page, nullptr);
    // Nothing has changed wifiReachable yet, so this tap relies on the fixture starting with Wi-Fi
    // on.
    tapNode(page->GetLinkLine());
    ASSERT_NE(webPage(), nullptr) << "on Wi-Fi: no question";
    EXPECT_EQ(messageBox(page), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), target);
    EXPECT_EQ(webPage()->GetMode(), 1);
    // Removed so that the null checks on webPage below speak of the next tap and not of this page.
    webPage()->removeFromParent();

    // The same page is tapped again after the switch, so reachability has to be looked up at the
    // tap and not kept from when the page was built.
    host::Environment::current().wifiReachable = false;
    tapNode(page->GetLinkLine());
    EXPECT_EQ(webPage(), nullptr);
    ASSERT_NE(messageBox(page), nullptr);
    EXPECT_EQ(messageBox(page)->GetMessage(), "非wifi网络下浏览会消耗运营商流量，是否继续？");
    EXPECT_EQ(messageBox(page)->GetButtonStyle(), 16);
    // In this box tag 1 is no and tag 0 is yes.
    answer(messageBox(page), 1);
    EXPECT_EQ(webPage(), nullptr) << "no: nothing opens";
    EXPECT_EQ(messageBox(page), nullptr) << "the box closed itself";

    // The earlier no is not remembered: this tap has to raise a new box, or answer fails on null.
    tapNode(page->GetLinkLine());
    answer(messageBox(page), 0);
    ASSERT_NE(webPage(), nullptr) << "yes opens the page";
    EXPECT_EQ(webPage()->GetUrl(), target);
}

TEST_F(CActivityLayerPeerTest, anEmptyTargetOrOneThatIsNoWebAddressOpensNothing) {
    // Off Wi-Fi the question comes first even for a bad target, and answer requires the box to be
    // there. The target is thus refused only after the yes.
    host::Environment::current().wifiReachable = false;
    // The list covers an empty target, foreign schemes, an address with no scheme, and httpx,
    // which a test for the bare prefix "http" would let through.
    for (const char* target : {"", "javascript:alert(1)", "file:///etc/passwd", "tel:10086", "127.0.0.1/a",
                               "httpx://127.0.0.1/a"}) {
        CActivityDetailLayer* page = pageOf(target);
        ASSERT_NE(page, nullptr);
        tapNode(page->GetLinkLine());
        answer(messageBox(page), 0);
        EXPECT_EQ(webPage(), nullptr) << "'" << target << "', even after yes";
        // Called directly, without tap or question, to show that the refusal belongs to OpenTarget
        // itself and not just to the tap path.
        page->OpenTarget();
        EXPECT_EQ(webPage(), nullptr) << target;
        page->removeFromParent();
    }
    // Wi-Fi is still off, yet OpenTarget opens the page without a box: asking is the job of the
    // tap, not of this method. It also shows that the null results above come from the targets.
    CActivityDetailLayer* upper = pageOf("HTTPS://127.0.0.1:1/a");
    ASSERT_NE(upper, nullptr);
    upper->OpenTarget();
    EXPECT_NE(webPage(), nullptr) << "the scheme in any case";
}

TEST_F(CActivityLayerPeerTest, aNullActivityLeavesTheFrameOnly) {
    CActivityDetailLayer* page = CActivityDetailLayer::create();
    ASSERT_NE(page, nullptr);
    scene->addChild(page);
    // With no activity neither the page nor the link line is built, so both getters may return
    // null. The back button must still exist, or the user could not leave.
    page->SetActivity(nullptr);
    EXPECT_EQ(page->GetPage(), nullptr);
    EXPECT_EQ(page->GetLinkLine(), nullptr);
    EXPECT_TRUE(page->GetTarget().empty());
    EXPECT_NE(page->GetBackButton(), nullptr);
}

TEST_F(CActivityLayerPeerTest, anEmptyListToastsAndFailuresLeaveTheScreenEmpty) {
    startWeb();
    route("Topic/ListActivity", R"({"itemList": []})");
    CActivityLayer* list = openActivities();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(replyHandled(list));
    EXPECT_EQ(toastText(list), "未能加载活动列表，请稍后重试！");
    // The opener supplies a new screen for a failing reply and the predicate judges what is left.
    // The cast holds because the opener returns nothing but a CActivityLayer.
    checkReplyFailures(
        "Topic/ListActivity", [&] { return openActivities(); },
        [](ge::Node* screen) { return static_cast<CActivityLayer*>(screen)->GetListView() == nullptr; });
}

} // namespace
