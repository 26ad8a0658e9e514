// Label effects: the shader each effect picks, outline, glow and shadow on atlas and system-font
// labels, the text colour, font definitions, and the pixels the effects draw.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <string>
#include <vector>

#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

using IntRgba = std::array<int, 4>;

// Draws labels into a small fake view and checks them in two ways: by the state the label reports
// (effect type, program, atlas key, shadow values) and by the pixels read back. SetUp makes one
// point equal one pixel, so a label placed at (4, 8) starts at framebuffer pixel (4, 8). A drawing
// test sets up a label, calls drawFrame, then reads with pixel or readFrame before the next
// drawFrame clears the result. The content scale and the atlas cache are shared by the labels of a
// test, so the order of steps matters.
class LabelEffectsTest : public labeltest::LabelGLTest {
protected:
    void SetUp() override {
        labeltest::LabelGLTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-made fixture.
        if (HasFatalFailure()) return;
        ge::Director* director = ge::Director::getInstance();
        auto* view = getest::FakeGLView::create(kSize, kSize);
        // The design size equals the view size, which keeps points and pixels the same; the probe
        // coordinates in the tests depend on it.
        view->setDesignResolutionSize(kSize, kSize, 0);
        director->setOpenGLView(view);
        director->setProjection(ge::Director::Projection::_2D);
        renderer = director->getRenderer();
        font = writeMetricsFont();
    }

    // One frame of the node alone, one point per pixel, on a transparent framebuffer.
    void drawFrame(ge::Node* node) {
        // Alpha 0 marks a pixel nothing was drawn on; the tests tell empty pixels from black ones
        // by it.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The visit updates the label and queues its draw commands; the pixels change when
        // render() runs them. Lazy work such as rebuilding a text sprite or making a shadow sprite
        // happens in this visit.
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }

