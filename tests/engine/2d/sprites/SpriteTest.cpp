// Sprite on a real Mesa context: the white texture, quad geometry and texture coordinates
// (rotated, flipped, trimmed, scaled), frames, culling, drawn pixels and draw-call merging.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "2d/actions/ActionInstant.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// Tightly packed rows of 4 bytes per pixel, all of one colour, so the buffer is w * h * 4 bytes
// long.
std::vector<unsigned char> makeSpriteTestPixels(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                                                unsigned char a) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// The texture is autoreleased and not put in the texture cache, so two calls with equal arguments
// give two distinct textures. It lasts until the pool is drained unless a sprite or frame holds
// it.
ge::Texture2D* makeSpriteTestTexture(int w, int h, unsigned char r = 255, unsigned char g = 255,
                                     unsigned char b = 255, unsigned char a = 255) {
    const std::vector<unsigned char> pixels = makeSpriteTestPixels(w, h, r, g, b, a);
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, w, h,
                          ge::Size(static_cast<float>(w), static_cast<float>(h)));
    texture->autorelease();
    return texture;
}

struct UV {
    float u, v;
};

// Compared with a tolerance of a few units in the last place, since the coordinates are quotients
// worked out in float.
void expectUV(const ge::TexturedVertex& vertex, UV expected, const char* what) {
    EXPECT_FLOAT_EQ(vertex.texCoords.u, expected.u) << what;
    EXPECT_FLOAT_EQ(vertex.texCoords.v, expected.v) << what;
}

void expectXY(const ge::TexturedVertex& vertex, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(vertex.vertices.x, x) << what;
    EXPECT_FLOAT_EQ(vertex.vertices.y, y) << what;
}

class SpriteTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp does not stop this function, so without the check the
        // renderer would be set up without a context.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        cache = ge::Director::getInstance()->getTextureCache();
    }
    // The caches of animations and frames go before the textures, so what they hold is given back
    // while the base fixture still stands. The scale factor is reset because the Director outlives
    // the test.
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        ge::AnimationCache::destroyInstance();
        ge::SpriteFrameCache::destroyInstance();
        cache->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    ge::Renderer* renderer = nullptr;
    ge::TextureCache* cache = nullptr;
};

