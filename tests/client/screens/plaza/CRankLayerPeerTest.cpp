// Rankings against the web-service simulator: one request per open or tab tap with its body and
// waiting text, the own row and the ranked rows (badges, cut names, values beyond 32 bits), the
// empty list, and every reply failure leaving the page as it was.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "client/screens/plaza/CRankLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "client/ui/SpriteHelpers.h"
#include "2d/sprites/Sprite.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Opens the rankings against the simulated web service and compares its replies with the rows that
// are built. Tab and page 0 are gold, 1 is charm. A test that needs replies starts the service,
// sets its routes, then opens a tab and waits for the reply to be handled before it reads the
// page. Creating the screen asks for nothing; the request follows a tab tap or OpenGoldRank, and
// not in the same call.
class CRankLayerPeerTest : public infotest::InfoScreenFixture {
protected:
    CRankLayer* openRank() {
        CRankLayer* rank = CRankLayer::create();
        if (!rank) return nullptr;
        scene->addChild(rank);
        return rank;
    }
    // Null while the page has no list, so the tests check the result before they use it.
    static ge::ui::ListView* pageList(CRankLayer* rank, int page) {
        return firstChild<ge::ui::ListView>(rank->GetPage(page));
    }
    // The badge of a row (or of the own row on the page itself): its first child layout.
    static ge::ui::Layout* badgeOf(ge::Node* row) { return firstChild<ge::ui::Layout>(row); }
};

// The ranked players of a gold reply; the signed-in user (game id 5005) is the second.
const char* const kGoldItems = R"({"itemList": [
    {"rankid": 1, "faceid": 0, "gold": 5000000000, "gameid": 9, "nickname": "一二三四五六七八九十甲乙丙丁"},
    {"rankid": 2, "faceid": 5, "gold": 800, "gameid": 5005, "nickname": "我自己"},
    {"rankid": 4, "faceid": 23, "gold": 7, "gameid": 11, "nickname": "四号"}]})";

// Own and ranked rows take their face through the face frame: ids past the sheet wrap round.
TEST_F(CRankLayerPeerTest, faceIdsWrapRoundTheSheet) {
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    // An id past the sheet is taken modulo 24: 24 gives 0, 30 gives 6 and 1000 gives 16. A
    // negative id is not wrapped; -1 gives no face instead of face 23.
    const struct {
        int faceID;
        int cell;   // -1: no face
    } cases[] = {{0, 0}, {23, 23}, {24, 0}, {30, 6}, {1000, 1000 % 24}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faceID);
        ge::ui::Layout* frame = rank->CreateFaceFrame(rank, c.faceID);
        ASSERT_NE(frame, nullptr);
        ge::Sprite* face = firstChild<ge::Sprite>(frame);
        // Even without a face the frame itself is made, so a row keeps its layout.
        if (c.cell < 0) {
            EXPECT_EQ(face, nullptr);
            continue;
        }
        ASSERT_NE(face, nullptr);
        ge::Sprite* expected = CreateFaceSprite79(c.cell);
        ASSERT_NE(expected, nullptr);
        // The place of the cut-out in the sheet tells which face is shown, so the origins are
        // compared and not the sprites.
        EXPECT_EQ(face->getTextureRect().origin, expected->getTextureRect().origin);
    }
}

