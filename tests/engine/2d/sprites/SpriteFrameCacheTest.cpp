// Sprite-frame cache: sheets in formats 0 to 3, the texture by name, aliases, the loaded-sheet
// set, and removal.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// The default metadataBody is a marker, so a sheet with no metadata dictionary at all can be told
// from one whose dictionary is empty: passing "" still writes the metadata key. The bodies are
// pasted in as raw XML and are not escaped.
std::string plist(const std::string& framesBody, const std::string& metadataBody = "<!--none-->") {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
        framesBody + "</dict>";
    if (metadataBody != "<!--none-->") text += "<key>metadata</key><dict>" + metadataBody + "</dict>";
    return text + "</dict></plist>\n";
}

// Only the values the tests vary are parameters. Each frame has offset {1,-2}, source size {40,30}
// and textureRotated set. The aliases argument is ready-made XML, one string element per alias,
// and an empty one gives an empty array.
std::string format3Frame(const std::string& name, const std::string& spriteSize, const std::string& textureRect,
                         const std::string& aliases = "") {
    return "<key>" + name + "</key><dict><key>aliases</key><array>" + aliases +
           "</array><key>spriteOffset</key><string>{1,-2}</string><key>spriteSize</key><string>" + spriteSize +
           "</string><key>spriteSourceSize</key><string>{40,30}</string><key>textureRect</key><string>" +
           textureRect + "</string><key>textureRotated</key><true/></dict>";
}

// Formats 1 and 2 are both tested with these keys. The offset {3,4} and source size {50,60} are
// fixed, so the tests can expect them as constants.
std::string format2Frame(const std::string& name, const std::string& frame, bool rotated) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>{3,4}</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>{50,60}</string></dict>";
}

// An empty textureFileName leaves the key out instead of writing an empty string, so such a sheet
// names no texture.
std::string metadata(int format, const std::string& textureFileName = "") {
    std::string m = "<key>format</key><integer>" + std::to_string(format) + "</integer>";
    if (!textureFileName.empty()) m += "<key>textureFileName</key><string>" + textureFileName + "</string>";
    return m;
}