TEST_F(SpriteTest, createUsesTheWhiteTextureMadeOnceWithAZeroRect) {
    // Nothing has made a sprite yet, so the white texture is made on demand by the first one that
    // needs it.
    EXPECT_EQ(cache->getTextureForKey(ge::Sprite::kWhiteTextureKey), nullptr);
    ge::Sprite* first = ge::Sprite::create();
    ASSERT_NE(first, nullptr);
    // Spelled out instead of using the constant, which pins the key itself.
    ge::Texture2D* white = cache->getTextureForKey("/ge_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    EXPECT_TRUE(first->getTextureRect().equals(ge::Rect()));
    EXPECT_EQ(first->getContentSize(), ge::Size(0, 0));
    EXPECT_EQ(first->getAtlasIndex(), -1);
    EXPECT_EQ(first->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    // Not premultiplied: straight alpha blending and colours left alone.
    EXPECT_EQ(first->getBlendFunc(), ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(first->isOpacityModifyRGB());

    ge::Sprite* second = ge::Sprite::create();
    // The same pointer again: later sprites find the texture under its key and do not make
    // another.
    EXPECT_EQ(second->getTexture(), white);
    first->setTag(7);
    // The ID is the GL texture name, which differs from run to run, so the expected text is built
    // from the texture.
    EXPECT_EQ(first->getDescription(),
              "<Sprite | Tag = 7, TextureID = " + std::to_string(white->getName()) + ">");
}

// The factories answer bad input with null. Setters on a living sprite have no such answer, so
// they either fall back to the white texture or change nothing.
TEST_F(SpriteTest, factoriesFailOnMissingInput) {
    EXPECT_EQ(ge::Sprite::create("no/such/file.png"), nullptr);
    EXPECT_EQ(ge::Sprite::create("no/such/file.png", ge::Rect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(ge::Sprite::create(""), nullptr);
    EXPECT_EQ(ge::Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(ge::Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(ge::Sprite::createWithSpriteFrameName("unknown"), nullptr);

    // A file that cannot be loaded leaves the white texture and a zero rect.
    ge::Sprite* sprite = ge::Sprite::createWithTexture(makeSpriteTestTexture(8, 8));
    ASSERT_NE(sprite, nullptr);
    // The sprite starts with a real 8 x 8 texture, so ending on the white one shows that the
    // failed load replaced it.
    sprite->setTexture(std::string("missing.png"));
    EXPECT_EQ(sprite->getTexture(), cache->getTextureForKey(ge::Sprite::kWhiteTextureKey));
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect()));
    // Unknown frames and animations leave the sprite as it was.
    sprite->setTextureRect(ge::Rect(0, 0, 2, 2));
    // The rect was set to 2 x 2 just before because it was zero until then, and a wrong reset to
    // zero would have gone unnoticed.
    sprite->setSpriteFrame(std::string("unknown"));
    sprite->setDisplayFrameWithAnimationName("unknown", 0);
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect(0, 0, 2, 2)));
}

TEST_F(SpriteTest, anImageThatDoesNotLoadIsNamedInAWarning) {
    const std::string err = getest::captureStderr([] {
        EXPECT_EQ(ge::Sprite::create("nothing-here.png"), nullptr);
        EXPECT_EQ(ge::Sprite::create("also-missing.png", ge::Rect(0, 0, 4, 4)), nullptr);
    });
    // The whole output is compared, so each failed load has to warn exactly once, in order, with
    // nothing else on stderr.
    EXPECT_EQ(err, "warning: cannot load the image \"nothing-here.png\": no such file\n"
                   "warning: cannot load the image \"also-missing.png\": no such file\n");
}

TEST_F(SpriteTest, textureCoordinatesOfPlainAndFlippedRects) {
    ge::Texture2D* texture = makeSpriteTestTexture(64, 32);
    // The rect (8, 4, 16, 8) runs from 8 to 24 across and from 4 to 12 down. Divided by the 64 x
    // 32 texture that gives u from 0.125 to 0.375 and v from 0.125 to 0.375. In textures v grows
    // downwards, so the top edge has the smaller value.
    const float l = 8 / 64.0f, r = 24 / 64.0f, t = 4 / 32.0f, b = 12 / 32.0f;
    // A flip in x swaps l and r in all four corners and a flip in y swaps t and b, so the last row
    // has both swapped.
    const struct Case {
        const char* what;
        bool flipX, flipY;
        UV bl, br, tl, tr;
    } cases[] = {
        {"plain", false, false, {l, b}, {r, b}, {l, t}, {r, t}},
        {"flipped x", true, false, {r, b}, {l, b}, {r, t}, {l, t}},
        {"flipped y", false, true, {l, t}, {r, t}, {l, b}, {r, b}},
        {"flipped both", true, true, {r, t}, {l, t}, {r, b}, {l, b}},
    };
    for (const Case& c : cases) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture, ge::Rect(8, 4, 16, 8));
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const ge::TexturedQuad& q = sprite->getQuad();
        expectUV(q.bl, c.bl, c.what);
        expectUV(q.br, c.br, c.what);
        expectUV(q.tl, c.tl, c.what);
        expectUV(q.tr, c.tr, c.what);
        // Flipping only changes which texels the corners sample. The quad itself stays at 0..16 by
        // 0..8, as nothing is trimmed here.
        expectXY(q.bl, 0, 0, c.what);
        expectXY(q.tr, 16, 8, c.what);
    }
}

TEST_F(SpriteTest, rotatedFrameShowsItsOwnSizeAndSamplesTheTurnedRect) {
    ge::Texture2D* texture = makeSpriteTestTexture(64, 32);
    // A w x h = 8 x 12 image lying turned in the texture at (10, 4).
    ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(texture, ge::Rect(10, 4, 8, 12), true,
                                                                ge::Vec2(), ge::Size(8, 12));
    ge::Sprite* sprite = ge::Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    // The content size must stay 8 x 12, the upright image; only the sampling knows about the
    // turn.
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getContentSize(), ge::Size(8, 12));
    const ge::TexturedQuad& q = sprite->getQuad();
    expectXY(q.bl, 0, 0, "bl");
    expectXY(q.br, 8, 0, "br");
    expectXY(q.tl, 0, 12, "tl");
    expectXY(q.tr, 8, 12, "tr");
    // 12 pixels across, 8 down.
    const float left = 10 / 64.0f, right = 22 / 64.0f, top = 4 / 32.0f, bottom = 12 / 32.0f;
    // The image is 12 high, which lies across the texture from 10 to 22, and 8 wide, which lies
    // down it from 4 to 12. Going up the sprite therefore moves u from left to right, and going
    // right moves v from top to bottom.
    expectUV(q.bl, {left, top}, "bl");
    expectUV(q.br, {left, bottom}, "br");
    expectUV(q.tl, {right, top}, "tl");
    expectUV(q.tr, {right, bottom}, "tr");

    sprite->setFlippedX(true);  // rotated: x flips exchange top and bottom
    // Only v changed compared with the corners above: bl went from top to bottom and tr from
    // bottom to top, while u stayed.
    expectUV(sprite->getQuad().bl, {left, bottom}, "flipped bl");
    expectUV(sprite->getQuad().tr, {right, top}, "flipped tr");
}