    // Reads the whole framebuffer row by row, so pixel (x, y) sits at index y * kSize + x. Two
    // frames can then be compared whole, or index by index.
    std::vector<IntRgba> readFrame() const {
        std::vector<IntRgba> frame;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) frame.push_back(pixel(x, y));
        return frame;
    }

    // Finds the name by comparing the label's program pointer with the cached program of each
    // listed name. A program outside the list gives "?", so a failed comparison still prints
    // something readable.
    static std::string programName(ge::Label* label) {
        ge::GLProgramCache* cache = ge::GLProgramCache::getInstance();
        for (const char* name :
             {ge::GLProgram::SHADER_NAME_LABEL_NORMAL, ge::GLProgram::SHADER_NAME_LABEL_OUTLINE,
              ge::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, ge::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW,
              ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR}) {
            if (label->getGLProgram() == cache->getGLProgram(name)) return name;
        }
        return "?";
    }

    // The cache key of the atlas ("" when it is not cached); atlases are made again on demand, so
    // their addresses say nothing.
    static std::string keyOf(ge::FontAtlas* atlas) {
        for (const auto& entry : ge::FontAtlasCache::getAtlasMap()) {
            if (entry.second == atlas) return entry.first;
        }
        return "";
    }

    // A plain substring search over the cached keys; a caller that means one exact size must
    // include the characters around the number.
    static bool anyKeyContains(const std::string& part) {
        for (const auto& entry : ge::FontAtlasCache::getAtlasMap()) {
            if (entry.first.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // The length test comes first because key.size() - suffix.size() is unsigned: a key of 5
    // characters against a suffix of 10 would wrap to a huge position and compare would throw.
    static bool anyKeyEndsWith(const std::string& suffix) {
        for (const auto& entry : ge::FontAtlasCache::getAtlasMap()) {
            const std::string& key = entry.first;
            if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    }

    // Uses EXPECT because the ASSERT macros need a function returning void. A failed creation
    // therefore still returns null, and the callers check for that before using the label.
    ge::Label* ttfLabel(const std::string& text, int size, bool distanceField = false) {
        ge::TTFConfig config(labeltest::dejaVuPath(), size, ge::GlyphCollection::DYNAMIC, nullptr, distanceField);
        ge::Label* label = ge::Label::createWithTTF(config, text, ge::TextHAlignment::LEFT);
        EXPECT_NE(label, nullptr);
        return label;
    }

    // A 4 x 4 white cell for '0'.
    ge::Label* whiteCellLabel() {
        // 16 pixels of 4 bytes, every byte 255: opaque white, so any other colour in a frame comes
        // from the label's settings.
        std::vector<unsigned char> texels(4 * 4 * 4, 255);
        auto* texture = new ge::Texture2D();
        EXPECT_TRUE(texture->initWithData(texels.data(), texels.size(), ge::Texture2D::PixelFormat::RGBA8888, 4, 4,
                                          ge::Size(4, 4)));
        // Hands the reference from new to the autorelease pool, so no release is needed here.
        texture->autorelease();
        ge::Label* label = ge::Label::createWithCharMap(texture, 4, 4, '0');
        EXPECT_NE(label, nullptr);
        // The expectation above does not stop the function, hence the null check. The map starts
        // at '0', so the string "0" shows its first and single cell.
        if (label) label->setString("0");
        return label;
    }

    // Borrowed from the director in SetUp and not released here.
    ge::Renderer* renderer = nullptr;
    // Path of the bitmap font that SetUp writes, passed to createWithBMFont.
    std::string font;
};

// Runs a table: kind picks how the label is made, action what is done to it, and then both the
// program and the reported effect type are compared. The two are separate facts: a shadow leaves
// both as they were, and disabling a glow brings the type back to NORMAL while the label stays on
// the distance-field program. Disabling an outline does return to the plain program.
TEST_F(LabelEffectsTest, eachEffectDrawsWithItsProgram) {
    using Effect = ge::Label::LabelEffect;
    const struct Case {
        const char* what;
        int kind;    // 0 TrueType, 1 TrueType with distance field, 2 bitmap font
        int action;  // 0 none, 1 outline 2, 2 glow, 3 shadow, 4 glow then disable, 5 outline then disable
        const char* program;
        Effect effect;
    } cases[] = {
        {"plain TrueType", 0, 0, ge::GLProgram::SHADER_NAME_LABEL_NORMAL, Effect::NORMAL},
        {"distance field", 1, 0, ge::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, Effect::NORMAL},
        {"bitmap font", 2, 0, ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, Effect::NORMAL},
        {"outline", 0, 1, ge::GLProgram::SHADER_NAME_LABEL_OUTLINE, Effect::OUTLINE},
        {"glow", 0, 2, ge::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, Effect::GLOW},
        {"shadow keeps the program", 0, 3, ge::GLProgram::SHADER_NAME_LABEL_NORMAL, Effect::NORMAL},
        {"shadow on a bitmap font", 2, 3, ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, Effect::NORMAL},
        {"glow leaves its distance field", 0, 4, ge::GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, Effect::NORMAL},
        {"outline removed", 0, 5, ge::GLProgram::SHADER_NAME_LABEL_NORMAL, Effect::NORMAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kind 1 turns into the distance-field argument, so kinds 0 and 1 differ in that flag
        // alone.
        ge::Label* label = c.kind == 2 ? ge::Label::createWithBMFont(font, "ab") : ttfLabel("ab", 20, c.kind == 1);
        // Ends the whole test on null, since the switch below uses the label at once.
        ASSERT_NE(label, nullptr);
        const ge::Color4B red(255, 0, 0, 255);
        switch (c.action) {
        case 1: label->enableOutline(red, 2); break;
        case 2: label->enableGlow(red); break;
        case 3: label->enableShadow(); break;
        case 4: label->enableGlow(red); label->disableEffect(); break;
        case 5: label->enableOutline(red, 2); label->disableEffect(); break;
        default: break;
        }
        EXPECT_EQ(programName(label), c.program);
        EXPECT_EQ(label->getLabelEffectType(), c.effect);
    }
}

// Follows one label from the plain atlas to the outlined one and back. The atlas is identified by
// its cache key, and the line height shows that the label took over the metrics of the new atlas.
TEST_F(LabelEffectsTest, outlineNeedsASizeAndMovesTheLabelToAnOutlinedAtlas) {
    ge::Label* label = ttfLabel("ab", 20);
    ASSERT_NE(label, nullptr);
    const float plainLineHeight = label->getLineHeight();
    const std::string plainKey = keyOf(label->getFontAtlas());
    // keyOf gives "" for an atlas that is not cached. An empty key here would let the later
    // equality checks pass by comparing "" with "".
    ASSERT_FALSE(plainKey.empty());

    // With no size given, the colour is stored but the label keeps its effect type and its atlas.
    label->enableOutline(ge::Color4B(0, 0, 255, 255));
    EXPECT_EQ(label->getLabelEffectType(), ge::Label::LabelEffect::NORMAL) << "a colour alone";
    EXPECT_EQ(label->getEffectColor(), ge::Color4B(0, 0, 255, 255));
    EXPECT_EQ(keyOf(label->getFontAtlas()), plainKey);
    label->enableOutline(ge::Color4B(0, 0, 255, 255), 0);
    EXPECT_EQ(label->getLabelEffectType(), ge::Label::LabelEffect::NORMAL) << "size 0";

    label->enableOutline(ge::Color4B(0, 255, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), ge::Label::LabelEffect::OUTLINE);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(label->getOutlineSize(), 2);
    const std::string outlinedKey = keyOf(label->getFontAtlas());
    EXPECT_NE(outlinedKey, plainKey);
    // "_outline_2" has 10 characters. The size check keeps the subtraction from wrapping on a
    // short key and also requires something in front of the suffix.
    EXPECT_TRUE(outlinedKey.size() > 10 && outlinedKey.compare(outlinedKey.size() - 10, 10, "_outline_2") == 0)
        << outlinedKey;
    // An outline of 2 adds 2 above and 2 below the line: 2 * 2 = 4.
    EXPECT_FLOAT_EQ(label->getLineHeight(), plainLineHeight + 4);
    EXPECT_TRUE(label->isContentDirty());

    label->disableEffect();
    EXPECT_EQ(label->getTTFConfig().outlineSize, 0);
    EXPECT_FLOAT_EQ(label->getLineHeight(), plainLineHeight);
    EXPECT_EQ(keyOf(label->getFontAtlas()), plainKey);
    // Searches by suffix across the whole cache, so it also catches an outlined atlas stored under
    // a key other than the one seen above.
    EXPECT_FALSE(anyKeyEndsWith("_outline_2")) << "the outlined atlas had no other user";
}

// Glow needs a distance field, so a TrueType label is moved to such an atlas, while a bitmap font,
// which cannot be made again in that form, ignores the call. The loop repeats the TrueType part at
// two content scales because the size in the atlas key and the label's font scale both depend on
// it.
TEST_F(LabelEffectsTest, glowSwitchesTrueTypeToTheDistanceFieldAtlasOnly) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        ge::Director::getInstance()->setContentScaleFactor(scale);
        ge::Label* label = ttfLabel("ab", 20);
        ASSERT_NE(label, nullptr);
        label->enableGlow(ge::Color4B(255, 255, 0, 255));
        EXPECT_TRUE(label->isDistanceFieldEnabled());
        EXPECT_TRUE(label->getTTFConfig().distanceFieldEnabled);
        // The distance-field atlas is made for size 50 divided by the content scale, and the label
        // scales its letters to the wanted size. Size 20 gives 20 / 50 = 0.4 at scale 1 and 20 /
        // 25 = 0.8 at scale 2.
        EXPECT_FLOAT_EQ(label->getFontScale(), 0.4f * scale);
        // Looks for "df50_" at scale 1 and "df25_" at scale 2. The trailing underscore closes the
        // number, and an atlas left from the first round cannot satisfy the second.
        EXPECT_TRUE(anyKeyContains("_DYNAMIC_df" + std::to_string(static_cast<int>(50 / scale)) + "_"));
        EXPECT_EQ(label->getEffectColor(), ge::Color4B(255, 255, 0, 255));
    }
    // The scale belongs to the shared director, so it is put back before the bitmap label is made.
    ge::Director::getInstance()->setContentScaleFactor(1.0f);

    ge::Label* bitmap = ge::Label::createWithBMFont(font, "ab");
    ASSERT_NE(bitmap, nullptr);
    bitmap->enableGlow(ge::Color4B(255, 255, 0, 255));
    EXPECT_EQ(bitmap->getLabelEffectType(), ge::Label::LabelEffect::NORMAL);
    // Even the colour is not stored, unlike an outline without a size, which keeps its colour.
    EXPECT_EQ(bitmap->getEffectColor(), ge::Color4B(0, 0, 0, 0));
    EXPECT_FALSE(bitmap->isDistanceFieldEnabled());
}

// Covers the two ways a shadow is set: enableShadow on the label, and a font definition carrying
// one. In the second case the label takes the shadow over and clears the flag in the definition it
// stores, so the shadow is not put into the text bitmap as well.
TEST_F(LabelEffectsTest, shadowDefaultsAndFontDefinitionShadows) {
    // A scale other than 1 makes the conversion from points to pixels visible: the offset (2, -2)
    // is reported as (4, -4).
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::Label* label = ge::Label::createWithBMFont(font, "ab");
    ASSERT_NE(label, nullptr);
    label->enableShadow(ge::Color4B::BLACK, ge::Size(2, -2), 5);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), ge::Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(label->getShadowOpacity(), 1.0f);
    EXPECT_EQ(label->getShadowOffset(), ge::Size(4, -4)) << "pixels";
    EXPECT_EQ(label->getShadowBlurRadius(), 0) << "whatever is passed";
    label->disableEffect();
    EXPECT_FALSE(label->isShadowEnabled());
    // Back to 1, so the offset (3, -1) below is expected unchanged.
    ge::Director::getInstance()->setContentScaleFactor(1.0f);

    ge::Label* system = ge::Label::createWithSystemFont("ab", "Sans", 12);
    ASSERT_NE(system, nullptr);
    ge::FontDefinition definition;
    definition.fontName = "Sans";
    definition.fontSize = 12;
    definition.shadow.shadowEnabled = true;
    definition.shadow.shadowOffset = ge::Size(3, -1);
    definition.shadow.shadowOpacity = 0.5f;
    definition.shadow.shadowBlur = 2.7f;
    system->setFontDefinition(definition);
    EXPECT_TRUE(system->isShadowEnabled());
    EXPECT_FALSE(system->getFontDefinition().shadow.shadowEnabled) << "the label draws the shadow itself";
    EXPECT_EQ(system->getShadowOffset(), ge::Size(3, -1));
    // The opacity goes through a byte: 0.5 * 255 = 127.5 is cut to 127, so the value read back is
    // 127 / 255, about 0.498.
    EXPECT_FLOAT_EQ(system->getShadowOpacity(), 127 / 255.0f);
    EXPECT_EQ(system->getShadowColor(), ge::Color3B(0, 0, 0));

    // an opacity from a script outside 0..1 is held to the range
    definition.shadow.shadowOpacity = 7.0f;
    system->setFontDefinition(definition);
    EXPECT_FLOAT_EQ(system->getShadowOpacity(), 1.0f);
}

// A system-font label has its colour baked into the text bitmap, so a new colour needs a new text
// sprite; the sprite's address tells whether that happened. The rebuild takes place in the visit
// and without the content being marked dirty. A bitmap font shows no change at all.
TEST_F(LabelEffectsTest, textColourRerendersOnlySystemFontLabels) {
    ge::Label* system = ge::Label::createWithSystemFont("ab", "Sans", 12);
    ASSERT_NE(system, nullptr);
    drawFrame(system);
    // Used for comparison only, since a later visit may drop this sprite.
    ge::Sprite* before = system->getTextSprite();
    ASSERT_NE(before, nullptr);
    // A second frame with nothing changed proves that drawing alone does not make a new sprite;
    // otherwise the check after the colour change would mean nothing.
    drawFrame(system);
    EXPECT_EQ(system->getTextSprite(), before) << "nothing changed";
    system->setTextColor(ge::Color4B(255, 0, 0, 255));
    EXPECT_FALSE(system->isContentDirty());
    EXPECT_EQ(system->getTextSprite(), before) << "not before the visit";
    drawFrame(system);
    EXPECT_NE(system->getTextSprite(), before);
    EXPECT_EQ(system->getFontDefinition().fontFillColor, ge::Color3B(255, 0, 0));

    // A bitmap font draws with the plain textured program: the colour never shows.
    ge::Label* bitmap = whiteCellLabel();
    ASSERT_NE(bitmap, nullptr);
    bitmap->setAnchorPoint(ge::Vec2::ZERO);
    // With a zero anchor the 4 x 4 cell covers x 4..7 and y 4..7, so pixel (5, 5) lies inside it.
    bitmap->setPosition(4, 4);
    drawFrame(bitmap);
    const std::vector<IntRgba> white = readFrame();
    EXPECT_EQ(pixel(5, 5), (IntRgba{255, 255, 255, 255}));
    bitmap->setTextColor(ge::Color4B(0, 0, 255, 255));
    EXPECT_FALSE(bitmap->isContentDirty());
    drawFrame(bitmap);
    // Compares the whole frame, so a tint anywhere on the letter or around it would show.
    EXPECT_EQ(readFrame(), white);
}

// A definition may carry a fill colour that differs from the label's text colour. While they
// differ, every visit in this test makes a new text sprite and the stored fill stays as given.
// Setting the text colour to the same green ends the rebuilding.
TEST_F(LabelEffectsTest, compatibleModeRebuildsWhileTheFillDiffersFromTheTextColour) {
    ge::Label* label = ge::Label::createWithSystemFont("ab", "Sans", 12);
    ASSERT_NE(label, nullptr);
    ge::FontDefinition definition;
    definition.fontName = "Sans";
    definition.fontSize = 12;
    definition.fontFillColor = ge::Color3B(0, 255, 0);
    // Brings the content up to date first, so a dirty flag seen after setFontDefinition could come
    // from that call alone.
    label->getContentSize();
    label->setFontDefinition(definition);
    EXPECT_FALSE(label->isContentDirty()) << "the definition marks nothing dirty";
    drawFrame(label);
    // Two rounds after the first frame: the rebuild repeats with each visit and is not a single
    // catch-up after the new definition.
    for (int frame = 0; frame < 2; ++frame) {
        ge::Sprite* before = label->getTextSprite();
        drawFrame(label);
        EXPECT_NE(label->getTextSprite(), before) << "frame " << frame;
        EXPECT_EQ(label->getFontDefinition().fontFillColor, ge::Color3B(0, 255, 0)) << "the stored fill is kept";
    }
    label->setTextColor(ge::Color4B(0, 255, 0, 255));
    drawFrame(label);
    // Taken after one more frame, because the first frame with the matching colour may still
    // rebuild.
    ge::Sprite* settled = label->getTextSprite();
    drawFrame(label);
    EXPECT_EQ(label->getTextSprite(), settled);
}

// Turns an outline on and off again and checks that the label's own settings survive. "Sans", 14
// and the dark text colour all differ from the Helvetica, 12 and white of a reset label, so a
// reset in disableEffect would be noticed.
TEST_F(LabelEffectsTest, disablingASystemFontOutlineKeepsTheFont) {
    ge::Label* label = ge::Label::createWithSystemFont("ab", "Sans", 14);
    ASSERT_NE(label, nullptr);
    label->setTextColor(ge::Color4B(10, 20, 30, 255));
    const ge::Size plain = label->getContentSize();
    label->enableOutline(ge::Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffectType(), ge::Label::LabelEffect::OUTLINE);
    // Asking for the size lays the text out again with the stroke, so the two sizes can be
    // compared without drawing.
    const ge::Size stroked = label->getContentSize();
    EXPECT_TRUE(label->getFontDefinition().stroke.strokeEnabled);
    EXPECT_FLOAT_EQ(label->getFontDefinition().stroke.strokeSize, 2);
    EXPECT_EQ(label->getFontDefinition().stroke.strokeColor, ge::Color3B(255, 0, 0));
    EXPECT_GT(stroked.width, plain.width) << "the stroke widens the bitmap";

    label->disableEffect();
    EXPECT_EQ(label->getLabelEffectType(), ge::Label::LabelEffect::NORMAL);
    EXPECT_EQ(label->getLabelType(), ge::Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Sans");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 14);
    EXPECT_EQ(label->getTextColor(), ge::Color4B(10, 20, 30, 255));
    // Has to stand before the size is asked for on the next line, because that question updates
    // the content and clears the flag.
    EXPECT_TRUE(label->isContentDirty());
    EXPECT_EQ(label->getContentSize(), plain);
    EXPECT_FALSE(label->getFontDefinition().stroke.strokeEnabled);
}

// Uses a solid white cell, so the place of each shadow pixel can be worked out by hand. The probes
// cover letter, shadow, their overlap and empty ground; the same label is then moved, given a
// weaker shadow, and cleared of it.
TEST_F(LabelEffectsTest, atlasShadowIsTheLettersAgainAtTheOffsetUnderneath) {
    ge::Label* label = whiteCellLabel();
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ge::Vec2::ZERO);
    label->setPosition(4, 8);  // the cell covers x 4..7, y 8..11
    // The offset (3, -3) puts the shadow on x 7..10, y 5..8. It meets the letter in the single
    // pixel (7, 8), which must stay white because the shadow is drawn first.
    label->enableShadow(ge::Color4B(255, 0, 0, 255), ge::Size(3, -3));
    drawFrame(label);
    const struct Probe {
        int x, y;
        IntRgba rgba;
        const char* what;
    } probes[] = {
        {5, 10, {255, 255, 255, 255}, "letter"},
        {9, 6, {255, 0, 0, 255}, "shadow only"},
        {7, 8, {255, 255, 255, 255}, "letter over its shadow"},
        {3, 6, {0, 0, 0, 0}, "neither"},
        {5, 12, {0, 0, 0, 0}, "above the letter"},
    };
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.rgba) << p.what;

    // the shadow follows the label when it moves
    label->setPosition(0, 8);
    // The letter now covers x 0..3 and its shadow x 3..6, y 5..8, so (5, 6) turns red and (9, 6),
    // red before, is empty.
    drawFrame(label);
    EXPECT_EQ(pixel(5, 6), (IntRgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(9, 6), (IntRgba{0, 0, 0, 0}));

    // a half-transparent shadow; the letter stays opaque
    label->enableShadow(ge::Color4B(255, 0, 0, 128), ge::Size(3, -3));
    drawFrame(label);
    const IntRgba half = pixel(5, 6);
    // 255 * 128 / 255 = 128; the margin of 3 allows for rounding in blending. The alpha is merely
    // held between the ends, as its exact value depends on the blend function.
    EXPECT_NEAR(half[0], 128, 3) << "half the red over the clear frame";
    EXPECT_GT(half[3], 0);
    EXPECT_LT(half[3], 255);
    EXPECT_EQ(pixel(1, 10), (IntRgba{255, 255, 255, 255}));

    label->disableEffect();
    drawFrame(label);
    EXPECT_EQ(pixel(5, 6), (IntRgba{0, 0, 0, 0}));
}

// Draws the same solid block with and without an outline and compares the frames pixel by pixel.
// No exact shape is expected: some pixels must be new and pure red, and some must stay white in
// both.
TEST_F(LabelEffectsTest, trueTypeOutlineDrawsOutsideTheGlyph) {
    ge::Label* plain = ttfLabel("\xe2\x96\x88", 8);
    ge::Label* outlined = ttfLabel("\xe2\x96\x88", 8);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    outlined->enableOutline(ge::Color4B(255, 0, 0, 255), 2);
    for (ge::Label* label : {plain, outlined}) {
        // The outlined label is larger than the plain one. Centring both on the same point keeps
        // the glyphs aligned, so equal indices in the two frames mean the same spot on the glyph.
        label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        label->setPosition(kSize / 2, kSize / 2);
    }
    drawFrame(plain);
    const std::vector<IntRgba> before = readFrame();
    drawFrame(outlined);
    const std::vector<IntRgba> after = readFrame();
    int outlineOnly = 0;
    int whiteInside = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // Asks for exact colours, so blended edge pixels count for neither group.
        if (before[i][3] == 0 && after[i] == IntRgba{255, 0, 0, 255}) ++outlineOnly;
        if (before[i] == IntRgba{255, 255, 255, 255} && after[i] == IntRgba{255, 255, 255, 255}) ++whiteInside;
    }
    EXPECT_GT(outlineOnly, 0) << "outline pixels where the plain glyph has none";
    EXPECT_GT(whiteInside, 0) << "the glyph itself keeps the text colour";
}

