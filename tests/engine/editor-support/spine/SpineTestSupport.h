// Fixture of the skeleton node and kit tests: the clipping tests' GL target (16x16, its pixels
// the director's points, whole-frame drawing and pixel checks), atlas pages and skeleton JSON
// written to a temporary folder, and the kit's allocations counted.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "2d/effects/DrawPrimitives.h"
#include "2d/node/Node.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/ui/StencilTargetSupport.h"
#include "math/Mat4.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "spine/SkeletonRenderer.h"
#include "spine/spine-ge.h"

namespace spinetest {

using getest::Pixel;

struct DataDeleter {
    void operator()(spSkeletonData* data) const { spSkeletonData_dispose(data); }
};
struct SkeletonDeleter {
    void operator()(spSkeleton* skeleton) const { spSkeleton_dispose(skeleton); }
};
struct AtlasDeleter {
    void operator()(spAtlas* atlas) const { spAtlas_dispose(atlas); }
};
using DataPtr = std::unique_ptr<spSkeletonData, DataDeleter>;
using SkeletonPtr = std::unique_ptr<spSkeleton, SkeletonDeleter>;
using AtlasPtr = std::unique_ptr<spAtlas, AtlasDeleter>;

// Counts what goes through the kit's allocation routines while installed, and keeps the
// addresses freed since (until they are handed out again).
struct AllocationCounter {
    static int& allocations() {
        static int count = 0;
        return count;
    }
    static std::set<void*>& freed() {
        static std::set<void*> addresses;
        return addresses;
    }
    static void* alloc(size_t size, const char*, int) {
        ++allocations();
        void* memory = std::malloc(size);
        freed().erase(memory);
        return memory;
    }
    static void release(void* memory) {
        freed().insert(memory);
        std::free(memory);
    }
    AllocationCounter() {
        allocations() = 0;
        freed().clear();
        spSetAllocationFunctions(alloc, release);
    }
    ~AllocationCounter() { spSetAllocationFunctions(nullptr, nullptr); }
};

// One 8x8 white page with a region "white" over all of it, and one 8x8 blue page "blue.png"
// with a region "blue".
inline const char* kTwoPageAtlas =
    "\nwhite.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "white\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n"
    "\nblue.png\nsize: 8,8\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
    "blue\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";

// A 4x4 white square on bone "arm" (setup at 4, 8). "walk" moves the arm from x + 0 to x + 8
// over 1 s and fires "step" at 0.5 (defined with int 7, float 0.25 and string "left"; the key
// gives the string "right"); "idle" keeps it still for 1 s.
inline const char* kAnimated = R"({
    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 4, "y": 8}],
    "slots": [{"name": "s", "bone": "arm", "attachment": "white"}],
    "skins": {"default": {"s": {"white": {"width": 4, "height": 4}}}},
    "events": {"step": {"int": 7, "float": 0.25, "string": "left"}},
    "animations": {
        "walk": {"bones": {"arm": {"translate": [{"time": 0}, {"time": 1, "x": 8}]}},
                 "events": [{"time": 0.5, "name": "step", "string": "right"}]},
        "idle": {"bones": {"arm": {"translate": [{"time": 0}, {"time": 1}]}}}}})";

class SpineTest : public getest::StencilTargetTest {
protected:
    void SetUp() override {
        StencilTargetTest::SetUp();
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        writePng("white.png", 255, 255, 255);
        writePng("blue.png", 0, 0, 255);
        atlasPath = put("two.atlas", kTwoPageAtlas);
    }
    void TearDown() override {
        ge::DrawPrimitives::drawColor4F(1, 1, 1, 1);
        ge::DrawPrimitives::setPointSize(1);
        director->getTextureCache()->removeAllTextures();
        StencilTargetTest::TearDown();
    }

    std::string put(const std::string& name, const std::string& bytes) {
        const std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, bytes)) << path;
        return path;
    }
    // A square opaque PNG of one colour (8x8 unless said), through the engine's own encoder.
    void writePng(const std::string& name, unsigned char r, unsigned char g, unsigned char b, int side = 8) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < side * side; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        auto* image = new ge::Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), side, side, 8, false) &&
                    image->saveToFile(dir / name, false))
            << name;
        image->release();
    }

    // A node over the two-page atlas from skeleton JSON text; the test fails when it is null.
    spine::SkeletonRenderer* skeletonNode(const std::string& json, float scale = 1) {
        auto* node = spine::SkeletonRenderer::createWithFile(put("skeleton.json", json), atlasPath, scale);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // Draw calls and vertices of one frame, from the renderer's statistics.
    std::pair<int64_t, int64_t> drawStats(ge::Node* root) {
        renderer->resetDrawCounters();
        drawFrame(root);
        return {renderer->getDrawCallCount(), renderer->getDrawnVertexCount()};
    }

    ge_test::TempDir dir;
    std::string atlasPath;
};

// Skeleton JSON with one bone "root" and the given slots and default-skin attachments.
inline std::string skeletonJson(const std::string& slots, const std::string& defaultSkin,
                                const std::string& bones = R"({"name": "root"})") {
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + defaultSkin +
           "}}}";
}

} // namespace spinetest
