// Notice list and notice page against the web-service simulator: the one request and its body,
// rows with their converted texts and previews, the page a row opens (no request), the whole of
// a text longer than 1,023 bytes, the empty list and the reply failures.
#include <gtest/gtest.h>

#include <string>

#include "client/screens/plaza/CNewsDetailLayer.h"
#include "client/screens/plaza/CNewsLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// The list cases load notices through the simulator and follow a row's button to its page, while
// the null-notice case builds a page directly and needs no web service. Simulator and route must
// be set before openNews, because the screen requests its list by itself on a later tick. Request
// counts are read after extra pumping, so that a late second request would be seen.
class CNewsLayerPeerTest : public infotest::InfoScreenFixture {
protected:
    CNewsLayer* openNews() {
        CNewsLayer* news = CNewsLayer::create();
        if (news) scene->addChild(news);
        return news;
    }
    // Unchecked: the list view must be loaded and the row in range. The details button has to stay
    // the first button found in a row.
    static ge::ui::Button* detailsOf(CNewsLayer* news, int row) {
        return firstChild<ge::ui::Button>(news->GetListView()->getItem(row));
    }
};

// 30, 2 and 600 characters of text; the last is 1,800 bytes in UTF-8.
const std::string kLongText = infotest::repeat("公告正文", 150);
// The long text is four characters times 150, 600 in all, at three bytes each. It is spliced in
// here and so has to be defined above.
const std::string kNotices = R"({"itemList": [
    {"classcode": 2, "id": 1, "newsdate": "2026-12-01", "newstitle": "维护通知", "siteid": 1,
     "newsdetail": "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
    {"classcode": 2, "id": 2, "newsdate": "2026-12-02", "newstitle": "新游戏", "siteid": 1, "newsdetail": "短讯"},
    {"classcode": 2, "id": 3, "newsdate": "2026年12月3日", "newstitle": "长公告", "siteid": 1,
     "newsdetail": ")" + kLongText + R"("}]})";

TEST_F(CNewsLayerPeerTest, loadsOnceAndShowsEachNoticeWithAPreviewEndingInDots) {
    startWeb();
    route("Topic/ListNotice", kNotices);
    CNewsLayer* news = openNews();
    ASSERT_NE(news, nullptr);
    // Has to come before any pumping, since the first ticks may already send the request.
    EXPECT_EQ(pendingRequest(news), nullptr) << "the request goes on a later tick";
    // The tip text exists only while the request is pending, so it is read here, before
    // replyHandled.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(news) != nullptr; }, 30));
    EXPECT_EQ(pendingRequest(news)->GetTipText(), "正在加载公告列表，请稍后...");
    ASSERT_TRUE(replyHandled(news));
    EXPECT_EQ(requestBody("Topic/ListNotice"), "top=10&website=1&classcode=2");

    ge::ui::ListView* list = news->GetListView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getContentSize(), ge::Size(960, 400));
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 20);
    EXPECT_EQ(list->getItem(0)->getContentSize(), ge::Size(960, 120));
    // The first notice has 30 characters of text; its preview keeps 20 and adds dots. Title and
    // date appear uncut.
    for (const char* text : {"维护通知", "2026-12-01", "一二三四五六七八九十一二三四五六七八九十..."}) {
        EXPECT_TRUE(shows(list->getItem(0), text)) << text;
    }
    EXPECT_TRUE(shows(list->getItem(1), "短讯...")) << "a short text still ends in dots";
    EXPECT_TRUE(shows(list->getItem(2), "2026年12月3日"));
    // The tag is the row index, not the notice's id: this row holds id 3.
    EXPECT_EQ(detailsOf(news, 2)->getTag(), 2);
    EXPECT_EQ(detailsOf(news, 2)->getPosition(), ge::Vec2(842, 59));
    // The value toastText gives when no toast is up: a successful load stays quiet.
    EXPECT_EQ(toastText(news), "<none>");
    ge::test::pumpMainThreadFor(0.5);
    EXPECT_EQ(requestCount("Topic/ListNotice"), 1) << "loaded once per screen";
}

