// Tile, split and fade-tile transitions and the page turn: the grid sizes the window gives, the
// grid actions each kind runs on its proxies, what shows at the start and at the end, the split's
// eased timing and its switch to the incoming scene, and proxies that keep no scene afterwards.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <typeinfo>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionPageTurn3D.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/effects/Grid.h"
#include "2d/effects/NodeGrid.h"
#include "2d/transitions/TransitionPageTurn.h"
#include "2d/transitions/TransitionTiles.h"
#include "base/Ref.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

constexpr std::array<int, 4> kOutgoingRed{255, 0, 0, 255};
constexpr std::array<int, 4> kIncomingBlue{0, 0, 255, 255};

// Keeps a transition past its hand-over (the director lets it go), so its proxies can be
// looked at afterwards.
class Kept {
public:
    explicit Kept(ge::Ref* kept) : ref(kept) {
        if (ref) ref->retain();
    }
    ~Kept() {
        if (ref) ref->release();
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

private:
    ge::Ref* ref;
};

struct WindowCase {
    const char* name;
    float width, height;
    ge::Size tiles;     // turn-off and fade-tile kinds
    ge::Size pageTurn;
};

class TransitionGridSizeTest : public TransitionTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(TransitionGridSizeTest, gridSizesFollowTheWindow) {
    const WindowCase& c = GetParam();
    director()->setOpenGLView(FakeGLView::create(c.width, c.height));
    ASSERT_EQ(director()->getWinSize(), ge::Size(c.width, c.height));
    EXPECT_EQ(ge::transitionTileGridSize(), c.tiles);

    ge::TransitionTurnOffTiles* tiles = ge::TransitionTurnOffTiles::create(1, incoming);
    Kept keepTiles(tiles);
    start(tiles);
    ASSERT_NE(tiles->getProxy()->getGrid(), nullptr);
    EXPECT_EQ(tiles->getProxy()->getGrid()->getGridSize(), c.tiles);
    runToEnd(1);

