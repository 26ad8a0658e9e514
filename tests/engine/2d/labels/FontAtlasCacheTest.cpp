// Font atlas cache: keys by font, size, glyph style and outline; sharing; last-user release.
#include <gtest/gtest.h>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/FontFreeType.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/RefPtr.h"
#include "engine/2d/labels/LabelTestSupport.h"

namespace {

// Checks how the cache names font atlases, shares them between users and drops them when the last
// user lets go. The tests request atlases through the getFontAtlas functions and look into the map
// directly, with cached going from key to entry and keyOf from atlas to key. Each successful
// request hands the caller one count, which must be returned through releaseFontAtlas or an owning
// handle. Since the map is shared state, the tests return every count they take, and some end by
// checking that the map is empty.
class FontAtlasCacheTest : public labeltest::LabelGLTest {
protected:
    static bool cached(const std::string& key) { return ge::FontAtlasCache::getAtlasMap().count(key) == 1; }
    // Searches the map by pointer, since an atlas is asked for its key here and not the other way
    // round. An atlas that is not listed gives an empty string.
    static std::string keyOf(ge::FontAtlas* atlas) {
        for (const auto& entry : ge::FontAtlasCache::getAtlasMap()) {
            if (entry.second == atlas) return entry.first;
        }
        return "";
    }
};

TEST_F(FontAtlasCacheTest, trueTypeKeysNameSizeDistanceFieldAndOutline) {
    const std::string font = labeltest::dejaVuPath();
    // The scale is applied before the request because it can change the size written into the key:
    // the distance field case asks for size 24 at scale 2 and is listed under df25.
    struct Case {
        const char* what;
        float scale;
        ge::TTFConfig config;
        std::string key;
        bool distanceField;
    } cases[] = {
        {"plain", 1, ge::TTFConfig(font, 24), font + "_DYNAMIC_24_outline_0", false},
        {"distance field at scale 2", 2, ge::TTFConfig(font, 24, ge::GlyphCollection::DYNAMIC, nullptr, true),
         font + "_DYNAMIC_df25_outline_0", true},
        {"outline wins over distance field", 1, ge::TTFConfig(font, 24, ge::GlyphCollection::DYNAMIC, nullptr, true, 2),
         font + "_DYNAMIC_24_outline_2", false},
        {"the glyph collection is not part of the key", 1, ge::TTFConfig(font, 30, ge::GlyphCollection::NEHE),
         font + "_DYNAMIC_30_outline_0", false},
    };
    // Set on the finished config, so the flag is on whatever the constructor did with it when
    // given an outline.
    cases[2].config.distanceFieldEnabled = true;  // asked for, beside an outline
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets its own scale, and the last one uses 1, so a complete run leaves the
        // factor at 1.
        ge::Director::getInstance()->setContentScaleFactor(c.scale);
        ge::FontAtlas* atlas = ge::FontAtlasCache::getFontAtlasTTF(c.config);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(keyOf(atlas), c.key);
        // The key alone could be right while the font was built differently, so the font behind
        // the atlas is asked too.
        auto* freeType = dynamic_cast<ge::FontFreeType*>(atlas->getFont());
        ASSERT_NE(freeType, nullptr);
        EXPECT_EQ(freeType->isDistanceFieldEnabled(), c.distanceField);
        // This case is the sole user, so one release must remove the entry. The next case then
        // starts without it.
        EXPECT_TRUE(ge::FontAtlasCache::releaseFontAtlas(atlas));
        EXPECT_FALSE(cached(c.key));
    }
}

