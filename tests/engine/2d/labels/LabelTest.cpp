// Label: creation and font setters with their failures, the setters' dirty marking, distance-field
// scale, letters, extra atlas pages and the purge event, and drawn pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/Label.h"
#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

class LabelTest : public labeltest::LabelGLTest {
protected:
    void SetUp() override {
        labeltest::LabelGLTest::SetUp();
        if (HasFatalFailure()) return;
        renderer = ge::Director::getInstance()->getRenderer();
        // This SetUp installs no view, so the renderer is prepared by hand for the tests that call
        // draw and render themselves.
        renderer->setupForGLView();
        font = writeMetricsFont();
    }

    // Returns null when creation fails, after recording the failure; a test that goes on to use
    // the label asserts on it first.
    ge::Label* bmLabel(const std::string& text) {
        ge::Label* label = ge::Label::createWithBMFont(font, text);
        EXPECT_NE(label, nullptr);
        return label;
    }

    // The label is the system-font label a failed setter leaves.
    static void expectReset(ge::Label* label) {
        // These are the defaults of a fresh label. The test sets other values before the first
        // failure, so each line shows that the old value was really dropped.
        EXPECT_EQ(label->getLabelType(), ge::Label::LabelType::STRING_TEXTURE);
        EXPECT_EQ(label->getFontAtlas(), nullptr);
        EXPECT_EQ(label->getSystemFontName(), "Helvetica");
        EXPECT_FLOAT_EQ(label->getSystemFontSize(), 12);
        EXPECT_EQ(label->getTextColor(), ge::Color4B::WHITE);
        EXPECT_EQ(label->getColor(), ge::Color3B::WHITE);
    }

    ge::Renderer* renderer = nullptr;
    std::string font;
};

// A failure has two outcomes: the create functions return null, while a setter on a living label
// returns false and leaves it as a default system-font label that keeps its string.
TEST_F(LabelTest, missingFontsGiveNoLabelAndResetAnExistingOne) {
    EXPECT_EQ(ge::Label::createWithBMFont(dir / "missing.fnt", "x"), nullptr);
    EXPECT_EQ(ge::Label::createWithTTF("x", dir / "missing.ttf", 12), nullptr);
    EXPECT_EQ(ge::Label::createWithTTF(ge::TTFConfig(dir / "missing.ttf"), "x"), nullptr);
    EXPECT_EQ(ge::Label::createWithCharMap(dir / "missing.png", 8, 8, 48), nullptr);
    EXPECT_EQ(ge::Label::createWithCharMap(dir / "missing.plist"), nullptr);
    // This font file can be read but names a page image that does not exist, so the failure comes
    // from the texture and not from the description.
    ASSERT_TRUE(ge_test::writeFile(dir / "noimage.fnt", "common lineHeight=10\npage id=0 file=\"gone.png\"\n"
                                                         "char id=65 x=0 y=0 width=1 height=1 xadvance=1\n"));
    EXPECT_EQ(ge::Label::createWithBMFont(dir / "noimage.fnt", "A"), nullptr);

    ge::Label* label = bmLabel("abc");
    ASSERT_NE(label, nullptr);
    label->setTextColor(ge::Color4B(1, 2, 3, 4));
    label->setColor(ge::Color3B(9, 9, 9));
    // A system font name set on an atlas label does not switch its type at once, as the next line
    // asserts; the reset below must discard this pending name too.
    label->setSystemFontName("Serif");
    ASSERT_EQ(label->getLabelType(), ge::Label::LabelType::BMFONT);
    // The atlas is cached under the font path with this suffix. The count of 1 here gives the
    // later count of 0 its meaning.
    const std::string key = font + "_CUSTOM_0";
    ASSERT_EQ(ge::FontAtlasCache::getAtlasMap().count(key), 1u);

    EXPECT_FALSE(label->setBMFontFilePath(dir / "missing.fnt"));
    expectReset(label);
    EXPECT_EQ(ge::FontAtlasCache::getAtlasMap().count(key), 0u) << "the old atlas went back to the cache";
    EXPECT_EQ(label->getString(), "abc");

    // A good font is loaded again, so the TrueType failure also starts from an atlas label. The
    // failure after it starts from a label that has been reset already and must leave it the same.
    ASSERT_TRUE(label->setBMFontFilePath(font));
    EXPECT_FALSE(label->setTTFConfig(ge::TTFConfig(dir / "missing.ttf")));
    expectReset(label);
    EXPECT_FALSE(label->setCharMap(dir / "missing.plist"));
    expectReset(label);
}

