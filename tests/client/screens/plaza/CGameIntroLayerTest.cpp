// Game rules screen: one card per visible kind in game-list order, laid out centred while the
// cards fit and scrolling when they do not, and a tapped card opening its rules page at once on
// Wi-Fi and after a yes away from it.
#include <gtest/gtest.h>

#include <string>

#include "client/screens/plaza/CGameIntroLayer.h"
#include "client/support/InfoScreenFixture.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScrollView.h"

namespace {

class CGameIntroLayerTest : public infotest::InfoScreenFixture {
protected:
    void SetUp() override {
        InfoScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        addType(1, "棋牌游戏");
    }
    CGameIntroLayer* openRules() {
        CGameIntroLayer* rules = CGameIntroLayer::create();
        if (rules) scene->addChild(rules);
        return rules;
    }
};

struct CardLayout {
    int kinds;
    float offset;   // of the first card from the view's left edge
    float inner;    // the inner container's width: T, never below the view's 835
};

// The game list lives for the process: one kind count per test.
class CGameIntroCardsTest : public CGameIntroLayerTest, public ::testing::WithParamInterface<CardLayout> {};

TEST_P(CGameIntroCardsTest, cardsAreCentredWhileTheyFitAndScrollWhenTheyDoNot) {
    const CardLayout c = GetParam();
    for (int i = 0; i < c.kinds; ++i) {
        ASSERT_TRUE(addKind(static_cast<uint16_t>(10 + i), 1, "游戏" + std::to_string(i), "g" + std::to_string(i)));
    }
    CGameIntroLayer* rules = openRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->GetCards().size(), static_cast<size_t>(c.kinds));
    ge::ui::ScrollView* view = rules->GetScrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), ge::Size(835, 263));
    EXPECT_EQ(view->getInnerContainerSize(), ge::Size(c.inner, 263));
    for (int i = 0; i < c.kinds; ++i) {
        EXPECT_EQ(rules->GetCards()[i]->getPosition(), ge::Vec2(96.5f + c.offset + 214 * i, 131.5f)) << i;
        EXPECT_EQ(rules->GetCards()[i]->getTag(), i);
        EXPECT_EQ(rules->GetCards()[i]->getContentSize(), ge::Size(193, 263));
    }
}

// 3 kinds: T = 621, offset (835 - 621) / 2; 5 kinds: T = 1049, from the left edge.
INSTANTIATE_TEST_SUITE_P(Kinds, CGameIntroCardsTest,
                         ::testing::Values(CardLayout{0, 0, 835}, CardLayout{3, 107, 835}, CardLayout{5, 0, 1049}),
                         [](const ::testing::TestParamInfo<CardLayout>& info) {
                             return std::to_string(info.param.kinds) + "Kinds";
                         });

TEST_F(CGameIntroLayerTest, onlyVisibleKindsGetACardInGameListOrder) {
    ASSERT_TRUE(addKind(7, 1, "七号", "seven"));
    ASSERT_TRUE(addKind(3, 1, "三号", "three", 4 | 1));
    EXPECT_FALSE(addKind(5, 1, "五号", "five", 1)) << "no bit of value 4: not a visible kind";
    std::vector<CGameKindItem*> visible;
    list->GetVisibleKinds(visible);
    CGameIntroLayer* rules = openRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->GetKinds(), visible);
    ASSERT_EQ(rules->GetCards().size(), 2u);
    for (size_t i = 0; i < visible.size(); ++i) {
        EXPECT_TRUE(shows(rules->GetCards()[i], visible[i]->GetKindID() == 7 ? "七号" : "三号")) << i;
    }
}

TEST_F(CGameIntroLayerTest, aCardOpensItsRulesPageAtOnceOnWifiAndAfterAYesAwayFromIt) {
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:1/"));
    ASSERT_TRUE(addKind(12, 1, "十二", "twelve"));
    ASSERT_TRUE(addKind(30, 1, "三十", "thirty"));
    CGameIntroLayer* rules = openRules();
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->GetCards().size(), 2u);
    tapNode(rules->GetCards()[1]);
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), "http://127.0.0.1:1/topic/gamerule/" + std::to_string(rules->GetKinds()[1]->GetKindID()));
    EXPECT_EQ(webPage()->GetMode(), 1);
    EXPECT_EQ(messageBox(rules), nullptr);
    webPage()->removeFromParent();

    host::Environment::current().wifiReachable = false;
    tapNode(rules->GetCards()[0]);
    CPopupLayer* box = messageBox(rules);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), "非wifi网络下浏览会消耗运营商流量，是否继续？");
    EXPECT_EQ(box->GetButtonStyle(), 16);
    tapNode(box->GetButton(1));
    EXPECT_EQ(webPage(), nullptr) << "no leaves the dialog as it was";
    tick();
    tick();
    tapNode(rules->GetCards()[0]);
    tapNode(messageBox(rules)->GetButton(0));
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), "http://127.0.0.1:1/topic/gamerule/" + std::to_string(rules->GetKinds()[0]->GetKindID()));
    rules->OpenGameRule(2);   // no kind there: nothing
    rules->OpenGameRule(-1);
}

} // namespace
