// Texture cache on a real GL context: synchronous loads and keys, removal, the info text,
// asynchronous loads through the loader thread delivered one per frame by the scheduler, and the
// loader's own uploads where the view gives it a context.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GLTestSupport.h"
#include "TestImage.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "platform/GLView.h"
#include "platform/GLWorkerContext.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// Counts the loader's decodes, and can hold the loader before it decodes.
class ObservedTextureCache : public ge::TextureCache {
public:
    // Atomic because the loader thread increments it while the test thread reads it. Files that
    // then fail to decode are counted too.
    std::atomic<int> decodes{0};

    // Takes effect the next time the loader reaches the gate, so call it before queuing the
    // request that is to be held.
    void holdLoader() {
        std::lock_guard<std::mutex> lock(gateMutex);
        held = true;
    }
    void releaseLoader() {
        {
            // The inner scope frees the mutex before the notification, so the woken loader can
            // take it at once.
            std::lock_guard<std::mutex> lock(gateMutex);
            held = false;
        }
        gate.notify_all();
    }
    // True once the loader is waiting at the gate with a request in hand.
    bool waitUntilLoaderHeld() {
        // The predicate covers the case where the loader reached the gate before this call. After
        // 30 seconds the result is false, which fails the test instead of hanging it.
        std::unique_lock<std::mutex> lock(gateMutex);
        return gate.wait_for(lock, std::chrono::seconds(30), [this] { return waiting; });
    }

protected:
    // Runs on the loader thread, once for each file it is about to decode. When nothing holds the
    // loader the wait condition is already true and it passes straight through the gate.
    ge::Image* loadImageForAsync(const std::string& fullPath) override {
        {
            std::unique_lock<std::mutex> lock(gateMutex);
            waiting = true;
            // One condition variable serves both directions: this wakes the test in
            // waitUntilLoaderHeld(), and releaseLoader() wakes the loader below.
            gate.notify_all();
            // Waiting gives up the mutex, which is what lets the test thread take it in
            // releaseLoader().
            gate.wait(lock, [this] { return !held; });
            waiting = false;
        }
        // Counted after the gate, so a request that is still held does not show in the count. The
        // decoding itself runs without the mutex.
        decodes++;
        return ge::TextureCache::loadImageForAsync(fullPath);
    }

private:
    // Guards held and waiting, which both threads use.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool held = false;
    // True while the loader stands at the gate. It is set by the loader and read by the test.
    bool waiting = false;
};

// A view whose worker contexts share the test's context, as the device view's share its own.
class SharingGLView : public getest::FakeGLView {
public:
    // The view puts itself in the autorelease pool, so a test can pass a new one straight to
    // setOpenGLView without releasing it.
    explicit SharingGLView(std::shared_ptr<host::GLContext> main) : main_(std::move(main)) { autorelease(); }
    std::unique_ptr<ge::GLWorkerContext> createWorkerContext() override {
        // Owns its offscreen context, which therefore lives as long as the worker does.
        struct Worker : ge::GLWorkerContext {
            std::shared_ptr<host::GLContext> context;
            bool makeCurrent() override { return host::GLContext::setCurrent(context.get()); }
            void release() override { host::GLContext::setCurrent(nullptr); }
        };
        auto worker = std::make_unique<Worker>();
        // Created in the main context's share group, so a texture uploaded by the worker can be
        // used by the main context under the same name.
        worker->context = host::GLContext::createOffscreen(2, main_->shareGroup());
        // Without a context there is no worker, and the caller gets null.
        if (!worker->context) return nullptr;
        return worker;
    }

private:
    std::shared_ptr<host::GLContext> main_;
};