TEST_F(CNewsLayerPeerTest, aRowsDetailsButtonOpensThatNoticesPageWithoutARequest) {
    startWeb();
    route("Topic/ListNotice", kNotices);
    CNewsLayer* news = openNews();
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(replyHandled(news));
    // Row 2 holds the long text, so this one page shows both that the right notice opens and that
    // its text is not cut to the preview.
    tapNode(detailsOf(news, 2));
    CNewsDetailLayer* page = firstChild<CNewsDetailLayer>(news);
    ASSERT_NE(page, nullptr) << "the page is a child of the list";
    ASSERT_NE(page->GetPage(), nullptr);
    EXPECT_EQ(page->GetPage()->getContentSize(), ge::Size(800, 430));
    EXPECT_TRUE(shows(page, "长公告"));
    EXPECT_TRUE(shows(page, "我爱墨岚游戏中心 2026年12月3日")) << "the date converted, then joined";
    EXPECT_TRUE(shows(page, kLongText)) << "all " << kLongText.size() << " bytes of the text";
    auto* view = firstChild<ge::ui::ListView>(page->GetPage());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), ge::Size(880, 324));
    ASSERT_EQ(view->getItems().size(), 1u);
    EXPECT_GT(view->getItem(0)->getContentSize().height, 324) << "a long text scrolls";
    EXPECT_EQ(view->getItem(0)->getContentSize().width, 880);
    ge::test::pumpMainThreadFor(0.2);
    // Still the one list request: the page is filled from the notice the list already holds.
    EXPECT_EQ(requestCount("Topic/ListNotice"), 1);

    // The back button removes the page from its parent, possibly dropping the last reference; the
    // retain keeps getParent valid until the release below.
    page->retain();
    tapNode(page->GetBackButton());
    tick();
    tick();
    EXPECT_EQ(page->getParent(), nullptr);
    page->release();
    EXPECT_EQ(news->getParent(), scene) << "the list stays";
}

TEST_F(CNewsLayerPeerTest, aNullNoticeLeavesTheFrameOnlyAndASecondNoticeAddsASecondPage) {
    CNewsDetailLayer* page = CNewsDetailLayer::create();
    ASSERT_NE(page, nullptr);
    scene->addChild(page);
    // The labels are noted before the null notice, so the comparison shows that SetNotice(nullptr)
    // adds no text and removes none.
    const std::vector<std::string> frameOnly = labelsUnder(page);
    page->SetNotice(nullptr);
    EXPECT_EQ(page->GetPage(), nullptr);
    EXPECT_EQ(labelsUnder(page), frameOnly);
    ASSERT_NE(page->GetBackButton(), nullptr);

    tagNoticeItem notice;
    ASSERT_TRUE(notice.Parse(R"({"classcode": 2, "id": 1, "newsdate": "d", "newstitle": "t", "siteid": 1,
                                 "newsdetail": "x"})"));
    page->SetNotice(&notice);
    ge::ui::Layout* first = page->GetPage();
    // A second call does not replace the first page: GetPage moves on to the new one while the old
    // stays under the same parent. That is also why first can still be used below. Callers wanting
    // a single page must call SetNotice once.
    page->SetNotice(&notice);
    EXPECT_NE(page->GetPage(), first);
    EXPECT_EQ(page->GetPage()->getParent(), first->getParent());
}

TEST_F(CNewsLayerPeerTest, anEmptyListToastsAndFailuresLeaveTheScreenEmpty) {
    startWeb();
    route("Topic/ListNotice", R"({"itemList": []})");
    CNewsLayer* news = openNews();
    ASSERT_NE(news, nullptr);
    ASSERT_TRUE(replyHandled(news));
    EXPECT_EQ(toastText(news), "未能加载公告列表，请稍后重试！");
    // No items but a view: an empty reply still counts as loaded. The failures below must leave
    // GetListView null, so callers can tell the two apart.
    ASSERT_NE(news->GetListView(), nullptr);
    EXPECT_TRUE(news->GetListView()->getItems().empty());

    // Each failure gets a newly opened screen, so a view left by an earlier load cannot affect the
    // predicate.
    checkReplyFailures(
        "Topic/ListNotice", [&] { return openNews(); },
        [](ge::Node* screen) { return static_cast<CNewsLayer*>(screen)->GetListView() == nullptr; });
}

} // namespace