TEST_F(FontAtlasCacheTest, usersShareOneAtlasAndTheLastReleaseErasesIt) {
    const ge::TTFConfig config(labeltest::dejaVuPath(), 24);
    ge::FontAtlas* first = ge::FontAtlasCache::getFontAtlasTTF(config);
    // Another spelling of the file is the same font.
    const std::string path = labeltest::dejaVuPath();
    // Splits the path at its last slash to insert redundant parts: /fonts/x.ttf becomes
    // /fonts/.//x.ttf, a different string for the same file.
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    const std::string spelling = path.substr(0, slash) + "/.//" + path.substr(slash + 1);
    ge::FontAtlas* second = ge::FontAtlasCache::getFontAtlasTTF(ge::TTFConfig(spelling, 24));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Two requests make a count of 2, so the map holds no count of its own. That is why the last
    // user's release can end the atlas.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    const std::string key = keyOf(first);

    // first and second are the same pointer. After this release one count is left, and the atlas
    // may still be used through second.
    EXPECT_TRUE(ge::FontAtlasCache::releaseFontAtlas(first));
    EXPECT_TRUE(cached(key));
    ge::FontAtlasCache::purgeCachedData();
    EXPECT_TRUE(cached(key)) << "a purge keeps the entries";
    EXPECT_EQ(second->getReferenceCount(), 1u);
    EXPECT_TRUE(ge::FontAtlasCache::releaseFontAtlas(second));
    EXPECT_FALSE(cached(key));

    EXPECT_FALSE(ge::FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasCacheTest, anOwningHandleGivesItsCountBackThroughTheCache) {
    const ge::TTFConfig config(labeltest::dejaVuPath(), 24);
    // adopt takes over the count that came with the request. Retaining once more would leave a
    // count behind, and the entry would survive the last reset below.
    auto first = ge::RefPtr<ge::FontAtlas>::adopt(ge::FontAtlasCache::getFontAtlasTTF(config));
    ASSERT_NE(first, nullptr);
    const std::string key = keyOf(first);
    // The copy takes a count of its own, so resetting first must not remove the entry yet.
    ge::RefPtr<ge::FontAtlas> second = first;
    first.reset();
    EXPECT_TRUE(cached(key));
    second.reset();
    EXPECT_FALSE(cached(key)) << "the last count takes the entry along";

    // An atlas the cache never listed is simply released.
    int deaths = 0;
    // Counts its destructions in a variable outside the object, which can still be read once the
    // object is gone.
    struct Watched : ge::FontAtlas {
        Watched(ge::Font& font, int* deaths) : ge::FontAtlas(font), deaths(deaths) {}
        ~Watched() override { ++*deaths; }
        int* deaths;
    };
    // Requested only to borrow a real font for the unlisted atlas. It has its own count and is
    // returned at the end.
    ge::FontAtlas* listed = ge::FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(listed, nullptr);
    // Built directly and not through the cache, so the map has no entry for it, and the handle's
    // release has to destroy it all the same.
    auto loose = ge::RefPtr<ge::FontAtlas>::adopt(new Watched(*listed->getFont(), &deaths));
    loose.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(ge::FontAtlasCache::releaseFontAtlas(listed));
}

TEST_F(FontAtlasCacheTest, anAtlasItsLastUserLetsGoDuringThePurgeLeavesTheCacheAfterIt) {
    const ge::TTFConfig config(labeltest::dejaVuPath(), 100);
    ge::FontAtlas* atlas = ge::FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(atlas, nullptr);
    // Taken now because the atlas is gone after the purge; from then on only the key may be used
    // to ask about it.
    const std::string key = keyOf(atlas);
    // 62 letters at size 100 are more than one page can take, which the next check makes sure of.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    ASSERT_GT(atlas->getTextures().size(), 1u) << "only an atlas of several pages tells its users";

    // Starts false, so the test also fails if the listener is never called.
    bool listedWhileTold = false;
    auto* listener = ge::EventListenerCustom::create(ge::FontAtlas::CMD_PURGE_FONTATLAS, [&](ge::EventCustom* e) {
        // The event reaches listeners for any atlas that is purged; the user data tells which one
        // it is about.
        if (e->getUserData() != atlas) return;
        // Gives back the count of the only user in the middle of the purge. The entry must still
        // be there right afterwards, because the purge has a count too.
        EXPECT_TRUE(ge::FontAtlasCache::releaseFontAtlas(atlas));
        listedWhileTold = cached(key);
    });
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);  // as it is once the director has a view
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    ge::FontAtlasCache::purgeCachedData();
    // The listener captures local variables by reference, so it must not stay registered after the
    // test returns.
    dispatcher->removeEventListener(listener);

    EXPECT_TRUE(listedWhileTold) << "the purge holds the atlas while its users are told";
    EXPECT_FALSE(cached(key)) << "the purge's hold was the last: it takes the entry along";
}