TEST_F(SpriteTest, flippingTwiceRestoresAndTrimOffsetMirrorsAboutTheCentre) {
    ge::Texture2D* texture = makeSpriteTestTexture(32, 32);
    // A 10 x 10 image trimmed out of 20 x 20, its centre 3 right of and 2 below the box's.
    ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(texture, ge::Rect(1, 1, 10, 10), false,
                                                                ge::Vec2(3, -2), ge::Size(20, 20));
    ge::Sprite* sprite = ge::Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    // The trimmed image is centred in its box and then moved by the offset: (20 - 10) / 2 + 3 = 8
    // across and (20 - 10) / 2 - 2 = 3 up.
    EXPECT_EQ(sprite->getOffsetPosition(), ge::Vec2(8, 3));
    // Must be a copy: getQuad returns a reference into the sprite, which the flips below change.
    const ge::TexturedQuad before = sprite->getQuad();

    sprite->setFlippedX(true);
    // A flip negates the trim offset on its axis: 5 - 3 = 2. Y keeps its 3 because only x was
    // flipped.
    EXPECT_EQ(sprite->getOffsetPosition(), ge::Vec2(2, 3));
    // Mirrored about x = 10: the quad 8..18 becomes 2..12.
    expectXY(sprite->getQuad().bl, 2, 3, "flipped");
    expectXY(sprite->getQuad().tr, 12, 13, "flipped");
    sprite->setFlippedY(true);
    // Likewise for y: 5 + 2 = 7.
    EXPECT_EQ(sprite->getOffsetPosition(), ge::Vec2(2, 7));

    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    EXPECT_EQ(sprite->getOffsetPosition(), ge::Vec2(8, 3));
    // Walks the four corners as consecutive vertices from tl on, so tl has to stay the first
    // member of the quad. Both positions and texture coordinates must return to their start, with
    // nothing added up by the repeated flips.
    for (int i = 0; i < 4; ++i) {
        const ge::TexturedVertex& a = (&before.tl)[i];
        const ge::TexturedVertex& b = (&sprite->getQuad().tl)[i];
        EXPECT_FLOAT_EQ(a.vertices.x, b.vertices.x);
        EXPECT_FLOAT_EQ(a.vertices.y, b.vertices.y);
        EXPECT_FLOAT_EQ(a.texCoords.u, b.texCoords.u);
        EXPECT_FLOAT_EQ(a.texCoords.v, b.texCoords.v);
    }
}

