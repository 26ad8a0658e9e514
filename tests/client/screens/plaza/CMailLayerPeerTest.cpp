// Mail dialog and mail page against the web-service simulator: the list request and its body,
// the rows (marks, cut descriptions), an opened mail's page without a request, an unopened one
// reported first and marked only on success, the empty list, failures, and taps inside and
// outside the panel.
#include <gtest/gtest.h>

#include <string>

#include "client/screens/plaza/CMailDetailLayer.h"
#include "client/screens/plaza/CMailLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Six characters of three bytes make 18 bytes, times 100. It must stay above kMails, which is
// built from it: globals in one file are initialised in the order they are defined.
const std::string kLongMail = infotest::repeat("邮件正文内容", 100);   // 1,800 bytes of UTF-8
// The two mails cover both states: row 0 is message 41, unopened, with a 13-character description
// that must be cut to 12; row 1 is message 42, already opened, with a one-character description
// and the long text.
const std::string kMails = R"({"itemList": [
    {"messageid": 41, "title": "欢迎", "description": "一二三四五六七八九十甲乙丙", "text": "你好", "timer": "2026-12-01",
     "readflag": 0},
    {"messageid": 42, "title": "奖励", "description": "短", "text": ")" + kLongMail + R"(",
     "timer": "2026年12月2日", "readflag": 1}]})";

// Most cases start from openWithList, which leaves a dialog on the scene with both rows loaded,
// and then reach into it by row index. Whether a mail is opened shows in two places, the row's
// picture and GetReadMarks, and the cases compare both. Tapping a row's button either opens the
// page at once or first reports the mail to the service, depending on that state.
class CMailLayerPeerTest : public infotest::InfoScreenFixture {
protected:
    CMailLayer* openMail() {
        CMailLayer* mail = CMailLayer::create();
        if (mail) scene->addChild(mail);
        return mail;
    }
    // A dialog with the list of kMails shown.
    CMailLayer* openWithList() {
        // Simulator and route come before the dialog, which sends its list request without being
        // asked.
        startWeb();
        route("User/MessageUserList", kMails);
        CMailLayer* mail = openMail();
        // Failed creation and an unhandled reply both give null, so a single check in the test
        // covers the whole setup.
        if (!mail || !replyHandled(mail)) return nullptr;
        return mail;
    }
    // No checks here: the list view must exist and the index be in range, so call it only after a
    // successful load.
    static ge::Node* row(CMailLayer* mail, int index) { return mail->GetListView()->getItem(index); }
    static ge::ui::Button* detailsOf(CMailLayer* mail, int index) { return firstChild<ge::ui::Button>(row(mail, index)); }
    // The row's mark shows the opened picture.
    bool markedOpen(CMailLayer* mail, int index) {
        ge::Node* flag = row(mail, index)->getChildByName("openflag");
        // The child named openflag must be the very sprite that shows the opened picture. Without
        // the null test, a row with neither would compare null with null and count as opened.
        return flag && flag == findSprite(row(mail, index), "mail/mailflag_open.png");
    }
};

TEST_F(CMailLayerPeerTest, loadsTheUsersMailOnceAndShowsEachRow) {
    CMailLayer* mail = openWithList();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(requestBody("User/MessageUserList"),
              std::string("userid=1001&password=") + infotest::kUserPassword + "&getflag=0&top=10&website=1");
    ASSERT_NE(mail->GetListView(), nullptr);
    ASSERT_EQ(mail->GetListView()->getItems().size(), 2u);
    EXPECT_EQ(row(mail, 0)->getContentSize(), ge::Size(803, 115));
    EXPECT_FALSE(markedOpen(mail, 0));
    EXPECT_NE(findSprite(row(mail, 0), "mail/mailflag_unopen.png"), nullptr);
    EXPECT_TRUE(markedOpen(mail, 1));
    EXPECT_TRUE(shows(row(mail, 0), "欢迎"));
    EXPECT_TRUE(shows(row(mail, 0), "2026-12-01"));
    EXPECT_TRUE(shows(row(mail, 0), "一二三四五六七八九十甲乙...")) << "12 characters and dots";
    EXPECT_TRUE(shows(row(mail, 1), "短...")) << "a short description still ends in dots";
    // The first number is the row index, not the message id (41 and 42); the flag follows
    // readflag.
    EXPECT_EQ(mail->GetReadMarks(), (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
    EXPECT_EQ(detailsOf(mail, 1)->getPosition(), ge::Vec2(682, 56));
    // Time for a repeated request to show up before the count is taken.
    ge::test::pumpMainThreadFor(0.3);
    EXPECT_EQ(requestCount("User/MessageUserList"), 1);
}

TEST_F(CMailLayerPeerTest, anOpenedMailShowsItsPageWithoutARequest) {
    CMailLayer* mail = openWithList();
    ASSERT_NE(mail, nullptr);
    tapNode(detailsOf(mail, 1));
    CMailDetailLayer* page = firstChild<CMailDetailLayer>(mail);
    ASSERT_NE(page, nullptr) << "the page goes on the dialog";
    EXPECT_TRUE(shows(page, "奖励"));
    EXPECT_TRUE(shows(page, "我爱墨岚游戏中心 2026年12月2日"));
    EXPECT_TRUE(shows(page, kLongMail)) << "the whole text, " << kLongMail.size() << " bytes";
    auto* view = firstChild<ge::ui::ListView>(page->GetContentArea());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), ge::Size(748, 185));
    EXPECT_GT(view->getItem(0)->getContentSize().height, 185) << "a long text scrolls";
    // A request sent on a later tick would be missed if the count were read straight after the
    // tap.
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(requestCount("User/SetMessageStatus"), 0);
}

