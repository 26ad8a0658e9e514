// Sprite frames: points and pixels under the content scale factor, clones, and textures held
// or loaded on demand through the texture cache.
#include <gtest/gtest.h>

#include "2d/sprites/SpriteFrame.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

class SpriteFrameTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // Uploads are checked against the GPU's maximum texture size.
        gatherGPUInfo();
    }
    // The factor belongs to the shared Director, so a test that sets it to 2 would change the
    // sizes in later ones.
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        gltest::GLTest::TearDown();
    }
    // Registers a 64 x 32 texture and hands back a pointer that only the cache keeps alive, so a
    // test can count references from a known start.
    ge::Texture2D* makeTexture() {
        const getest::Bytes px(64 * 32 * 4, 7);
        ge::Image* image = new ge::Image();
        image->initWithRawData(px.data(), static_cast<ssize_t>(px.size()), 64, 32, 8);
        ge::Texture2D* t = ge::Director::getInstance()->getTextureCache()->addImage(image, "/ge_frame_test");
        // Gives up the reference from new; the image is not needed here any longer.
        image->release();
        // This empties the whole pool, not only the texture's entry. Frames made earlier and not
        // retained would go too, so the texture has to come first.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();  // the cache's reference is left
        return t;
    }
};

void expectRect(const ge::Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_FLOAT_EQ(r.origin.x, x) << what;
    EXPECT_FLOAT_EQ(r.origin.y, y) << what;
    EXPECT_FLOAT_EQ(r.size.width, w) << what;
    EXPECT_FLOAT_EQ(r.size.height, h) << what;
}

TEST_F(SpriteFrameTest, pointsArePixelsOverTheContentScaleFactor) {
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::Texture2D* t = makeTexture();
    ASSERT_NE(t, nullptr);

    // This overload takes pixels, so at factor 2 every value in points is half: 64 x 32 gives 32 x
    // 16, offset (4, -2) gives (2, -1), and original width 70 gives 35.
    ge::SpriteFrame* px = ge::SpriteFrame::createWithTexture(t, ge::Rect(0, 0, 64, 32), true, ge::Vec2(4, -2),
                                                             ge::Size(70, 40));
    expectRect(px->getRect(), 0, 0, 32, 16, "rect from pixels");
    expectRect(px->getRectInPixels(), 0, 0, 64, 32, "pixels kept");
    EXPECT_TRUE(px->isRotated());
    EXPECT_FLOAT_EQ(px->getOffset().x, 2);
    EXPECT_FLOAT_EQ(px->getOffset().y, -1);
    EXPECT_FLOAT_EQ(px->getOriginalSize().width, 35);
    EXPECT_FLOAT_EQ(px->getOriginalSizeInPixels().height, 40);
    EXPECT_EQ(px->getTexture(), t);

    // This overload takes points and doubles them for pixels. With no original size given it uses
    // the rect's, hence 20 x 40 pixels and 10 x 20 points.
    ge::SpriteFrame* pt = ge::SpriteFrame::createWithTexture(t, ge::Rect(1, 2, 10, 20));
    expectRect(pt->getRectInPixels(), 2, 4, 20, 40, "pixels from points");
    expectRect(pt->getRect(), 1, 2, 10, 20, "points kept");
    EXPECT_FALSE(pt->isRotated());
    EXPECT_FLOAT_EQ(pt->getOriginalSizeInPixels().width, 20);
    EXPECT_FLOAT_EQ(pt->getOriginalSize().height, 20);

    // The setters for rect and offset keep both units in step, whichever one is written.
    pt->setRect(ge::Rect(0, 0, 5, 5));
    expectRect(pt->getRectInPixels(), 0, 0, 10, 10, "setRect");
    pt->setRectInPixels(ge::Rect(8, 8, 4, 4));
    expectRect(pt->getRect(), 4, 4, 2, 2, "setRectInPixels");
    pt->setOffset(ge::Vec2(3, 3));
    EXPECT_FLOAT_EQ(pt->getOffsetInPixels().x, 6);
    pt->setOffsetInPixels(ge::Vec2(10, 0));
    EXPECT_FLOAT_EQ(pt->getOffset().x, 5);
    pt->setOriginalSize(ge::Size(1, 1));
    // Width 20 comes from the frame's creation. After setOriginalSize the two units no longer
    // agree, so a caller who needs both must set both.
    EXPECT_FLOAT_EQ(pt->getOriginalSizeInPixels().width, 20) << "plain setters write their own field only";
}

// Copies share the texture by reference count but keep their own values, so changing one leaves
// the other alone.
TEST_F(SpriteFrameTest, aCloneSharesTheTextureAndOwnsItsRect) {
    ge::Texture2D* t = makeTexture();
    const unsigned before = t->getReferenceCount();
    ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(t, ge::Rect(1, 2, 3, 4), true, ge::Vec2(1, 1),
                                                                ge::Size(5, 6));
    ge::SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), t);
    // One reference for the frame and one for its clone, on top of the cache's.
    EXPECT_EQ(t->getReferenceCount(), before + 2) << "each frame holds the texture";
    expectRect(copy->getRectInPixels(), 1, 2, 3, 4, "clone");
    EXPECT_TRUE(copy->isRotated());
    EXPECT_FLOAT_EQ(copy->getOriginalSizeInPixels().height, 6);
    copy->setRect(ge::Rect(9, 9, 9, 9));
    expectRect(frame->getRect(), 1, 2, 3, 4, "original unchanged");
    // Both frames are autoreleased and never retained, so this destroys them and each gives its
    // texture reference back. Neither pointer may be used afterwards.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(t->getReferenceCount(), before);
}

TEST_F(SpriteFrameTest, aFrameWithAFileNameLoadsItsTextureThroughTheCacheEachTime) {
    ge_test::TempDir dir;
    // 2 x 2 pixels of 4 bytes make the 16 bytes.
    const getest::Bytes png = getest::makeRgbaPng(2, 2, getest::Bytes(16, 255));
    ASSERT_TRUE(ge_test::writeFile(dir / "f.png", std::string(png.begin(), png.end())));
    ge::SpriteFrame* frame = ge::SpriteFrame::create(dir / "f.png", ge::Rect(0, 0, 2, 2));
    ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache();
    // Creating the frame only notes the name and the rect; the file is opened when the texture is
    // first asked for.
    EXPECT_EQ(cache->getTextureForKey(dir / "f.png"), nullptr) << "nothing loaded before it is asked";
    ge::Texture2D* t = frame->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache->getTextureForKey(dir / "f.png"), t);
    // The single reference is the cache's. The frame keeps none, so a caller who wants the texture
    // to outlive the cache entry must retain it.
    EXPECT_EQ(t->getReferenceCount(), 1u) << "not stored in the frame";
    // Drops that last reference, so t must not be used from here on. The frame can still recover
    // because it kept the file name.
    cache->removeTexture(t);
    EXPECT_NE(frame->getTexture(), nullptr) << "loaded again";

    // An empty or unknown file name still gives a frame; the failure shows only as a null texture.
    ge::SpriteFrame* none = ge::SpriteFrame::create("", ge::Rect(0, 0, 1, 1));
    EXPECT_EQ(none->getTexture(), nullptr);
    ge::SpriteFrame* missing = ge::SpriteFrame::create(dir / "missing.png", ge::Rect(0, 0, 1, 1));
    EXPECT_EQ(missing->getTexture(), nullptr);
}

} // namespace