TEST_F(SpriteTest, contentScaleFactorTwoSamplesPixelsTwiceThePoints) {
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::Texture2D* texture = makeSpriteTestTexture(64, 64);
    ge::Sprite* sprite = ge::Sprite::createWithTexture(texture, ge::Rect(10, 10, 20, 20));
    ASSERT_NE(sprite, nullptr);
    const ge::TexturedQuad& q = sprite->getQuad();
    // The rect from 10 to 30 in points covers pixels 20 to 60, and texture coordinates are always
    // taken in pixels: 20 / 64 and 60 / 64.
    expectUV(q.tl, {20 / 64.0f, 20 / 64.0f}, "tl");
    expectUV(q.br, {60 / 64.0f, 60 / 64.0f}, "br");
    expectXY(q.tr, 20, 20, "positions stay in points");
    // The frame handed back is in pixels again.
    ge::SpriteFrame* frame = sprite->getSpriteFrame();
    // The sprite keeps its rect in points and multiplies by the factor for the frame: 10 becomes
    // 20 and 20 becomes 40.
    EXPECT_TRUE(frame->getRectInPixels().equals(ge::Rect(20, 20, 40, 40)));
    EXPECT_TRUE(frame->getRect().equals(ge::Rect(10, 10, 20, 20)));
}

TEST_F(SpriteTest, frameDisplayedNeedsTheSameRectTextureAndOffset) {
    ge::Texture2D* one = makeSpriteTestTexture(16, 16);
    ge::Texture2D* other = makeSpriteTestTexture(16, 16);
    const ge::Rect rect(2, 2, 4, 4);
    ge::SpriteFrame* shown = ge::SpriteFrame::createWithTexture(one, rect);
    ge::Sprite* sprite = ge::Sprite::createWithTexture(one);
    ASSERT_NE(sprite, nullptr);
    // A sprite made from the whole texture shows 16 x 16, not the 4 x 4 rect, so the texture alone
    // is not enough to match.
    EXPECT_FALSE(sprite->isFrameDisplayed(shown));
    sprite->setSpriteFrame(shown);
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));
    // Same rect and same size of texture but a different texture object: frames are matched by
    // which texture they use, not by its contents.
    EXPECT_FALSE(sprite->isFrameDisplayed(ge::SpriteFrame::createWithTexture(other, rect)));
    EXPECT_FALSE(sprite->isFrameDisplayed(
        ge::SpriteFrame::createWithTexture(one, rect, false, ge::Vec2(1, 0), ge::Size(4, 4))));
    // Null is an allowed question and simply does not match.
    EXPECT_FALSE(sprite->isFrameDisplayed(nullptr));
    // A frame of another texture switches the texture.
    sprite->setSpriteFrame(ge::SpriteFrame::createWithTexture(other, rect));
    EXPECT_EQ(sprite->getTexture(), other);
}

TEST_F(SpriteTest, displayFrameWithAnimationNameShowsThatFrame) {
    ge::Texture2D* texture = makeSpriteTestTexture(32, 32);
    ge::Animation* animation = ge::Animation::create();
    animation->addSpriteFrameWithTexture(texture, ge::Rect(0, 0, 4, 4));
    animation->addSpriteFrameWithTexture(texture, ge::Rect(8, 8, 6, 6));
    ge::AnimationCache::getInstance()->addAnimation(animation, "walk");
    ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
    // Indexes count from 0, so 1 is the second frame added, the 6 x 6 one.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect(8, 8, 6, 6)));
    // With two frames the valid indexes are 0 and 1. Index 2 is the first one past the end, and -1
    // guards the other side.
    sprite->setDisplayFrameWithAnimationName("walk", 2);  // past the end: unchanged
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect(8, 8, 6, 6)));
}