// Separates two causes: a path with no file behind it, and a file that exists but holds no font.
// The second warning names the size as well.
TEST_F(LabelTest, aTrueTypeLabelThatCannotBeMadeWarnsNamingTheFile) {
    ASSERT_TRUE(ge_test::writeFile(dir / "notafont.ttf", "these bytes are no font"));
    const std::string missing = dir / "missing.ttf";
    const std::string broken = dir / "notafont.ttf";
    struct Case {
        std::function<ge::Label*()> make;
        std::string warning;
    } cases[] = {
        {[&] { return ge::Label::createWithTTF("x", missing, 12); }, "warning: Label: no font file \"" + missing + "\"\n"},
        {[&] { return ge::Label::createWithTTF(ge::TTFConfig(missing), "x"); },
         "warning: Label: no font file \"" + missing + "\"\n"},
        // A number given where a script means a font name arrives as its text.
        {[&] { return ge::Label::createWithTTF("x", "24", 12); }, "warning: Label: no font file \"24\"\n"},
        {[&] { return ge::Label::createWithTTF("x", broken, 12); },
         "warning: Label: the font file \"" + broken + "\" gives no font at size 12\n"},
    };
    for (const Case& c : cases) {
        // A non-null start value, never followed as a pointer; it proves that the null checked
        // below was returned by the call and was not there from the start.
        ge::Label* label = reinterpret_cast<ge::Label*>(1);
        const std::string err = getest::captureStderr([&] { label = c.make(); });
        EXPECT_EQ(label, nullptr) << c.warning;
        // Searches within the captured text, so other output around the warning does no harm.
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
    }
}

// First sets every property to the value it already has, which must leave the layout valid, then
// makes real changes.
TEST_F(LabelTest, settersMarkTheContentDirtyOnlyOnChange) {
    ge::Label* label = bmLabel("abc");
    ASSERT_NE(label, nullptr);
    // Asking for the size does the first layout, three letters of 10 by one line of 20, and clears
    // the dirty flag that the next check reads.
    EXPECT_EQ(label->getContentSize(), ge::Size(30, 20));
    EXPECT_FALSE(label->isContentDirty());

    label->setString("abc");
    label->setAlignment(ge::TextHAlignment::LEFT, ge::TextVAlignment::TOP);
    label->setMaxLineWidth(0);
    label->setDimensions(0, 0);
    label->setAdditionalKerning(0);
    label->setLineBreakWithoutSpace(false);
    label->setLineHeight(20);
    EXPECT_FALSE(label->isContentDirty()) << "unchanged values";

    label->setString("");
    EXPECT_TRUE(label->isContentDirty());
    EXPECT_EQ(label->getContentSize(), ge::Size(30, 20)) << "an empty string keeps the old size";
    EXPECT_EQ(label->getStringNumLines(), 0);

    label->setDimensions(100, 0);
    EXPECT_EQ(label->getMaxLineWidth(), 100u);
    // While the label has a width of its own, that width is the line width and this call has no
    // effect. Once the width is 0 again, the same call is accepted.
    label->setMaxLineWidth(40);
    EXPECT_EQ(label->getMaxLineWidth(), 100u) << "a label width fixes the line width";
    label->setDimensions(0, 0);
    label->setMaxLineWidth(40);
    EXPECT_EQ(label->getMaxLineWidth(), 40u);
}