TEST_F(CMailLayerPeerTest, anUnopenedMailIsReportedFirstThenMarkedAndOpenedAndASecondTapAsksNothing) {
    CMailLayer* mail = openWithList();
    ASSERT_NE(mail, nullptr);
    tapNode(detailsOf(mail, 0));
    // No pumping in between: the tap itself must start the request.
    ASSERT_NE(pendingRequest(mail), nullptr);
    EXPECT_EQ(pendingRequest(mail)->GetTipText(), "正在打开邮件，请稍后...");
    EXPECT_EQ(firstChild<CMailDetailLayer>(mail), nullptr) << "no page before the reply";
    // The overlay going away marks the reply as handled. This case sets no route for the status
    // call, so it relies on the fixture answering it with success.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !hasRequestOverlay(mail); }, 60));
    EXPECT_EQ(requestBody("User/SetMessageStatus"),
              std::string("userid=1001&password=") + infotest::kUserPassword + "&openflag=0&messageid=41");
    EXPECT_TRUE(markedOpen(mail, 0));
    EXPECT_TRUE(mail->GetReadMarks()[0].second);
    CMailDetailLayer* page = firstChild<CMailDetailLayer>(mail);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(shows(page, "你好"));

    // Without this, firstChild would find the old page and the next check would pass even if the
    // tap did nothing.
    page->removeFromParent();
    tapNode(detailsOf(mail, 0));
    EXPECT_NE(firstChild<CMailDetailLayer>(mail), nullptr) << "opened at once";
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(requestCount("User/SetMessageStatus"), 1);
}

TEST_F(CMailLayerPeerTest, aRefusedOpeningKeepsTheMailUnopenedAndOpensNoPage) {
    CMailLayer* mail = openWithList();
    ASSERT_NE(mail, nullptr);
    checkReplyFailures(
        "User/SetMessageStatus",
        [&] {
            // Every failure is tried on this same dialog, so the toast of the previous one is
            // removed first, or it could be taken for the new one.
            mail->removeChildByTag(kToastLayerTag);
            // The row can be tapped again because a failure leaves it unopened. Had it been
            // marked, the tap would open the page and send no request.
            tapNode(detailsOf(mail, 0));
            return mail;
        },
        [&](ge::Node*) { return !markedOpen(mail, 0) && !mail->GetReadMarks()[0].second && !firstChild<CMailDetailLayer>(mail); });
}

TEST_F(CMailLayerPeerTest, anEmptyListToastsAndFailedListsShowNone) {
    startWeb();
    route("User/MessageUserList", R"({"itemList": []})");
    CMailLayer* mail = openMail();
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(replyHandled(mail));
    EXPECT_EQ(toastText(mail), "对不起，目前没有您的邮件！");
    // An empty list is a successful reply: the view exists with no items. After a failure there is
    // no view at all, which the predicate below checks.
    ASSERT_NE(mail->GetListView(), nullptr);
    EXPECT_TRUE(mail->GetListView()->getItems().empty());
    checkReplyFailures(
        "User/MessageUserList", [&] { return openMail(); },
        [](ge::Node* screen) { return static_cast<CMailLayer*>(screen)->GetListView() == nullptr; });
}

TEST_F(CMailLayerPeerTest, aTapOnThePanelKeepsTheDialogAndATapOutsideClosesIt) {
    CMailLayer* mail = openWithList();
    ASSERT_NE(mail, nullptr);
    // Closing takes the dialog off the scene, which may hold the last reference; the extra one
    // keeps getParent valid afterwards. Only EXPECT checks follow, so the release at the end is
    // reached even when one fails.
    mail->retain();
    // Followed by as many ticks as the outside tap gets, so a dialog that was wrongly closing
    // would be gone by the check.
    tapNode(mail->GetPanel());
    tick();
    tick();
    EXPECT_EQ(mail->getParent(), scene);
    tap(5, 5);
    tick();
    tick();
    EXPECT_EQ(mail->getParent(), nullptr);
    mail->release();
}

} // namespace