TEST_F(SpriteTest, opacityPremultipliesColoursOnlyWhenAsked) {
    ge::Sprite* sprite = ge::Sprite::createWithTexture(makeSpriteTestTexture(4, 4));
    ASSERT_NE(sprite, nullptr);
    // Colour goes in before opacity, so the quad has to be brought up to date by the later setter
    // as well.
    sprite->setColor(ge::Color3B(200, 100, 50));
    sprite->setOpacity(128);
    EXPECT_EQ(sprite->getQuad().tl.colors, ge::Color4B(200, 100, 50, 128));
    // The other channels are truncated too: 100 * 128 / 255 = 50.2 gives 50, and 50 * 128 / 255 =
    // 25.1 gives 25. Alpha itself stays 128.
    sprite->setOpacityModifyRGB(true);
    // Float product, truncated: 200 * 128 / 255 = 100.39.
    EXPECT_EQ(sprite->getQuad().br.colors, ge::Color4B(100, 50, 25, 128));
}

TEST_F(SpriteTest, cullingResultIsKeptOnFramesWithoutATransformChange) {
    ge::Director* director = ge::Director::getInstance();
    // Culling needs a visible area to test against; 960 x 640 puts a sprite at x = 100 inside and
    // one at x = 5000 outside.
    director->setOpenGLView(getest::FakeGLView::create(960, 640));
    ge::Sprite* sprite = ge::Sprite::createWithTexture(makeSpriteTestTexture(4, 4));
    ASSERT_NE(sprite, nullptr);
    ge::Mat4 inside, outside;
    ge::Mat4::createTranslation(100, 100, 0, &inside);
    ge::Mat4::createTranslation(5000, 100, 0, &outside);
    // The steps build on each other: the result of one is what the next keeps when bit 1 of value
    // 1 is not set, so their order must not change. The last step sets both bits, and the
    // transform bit alone decides that it is tested.
    const struct Step {
        const ge::Mat4* transform;
        uint32_t flags;
        bool drawn;
    } steps[] = {
        {&outside, 1, false},  // tested: outside
        {&inside, 0, false},   // not tested: still culled
        {&inside, 2, false},   // content size bit only: still not tested
        {&inside, 1, true},    // tested: inside
        {&outside, 0, true},   // not tested: still drawn
        {&outside, 3, false},
    };
    int i = 0;
    for (const Step& step : steps) {
        // Cleared at each step, so the count is 1 or 0 for this draw and not a running total.
        renderer->resetDrawCounters();
        sprite->draw(renderer, *step.transform, step.flags);
        // Draw only queues the sprite; the draw call is counted once the renderer runs its queue.
        renderer->render();
        EXPECT_EQ(renderer->getDrawCallCount(), step.drawn ? 1 : 0) << "step " << i;
        EXPECT_EQ(sprite->isInsideBounds(), step.drawn) << "step " << i;
        i++;
    }
}

TEST_F(SpriteTest, drawsItsTexturePixels) {
    // The renderer's projection is the identity here: a transform maps the 2 x 2 sprite onto
    // the left half of clip space.
    ge::Sprite* sprite = ge::Sprite::createWithTexture(makeSpriteTestTexture(2, 2, 255, 0, 0, 255));
    ASSERT_NE(sprite, nullptr);
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(0.5f, 1.0f, 1.0f), &scale);
    // The scale is applied to the corners first and the translation after it: x runs over 0..2,
    // then 0..1, then -1..0, while y ends up at -1..1.
    toClip = toClip * scale;
    sprite->draw(renderer, toClip, 0);  // flags 0: the first culling result (inside) stands
    renderer->render();
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{255, 0, 0, 255}));
    // The right half was not covered, so it still has the cleared value.
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(SpriteTest, thousandSpritesOfOneTextureAndBlendMakeOneDrawCall) {
    ge::Texture2D* texture = makeSpriteTestTexture(4, 4);
    std::vector<ge::Sprite*> sprites;
    for (int i = 0; i < 1000; ++i) sprites.push_back(ge::Sprite::createWithTexture(texture));
    renderer->resetDrawCounters();
    ge::Mat4 at;
    for (size_t i = 0; i < sprites.size(); ++i) {
        // Different positions on purpose: sprites must share a draw call although each has its own
        // transform.
        ge::Mat4::createTranslation(static_cast<float>(i % 30) / 30.0f - 1, 0, 0, &at);
        sprites[i]->draw(renderer, at, 0);
    }
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    // Each sprite is two triangles of three vertices, so 1000 * 6 = 6000. This makes sure the
    // single call really contains them all.
    EXPECT_EQ(renderer->getDrawnVertexCount(), 6000);

    // Another blend function splits the run.
    sprites[500]->setBlendFunc(ge::BlendFunc::ADDITIVE);
    renderer->resetDrawCounters();
    // Here all sprites use the last transform left in at; only the number of calls matters.
    for (ge::Sprite* s : sprites) s->draw(renderer, at, 0);
    renderer->render();
    // Sprites 0 to 499, then number 500 alone, then 501 to 999. Drawing order has to be kept, so
    // the two ordinary runs cannot be joined around the additive one.
    EXPECT_EQ(renderer->getDrawCallCount(), 3);
}