// Covers line counting and the letter sprites, which are made on request, tagged with their index,
// and removed when the text becomes shorter.
TEST_F(LabelTest, linesLettersAndDescription) {
    ge::Label* label = bmLabel("a\nb\n");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 2) << "a trailing line feed adds no line";
    label->setTag(7);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 7, Label = 'a\nb\n'>");

    // '#' is missing from the font but still takes index 2, so 'c' is at 3 and index 4 is just
    // past the end.
    label->setString("ab#c");
    ge::Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), 1);
    EXPECT_EQ(label->getLetter(1), b) << "made once";
    // top-left corner at (10, 18): the sprite is centred on the cell
    EXPECT_FLOAT_EQ(b->getPosition().x, 15);
    // The cell is 10 wide and 16 high: 10 + 10 / 2 = 15 and 18 - 16 / 2 = 10.
    EXPECT_FLOAT_EQ(b->getPosition().y, 10);
    EXPECT_EQ(b->getTextureRect().size, ge::Size(10, 16));
    EXPECT_EQ(label->getLetter(2), nullptr) << "a letter the font lacks";
    EXPECT_EQ(label->getLetter(4), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);

    label->setString("a");  // the letter sprite past the new end goes
    // The letter sprite is removed during the layout this triggers, so the check has to follow it.
    label->getContentSize();
    EXPECT_EQ(label->getChildByTag(1), nullptr);

    ge::Label* system = ge::Label::createWithSystemFont("abc", "Sans", 12);
    ASSERT_NE(system, nullptr);
    // A system-font label is a single bitmap without separate letters; asking for one must not
    // change its type either.
    EXPECT_EQ(system->getLetter(0), nullptr);
    EXPECT_EQ(system->getLabelType(), ge::Label::LabelType::STRING_TEXTURE);
}

// The raw string takes the new bytes, but the decoded text and the layout stay with the last good
// ones, so getString and getUTF16String disagree afterwards.
TEST_F(LabelTest, malformedTextKeepsThePreviousLetters) {
    ge::Label* label = bmLabel("ab");
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    testing::internal::CaptureStderr();
    // The byte 0xFF cannot occur in UTF-8, so decoding fails after the valid 'a'.
    label->setString("a\xff");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("UTF-8"), std::string::npos) << logged;
    EXPECT_EQ(label->getString(), "a\xff");
    EXPECT_EQ(label->getUTF16String(), u"ab");
    EXPECT_EQ(label->getContentSize(), ge::Size(20, 20));
    // Asked again after the size, to show that the layout did not replace the kept letters.
    EXPECT_EQ(label->getUTF16String(), u"ab");
}

// More letters than an atlas holds are refused before any layout, for an atlas label and a
// system-font one alike; up to the limit in bytes, the letters count.
TEST_F(LabelTest, aTextOfMoreLettersThanAnAtlasHoldsKeepsThePreviousLetters) {
    const size_t limit = static_cast<size_t>(ge::TextureAtlas::getMaxCapacity());
    for (ge::Label* label : {bmLabel("ab"), ge::Label::createWithSystemFont("ab", "Sans", 12)}) {
        ASSERT_NE(label, nullptr);
        const ge::Size before = label->getContentSize();
        testing::internal::CaptureStderr();
        // One byte per letter here, so this is four times the letters allowed. Unlike malformed
        // text, the refused string is not stored: getString still gives "ab".
        label->setString(std::string(4 * limit, 'a'));
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("is more than a label draws (at most " + std::to_string(limit) + " letters)"),
                  std::string::npos) << logged;
        EXPECT_EQ(label->getString(), "ab");
        EXPECT_EQ(label->getContentSize(), before);
        // Multi-byte letters past the limit in bytes but not in letters are taken.
        std::string wide;
        // Each letter takes 3 bytes, so limit / 2 letters make 1.5 times the limit in bytes. With
        // a limit of 1000 that is 500 letters in 1500 bytes, which a check on bytes alone would
        // refuse.
        for (size_t i = 0; i < limit / 2; ++i) wide += "\xe4\xb8\xad";
        label->setString(wide);
        EXPECT_EQ(label->getUTF16String().size(), limit / 2);
    }
}