// The texture's texels as the current context reads them.
std::vector<uint8_t> readTexels(const ge::Texture2D* texture) {
    // OpenGL ES 2.0 has no call that reads a texture back, so the texture is attached to a
    // temporary framebuffer and read from there. The result is four bytes a texel whatever the
    // texture's own format, which lets textures be compared byte for byte.
    const int w = texture->getPixelsWide();
    const int h = texture->getPixelsHigh();
    GLint bound = 0;
    // Remembers the framebuffer in use, so that reading a texture does not redirect later drawing.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    std::vector<uint8_t> texels(static_cast<size_t>(w * h * 4), 0);
    // If the texture's format cannot be rendered to, the framebuffer is incomplete and the texels
    // stay zero.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &fbo);
    return texels;
}

// Gives each test a cache of its own and a temporary directory with three 4 x 2 pictures and one
// file that does not decode.
class TextureCacheTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here. The cache then stays null, which TearDown allows for.
        if (HasFatalFailure()) return;
        // Uploads are checked against the GPU's maximum texture size.
        gatherGPUInfo();
        cache = new ObservedTextureCache();
        for (const char* name : {"a.png", "b.png", "c.png"}) writePng(name, 4, 2);
        // Starts with the eight signature bytes of a PNG but has no valid chunk after them, so it
        // looks like a PNG and still fails to decode.
        ASSERT_TRUE(ge_test::writeFile(dir / "broken.png", "\x89PNG\r\n\x1a\nnot really"));
    }
    void TearDown() override {
        if (cache) {
            // Ends the loader thread before the cache is released, because the loader uses the
            // cache's gate and counter.
            cache->waitForQuit();
            cache->release();
        }
        if (ge::FileUtils* files = ge::FileUtils::getInstance()) {
            // The FileUtils instance is shared between tests, so its search paths are put back,
            // and its cached entries are dropped as they may refer to this test's directory.
            files->setSearchPaths(savedSearchPaths);
            files->purgeCachedEntries();
        }
        gltest::GLTest::TearDown();
    }

    // The value fills all four channels, alpha included: the default 200 gives a translucent
    // picture and 255 an opaque one.
    void writePng(const std::string& name, int w, int h, uint8_t value = 200) {
        const getest::Bytes png = getest::makeRgbaPng(w, h, getest::Bytes(static_cast<size_t>(w * h * 4), value));
        ASSERT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
    }
    // The frame in which the delivery was scheduled only starts its timer.
    void firstFrame() { frame(); }
    // Stands in for one turn of the main loop: a scheduler tick of 1/60 second, then draining the
    // autorelease pool. After it, reference counts no longer include the pool's share.
    void frame() {
        ge::Director::getInstance()->getScheduler()->update(1.0f / 60);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    ge_test::TempDir dir;
    ObservedTextureCache* cache = nullptr;
    // Read while the fixture is constructed, before SetUp or a test can add a path.
    std::vector<std::string> savedSearchPaths =
        ge::FileUtils::getInstance() ? ge::FileUtils::getInstance()->getSearchPaths() : std::vector<std::string>();
};

