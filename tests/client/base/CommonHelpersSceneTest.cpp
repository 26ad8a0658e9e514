// The scene, resolution and writable-path helpers act on the director and the file utilities.
#include <gtest/gtest.h>

#include "2d/node/Scene.h"
#include "client/base/CommonHelpers.h"
#include "engine/base/DirectorTestSupport.h"
#include "base/FileUtils.h"

namespace {

// Adds nothing to the base, which sets up the director; it only gives the scene tests a suite name
// of their own.
class CommonHelpersSceneTest : public getest::DirectorTestBase {};

TEST_F(CommonHelpersSceneTest, sceneHelpersDriveTheDirectorsSceneStack) {
    SetDesignResolution();   // no view yet: nothing happens
    auto* view = getest::FakeGLView::create(1136, 640);
    getest::director()->setOpenGLView(view);
    SetDesignResolution();
    // The design size stays 960 x 640 although the view is 1136 wide.
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(view->getResolutionPolicy(), 0);

    ge::Scene* a = ge::Scene::create();
    RunWithScene(a);
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(GetRunningScene(), a);
    ge::Scene* b = ge::Scene::create();
    PushScene(b);
    // The new scene is looked for only after a frame has run, since the director changes scenes
    // between frames.
    getest::runFrame();
    EXPECT_EQ(GetRunningScene(), b);
    // The first scene stayed on the stack beneath the second, so popping brings back the same
    // object.
    PopScene();
    getest::runFrame();
    EXPECT_EQ(GetRunningScene(), a);
}

TEST(CommonHelpersFiles, writablePathIsTheFileUtilitiesOne) {
    EXPECT_EQ(GetWritablePath(), ge::FileUtils::getInstance()->getWritablePath());
    EXPECT_FALSE(GetWritablePath().empty());
}

} // namespace
