// The main road's tools: a tap on a node goes through the GL view's touch entry and lands on
// the node's centre, whatever the view's scale; hidden nodes are not tapped; the node search;
// a step that fails its content checks, or a road past its time limit, ends the road naming the step;
// a step's settle seconds, a step that says its screen cannot come, and the groups of steps put
// before or after their anchors.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "2d/node/Scene.h"
#include "base/Clock.h"
#include "client/road/RunRoad.h"
#include "client/ui/OverlayTestSupport.h"
#include "client/ui/WidgetHelpers.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/TestFramebuffer.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

class RunRoadTest : public overlaytest::OverlayFixture {
protected:
    // Frames until the road ends (at most 20 s). Its screenshots are written off the frames in
    // real time while the road counts its frames' time: a frame here lasts a millisecond at
    // least, as a frame of the client lasts its refresh.
    static void runUntilFinished(const int& code) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (code < 0 && std::chrono::steady_clock::now() < end) {
            getest::runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        writePng("road_button.png", 80, 40);
    }
    // A button whose clicks are counted, with its centre at (x, y).
    ge::ui::Button* addButton(ge::Node* parent, float x, float y) {
        ge::ui::Button* button = ge::ui::Button::create("road_button.png");
        button->setPosition(ge::Vec2(x, y));
        button->addClickEventListener([this](ge::Ref*) { ++clicks; });
        parent->addChild(button);
        return button;
    }
    int clicks = 0;
};

TEST_F(RunRoadTest, tapsLandOnTheNodeCentreAtAnyViewScale) {
    struct Case {
        float frameWidth, frameHeight;
    };
    // The design size itself, then a wider frame (scaled, with an offset viewport).
    for (const Case& c : {Case{960, 640}, Case{1136, 640}}) {
        director()->setOpenGLView(getest::FakeGLView::create(c.frameWidth, c.frameHeight));
        director()->getOpenGLView()->setDesignResolutionSize(960, 640, static_cast<int>(ge::ResolutionPolicy::SHOW_ALL));
        clicks = 0;
        ge::Node* holder = ge::Node::create();
        holder->setPosition(ge::Vec2(100, 50));
        scene->addChild(holder);
        ge::ui::Button* target = addButton(holder, 300, 400);
        ge::ui::Button* other = addButton(holder, 500, 100);
        ASSERT_TRUE(RunRoad::TapNode(target)) << c.frameWidth;
        EXPECT_EQ(clicks, 1) << c.frameWidth;
        other->setVisible(false);
        EXPECT_FALSE(RunRoad::TapNode(other)) << "hidden";
        holder->setVisible(false);
        EXPECT_FALSE(RunRoad::TapNode(target)) << "under a hidden parent";
        EXPECT_EQ(clicks, 1);
        holder->removeFromParent();
    }
    EXPECT_FALSE(RunRoad::TapNode(nullptr));
}

TEST_F(RunRoadTest, findNodeSearchesDepthFirstFromTheRoot) {
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    ge::Node* c = ge::Node::create();
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    a->addChild(b);
    scene->addChild(a);
    scene->addChild(c);
    EXPECT_EQ(RunRoad::FindNode(scene, [](ge::Node* n) { return n->getTag() == 2; }), b);
    EXPECT_EQ(RunRoad::FindNode(a, [](ge::Node* n) { return n->getTag() == 1; }), a);
    EXPECT_EQ(RunRoad::FindNode(scene, [](ge::Node* n) { return n->getTag() == 3; }), nullptr);
    EXPECT_EQ(RunRoad::FindNode(nullptr, [](ge::Node*) { return true; }), nullptr);
}