// The label multiplies the scale it is given by its font scale and stores the product in the node;
// its own accessors divide it out again, so callers see the value they set.
TEST_F(LabelTest, distanceFieldScaleHidesBehindTheScaleAccessors) {
    for (float contentScale : {1.0f, 2.0f}) {
        SCOPED_TRACE(contentScale);
        ge::Director::getInstance()->setContentScaleFactor(contentScale);
        ge::TTFConfig config(labeltest::dejaVuPath(), 25, ge::GlyphCollection::DYNAMIC, nullptr, true);
        ge::Label* label = ge::Label::createWithTTF(config, "df");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isDistanceFieldEnabled());
        // Size 25 against an atlas made at 50 gives 0.5; at content scale 2 the atlas is made at
        // 25 and the factor is 1.
        EXPECT_FLOAT_EQ(label->getFontScale(), 0.5f * contentScale);
        label->setScale(2);
        // 2 * 0.5 = 1 at content scale 1 and 2 * 1 = 2 at content scale 2. The qualified call
        // reads the node's real scale past the label's override.
        EXPECT_FLOAT_EQ(label->ge::Node::getScaleX(), 1.0f * contentScale);
        EXPECT_FLOAT_EQ(label->getScaleX(), 2);
        EXPECT_FLOAT_EQ(label->getScaleY(), 2);
        // Frees this round's autoreleased label before the content scale changes.
        drainPool();
    }
}

// The 52 letters at size 100 do not fit on one page, so the label needs a batch node for each
// further page. Purging the cache then has to drop those batches and lay the letters out on new
// pages without waiting for a visit.
TEST_F(LabelTest, aStringNeedingASecondPageGetsABatchAndSurvivesThePurge) {
    // The purge event reaches labels of the running scene.
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(960, 640));
    ge::Scene* scene = ge::Scene::create();
    ASSERT_NE(scene, nullptr);
    director->runWithScene(scene);
    getest::runFrame();
    getest::runFrame();
    // Without a running scene the purge would not reach the label, and the later checks would fail
    // for a misleading reason.
    ASSERT_EQ(director->getRunningScene(), scene);
    ge::Label* label = ge::Label::createWithTTF("", labeltest::dejaVuPath(), 100);
    ASSERT_NE(label, nullptr);
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c) text += c;
    for (char c = 'a'; c <= 'z'; ++c) text += c;
    label->setString(text);
    label->getContentSize();
    scene->addChild(label);

    ASSERT_GE(label->getBatchNodes().size(), 2u);
    ge::SpriteBatchNode* page1 = label->getBatchNodes()[1];
    EXPECT_EQ(page1->getParent(), label);
    EXPECT_EQ(page1->getTextureAtlas()->getCapacity(), 29);
    // Keeps the old batch alive after the label drops it. Its parent can still be read then, and
    // its address cannot be given to the new batch, which would spoil the inequality below. The
    // release at the end balances it.
    page1->retain();
    // Adds up the quads over all pages, as the way the letters are shared out between pages does
    // not matter; 26 capitals and 26 small letters make 52.
    auto quads = [label]() {
        int64_t n = 0;
        for (ge::SpriteBatchNode* batch : label->getBatchNodes()) n += batch->getTextureAtlas()->getTotalQuads();
        return n;
    };
    EXPECT_EQ(quads(), 52);

    ge::FontAtlasCache::purgeCachedData();
    EXPECT_EQ(page1->getParent(), nullptr) << "the purge dropped the old page batch";
    ASSERT_GE(label->getBatchNodes().size(), 2u) << "letters rebuilt at once, on new pages";
    EXPECT_NE(label->getBatchNodes()[1], page1);
    EXPECT_EQ(quads(), 52);
    // The rebuild is complete when the purge returns and is not left for the next layout.
    EXPECT_FALSE(label->isContentDirty());
    page1->release();
}