class SpriteFrameCacheTest : public gltest::GLTest {
protected:
    static constexpr int kImageSide = 128;
    // An ASSERT that fails inside the base SetUp only returns from that function, so the failure
    // has to be asked for here before anything uses the GL context.
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        // Uploads are checked against the GPU's maximum texture size.
        gatherGPUInfo();
        // Fetched anew for each test, because TearDown destroys the instance and a pointer from an
        // earlier test would dangle.
        cache = ge::SpriteFrameCache::getInstance();
        // Tests count on exactly these images: a sheet called noimage.plist, for one, has no
        // picture of its own name to fall back on.
        for (const char* name : {"sheet.png", "a.png", "b.png", "sub/tex.png"}) writePng(name);
    }
    // The sprite-frame cache goes first, giving up its frames and the textures they hold. The
    // texture cache is emptied next, and the base fixture is torn down last.
    void TearDown() override {
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    void writePng(const std::string& name) {
        // The path already ends in a slash. The result is ignored on purpose: SetUp calls this
        // once per image, and from the second call on the directory exists.
        mkdir((dir.path() + "sub").c_str(), 0755);
        // Large enough for every frame the sheets below name.
        const getest::Bytes png = getest::makeRgbaPng(kImageSide, kImageSide, getest::Bytes(kImageSide * kImageSide * 4, 128));
        ASSERT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
    }
    // Writing to a name already used replaces the file. The tests of the loaded set rely on this
    // to change a sheet behind the cache's back.
    void writeSheet(const std::string& name, const std::string& text) {
        ASSERT_TRUE(ge_test::writeFile(dir / name, text));
    }
    // New frames are autoreleased: the cache's reference is the one left afterwards.
    static void drainPool() { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
    // Goes through the same texture cache as the sprite-frame cache, so asking for one path twice
    // gives one pointer and the tests can compare textures by address.
    ge::Texture2D* texture(const std::string& name) {
        return ge::Director::getInstance()->getTextureCache()->addImage(dir / name);
    }

    ge_test::TempDir dir;
    ge::SpriteFrameCache* cache = nullptr;
};

TEST_F(SpriteFrameCacheTest, eachFormatReadsItsOwnKeys) {
    // The negative originalWidth is deliberate: the table below expects 40 for -40, so the sign
    // must be dropped on reading.
    const std::string format0 =
        "<key>f0</key><dict><key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>10</real>"
        "<key>height</key><real>20</real><key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
        "<key>originalWidth</key><integer>-40</integer><key>originalHeight</key><integer>30</integer></dict>";
    ge::Texture2D* t = texture("a.png");
    ASSERT_NE(t, nullptr);
    // The expected rect, offset and original size are all in pixels, as they stand in the sheet.
    // Where a sheet holds two candidates for a value, the row shows which one counts: {2,3,16,8}
    // takes its size from spriteSize {16,8}, not from the {99,99} of textureRect.
    const struct Case {
        const char* what;
        std::string sheet;
        const char* frame;
        ge::Rect rect;
        bool rotated;
        ge::Vec2 offset;
        ge::Size original;
    } cases[] = {
        {"format 0 without metadata", plist(format0), "f0", {1, 2, 10, 20}, false, {0.5f, -1}, {40, 30}},
        {"format 0", plist(format0, metadata(0)), "f0", {1, 2, 10, 20}, false, {0.5f, -1}, {40, 30}},
        {"format 1 is never rotated", plist(format2Frame("f1", "{{5,6},{7,8}}", true), metadata(1)), "f1",
         {5, 6, 7, 8}, false, {3, 4}, {50, 60}},
        {"format 2", plist(format2Frame("f2", "{{5,6},{7,8}}", true), metadata(2)), "f2", {5, 6, 7, 8}, true,
         {3, 4}, {50, 60}},
        {"format 3: spriteSize wins", plist(format3Frame("f3", "{16,8}", "{{2,3},{99,99}}"), metadata(3)), "f3",
         {2, 3, 16, 8}, true, {1, -2}, {40, 30}},
        {"malformed text reads as zeros", plist(format2Frame("f4", "garbage", false), metadata(2)), "f4",
         {0, 0, 0, 0}, false, {3, 4}, {50, 60}},
    };
    for (const Case& c : cases) {
        // Names already in the cache are kept when a sheet is added. Without this, the second f0
        // case would look at the frame made by the first and pass whatever its own sheet said.
        cache->removeSpriteFrames();
        cache->addSpriteFramesWithFileContent(c.sheet, t);
        ge::SpriteFrame* frame = cache->getSpriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr) << c.what;
        // The InPixels getters are compared because they do not depend on the content scale
        // factor.
        const ge::Rect& r = frame->getRectInPixels();
        EXPECT_EQ(r.origin.x, c.rect.origin.x) << c.what;
        EXPECT_EQ(r.origin.y, c.rect.origin.y) << c.what;
        EXPECT_EQ(r.size.width, c.rect.size.width) << c.what;
        EXPECT_EQ(r.size.height, c.rect.size.height) << c.what;
        EXPECT_EQ(frame->isRotated(), c.rotated) << c.what;
        EXPECT_EQ(frame->getOffsetInPixels().x, c.offset.x) << c.what;
        EXPECT_EQ(frame->getOffsetInPixels().y, c.offset.y) << c.what;
        EXPECT_EQ(frame->getOriginalSizeInPixels().width, c.original.width) << c.what;
        EXPECT_EQ(frame->getOriginalSizeInPixels().height, c.original.height) << c.what;
        EXPECT_EQ(frame->getTexture(), t) << c.what;
    }
}