TEST_F(RunRoadTest, aStepFailsNamingItselfWhenItsScreenIsBlankOrAKeyNodeIsHidden) {
    // Frames draw into a framebuffer of the view's size, so the screenshots hold what was drawn.
    gltest::Framebuffer target(960, 640);
    ASSERT_TRUE(target.complete());
    writePng("road_background.png", 400, 300);
    struct Case {
        bool hidden;        // the screen's background
        bool listed;        // the background is one of the step's key nodes
        bool standIn;
        int code;
        const char* says;
    } cases[] = {
        {false, true, false, 0, "run road: finished"},
        {true, true, false, 1, "run road: step 01-screen failed: background is hidden"},
        {true, false, false, 1, "run road: step 01-screen failed: its screenshot is a single colour"},
        {true, true, true, 0, "run road: 01-screen is a stand-in screen"},
    };
    for (const Case& c : cases) {
        ge::ui::Layout* background = AddImageLayout(scene, "road_background.png", 0);
        ASSERT_NE(background, nullptr);
        background->setPosition(ge::Vec2(480, 320));
        background->setVisible(!c.hidden);
        RunRoad::Step step{"01-screen", 1, [] { return true; }, [] { return true; }, {}, c.standIn};
        if (c.listed) step.keyNodes.push_back({"background", [background]() -> ge::Node* { return background; }});
        RunRoad road(dir.path(), {step});
        int code = -1;
        road.SetFinishCallback([&code](int finished) { code = finished; });
        std::string out;
        const std::string err = getest::captureStderr([&] {
            out = getest::captureStdout([&] {
                road.Start();
                runUntilFinished(code);
            });
        });
        EXPECT_EQ(code, c.code) << c.says << "\n" << out << err;
        EXPECT_NE((out + err).find(c.says), std::string::npos) << out << err;
        if (c.code != 0) {
            EXPECT_NE(err.find("error: run road: step 01-screen"), std::string::npos) << err;
        }
        background->removeFromParent();
    }
}