TEST_F(LabelTest, unknownLetterIsLoggedAndTakesNoSpace) {
    ge::Label* label = bmLabel("a#b");
    ASSERT_NE(label, nullptr);
    // Capturing starts after creation and wraps the size question, because the letters are looked
    // up during layout.
    testing::internal::CaptureStderr();
    label->getContentSize();
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("WARNING: can't find letter definition in font file for letter: #"), std::string::npos)
        << logged;
    const auto& letters = label->getLettersInfo();
    ASSERT_EQ(label->getShowCount(), 3);
    EXPECT_FALSE(letters[1].def.validDefinition);
    // 'a' takes 10 and '#' nothing, so 'b' starts at 10. The unknown letter keeps its entry in the
    // list, which is why three are shown but just two quads exist.
    EXPECT_FLOAT_EQ(letters[2].position.x, 10);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 2);
}

TEST_F(LabelTest, drawsItsLettersFromTheCharacterMap) {
    // two 2 x 2 cells side by side: '0' red, '1' green
    std::vector<unsigned char> pixels;
    // Every row holds two red pixels and then two green ones, so the left half of the texture is
    // '0' and the right half '1'.
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            pixels.insert(pixels.end(), col < 2 ? std::initializer_list<unsigned char>{255, 0, 0, 255}
                                                : std::initializer_list<unsigned char>{0, 255, 0, 255});
        }
    }
    auto* texture = new ge::Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, 4, 2,
                                      ge::Size(4, 2)));
    texture->autorelease();
    ge::Label* label = ge::Label::createWithCharMap(texture, 2, 2, '0');
    ASSERT_NE(label, nullptr);
    // The reverse of the order in the texture: green must appear on the left, so a label that
    // simply drew the whole texture would fail.
    label->setString("10");
    ASSERT_EQ(label->getContentSize(), ge::Size(4, 2));

    // identity projection: the 4 x 2 label fills clip space
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(0.5f, 1.0f, 1.0f), &scale);
    // The scale applies first and the shift second: x 0..4 becomes 0..2 and then -1..1, and y 0..2
    // becomes -1..1.
    toClip = toClip * scale;
    // Set to zero right before the draw, so the count below belongs to this label alone.
    renderer->resetDrawCounters();
    label->draw(renderer, toClip, 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 1) << "one command for every letter";
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{255, 0, 0, 255}));

    label->setColor(ge::Color3B(0, 0, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    label->draw(renderer, toClip, 0);
    renderer->render();
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{0, 0, 0, 255})) << "the node colour tints every quad";
}

// Shows the switch in both directions. Neither kind of content is replaced when the setter runs;
// the exchange takes place in the next layout, so each getContentSize call here is a needed step.
TEST_F(LabelTest, systemFontLabelsDrawOneTextSpriteAndAtlasLabelsCanTurnIntoOne) {
    ge::Label* system = ge::Label::createWithSystemFont("Hello", "Sans", 20);
    ASSERT_NE(system, nullptr);
    const ge::Size size = system->getContentSize();
    ASSERT_NE(system->getTextSprite(), nullptr);
    EXPECT_EQ(size, system->getTextSprite()->getContentSize());
    EXPECT_GT(size.width, 0);
    EXPECT_FLOAT_EQ(system->getLineHeight(), 0) << "no line height without an atlas";

    // a system font set on a bitmap-font label drops the atlas at the next update
    ge::Label* label = bmLabel("abc");
    ASSERT_NE(label, nullptr);
    label->getContentSize();
    // Leaves the atlas in place for now, but the label already refuses to hand out letters that
    // the next layout would discard.
    label->setSystemFontSize(18);
    EXPECT_EQ(label->getLetter(0), nullptr) << "while the system font is pending";
    label->getContentSize();
    EXPECT_EQ(label->getFontAtlas(), nullptr);
    EXPECT_EQ(label->getLabelType(), ge::Label::LabelType::STRING_TEXTURE);
    EXPECT_NE(label->getTextSprite(), nullptr);
    // This label was the atlas's last user, so the cache must be empty once the system font has
    // taken over.
    EXPECT_TRUE(ge::FontAtlasCache::getAtlasMap().empty());

    // and an atlas font set again replaces the text sprite
    ASSERT_TRUE(label->setBMFontFilePath(font));
    EXPECT_EQ(label->getContentSize(), ge::Size(30, 20));
    EXPECT_EQ(label->getTextSprite(), nullptr);
}