    ge::TransitionPageTurn* page = ge::TransitionPageTurn::create(1, outgoing, false);
    start(page);
    auto* grid = dynamic_cast<ge::Grid3D*>(page->getOutProxy()->getGrid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getGridSize(), c.pageTurn);
    EXPECT_TRUE(grid->getNeedDepthTestForBlit());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TransitionGridSizeTest,
    ::testing::Values(WindowCase{"Landscape", 960, 640, ge::Size(18, 12), ge::Size(16, 12)},
                      WindowCase{"Portrait", 640, 960, ge::Size(8, 12), ge::Size(12, 16)},
                      WindowCase{"Wide", 1136, 640, ge::Size(21, 12), ge::Size(16, 12)},
                      WindowCase{"Square", 640, 640, ge::Size(12, 12), ge::Size(12, 16)}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

struct TileKindCase {
    const char* name;
    std::function<ge::TransitionScene*(ge::Scene*)> create;
    std::function<ge::NodeGrid*(ge::TransitionScene*)> proxy;
    const std::type_info& action;  // of the proxy's grid action
};

template <class T>
TileKindCase tileKind(const char* name, const std::type_info& action) {
    return TileKindCase{name, [](ge::Scene* s) -> ge::TransitionScene* { return T::create(1, s); },
                        [](ge::TransitionScene* t) { return static_cast<T*>(t)->getProxy(); }, action};
}

class TransitionTileKindTest : public TransitionTest, public ::testing::WithParamInterface<TileKindCase> {};

TEST_P(TransitionTileKindTest, outgoingTilesGoOffOverTheIncomingScene) {
    const TileKindCase& c = GetParam();
    ge::TransitionScene* transition = c.create(incoming);
    ASSERT_NE(transition, nullptr);
    Kept keep(transition);
    EXPECT_FALSE(transition->isInSceneOnTop());
    start(transition);
    ge::NodeGrid* proxy = c.proxy(transition);
    EXPECT_EQ(proxy->getTarget(), outgoing);
    EXPECT_EQ(proxy->getParent(), nullptr) << "the proxy is no child of the transition";
    ASSERT_NE(dynamic_cast<ge::TiledGrid3D*>(proxy->getGrid()), nullptr);
    EXPECT_EQ(proxy->getNumberOfRunningActions(), 1);
    runFrame();
    EXPECT_EQ(pixel(8, 8), kOutgoingRed) << "at the start every outgoing tile is whole";

    // Half way some tiles are gone and show the incoming scene, the others the outgoing one.
    advance(0.5f);
    runFrame();
    int red = 0, blue = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            red += pixel(x, y) == kOutgoingRed;
            blue += pixel(x, y) == kIncomingBlue;
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0);
    runToEnd(0.5f);
    EXPECT_EQ(pixel(8, 8), kIncomingBlue);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(proxy->getTarget(), nullptr);
    EXPECT_FALSE(proxy->getGrid()->isActive()) << "stopped after the effect";
}

// The grid action each kind builds for a grid of its size.
TEST_P(TransitionTileKindTest, buildsItsKindOfTiledAction) {
    const TileKindCase& c = GetParam();
    ge::TransitionScene* transition = c.create(incoming);
    if (auto* fade = dynamic_cast<ge::TransitionFadeTR*>(transition)) {
        ge::ActionInterval* action = fade->actionWithSize(ge::Size(4, 3));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(typeid(*action), c.action);
        EXPECT_EQ(static_cast<ge::GridAction*>(action)->getGridSize(), ge::Size(4, 3));
        EXPECT_FLOAT_EQ(action->getDuration(), 1.0f);
        EXPECT_EQ(fade->easeActionWithAction(action), action);
    } else {
        auto* off = dynamic_cast<ge::TransitionTurnOffTiles*>(transition);
        ASSERT_NE(off, nullptr);
        ge::ActionInterval* action = ge::TurnOffTiles::create(1, ge::Size(2, 2));
        EXPECT_EQ(off->easeActionWithAction(action), action);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionTileKindTest,
    ::testing::Values(tileKind<ge::TransitionTurnOffTiles>("TurnOffTiles", typeid(ge::TurnOffTiles)),
                      tileKind<ge::TransitionFadeTR>("FadeTR", typeid(ge::FadeOutTRTiles)),
                      tileKind<ge::TransitionFadeBL>("FadeBL", typeid(ge::FadeOutBLTiles)),
                      tileKind<ge::TransitionFadeUp>("FadeUp", typeid(ge::FadeOutUpTiles)),
                      tileKind<ge::TransitionFadeDown>("FadeDown", typeid(ge::FadeOutDownTiles))),
    [](const ::testing::TestParamInfo<TileKindCase>& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    bool rows;
};

class TransitionSplitTest : public TransitionTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TransitionSplitTest, splitsEasedOverTheWholeRunAndJoinsOnTheIncomingScene) {
    const bool rows = GetParam().rows;
    ge::TransitionSplitCols* split = rows ? ge::TransitionSplitRows::create(1, incoming)
                                          : ge::TransitionSplitCols::create(1, incoming);
    ASSERT_NE(split, nullptr);
    Kept keep(split);
    ge::ActionInterval* action = split->action();
    ASSERT_EQ(typeid(*action), rows ? typeid(ge::SplitRows) : typeid(ge::SplitCols));
    EXPECT_FLOAT_EQ(action->getDuration(), 0.5f);
    EXPECT_EQ(static_cast<ge::GridAction*>(action)->getGridSize(), rows ? ge::Size(1, 3) : ge::Size(3, 1));
    auto* eased = dynamic_cast<ge::EaseInOut*>(split->easeActionWithAction(action));
    ASSERT_NE(eased, nullptr);
    EXPECT_FLOAT_EQ(eased->getRate(), 3.0f);

    start(split);
    ge::NodeGrid* proxy = split->getProxy();
    EXPECT_EQ(proxy->getTarget(), outgoing);
    advance(0.25f);
    // Eased in and out over the whole second: at a quarter the run is at 0.5 * 0.5^3 = 1/16, an
    // eighth of the way into the split (the split runs over the first half).
    auto* grid = dynamic_cast<ge::TiledGrid3D*>(proxy->getGrid());
    ASSERT_NE(grid, nullptr);
    const ge::TileQuad first = grid->getTile(ge::Vec2(0, 0));
    EXPECT_NEAR(rows ? first.bl.x : first.bl.y, -16 * 0.125f, 1e-4f);

    advance(0.25f - kStep);
    EXPECT_EQ(proxy->getTarget(), outgoing);
    step(2 * kStep);
    EXPECT_EQ(proxy->getTarget(), incoming) << "switched at the midpoint";
    runToEnd(0.5f - kStep);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(proxy->getTarget(), nullptr);
    EXPECT_EQ(pixel(8, 8), kIncomingBlue);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionSplitTest, ::testing::Values(SplitCase{"Cols", false}, SplitCase{"Rows", true}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionTest, splitDrawsOnlyThroughItsProxy) {
    ge::TransitionSplitCols* split = ge::TransitionSplitCols::create(1, incoming);
    start(split);
    runFrame();
    EXPECT_EQ(pixel(8, 8), kOutgoingRed);
    // Without a target the proxy shows nothing, and neither scene is drawn directly.
    split->getProxy()->setTarget(nullptr);
    runFrame();
    EXPECT_EQ(pixel(8, 8)[2], 0);
    EXPECT_EQ(pixel(8, 8)[0], 0);
}

class TransitionPageTurnTest : public TransitionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TransitionPageTurnTest, turnsTheOutgoingPageAwayOrTheIncomingOneIn) {
    const bool backwards = GetParam();
    ge::TransitionPageTurn* page = ge::TransitionPageTurn::create(1, incoming, backwards);
    ASSERT_NE(page, nullptr);
    Kept keep(page);
    EXPECT_EQ(page->isBackwards(), backwards);
    EXPECT_EQ(page->isInSceneOnTop(), backwards);
    ge::ActionInterval* turn = page->actionWithSize(ge::Size(4, 4));
    EXPECT_EQ(dynamic_cast<ge::ReverseTime*>(turn) != nullptr, backwards);
    EXPECT_EQ(dynamic_cast<ge::PageTurn3D*>(turn) != nullptr, !backwards);

    start(page);
    EXPECT_EQ(page->getInProxy()->getTarget(), incoming);
    EXPECT_EQ(page->getOutProxy()->getTarget(), outgoing);
    ge::NodeGrid* turning = backwards ? page->getInProxy() : page->getOutProxy();
    ge::NodeGrid* flat = backwards ? page->getOutProxy() : page->getInProxy();
    ASSERT_NE(turning->getGrid(), nullptr);
    EXPECT_TRUE(turning->isVisible());
    EXPECT_EQ(flat->getGrid(), nullptr);
    if (!backwards) {
        runFrame();
        EXPECT_EQ(pixel(8, 8), kOutgoingRed) << "the outgoing page still lies flat on top";
    }
    runToEnd(1);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(pixel(8, 8), kIncomingBlue);
    EXPECT_EQ(page->getInProxy()->getTarget(), nullptr);
    EXPECT_EQ(page->getOutProxy()->getTarget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Directions, TransitionPageTurnTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Backwards" : "Forwards");
                         });

// A page turn made without create: the direction is stored before the base initialiser asks
// for the draw order.
struct BarePageTurn : ge::TransitionPageTurn {
    BarePageTurn() = default;
};

TEST_F(TransitionTest, pageTurnInitialisesOnlyWithAnIncomingScene) {
    for (bool backwards : {false, true}) {
        auto* page = new BarePageTurn();
        EXPECT_TRUE(page->initWithDuration(2, incoming, backwards));
        EXPECT_EQ(page->isBackwards(), backwards);
        EXPECT_EQ(page->isInSceneOnTop(), backwards);
        page->release();
    }
    EXPECT_EQ(ge::TransitionPageTurn::create(1, nullptr, false), nullptr);
    EXPECT_EQ(ge::TransitionPageTurn::create(1, outgoing, false), nullptr) << "the running scene";
}

} // namespace