TEST_F(CRankLayerPeerTest, openingTheGoldRankPostsOnceOnTheNextTickAndShowsTheRanking) {
    startWeb();
    route("User/sortgold", kGoldItems);
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(pendingRequest(rank), nullptr) << "nothing is asked before a tab is opened";
    rank->OpenGoldRank();
    EXPECT_EQ(pendingRequest(rank), nullptr) << "the request goes on a later tick";
    // Waits for the request to appear, because its waiting text can be read only while it is
    // pending.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(rank) != nullptr; }, 30));
    CHttpClientLayer* waiting = pendingRequest(rank);
    EXPECT_EQ(waiting->GetTipText(), "正在加载金币榜，请稍后...");
    ASSERT_TRUE(replyHandled(rank));
    EXPECT_EQ(requestBody("User/sortgold"), "top=10");
    EXPECT_EQ(requestCount("User/sortgold"), 1);
    EXPECT_EQ(requestCount("User/sortcharm"), 0);

    EXPECT_EQ(rank->GetTab(0)->getBrightStyle(), ge::ui::Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(rank->GetTab(1)->getBrightStyle(), ge::ui::Widget::BrightStyle::NORMAL);
    EXPECT_TRUE(rank->GetPage(0)->isVisible());
    EXPECT_FALSE(rank->GetPage(1)->isVisible());
    // The rank comes from the reply row whose game id is the user's own, 5005, and that row has
    // rankid 2.
    EXPECT_EQ(rank->GetMyGoldRank(), 2);
    // The own row: the trophy of rank 2, the own name and gold.
    ge::ui::Layout* page = rank->GetPage(0);
    EXPECT_NE(findSprite(badgeOf(page), "rank/trophy2.png"), nullptr);
    EXPECT_TRUE(shows(page, "我自己"));
    // The own row shows the user's own gold of 123456, not the 800 that the reply gives for the
    // same player.
    EXPECT_TRUE(shows(page, "积分：123456"));

    ge::ui::ListView* list = pageList(rank, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ge::ui::ScrollView::Direction::VERTICAL);
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getItem(0)->getContentSize(), ge::Size(895, 99));
    // 14 characters show as 13; a gold beyond 32 bits in full.
    EXPECT_TRUE(shows(list->getItem(0), "一二三四五六七八九十甲乙丙"));
    EXPECT_TRUE(shows(list->getItem(0), "积分：5000000000"));
    EXPECT_NE(findSprite(badgeOf(list->getItem(0)), "rank/trophy1.png"), nullptr);
    // Rank 4 and beyond: the number drawn from the char map.
    std::vector<std::string> badge = labelsUnder(badgeOf(list->getItem(2)));
    // Stops here if the badge holds no label or more than one, so the index below is valid.
    ASSERT_EQ(badge.size(), 1u);
    EXPECT_EQ(badge[0], "4");
    // A successful reply leaves no toast behind.
    EXPECT_EQ(toastText(rank), "<none>");
}

// Ten rows are asked for: a service answering 5,000 builds ten, the rest dropped with a line.
TEST_F(CRankLayerPeerTest, noMoreRowsAreBuiltThanWereAskedFor) {
    // Builds 5000 rows with game ids 101 to 5100 and a comma before each but the first, as the
    // JSON list needs.
    std::string items;
    for (int i = 1; i <= 5000; ++i)
        items += (i > 1 ? "," : "") + std::string(R"({"rankid": )") + std::to_string(i) +
                 R"(, "faceid": 0, "gold": 1, "gameid": )" + std::to_string(100 + i) + R"(, "nickname": "n"})";
    startWeb();
    route("User/sortgold", R"({"itemList": [)" + items + "]}");
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    testing::internal::CaptureStderr();
    rank->OpenGoldRank();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(rank) != nullptr; }, 30));
    // The outcome is stored and asserted only after the capture has ended. A fatal assertion at
    // this point would leave the test with the error stream still captured.
    const bool handled = replyHandled(rank);
    const std::string logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(handled);
    ge::ui::ListView* list = pageList(rank, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems().size(), 10u);
    // The excess is reported with both numbers: 5000 received, 10 kept. The limit matches the
    // "top=10" that the request asks for.
    EXPECT_NE(logged.find("web reply: the list holds 5000 items, past the 10 it may hold; the rest are left out"),
              std::string::npos)
        << logged;
}