// Leaving blending off for opaque sprites must not be visible: with a source alpha of 1 the
// blended result is the source colour anyway. Each case checks whether blending was on and that
// both ways give the same pixel.
TEST_F(SpriteTest, opaqueSpritesDrawWithoutBlendingAndGiveTheBlendedPixels) {
    struct Case {
        const char* what;
        unsigned char alpha;    // of every texel
        GLubyte opacity;
        ge::BlendFunc blend;    // none: the sprite's own
        const char* program;    // null: the sprite's own
        bool blended;
    };
    // A marker for "do not replace", compared against below. No case may use the pair {0, 0} as a
    // real blend function.
    const ge::BlendFunc own{0, 0};
    // The translucent rows use 254, a single step below opaque, so only a full 255 in both texels
    // and opacity may switch blending off. Additive depends on the background even when opaque.
    const Case cases[] = {
        {"opaque", 255, 255, own, nullptr, false},
        {"opaque, premultiplied blend", 255, 255, ge::BlendFunc::ALPHA_PREMULTIPLIED, nullptr, false},
        {"translucent opacity", 255, 254, own, nullptr, true},
        {"translucent texels", 254, 255, own, nullptr, true},
        {"additive", 255, 255, ge::BlendFunc::ADDITIVE, nullptr, true},
        {"alpha-test program", 255, 255, own, ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, true},
    };
    ge::Mat4 toClip;
    // Without a scale the 2 x 2 sprite covers clip space from -1 to 1 both ways, so any pixel can
    // be sampled.
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    for (const Case& c : cases) {
        ge::Texture2D* texture = makeSpriteTestTexture(2, 2, 200, 100, 50, c.alpha);
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr) << c.what;
        const ge::BlendFunc blend = c.blend == own ? sprite->getBlendFunc() : c.blend;
        sprite->setBlendFunc(blend);
        sprite->setOpacity(c.opacity);
        if (c.program) sprite->setGLProgramState(ge::GLProgramState::getOrCreateWithGLProgramName(c.program));
        // Drawn over a grey background, once as the sprite chooses and once with the texture's
        // opacity unknown (a partial update of the same texels), which blends.
        std::array<int, 4> drawn[2];
        for (int pass = 0; pass < 2; ++pass) {
            // Four different values, so a wrong blend shows in the result. Cleared again in each
            // pass, or the second one would be blended over the first.
            glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
            glClear(GL_COLOR_BUFFER_BIT);
            sprite->draw(renderer, toClip, 0);
            renderer->render();
            if (pass == 0) {
                // Reads the GL state that the sprite's draw left behind, so it has to come
                // directly after render. It is asked only in the first pass, as the second blends
                // in every case.
                EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blended) << c.what;
            }
            drawn[pass] = pixel(4, 4);
            // Has to come after the pixel was read and before the next pass. The texels stay the
            // same, so a difference between the passes can come only from blending.
            texture->updateSubImage(makeSpriteTestPixels(2, 2, 200, 100, 50, c.alpha).data(), 0, 0, 2, 2);
        }
        EXPECT_EQ(drawn[0], drawn[1]) << c.what;
        // Drawing without blending is a decision for one draw and must not be written back to the
        // sprite.
        EXPECT_EQ(sprite->getBlendFunc(), blend) << c.what << ": the sprite's own blend is kept";
    }
    // The clear colour is state of the GL context and would stay after the loop, so it is put back
    // to transparent black.
    glClearColor(0, 0, 0, 0);
}