// Sorts the pixels of one frame into glow and text by colour, as the glow fades out and has no
// exact border to test.
TEST_F(LabelEffectsTest, glowShowsTheEffectColourAroundTheGlyph) {
    ge::Label* label = ttfLabel("\xe2\x96\x88", 10);
    ASSERT_NE(label, nullptr);
    label->enableGlow(ge::Color4B(0, 0, 255, 255));
    label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    label->setPosition(kSize / 2, kSize / 2);
    drawFrame(label);
    int glow = 0;
    int text = 0;
    for (const IntRgba& p : readFrame()) {
        // Glow is partly transparent and clearly bluer than red. A soft edge of the white text has
        // equal red and blue, so the margin of 40 keeps it out of this count.
        if (p[3] > 0 && p[3] < 255 && p[2] > p[0] + 40) ++glow;
        // Needs high red and green, which the pure blue glow lacks.
        if (p[0] > 200 && p[1] > 200 && p[3] > 200) ++text;
    }
    EXPECT_GT(glow, 0) << "glow colour around the glyph";
    EXPECT_GT(text, 0) << "text colour inside";
}

// For a system font the shadow is a sprite of its own that shares the text sprite's texture. The
// solid text pixels are measured in a frame without shadow, and the red ones in a second frame
// must lie at the offset from them.
TEST_F(LabelEffectsTest, systemFontShadowIsASecondSpriteAtTheOffset) {
    ge::Label* label = ge::Label::createWithSystemFont("\xe2\x96\x88", "Sans", 6);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(ge::Vec2::ZERO);
    label->setPosition(2, 5);
    drawFrame(label);
    // Serves twice: as the measure of the text and as the frame expected once the shadow is gone.
    const std::vector<IntRgba> plain = readFrame();

    label->enableShadow(ge::Color4B(255, 0, 0, 255), ge::Size(3, -3));
    EXPECT_EQ(label->getShadowSprite(), nullptr) << "made at the next visit";
    drawFrame(label);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    const std::vector<IntRgba> shadowed = readFrame();

    // the red pixels are the white ones moved 3 right and 3 down, under the text
    int minX = kSize, minY = kSize, maxX = -1, maxY = -1;
    // Just the right and lower edges of the red are tracked: the shadow moves right and down, so
    // its other two edges can be hidden under the text.
    int redMaxX = -1, redMinY = kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const IntRgba& p = plain[static_cast<size_t>(y * kSize + x)];
            const IntRgba& s = shadowed[static_cast<size_t>(y * kSize + x)];
            if (p == IntRgba{255, 255, 255, 255}) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                EXPECT_EQ(s, p) << "text drawn over its shadow at " << x << "," << y;
            }
            if (s == IntRgba{255, 0, 0, 255}) {
                redMaxX = std::max(redMaxX, x);
                redMinY = std::min(redMinY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "the text drew solid pixels";
    // If the last solid text column is 6, the last red one must be 9. The rows count upwards, so
    // moving down by 3 subtracts 3 from the lowest row.
    EXPECT_EQ(redMaxX, maxX + 3);
    EXPECT_EQ(redMinY, minY - 3);

    label->disableEffect();
    // The sprite goes at once, whereas enabling the shadow waits for the next visit to make it.
    EXPECT_EQ(label->getShadowSprite(), nullptr);
    drawFrame(label);
    EXPECT_EQ(readFrame(), plain);
}

} // namespace
