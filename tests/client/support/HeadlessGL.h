// A headless Mesa GL context current on the test thread, for client tests that load textures,
// make labels or draw, and the clean-up that must run while it is still current.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/TextureCache.h"

namespace clienttest {

class HeadlessGL {
public:
    // Installs the headless backend and makes a GLES 2 context current; uploads are then
    // checked against the GPU's real limits.
    ::testing::AssertionResult Start() {
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        if (!context) return ::testing::AssertionFailure() << "no headless GL context (Mesa EGL)";
        if (!host::GLContext::setCurrent(context.get()))
            return ::testing::AssertionFailure() << "the headless GL context cannot be made current";
        ge::GLStateCache::invalidateStateCache();
        // Programs a test without a context of its own left in the caches are useless here.
        ge::GLProgramStateCache::destroyInstance();
        ge::GLProgramCache::destroyInstance();
        ge::Configuration::getInstance()->gatherGPUInfo();
        return ::testing::AssertionSuccess();
    }
    // Frames, textures and programs end with GL calls, so they go (with the director) while the
    // context lives; then the context and the backend.
    void Stop() {
        if (context) {
            ge::PoolManager::getInstance()->getCurrentPool()->clear();
            ge::SpriteFrameCache::destroyInstance();
            ge::Director::getInstance()->getTextureCache()->removeAllTextures();
            ge::GLProgramStateCache::destroyInstance();
            ge::GLProgramCache::destroyInstance();
            ge::Director::getInstance()->end();
            ge::Director::getInstance()->mainLoop();
            ge::PoolManager::getInstance()->getCurrentPool()->clear();
            host::GLContext::setCurrent(nullptr);
        }
        context.reset();
        host::Backend::setCurrent(nullptr);
    }
    bool IsRunning() const { return context != nullptr; }

private:
    std::shared_ptr<host::GLContext> context;
};

} // namespace clienttest