// The text colour of a TrueType label is a uniform of its program, so changing it needs a new draw
// but no new layout, in contrast to a system-font label.
TEST_F(LabelTest, trueTypeLettersTakeTheTextColour) {
    // A full block covers its whole cell: the label's middle is solid ink.
    ge::Label* label = ge::Label::createWithTTF("\xe2\x96\x88\xe2\x96\x88", labeltest::dejaVuPath(), 40);
    ASSERT_NE(label, nullptr);
    const ge::Size size = label->getContentSize();
    ASSERT_GT(size.width, 0);
    ASSERT_GT(size.height, 0);
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    ge::Mat4 scale;
    // Maps the label's width and height to 2 units each; with the shift by -1 it fills clip space
    // whatever size the font gives.
    ge::Mat4::createScale(ge::Vec3(2 / size.width, 2 / size.height, 1), &scale);
    toClip = toClip * scale;
    const struct Case {
        ge::Color4B text;
        std::array<int, 4> ink;
    } cases[] = {{ge::Color4B::WHITE, {255, 255, 255, 255}}, {ge::Color4B(255, 0, 0, 255), {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        label->setTextColor(c.text);
        EXPECT_FALSE(label->isContentDirty()) << "only a uniform changes";
        glClear(GL_COLOR_BUFFER_BIT);
        label->draw(renderer, toClip, 0);
        renderer->render();
        // A quarter of the way across is the middle of the first block, well away from the seam
        // between the two.
        EXPECT_EQ(pixel(kSize / 4, kSize / 2), c.ink);
    }
}

// Lays out the same text with and without clipping and works out the expected difference from the
// letters themselves. "ace" has no tall letters and no descenders, so there are empty rows to
// remove.
TEST_F(LabelTest, clipMarginTrimsTheEmptyRowsOfTrueTypeText) {
    ge::Label* plain = ge::Label::createWithTTF("ace", labeltest::dejaVuPath(), 40);
    ge::Label* clipped = ge::Label::createWithTTF("ace", labeltest::dejaVuPath(), 40);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(clipped, nullptr);
    clipped->setClipMarginEnabled(true);
    // Both sizes are asked for so that both labels are laid out; the letter list is filled in that
    // step.
    plain->getContentSize();
    clipped->getContentSize();
    // the smallest top offset and the smallest bottom gap of the letters come off
    int clipTop = 1 << 30;
    int clipBottom = 1 << 30;
    for (const auto& letter : clipped->getLettersInfo()) {
        clipTop = std::min(clipTop, static_cast<int>(letter.def.offsetY));
        clipBottom = std::min(clipBottom, letter.def.clipBottom);
    }
    // If nothing could be trimmed, the comparisons below would hold even with clipping broken.
    ASSERT_GT(clipTop + clipBottom, 0);
    EXPECT_FLOAT_EQ(clipped->getContentSize().height, plain->getContentSize().height - (clipTop + clipBottom));
    // The rows removed at the bottom move every letter down by clipBottom; those removed at the
    // top affect the height alone.
    EXPECT_FLOAT_EQ(clipped->getLettersInfo()[0].position.y,
                    plain->getLettersInfo()[0].position.y - clipBottom);

    // bitmap fonts never clip
    ge::Label* bitmap = bmLabel("abc");
    ASSERT_NE(bitmap, nullptr);
    bitmap->setClipMarginEnabled(true);
    EXPECT_EQ(bitmap->getContentSize(), ge::Size(30, 20));
}

} // namespace