TEST_F(CRankLayerPeerTest, everyTabTapReloadsItsListAndShowsOnlyItsPage) {
    startWeb();
    route("User/sortcharm", R"({"itemList": [{"rankid": 3, "faceid": 1, "charm": 99, "gameid": 5005,
                                              "nickname": "我自己"}]})");
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    tapNode(rank->GetTab(1));
    // The page changes with the tap itself, before the reply is there.
    EXPECT_FALSE(rank->GetPage(0)->isVisible());
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return pendingRequest(rank) != nullptr; }, 30));
    EXPECT_EQ(pendingRequest(rank)->GetTipText(), "正在加载魅力榜，请稍后...");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !hasRequestOverlay(rank); }, 60));
    EXPECT_EQ(requestBody("User/sortcharm"), "top=10");
    EXPECT_EQ(rank->GetMyCharmRank(), 3);
    // The two values differ on purpose: 77 is the user's own charm and 99 the reply's value for
    // the same player, so a mix-up of the sources would show.
    EXPECT_TRUE(shows(rank->GetPage(1), "魅力：77")) << "the own charm";
    EXPECT_TRUE(shows(pageList(rank, 1), "魅力：99"));
    EXPECT_NE(findSprite(badgeOf(rank->GetPage(1)), "rank/trophy3.png"), nullptr);

    // The first tap switches over from the charm tab and the second hits the tab already shown.
    // The request count must reach 1 and then 2, so a shown list is not served again without
    // asking.
    for (int tap = 1; tap <= 2; ++tap) {
        tapNode(rank->GetTab(0));
        ASSERT_TRUE(replyHandled(rank)) << "tap " << tap;
        EXPECT_EQ(requestCount("User/sortgold"), tap) << "the tab already shown reloads too";
    }
    EXPECT_TRUE(rank->GetPage(0)->isVisible());
    EXPECT_FALSE(rank->GetPage(1)->isVisible());
    EXPECT_EQ(pageList(rank, 0)->getItems().size(), 2u) << "the simulator's two sample players";
    // The own game id is not found among the sample players, and the rank is then 0, which also
    // picks the trophy picture.
    EXPECT_EQ(rank->GetMyGoldRank(), 0);
    EXPECT_NE(findSprite(badgeOf(rank->GetPage(0)), "rank/trophy0.png"), nullptr) << "not ranked: trophy 0";
}

TEST_F(CRankLayerPeerTest, anEmptyListToastsAndKeepsTheOwnRowWithTrophyZero) {
    startWeb();
    route("User/sortgold", R"({"itemList": []})");
    route("User/sortcharm", R"({"itemList": []})");
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    struct Case { int tab; const char* toast; };
    for (const Case& c : {Case{0, "未能加载金币排行榜，请稍后重试！"}, Case{1, "未能加载魅力排行榜，请稍后重试！"}}) {
        tapNode(rank->GetTab(c.tab));
        ASSERT_TRUE(replyHandled(rank)) << c.tab;
        EXPECT_EQ(toastText(rank), c.toast);
        // An empty reply still creates the list view, just without rows, so its existence and its
        // emptiness are checked apart.
        ASSERT_NE(pageList(rank, c.tab), nullptr);
        EXPECT_TRUE(pageList(rank, c.tab)->getItems().empty());
        EXPECT_NE(findSprite(badgeOf(rank->GetPage(c.tab)), "rank/trophy0.png"), nullptr) << c.tab;
    }
}

TEST_F(CRankLayerPeerTest, aFailedReplyToastsAndLeavesThePageAsItWas) {
    startWeb();
    route("User/sortgold", kGoldItems);
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    rank->OpenGoldRank();
    ASSERT_TRUE(replyHandled(rank));
    // The list of the good reply, kept to recognise it again. A page built anew would hold another
    // list, so the same pointer with its three rows shows that a failure left the page alone.
    ge::ui::ListView* shown = pageList(rank, 0);
    ASSERT_NE(shown, nullptr);
    checkReplyFailures(
        "User/sortgold",
        [&] {
            // The old toast goes before the tap, so one found afterwards belongs to this request.
            rank->removeChildByTag(kToastLayerTag);
            tapNode(rank->GetTab(0));
            return rank;
        },
        [&](ge::Node*) { return pageList(rank, 0) == shown && shown->getItems().size() == 3; });
}

TEST_F(CRankLayerPeerTest, theBackButtonRemovesTheScreenOnALaterTick) {
    CRankLayer* rank = openRank();
    ASSERT_NE(rank, nullptr);
    // Keeps the screen alive after its removal, so that its parent can still be read. The release
    // at the end gives this reference back.
    rank->retain();
    tapNode(rank->GetBackButton());
    tick();
    tick();
    EXPECT_EQ(rank->getParent(), nullptr);
    rank->release();
}

} // namespace