// Each bad sheet must leave the cache without a frame and say why on stderr, whether it comes as
// text or as a file.
TEST_F(SpriteFrameCacheTest, unreadableSheetsAddNothing) {
    ge::Texture2D* t = texture("a.png");
    const struct Case {
        const char* what;
        std::string sheet;
    } cases[] = {
        {"format 4", plist(format2Frame("x", "{{0,0},{1,1}}", false), metadata(4))},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dictionary", "<plist><dict><key>frames</key><string>x</string></dict></plist>"},
        {"not a plist", "{\"frames\": 1}"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // Captured case by case, so a warning from an earlier sheet cannot satisfy the check for
        // this one.
        const std::string warned = getest::captureStderr([&] { cache->addSpriteFramesWithFileContent(c.sheet, t); });
        // Only the format 4 sheet contains a frame called x, so this shows that an unknown format
        // is refused as a whole instead of being read with another format's keys.
        EXPECT_EQ(cache->getSpriteFrameByName("x"), nullptr) << c.what;
        EXPECT_NE(warned.find("sprite sheet (given as text): "), std::string::npos) << c.what << ": " << warned;
    }
    // A sheet file that is missing or no property list is named.
    writeSheet("broken.plist", "{\"frames\": 1}");
    // The empty string stands for a call without any file name, which has to be reported like the
    // other two.
    for (const std::string& name : {dir / "missing.plist", dir / "broken.plist", std::string()}) {
        // Both overloads run inside one capture. Each has to give its own warning, and a failed
        // first call must not make the second one silent.
        const std::string warned = getest::captureStderr([&] {
            cache->addSpriteFramesWithFile(name);
            cache->addSpriteFramesWithFile(name, t);
        });
        const std::string said = "sprite sheet " + (name.empty() ? std::string("(no name)") : name) + ": ";
        // The second search starts one character after the first hit, so it can only succeed on a
        // second warning. If the first finds nothing, npos + 1 wraps to 0 and the second search
        // fails as well.
        const size_t first = warned.find(said);
        EXPECT_NE(first, std::string::npos) << name << ": " << warned;
        EXPECT_NE(warned.find(said, first + 1), std::string::npos) << "both forms say so: " << warned;
    }
    // Format 3 without an aliases array still reads the frame.
    cache->addSpriteFramesWithFileContent(
        plist("<key>x</key><dict><key>spriteSize</key><string>{2,2}</string></dict>", metadata(3)), t);
    // The sheet above also lacks the offset, source size and textureRect keys. A missing key must
    // not cost the frame, and x was absent until here, so it can only come from that sheet.
    EXPECT_NE(cache->getSpriteFrameByName("x"), nullptr);
}

TEST_F(SpriteFrameCacheTest, sheetByNameTakesItsTextureFromTheMetadataOrItsOwnName) {
    // There is no metadata here, so the texture name has to come from the sheet's: sheet.plist
    // gives sheet.png. Only names and textures are checked in this test, not the rects.
    writeSheet("sheet.plist", plist(format2Frame("plain", "{{0,0},{2,2}}", false)));
    // The textureFileName is relative to the sheet's directory: tex.png inside sub/named.plist
    // means sub/tex.png, and no tex.png exists at the top level.
    writeSheet("sub/named.plist", plist(format2Frame("named", "{{0,0},{2,2}}", false), metadata(2, "tex.png")));
    writeSheet("noimage.plist", plist(format2Frame("lost", "{{0,0},{2,2}}", false)));

    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    ge::SpriteFrame* plain = cache->getSpriteFrameByName("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), texture("sheet.png"));

    cache->addSpriteFramesWithFile(dir / "sub/named.plist");
    ge::SpriteFrame* named = cache->getSpriteFrameByName("named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getTexture(), texture("sub/tex.png"));

    // The derived name is noimage.png, which SetUp did not write, so there is no texture to give
    // the frame.
    cache->addSpriteFramesWithFile(dir / "noimage.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("lost"), nullptr);
    // A sheet that failed must stay out of the loaded set, or the later call with a usable image
    // would be skipped as already done.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(dir / "noimage.plist")) << "not recorded";

    // An image named by the caller that does not exist fails the same way. It must not record the
    // sheet either, since the next call loads the same sheet with b.png.
    cache->addSpriteFramesWithFile(dir / "noimage.plist", dir / "missing.png");
    EXPECT_EQ(cache->getSpriteFrameByName("lost"), nullptr);
    cache->addSpriteFramesWithFile(dir / "noimage.plist", dir / "b.png");
    ASSERT_NE(cache->getSpriteFrameByName("lost"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("lost")->getTexture(), texture("b.png"));
}

// Follows one sheet through the loaded set: skipped while it is recorded, read again once a
// removal has emptied the set, and merged without replacing frames that survived.
TEST_F(SpriteFrameCacheTest, aSheetIsReadOnceUntilARemovalForgetsIt) {
    writeSheet("sheet.plist", plist(format2Frame("one", "{{0,0},{2,2}}", false)));
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    // The file on disk now has a second frame, so the presence of "two" tells whether the sheet
    // was really read again.
    writeSheet("sheet.plist",
               plist(format2Frame("one", "{{0,0},{2,2}}", false) + format2Frame("two", "{{0,0},{2,2}}", false)));
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("two"), nullptr) << "the file was not read again";

    ge::SpriteFrame* one = cache->getSpriteFrameByName("one");
    ASSERT_NE(one, nullptr);
    one->retain();  // as an animation frame would
    // The pool still holds a reference to the new frame. Once it is drained, "one" has two left,
    // the cache's and the one taken above, so it counts as used.
    drainPool();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("one"), one) << "a referenced frame stays";
    // No frame has this name, so nothing is removed, yet the sheets are forgotten all the same.
    cache->removeSpriteFrameByName("nothing");  // empties the loaded set as well
    cache->addSpriteFramesWithFile(dir / "sheet.plist");
    EXPECT_NE(cache->getSpriteFrameByName("two"), nullptr) << "read again after a removal";
    // The second reading meets "one" again and must keep the same object, because an animation may
    // still point at it.
    EXPECT_EQ(cache->getSpriteFrameByName("one"), one) << "existing names are kept";
    one->release();

    // Reading the sheet again made "two", which is autoreleased as well. Without a drain the
    // pool's reference would make it look used and it would survive the next call.
    drainPool();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("one"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("two"), nullptr);
}

// The loaded set must compare sheets by the file they mean and not by the text of the path.
TEST_F(SpriteFrameCacheTest, everySpellingOfOneSheetIsOneLoadedSheet) {
    writeSheet("sub/sheet.plist", plist(format2Frame("one", "{{0,0},{2,2}}", false), metadata(2, "tex.png")));
    cache->addSpriteFramesWithFile(dir / "sub/sheet.plist");
    // Adds a frame that is not in the cache yet, so any spelling that is not recognised shows up
    // as "two" appearing.
    writeSheet("sub/sheet.plist",
               plist(format2Frame("one", "{{0,0},{2,2}}", false) + format2Frame("two", "{{0,0},{2,2}}", false),
                     metadata(2, "tex.png")));
    for (const char* spelling : {"sub/./sheet.plist", "sub//sheet.plist", "sub/../sub/sheet.plist", "./sub/sheet.plist"}) {
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(dir / spelling)) << spelling;
        cache->addSpriteFramesWithFile(dir / spelling);
        // The overload that takes a texture shares the same loaded set, so it must skip the sheet
        // too.
        cache->addSpriteFramesWithFile(dir / spelling, texture("a.png"));
        EXPECT_EQ(cache->getSpriteFrameByName("two"), nullptr) << spelling << " was read again";
    }
    // Removed under one spelling and asked for under another, so removal has to reduce the path in
    // the same way as loading.
    cache->removeSpriteFramesFromFile(dir / "sub//sheet.plist");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(dir / "sub/sheet.plist"));
}

// Two sheets with a common frame name: loading keeps what is there, while addSpriteFrame
// overwrites it.
TEST_F(SpriteFrameCacheTest, theFirstSheetWinsAndAddSpriteFrameReplaces) {
    ge::Texture2D* ta = texture("a.png");
    ge::Texture2D* tb = texture("b.png");
    cache->addSpriteFramesWithFileContent(plist(format2Frame("icon.png", "{{1,1},{2,2}}", false), metadata(2)), ta);
    cache->addSpriteFramesWithFileContent(plist(format2Frame("icon.png", "{{3,3},{2,2}}", false), metadata(2)), tb);
    ge::SpriteFrame* icon = cache->getSpriteFrameByName("icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTexture(), ta);
    // The first sheet puts the frame at x = 1 and the second at x = 3, so 1 shows that the rect,
    // like the texture, was not touched.
    EXPECT_EQ(icon->getRectInPixels().origin.x, 1);

    ge::SpriteFrame* replacement = ge::SpriteFrame::createWithTexture(tb, ge::Rect(0, 0, 1, 1));
    cache->addSpriteFrame(replacement, "icon.png");
    EXPECT_EQ(cache->getSpriteFrameByName("icon.png"), replacement);
}

// An alias is another way to the same frame object, both for looking it up and for removing it.
TEST_F(SpriteFrameCacheTest, aliasesResolveUntilTheirFrameIsRemoved) {
    ge::Texture2D* t = texture("a.png");
    cache->addSpriteFramesWithFileContent(
        plist(format3Frame("hero", "{4,4}", "{{0,0},{4,4}}", "<string>a</string><string>b</string>"), metadata(3)),
        t);
    ge::SpriteFrame* hero = cache->getSpriteFrameByName("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a"), hero);
    EXPECT_EQ(cache->getSpriteFrameByName("b"), hero);
    // An unlisted name must still fail, so a and b resolve because the sheet lists them.
    EXPECT_EQ(cache->getSpriteFrameByName("c"), nullptr);
    cache->removeSpriteFrameByName("hero");
    EXPECT_EQ(cache->getSpriteFrameByName("hero"), nullptr);
    // The alias goes with its frame and must not lead to one that is no longer in the cache.
    EXPECT_EQ(cache->getSpriteFrameByName("a"), nullptr);

    // Removal through an alias removes the frame it names.
    cache->addSpriteFramesWithFileContent(
        plist(format3Frame("hero", "{4,4}", "{{0,0},{4,4}}", "<string>a</string>"), metadata(3)), t);
    ASSERT_NE(cache->getSpriteFrameByName("hero"), nullptr);
    cache->removeSpriteFrameByName("a");
    EXPECT_EQ(cache->getSpriteFrameByName("hero"), nullptr);
}

TEST_F(SpriteFrameCacheTest, removalBySheetTextAndTexture) {
    ge::Texture2D* ta = texture("a.png");
    ge::Texture2D* tb = texture("b.png");
    const std::string sheetA =
        plist(format2Frame("a1", "{{0,0},{1,1}}", false) + format2Frame("a2", "{{0,0},{1,1}}", false), metadata(2));
    writeSheet("a.plist", sheetA);
    // Giving the texture does not keep the sheet from being recorded, so it can be removed by file
    // name further down.
    cache->addSpriteFramesWithFile(dir / "a.plist", ta);
    cache->addSpriteFramesWithFileContent(plist(format2Frame("b1", "{{0,0},{1,1}}", false), metadata(2)), tb);
    // This frame holds a file name and no texture pointer. Comparing stored pointers alone would
    // miss it when the frames of b.png are removed.
    ge::SpriteFrame* byName = ge::SpriteFrame::create(dir / "b.png", ge::Rect(0, 0, 1, 1));
    cache->addSpriteFrame(byName, "b2");

    cache->removeSpriteFramesFromTexture(tb);
    EXPECT_EQ(cache->getSpriteFrameByName("b1"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("b2"), nullptr) << "a frame holding only the file name counts";
    // Frames of the other texture stay.
    EXPECT_NE(cache->getSpriteFrameByName("a1"), nullptr);

    cache->removeSpriteFramesFromFile(dir / "a.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("a1"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a2"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(dir / "a.plist"));

    cache->addSpriteFramesWithFileContent(sheetA, ta);
    // Empty text names no frames, so it must remove nothing and not be taken to mean everything.
    cache->removeSpriteFramesFromFileContent("");
    EXPECT_NE(cache->getSpriteFrameByName("a1"), nullptr);
    // Removal goes by the frame names found in the text, so the same sheet takes out what it put
    // in.
    cache->removeSpriteFramesFromFileContent(sheetA);
    EXPECT_EQ(cache->getSpriteFrameByName("a1"), nullptr);
}

// Worked through: wide ends at 100 + 29 = 129 and below at 121 + 8 = 129, one pixel too far.
// Turned covers 8 x 100, ending at 120 + 8 = 128 and 100, so it fits. TurnedOut would reach 120 +
// 100 = 220. Inside fills the texture exactly, which is allowed.
TEST_F(SpriteFrameCacheTest, framesOutsideTheirTextureAreLeftOutWithAWarningNamingSheetAndFrame) {
    // A 128 x 128 texture; a rotated frame lies in it turned, its width running down.
    writeSheet("sheet.plist",
               plist(format2Frame("inside", "{{0,0},{128,128}}", false) + format2Frame("wide", "{{100,0},{29,8}}", false) +
                         format2Frame("below", "{{0,121},{8,8}}", false) +
                         format2Frame("negative", "{{-1,0},{8,8}}", false) +
                         format2Frame("turned", "{{120,0},{100,8}}", true) +
                         format2Frame("turnedOut", "{{0,120},{100,8}}", true),
                     metadata(2)));
    std::string warned;
    warned = getest::captureStderr([&] { cache->addSpriteFramesWithFile(dir / "sheet.plist"); });
    EXPECT_NE(cache->getSpriteFrameByName("inside"), nullptr);
    EXPECT_NE(cache->getSpriteFrameByName("turned"), nullptr);
    // A frame that does not fit is dropped alone, and the rest of the sheet is still added. Each
    // warning names the sheet as well, so it can be found among many.
    for (const char* name : {"wide", "below", "negative", "turnedOut"}) {
        EXPECT_EQ(cache->getSpriteFrameByName(name), nullptr) << name;
        EXPECT_NE(warned.find("sprite sheet " + (dir / "sheet.plist") + ": frame " + name), std::string::npos)
            << name << ": " << warned;
    }
    EXPECT_EQ(warned.find("frame inside"), std::string::npos) << warned;
    // The trailing space matters: "frame turned" is also the start of the expected warning about
    // turnedOut.
    EXPECT_EQ(warned.find("frame turned "), std::string::npos) << warned;
}

TEST_F(SpriteFrameCacheTest, framesFollowTheContentScaleFactor) {
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    cache->addSpriteFramesWithFileContent(plist(format2Frame("s", "{{0,0},{64,32}}", false), metadata(2)),
                                          texture("a.png"));
    // Set back before the first ASSERT, which would leave the test early; this fixture's TearDown
    // does not reset the factor.
    ge::Director::getInstance()->setContentScaleFactor(1.0f);
    ge::SpriteFrame* s = cache->getSpriteFrameByName("s");
    ASSERT_NE(s, nullptr);
    // Still 64 / 2 = 32 although the factor is 1 again: the size in points was worked out when the
    // frame was made.
    EXPECT_EQ(s->getRect().size.width, 32);
    EXPECT_EQ(s->getRect().size.height, 16);
    EXPECT_EQ(s->getRectInPixels().size.width, 64);
}

} // namespace