TEST_F(SpriteTest, aTintedSpriteInARunOfOpaqueWhiteOnesKeepsItsTintAndTheRunItsOneDraw) {
    ge::Texture2D* texture = makeSpriteTestTexture(2, 2);
    ge::Sprite* sprites[3];
    // Taken by reference to the pointer, so the loop fills the array itself.
    for (ge::Sprite*& sprite : sprites) sprite = ge::Sprite::createWithTexture(texture);
    // Thirds of clip space, left to right.
    auto drawAll = [&] {
        renderer->resetDrawCounters();
        for (int i = 0; i < 3; ++i) {
            ge::Mat4 at;
            // Left edges lie at -1, -1/3 and 1/3. Each sprite is 2 points wide and scaled by 1/3,
            // so it covers 2/3 and the three meet without a gap.
            ge::Mat4::createTranslation(-1.0f + static_cast<float>(i) * 2.0f / 3.0f, -1, 0, &at);
            ge::Mat4 scale;
            ge::Mat4::createScale(ge::Vec3(1.0f / 3.0f, 1.0f, 1.0f), &scale);
            sprites[i]->draw(renderer, at * scale, 0);
        }
        renderer->render();
    };
    sprites[1]->setColor(ge::Color3B(255, 0, 0));
    drawAll();
    // A colour travels with each sprite's vertices, so one tinted sprite is no reason to split the
    // run.
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    // Pixels 2, 8 and 13 fall in the left, middle and right third. White on both sides shows that
    // the tint did not spread to its neighbours.
    EXPECT_EQ(pixel(2, 8), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(13, 8), (std::array<int, 4>{255, 255, 255, 255}));

    // Back to white, so a tint kept from the earlier draw would show up in the middle pixel.
    sprites[1]->setColor(ge::Color3B(255, 255, 255));
    drawAll();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_F(SpriteTest, flipActionsFlipASpriteTargetAndLeaveOtherNodes) {
    ge::Sprite* sprite = ge::Sprite::createWithTexture(makeSpriteTestTexture(4, 4));
    ge::Node* node = ge::Node::create();
    // For each direction true comes before false. The sprite starts unflipped, so false only
    // proves something once a flip has been set.
    const struct Case {
        bool horizontal;
        bool flag;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        // Both branches are cast because the conditional operator needs one common type, and FlipX
        // and FlipY pointers do not convert to each other.
        ge::FiniteTimeAction* action = c.horizontal ? static_cast<ge::FiniteTimeAction*>(ge::FlipX::create(c.flag))
                                                    : static_cast<ge::FiniteTimeAction*>(ge::FlipY::create(c.flag));
        action->startWithTarget(sprite);
        // Called directly instead of through the action manager: the flip happens in update, and
        // startWithTarget only sets the target.
        action->update(1.0f);
        // Only the flag of the direction under test is read.
        EXPECT_EQ(c.horizontal ? sprite->isFlippedX() : sprite->isFlippedY(), c.flag);
        action->startWithTarget(node);
        action->update(1.0f);  // not a sprite: nothing to flip, nothing breaks
    }
    // The reverse undoes the flip.
    ge::FlipX* flip = ge::FlipX::create(true);
    flip->startWithTarget(sprite);
    flip->update(1.0f);
    // The reverse is a new action with the opposite flag and no target, so it has to be started on
    // the sprite itself.
    ge::FlipX* back = flip->reverse();
    back->startWithTarget(sprite);
    back->update(1.0f);
    // The loop above ended with both flips off and flip turned x on, so false here is the work of
    // back.
    EXPECT_FALSE(sprite->isFlippedX());
}

} // namespace