TEST_F(TextureCacheTest, addImageLoadsOnceAndFailsForWhatDoesNotDecode) {
    ge::Texture2D* a = cache->addImage(dir / "a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 4);
    EXPECT_EQ(a->getPixelsHigh(), 2);
    // The returned pointer is borrowed: whoever wants to keep the texture beyond its removal from
    // the cache must retain it.
    EXPECT_EQ(a->getReferenceCount(), 1u) << "the cache's reference only";
    EXPECT_EQ(cache->addImage(dir / "a.png"), a);
    // A broken file, a missing file and an empty name all give null and add no entry, so the count
    // at the end is still 1.
    EXPECT_EQ(cache->addImage(dir / "broken.png"), nullptr);
    EXPECT_EQ(cache->addImage(dir / "missing.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

// A file named by many spellings (a map's tilesets, an atlas's pages) is decoded once.
TEST_F(TextureCacheTest, everySpellingOfOneFileIsOneTexture) {
    // The directory has to exist for the spelling "sub/../a.png" to lead to the file.
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ge::Texture2D* a = cache->addImage(dir / "a.png");
    ASSERT_NE(a, nullptr);
    // A link named as the file is the file too.
    ASSERT_EQ(symlink((dir / "a.png").c_str(), (dir / "link.png").c_str()), 0);
    // The directory's path already ends in a slash, so adding "/a.png" gives a doubled one, and
    // "./a.png" becomes a step through the same directory.
    for (const std::string& spelling : {dir.path() + "./a.png", dir.path() + ".//a.png", dir.path() + "././a.png",
                                        dir.path() + "sub/../a.png", dir.path() + "/a.png", dir / "link.png"}) {
        EXPECT_EQ(cache->addImage(spelling), a) << spelling;
        EXPECT_EQ(cache->getTextureForKey(spelling), a) << spelling;
    }
    // Lets the relative spelling below resolve to the same file.
    ge::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    EXPECT_EQ(cache->addImage("./a.png"), a);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    // Removal resolves the spelling just as loading does: the entry goes although it was loaded
    // under another one.
    cache->removeTextureForKey(dir.path() + "./a.png");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, addImageWithAKeyKeepsTheFirstImageAndRefusesAnEmptyOne) {
    const getest::Bytes px(16, 9);
    ge::Image* image = new ge::Image();
    // Sixteen bytes are 2 x 2 pixels of four bytes.
    ASSERT_TRUE(image->initWithRawData(px.data(), 16, 2, 2, 8));
    ge::Texture2D* t = cache->addImage(image, "/ge_test_key");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getReferenceCount(), 2u) << "the cache's and the pool's";
    // Draining the pool takes away its reference and leaves the cache as the only holder.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(t->getReferenceCount(), 1u);

    ge::Image* other = new ge::Image();
    ASSERT_TRUE(other->initWithRawData(getest::Bytes(64, 1).data(), 64, 4, 4, 8));
    // The first image under a key wins: the 4 x 4 picture is ignored and the 2 x 2 texture is
    // returned.
    EXPECT_EQ(cache->addImage(other, "/ge_test_key"), t);
    EXPECT_EQ(t->getPixelsWide(), 2) << "the image under an existing key is not used";

    ge::Image* empty = new ge::Image();
    // An image that was never given any data yields null, and its key must stay unused.
    EXPECT_EQ(cache->addImage(empty, "/ge_empty"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("/ge_empty"), nullptr);
    // These are the test's own references from new.
    image->release();
    other->release();
    empty->release();
}

TEST_F(TextureCacheTest, anImageThatMakesNoTextureIsNeitherCachedNorHandedOut) {
    // ETC data has no row in the pixel-format table: the texture cannot take it.
    gltest::TestImage* etc = new gltest::TestImage();
    // One 4 x 4 block of ETC data takes 8 bytes, so the size is right and it is the format that
    // gets refused.
    etc->fill(ge::Texture2D::PixelFormat::ETC, 4, 4, {getest::Bytes(8, 0)}, false);
    EXPECT_EQ(cache->addImage(etc, "/ge_etc"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("/ge_etc"), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    etc->release();
}

TEST_F(TextureCacheTest, keysResolveThroughTheSearchPathsAndRemovalFollowsThem) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    files->addSearchPath(dir.path(), true);
    ge::Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    // The relative name and the full path reach the same entry, since both resolve to one key.
    EXPECT_EQ(cache->getTextureForKey("a.png"), a);
    EXPECT_EQ(cache->getTextureForKey(dir / "a.png"), a);
    // The file exists but has not been loaded: looking up a key never loads.
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);

    ge::Texture2D* b = cache->addImage("b.png");
    ge::Texture2D* c = cache->addImage("c.png");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 3>");

    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    // Removes by pointer instead of key. The cache held the only lasting reference, so b must not
    // be used after this.
    cache->removeTexture(b);
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    // Null and an unknown key are both ignored, which leaves c.png as the one remaining entry.
    cache->removeTexture(nullptr);
    cache->removeTextureForKey("nothing.png");
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, removeUnusedTexturesKeepsTexturesHeldElsewhere) {
    ge::Texture2D* a = cache->addImage(dir / "a.png");
    ge::Texture2D* b = cache->addImage(dir / "b.png");
    ASSERT_TRUE(a && b);
    a->retain();  // as a sprite would
    // Drops the textures that only the cache holds. With its extra reference a counts 2 and stays,
    // while b counts 1 and goes, leaving the pointer b unusable.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey(dir / "a.png"), a);
    EXPECT_EQ(cache->getTextureForKey(dir / "b.png"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    a->release();
}

TEST_F(TextureCacheTest, reloadTextureRefillsTheCachedTexture) {
    ge::Texture2D* a = cache->addImage(dir / "a.png");
    ASSERT_NE(a, nullptr);
    // Replaces the 4 x 2 file on disk with an 8 x 8 one. The cached texture does not change until
    // it is reloaded.
    writePng("a.png", 8, 8);
    EXPECT_TRUE(cache->reloadTexture(dir / "a.png"));
    // The same object is refilled, so pointers held elsewhere remain valid and show the new
    // picture.
    EXPECT_EQ(cache->getTextureForKey(dir / "a.png"), a);
    EXPECT_EQ(a->getPixelsWide(), 8);
    EXPECT_TRUE(cache->reloadTexture(dir / "b.png")) << "not cached: loaded";
    EXPECT_NE(cache->getTextureForKey(dir / "b.png"), nullptr);
    EXPECT_FALSE(cache->reloadTexture(dir / "missing.png"));
    EXPECT_FALSE(cache->reloadTexture(""));
}

TEST_F(TextureCacheTest, cachedTextureInfoListsEachTextureAndTheTotal) {
    // 256 x 256 pixels of four bytes are 262,144 bytes, which the text reports as 256 KB and 0.25
    // MB.
    const getest::Bytes px(256 * 256 * 4, 3);
    ge::Image* image = new ge::Image();
    ASSERT_TRUE(image->initWithRawData(px.data(), static_cast<ssize_t>(px.size()), 256, 256, 8));
    const ge::Texture2D::PixelFormat saved = ge::Texture2D::getDefaultAlphaPixelFormat();
    // The default format is a static setting that affects the bits per pixel. Fixing it makes the
    // text predictable, and it is restored before an assertion can leave the test.
    ge::Texture2D::setDefaultAlphaPixelFormat(ge::Texture2D::PixelFormat::RGBA8888);
    ge::Texture2D* t = cache->addImage(image, "/big");
    ge::Texture2D::setDefaultAlphaPixelFormat(saved);
    image->release();
    ASSERT_NE(t, nullptr);
    // Without this the pool's reference would show up as rc=2.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    const std::string expected = "\"/big\" rc=1 id=" + std::to_string(t->getName()) +
                                 " 256 x 256 @ 32 bpp => 256 KB\n"
                                 "TextureCache dumpDebugInfo: 1 textures, for 256 KB (0.25 MB)\n";
    EXPECT_EQ(cache->getCachedTextureInfo(), expected);
    cache->removeAllTextures();
    // With no textures only the line with the totals is left.
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, asyncLoadOfACachedFileCallsBackBeforeReturning) {
    ge::Texture2D* a = cache->addImage(dir / "a.png");
    ge::Texture2D* got = nullptr;
    // For a file already in the cache the callback runs inside this call, with no frame in
    // between.
    cache->addImageAsync(dir / "a.png", [&](ge::Texture2D* t) { got = t; });
    EXPECT_EQ(got, a);
    // Had a request been queued, its decode would be finished and counted by now.
    cache->waitForQuit();
    EXPECT_EQ(cache->decodes, 0) << "nothing was queued";
}

TEST_F(TextureCacheTest, twoAsyncLoadsOfOneFileDecodeOnceAndDeliverInOrderOneFrameApart) {
    std::vector<std::pair<int, ge::Texture2D*>> calls;
    // The callbacks write to locals by reference, so they must have run, or been unbound, before
    // the test returns.
    cache->addImageAsync(dir / "a.png", [&](ge::Texture2D* t) { calls.emplace_back(1, t); });
    cache->addImageAsync(dir / "a.png", [&](ge::Texture2D* t) { calls.emplace_back(2, t); });
    cache->waitForQuit();  // both requests are past the loader
    // The second request for the file causes no second decode, yet it still gets its own callback.
    EXPECT_EQ(cache->decodes, 1);
    firstFrame();
    EXPECT_TRUE(calls.empty()) << "delivery happens on frames";

    // The first frame only started the timer, so this second one delivers the first result, the
    // third delivers the second, and the fourth finds nothing left.
    frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 1);
    ASSERT_NE(calls[0].second, nullptr);
    EXPECT_EQ(cache->getTextureForKey(dir / "a.png"), calls[0].second);
    frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].first, 2);
    EXPECT_EQ(calls[1].second, calls[0].second);
    frame();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second->getReferenceCount(), 1u) << "the cache's reference once the pool drains";
}

TEST_F(TextureCacheTest, waitForQuitDecodesWhatIsQueuedAndDeliveryFollowsOnLaterFrames) {
    std::vector<std::string> order;
    // Held before anything is queued, so the loader stops with a.png in hand while the other two
    // requests wait behind it.
    cache->holdLoader();
    for (const char* name : {"a.png", "b.png", "broken.png"}) {
        // The name is captured by value because it changes with each turn of the loop. ":none"
        // marks a callback that received no texture.
        cache->addImageAsync(dir / name, [&order, name](ge::Texture2D* t) {
            order.push_back(std::string(name) + (t ? "" : ":none"));
        });
    }
    ASSERT_TRUE(cache->waitUntilLoaderHeld());
    cache->releaseLoader();
    // Returns only when the loader has worked through its queue, so all three files are decoded,
    // but not yet delivered.
    cache->waitForQuit();
    EXPECT_EQ(cache->decodes, 3);
    firstFrame();
    EXPECT_TRUE(order.empty());
    frame();
    EXPECT_EQ(order.size(), 1u) << "one result per frame";
    // Three results need three frames after the first one. A failed file takes its turn in the
    // order like the others.
    frame();
    frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a.png", "b.png", "broken.png:none"}));

    // A later request starts a new loader.
    ge::Texture2D* c = nullptr;
    // The wait above ended the loader, so this request also shows that the cache still works
    // afterwards.
    cache->addImageAsync(dir / "c.png", [&](ge::Texture2D* t) { c = t; });
    cache->waitForQuit();
    firstFrame();
    frame();
    EXPECT_NE(c, nullptr);
}

TEST_F(TextureCacheTest, unbindReachesDecodedResultsOnly) {
    // Still in the request queue (the loader is held): the unbind has no effect.
    int queuedCalls = 0;
    cache->holdLoader();
    cache->addImageAsync(dir / "a.png", [&](ge::Texture2D*) { queuedCalls++; });
    ASSERT_TRUE(cache->waitUntilLoaderHeld());
    // The loader has taken a.png but not decoded it, so there is no result whose callback could be
    // cleared.
    cache->unbindImageAsync(dir / "a.png");
    cache->releaseLoader();
    cache->waitForQuit();
    firstFrame();
    frame();
    EXPECT_EQ(queuedCalls, 1);

    // Decoded and waiting for delivery: the callback is cleared, the texture still cached.
    int decodedCalls = 0;
    cache->addImageAsync(dir / "b.png", [&](ge::Texture2D*) { decodedCalls++; });
    cache->addImageAsync(dir / "c.png", [&](ge::Texture2D*) { decodedCalls++; });
    cache->waitForQuit();
    // Both results are decoded by now and wait for a frame. Only the one matching this path loses
    // its callback.
    cache->unbindImageAsync(dir / "b.png");
    firstFrame();
    frame();
    frame();
    EXPECT_EQ(decodedCalls, 1) << "c.png's callback is kept";
    // Clearing the callback does not cancel the load: the texture is still made and cached.
    EXPECT_NE(cache->getTextureForKey(dir / "b.png"), nullptr);

    int allCalls = 0;
    // Neither file gives a texture, but each would still call back with null, so a count of zero
    // below proves that the callbacks were cleared.
    cache->addImageAsync(dir / "broken.png", [&](ge::Texture2D*) { allCalls++; });
    cache->addImageAsync(dir / "missing.png", [&](ge::Texture2D*) { allCalls++; });
    cache->waitForQuit();
    cache->unbindAllImageAsync();
    firstFrame();
    frame();
    frame();
    EXPECT_EQ(allCalls, 0);
}

TEST_F(TextureCacheTest, aSyncLoadBetweenDecodeAndDeliveryLeavesOneTexture) {
    ge::Texture2D* delivered = nullptr;
    cache->addImageAsync(dir / "a.png", [&](ge::Texture2D* t) { delivered = t; });
    cache->waitForQuit();
    // Caches a texture for the file while the decoded image of the asynchronous request is still
    // waiting for its frame.
    ge::Texture2D* sync = cache->addImage(dir / "a.png");
    ASSERT_NE(sync, nullptr);
    firstFrame();
    frame();
    EXPECT_EQ(delivered, sync) << "the cached texture is handed on";
    // A count of 1 after the frame shows that the delivery left no extra reference behind.
    EXPECT_EQ(sync->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

TEST_F(TextureCacheTest, manyAsyncLoadsWhileTheMainThreadChangesTheMap) {
    // Four names in five rounds make 20 requests, 5 of them for the file that does not decode.
    const char* names[] = {"a.png", "b.png", "c.png", "broken.png"};
    int delivered = 0;
    int none = 0;
    for (int round = 0; round < 5; round++) {
        for (const char* name : names) {
            cache->addImageAsync(dir / name, [&](ge::Texture2D* t) {
                delivered++;
                if (!t) none++;
            });
        }
        // The main thread keeps changing the map while the loader reads it.
        cache->addImage(dir / "b.png");
        // Also drops the b.png just added, as nobody else holds it, so entries come and go between
        // the rounds.
        cache->removeUnusedTextures();
        frame();
    }
    // The loader's speed is unknown, so frames run until all 20 callbacks have come. The upper
    // bound ends the test with a failure if some never do.
    for (int i = 0; i < 100000 && delivered < 20; i++) {
        frame();
        // Leaves the loader time to work instead of spinning through the frames.
        if (delivered < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(delivered, 20);
    EXPECT_EQ(none, 5) << "broken.png has no texture";
}

TEST_F(TextureCacheTest, theLoaderUploadsWhenTheViewGivesItAContext) {
    // Set before the first request, because the loader gets its GL context from the view. The
    // fixture's own context is the one it shares with.
    ge::Director::getInstance()->setOpenGLView(new SharingGLView(context));
    // Full alpha, to set an opaque picture beside the translucent a.png.
    writePng("opaque.png", 4, 2, 255);
    std::vector<ge::Texture2D*> got;
    for (const char* name : {"a.png", "opaque.png", "broken.png"})
        cache->addImageAsync(dir / name, [&got](ge::Texture2D* t) { got.push_back(t); });
    cache->waitForQuit();
    // Three files were decoded but only two gave a picture, so there are two uploads.
    EXPECT_EQ(cache->getLoaderUploadCount(), 2u) << "the two pictures were not uploaded on the loader";
    firstFrame();
    // One result a frame, so three more frames deliver all three.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(got.size(), 3u);
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[2], nullptr) << "an undecodable file still gives none";

    // Each as the main thread would have made it, texels and all, read through this context.
    ge::TextureCache* plain = new ge::TextureCache();
    // The second cache is empty and loads synchronously, so its textures are made on this thread
    // and serve as the reference for the loader's.
    for (int i = 0; i < 2; ++i) {
        ge::Texture2D* made = plain->addImage(dir / (i == 0 ? "a.png" : "opaque.png"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(got[i]->getPixelsWide(), made->getPixelsWide());
        EXPECT_EQ(got[i]->getPixelsHigh(), made->getPixelsHigh());
        EXPECT_EQ(got[i]->getPixelFormat(), made->getPixelFormat());
        EXPECT_EQ(got[i]->hasPremultipliedAlpha(), made->hasPremultipliedAlpha());
        EXPECT_EQ(got[i]->isOpaque(), made->isOpaque()) << i;
        EXPECT_EQ(got[i]->getGLProgram(), made->getGLProgram());
        // Comparing the texels shows that the loader's uploads can be seen from this context and
        // hold the same picture.
        EXPECT_EQ(readTexels(got[i]), readTexels(made)) << i;
    }
    EXPECT_TRUE(got[1]->isOpaque());
    // Takes only the reference textures with it. Those in got belong to the fixture's cache.
    plain->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureCacheTest, aLoaderUploadGivesWayToTheMainThreadsWhenItsFormatOrViewIsGone) {
    // A default pixel format changed since the upload, and the view replaced since by one of
    // another context, whose textures are others (as a view made anew would be).
    std::shared_ptr<host::GLContext> other = host::GLContext::create(2);
    ASSERT_NE(other, nullptr);
    // The first round changes the default pixel format after the upload, the second replaces the
    // view and its context.
    for (const bool viewReplaced : {false, true}) {
        ge::Director::getInstance()->setOpenGLView(new SharingGLView(context));
        const ge::Texture2D::PixelFormat saved = ge::Texture2D::getDefaultAlphaPixelFormat();
        // The counter runs on over both rounds, so each round compares with its value at the
        // start.
        const size_t uploads = cache->getLoaderUploadCount();
        // The first round leaves a.png in the cache, where a second request would call back at
        // once without any upload. The second round therefore needs another file.
        const std::string name = viewReplaced ? "b.png" : "a.png";
        ge::Texture2D* got = nullptr;
        cache->addImageAsync(dir / name, [&got](ge::Texture2D* t) { got = t; });
        // The upload has to be complete before the format or the view changes, since the case
        // tested is a change between upload and delivery.
        cache->waitForQuit();
        EXPECT_EQ(cache->getLoaderUploadCount(), uploads + 1);
        if (viewReplaced) {
            ASSERT_TRUE(host::GLContext::setCurrent(other.get()));
            // The remembered GL state describes the previous context and must be forgotten, or
            // calls the new context needs could be skipped.
            ge::GLStateCache::invalidateStateCache();
            ge::Director::getInstance()->setOpenGLView(getest::FakeGLView::create());
        } else {
            // The loader uploaded under the earlier default, so its texture no longer matches what
            // the main thread would make now.
            ge::Texture2D::setDefaultAlphaPixelFormat(ge::Texture2D::PixelFormat::RGBA4444);
        }
        firstFrame();
        frame();
        // As the main thread makes it now, in the format now the default.
        ge::TextureCache* plain = new ge::TextureCache();
        ge::Texture2D* made = plain->addImage(dir / name);
        // Restored only after the reference texture is made, which needs the changed default, but
        // before an assertion can leave the test.
        ge::Texture2D::setDefaultAlphaPixelFormat(saved);
        ASSERT_NE(got, nullptr) << name;
        ASSERT_NE(made, nullptr) << name;
        // In the first round the delivered texture must have the new default, RGBA4444, and not
        // the format it was uploaded in. In the second round the default never changed.
        EXPECT_EQ(got->getPixelFormat(),
                  viewReplaced ? ge::Texture2D::PixelFormat::RGBA8888 : ge::Texture2D::PixelFormat::RGBA4444);
        EXPECT_EQ(readTexels(got), readTexels(made)) << name;
        plain->release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    cache->removeAllTextures();
    // TearDown expects the fixture's own context to be current, and the remembered state is
    // dropped once more because the context changes.
    ASSERT_TRUE(host::GLContext::setCurrent(context.get()));
    ge::GLStateCache::invalidateStateCache();
}

} // namespace