TEST_F(FontAtlasCacheTest, bitmapFontsIgnoreTheImageOffsetInTheirKey) {
    const std::string file = writeFont("offset.fnt", {{65, 20, 0, 10, 10, 0, 0, 10}}, 12);
    ge::FontAtlas* plain = ge::FontAtlasCache::getFontAtlasFNT(file, ge::Vec2(0, 0));
    // Returns the atlas of the first request although the offset differs, because the key is made
    // of the file name alone.
    ge::FontAtlas* shifted = ge::FontAtlasCache::getFontAtlasFNT(file, ge::Vec2(4, 4));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain, shifted);
    EXPECT_EQ(keyOf(plain), file + "_CUSTOM_0");
    ge::FontLetterDefinition a;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(u'A', a));
    // The glyph lies at x = 20 in the file. Had the second request's offset of (4, 4) been
    // applied, U would have moved away from 20.
    EXPECT_FLOAT_EQ(a.U, 20) << "the first request's offset holds";
    ge::FontAtlasCache::releaseFontAtlas(plain);
    ge::FontAtlasCache::releaseFontAtlas(shifted);
    EXPECT_TRUE(ge::FontAtlasCache::getAtlasMap().empty());
}

TEST_F(FontAtlasCacheTest, characterMapKeysAndFailures) {
    // 160 by 32 pixels hold ten cells of 16 by 32; starting at code 48, the character '0', they
    // cover the ten digits.
    writePng("digits.png", 160, 32);
    ge::FontAtlas* byFile = ge::FontAtlasCache::getFontAtlasCharMap(dir / "digits.png", 16, 32, 48);
    ASSERT_NE(byFile, nullptr);
    EXPECT_EQ(keyOf(byFile), "name:" + (dir / "digits.png") + "_16_32_48_CUSTOM_0");
    ge::Texture2D* texture = byFile->getTexture(0);
    ge::FontAtlas* byTexture = ge::FontAtlasCache::getFontAtlasCharMap(texture, 16, 32, 48);
    ASSERT_NE(byTexture, nullptr);
    // A texture is keyed by its GL name and not by the file it came from, so the same image is
    // listed twice, once for each way of asking.
    EXPECT_EQ(keyOf(byTexture), "name:" + std::to_string(texture->getName()) + "_16_32_48_CUSTOM_0");

    // a name too long for the key is cut, never overrun
    const std::string longName(400, 'x');
    // The result is null because no such file exists; the call is made for its key, built from 400
    // characters.
    EXPECT_EQ(ge::FontAtlasCache::getFontAtlasCharMap(longName, 16, 32, 48), nullptr);

    // Two entries are listed at this point. The count is compared after four failing requests, one
    // for each way of creating an atlas that can fail here.
    const size_t before = ge::FontAtlasCache::getAtlasMap().size();
    EXPECT_EQ(ge::FontAtlasCache::getFontAtlasTTF(ge::TTFConfig(dir / "missing.ttf", 12)), nullptr);
    EXPECT_EQ(ge::FontAtlasCache::getFontAtlasFNT(dir / "missing.fnt"), nullptr);
    EXPECT_EQ(ge::FontAtlasCache::getFontAtlasCharMap(dir / "missing.plist"), nullptr);
    EXPECT_EQ(ge::FontAtlasCache::getFontAtlasCharMap(static_cast<ge::Texture2D*>(nullptr), 16, 32, 48), nullptr);
    EXPECT_EQ(ge::FontAtlasCache::getAtlasMap().size(), before) << "failures store nothing";

    ge::FontAtlasCache::releaseFontAtlas(byFile);
    ge::FontAtlasCache::releaseFontAtlas(byTexture);
    EXPECT_TRUE(ge::FontAtlasCache::getAtlasMap().empty());
}

} // namespace