// Steps without a screenshot are named by their number and the named step before them.
TEST_F(RunRoadTest, aFailingStepWithoutAScreenshotIsNamedToo) {
    const auto step = [](const char* name, bool acts, bool hasKey) {
        // A named step is a stand-in here: its screenshot of the empty scene is not checked.
        RunRoad::Step s{name, 1, [] { return true; }, [acts] { return acts; }, {}, *name != 0};
        if (!hasKey) s.keyNodes.push_back({"menu", []() -> ge::Node* { return nullptr; }});
        return s;
    };
    struct Case {
        std::vector<RunRoad::Step> steps;
        const char* says;
    } cases[] = {
        {{step("", true, false)}, "run road: step 1 (before any screenshot) failed: menu is missing"},
        {{step("", true, true), step("", false, true)}, "run road: step 2 (before any screenshot) failed: its action"},
        {{step("", true, true), step("01-a", true, true), step("", true, true), step("", false, true)},
         "run road: step 4 (2 after 01-a) failed: its action could not be done"},
        {{step("01-a", true, true), step("", true, false)}, "run road: step 2 (1 after 01-a) failed: menu is missing"},
    };
    for (Case& c : cases) {
        RunRoad road(dir.path(), std::move(c.steps));
        int code = -1;
        road.SetFinishCallback([&code](int finished) { code = finished; });
        const std::string err = getest::captureStderr([&] {
            getest::captureStdout([&] {
                road.Start();
                runUntilFinished(code);
            });
        });
        EXPECT_EQ(code, 1) << c.says << "\n" << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(RunRoadTest, aStepWhoseScreenCannotComeFailsAtOnceSayingWhy) {
    int polls = 0;
    RunRoad::Step step{"01-never", 1, [] { return false; }, [] { return true; }, {}};
    step.failure = [&polls]() -> std::string { return ++polls < 3 ? "" : "the game gave up"; };
    RunRoad road(dir.path(), {step});
    int code = -1;
    road.SetFinishCallback([&code](int finished) { code = finished; });
    const std::string err = getest::captureStderr([&] {
        road.Start();
        runUntilFinished(code);
    });
    EXPECT_EQ(code, 1) << err;
    EXPECT_EQ(polls, 3);
    EXPECT_NE(err.find("error: run road: step 01-never failed: the game gave up"), std::string::npos) << err;
}

TEST_F(RunRoadTest, groupsGoBeforeOrAfterTheirAnchorAndAnUnknownAnchorRefusesTheRoad) {
    using Place = RunRoad::StepGroup::Place;
    std::vector<std::string> acted;
    auto step = [&acted](const std::string& name) {
        return RunRoad::Step{name, 1, [] { return true; }, [&acted, name] {
                                 acted.push_back(name);
                                 return true;
                             },
                             {}, true};
    };
    struct Case {
        const char* what;
        std::vector<std::pair<Place, std::string>> anchors;  // one group a row, steps g0, g1...
        std::vector<std::string> order;                      // the acts; empty: refused
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"before and after", {{Place::Before, "b"}, {Place::After, "b"}}, {"a", "g0", "b", "g1", "c"}, ""},
        {"at the ends", {{Place::Before, "a"}, {Place::After, "c"}}, {"g0", "a", "b", "c", "g1"}, ""},
        {"on a step a group brought", {{Place::After, "a"}, {Place::After, "g0"}}, {"a", "g0", "g1", "b", "c"}, ""},
        {"an unknown anchor", {{Place::Before, "b"}, {Place::After, "zz"}}, {},
         "run road: refused: the steps of \"group 1\" go after step \"zz\", which the road does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acted.clear();
        RunRoad road(dir.path(), {step("a"), step("b"), step("c")});
        std::vector<RunRoad::StepGroup> groups;
        for (size_t i = 0; i < c.anchors.size(); ++i) {
            groups.push_back({"group " + std::to_string(i), c.anchors[i].first, c.anchors[i].second,
                              {step("g" + std::to_string(i))}});
        }
        road.InsertGroups(std::move(groups));
        int code = -1;
        road.SetFinishCallback([&code](int finished) { code = finished; });
        const std::string err = getest::captureStderr([&] {
            road.Start();
            runUntilFinished(code);
        });
        EXPECT_EQ(acted, c.order) << err;
        EXPECT_EQ(code, c.order.empty() ? 1 : 0) << err;
        if (*c.refusal) {
            EXPECT_NE(err.find(c.refusal), std::string::npos) << err;
        }
    }
}

TEST_F(RunRoadTest, theMainRoadFindsTheAnchorOfEveryGroup) { EXPECT_EQ(RunRoad(dir.path()).GetRefusal(), ""); }

TEST_F(RunRoadTest, aRoadLongerThanItsTimeLimitFailsAtTheStepItReached) {
    // The step's own 30 s wait has not run out: the whole road's limit ends it.
    RunRoad::Step step{"01-slow", 1, [] { return false; }, [] { return true; }, {}, false};
    RunRoad road(dir.path(), {step});
    road.SetTimeLimit(0.2f);
    int code = -1;
    road.SetFinishCallback([&code](int finished) { code = finished; });
    const std::string err = getest::captureStderr([&] {
        road.Start();
        runUntilFinished(code);
    });
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find("error: run road: failed: the road did not end within 0.2 s (at step 01-slow)"), std::string::npos)
        << err;
}

TEST_F(RunRoadTest, aStepWithSettleSecondsActsOnlyAfterThatLongOfReadyFrames) {
    struct Case {
        double notReadyAt;   // seconds after the start when one frame is not ready (< 0: never)
        double leastWait;    // seconds from the start before the act, at least
    };
    for (const Case& c : {Case{-1, 0.3}, Case{0.2, 0.5}}) {
        // On the host's clock, which the road's frames move.
        const double start = ge::clockSeconds();
        const auto since = [start] { return ge::clockSeconds() - start; };
        bool dropped = false;
        double actedAt = -1;
        RunRoad::Step step{"", 1,
                           [&] {
                               if (c.notReadyAt < 0 || dropped || since() < c.notReadyAt) return true;
                               dropped = true;
                               return false;
                           },
                           [&] {
                               actedAt = since();
                               return true;
                           },
                           {}};
        step.settleSeconds = 0.3f;
        RunRoad road(dir.path(), {step});
        int code = -1;
        road.SetFinishCallback([&code](int finished) { code = finished; });
        getest::captureStdout([&] {
            road.Start();
            while (code < 0 && since() < 10) getest::runFrame();
        });
        EXPECT_EQ(code, 0) << c.notReadyAt;
        EXPECT_GE(actedAt, c.leastWait) << c.notReadyAt;
        EXPECT_EQ(dropped, c.notReadyAt >= 0);
    }
}

TEST_F(RunRoadTest, singleColourIsToldFromAnImageWithTwoColours) {
    writePng("flat.png", 8, 8);
    getest::Bytes pixels(8 * 8 * 4, 200);
    pixels[4 * 37] = 10;
    const getest::Bytes png = getest::makeRgbaPng(8, 8, pixels);
    ASSERT_TRUE(ge_test::writeFile(dir / "two.png", std::string(png.begin(), png.end())));
    EXPECT_TRUE(RunRoad::IsSingleColourImage(dir / "flat.png"));
    EXPECT_FALSE(RunRoad::IsSingleColourImage(dir / "two.png"));
    EXPECT_FALSE(RunRoad::IsSingleColourImage(dir / "missing.png"));
}

} // namespace
