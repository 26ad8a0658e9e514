// The GL fixture of the studio tests: the engine's headless context, the running actions, the
// sprite-frame and texture caches emptied after each test, and a temporary folder for node files.
#pragma once

#include "2d/actions/ActionManager.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

class StudioTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
    }
    void TearDown() override {
        // Actions run on trees that never entered a scene hold their nodes until removed.
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // Writes bytes as a file of the temporary folder and gives its full path.
    std::string put(const std::string& name, const std::string& bytes) {
        std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, bytes)) << path;
        return path;
    }

    ge_test::TempDir dir;
};
