// Animation cache: named animations, and animation property lists of formats 1 and 2 with the
// sprite sheets they name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace {

// Feeds the animation cache hand-built dictionaries and one property list on disk, then checks
// which names it can look up and what the stored animations hold. Dictionaries refer to frames by
// name, so the fixture first registers f1, f2 and f3 in the shared sprite frame cache. The tests
// load through the cache pointer and read back with getAnimation, where null means that nothing is
// stored under the name. The animation, sprite frame and texture caches outlive a single test, so
// the teardown empties them to keep one test's names out of the next.
ge::Value animationTestArray(std::initializer_list<ge::Value> items) {
    ge::ValueVector v(items);
    return ge::Value(v);
}

class AnimationCacheTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the set-up goes on.
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        cache = ge::AnimationCache::getInstance();
        // The three frames share one file and one rectangle, so tests tell them apart by name or
        // by pointer. Names such as "nope" or "missing" stay unregistered on purpose.
        for (const char* name : {"f1", "f2", "f3"})
            ge::SpriteFrameCache::getInstance()->addSpriteFrame(
                ge::SpriteFrame::create("sheet.png", ge::Rect(0, 0, 4, 4)), name);
    }
    void TearDown() override {
        // The caches go first and the base teardown last, because GL textures can be deleted only
        // while their context still exists.
        ge::AnimationCache::destroyInstance();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    // A format-2 frame record.
    static ge::Value record(const std::string& name, float units, const ge::Value& notification = ge::Value()) {
        ge::ValueMap r;
        r["spriteframe"] = ge::Value(name);
        r["delayUnits"] = ge::Value(units);
        // A null notification leaves the key out altogether, which is a different input from a key
        // that holds a null value.
        if (!notification.isNull()) r["notification"] = notification;
        return ge::Value(r);
    }
    // The sheet list is empty but present: dictionariesThatAddNothing shows that properties
    // without this key add no animation at all.
    static ge::ValueMap withFormat(int format, const ge::ValueMap& animations) {
        ge::ValueMap properties;
        properties["format"] = ge::Value(format);
        properties["spritesheets"] = ge::Value(ge::ValueVector());
        ge::ValueMap root;
        root["properties"] = ge::Value(properties);
        root["animations"] = ge::Value(animations);
        return root;
    }

    // Borrowed from the singleton. After destroyInstance the pointer is stale and must be fetched
    // again.
    ge::AnimationCache* cache = nullptr;
};

// In format 1 the frames are plain names and one delay serves them all. Of the five names in walk
// two are unknown, which leaves three frames of one unit each, 3 units in total at 0.25 a unit.
TEST_F(AnimationCacheTest, formatOneLeavesOutUnknownNamesAndSkipsEmptyAnimations) {
    ge::ValueMap walk;
    walk["frames"] = animationTestArray({ge::Value("f1"), ge::Value("nope"), ge::Value("f2"), ge::Value("gone"),
                                         ge::Value("f3")});
    walk["delay"] = ge::Value("0.25");  // numbers given as text are converted
    ge::ValueMap ghost;
    // The only name is unknown, so no frame is left and nothing is stored under "ghost".
    ghost["frames"] = animationTestArray({ge::Value("nope")});
    ghost["delay"] = ge::Value(0.1f);
    // A frame that can be found is not enough: without a delay key this animation is not stored
    // either.
    ge::ValueMap noDelay;
    noDelay["frames"] = animationTestArray({ge::Value("f1")});
    ge::ValueMap animations;
    animations["walk"] = ge::Value(walk);
    animations["ghost"] = ge::Value(ghost);
    animations["nodelay"] = ge::Value(noDelay);
    ge::ValueMap root;
    // The root has no properties, and such a dictionary is read as format 1.
    root["animations"] = ge::Value(animations);

    cache->addAnimationsWithDictionary(root, "anims.plist");
    ge::Animation* animation = cache->getAnimation("walk");
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.25f);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    // Index 1 holds f2, so the unknown name before it left no gap. Comparing pointers shows that
    // the animation uses the frame object of the cache itself.
    EXPECT_EQ(animation->getFrames().at(1)->getSpriteFrame(),
              ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("f2"));
    EXPECT_EQ(cache->getAnimation("ghost"), nullptr);
    EXPECT_EQ(cache->getAnimation("nodelay"), nullptr);

    // The same with an explicit format 1.
    ge::AnimationCache::destroyInstance();
    // The old pointer died with the old instance. The new cache starts without "walk", so finding
    // it below cannot be a leftover of the first load.
    cache = ge::AnimationCache::getInstance();
    cache->addAnimationsWithDictionary(withFormat(1, animations), "anims.plist");
    ASSERT_NE(cache->getAnimation("walk"), nullptr);
    EXPECT_EQ(cache->getAnimation("walk")->getFrames().size(), 3u);
}

TEST_F(AnimationCacheTest, formatTwoReadsLoopsRestoreUnitsAndNotifications) {
    ge::ValueMap info;
    info["sound"] = ge::Value("step");
    // Null values stand for absent keys and expect the defaults, one loop and no restore. An
    // explicit 0 loops must stay 0, and the texts "2", "yes" and "false" must convert to 2, true
    // and false.
    const struct Case {
        const char* name;
        ge::Value loops;     // null: key absent
        ge::Value restore;   // null: key absent
        ge::Value notification;
        unsigned int expectedLoops;
        bool expectedRestore;
        size_t infoSize;
    } cases[] = {
        {"noLoops", ge::Value(), ge::Value(), ge::Value(), 1, false, 0},
        {"zeroLoops", ge::Value(0), ge::Value(true), ge::Value("not a dictionary"), 0, true, 0},
        {"fiveLoops", ge::Value(5), ge::Value("false"), ge::Value(info), 5, false, 1},
        {"textRestore", ge::Value("2"), ge::Value("yes"), ge::Value(), 2, true, 0},
    };
    ge::ValueMap animations;
    for (const Case& c : cases) {
        ge::ValueMap entry;
        // Only the first record carries the notification, which is why the user info is checked at
        // index 0.
        entry["frames"] = animationTestArray({record("f1", 2, c.notification), record("f2", 2), record("f3", 2),
                                              record("f1", 2), record("missing", 9)});
        entry["delayPerUnit"] = ge::Value(0.1f);
        if (!c.loops.isNull()) entry["loops"] = c.loops;
        if (!c.restore.isNull()) entry["restoreOriginalFrame"] = c.restore;
        animations[c.name] = ge::Value(entry);
    }
    ge::ValueMap allMissing;
    // With every name unknown, format 2 still stores an animation without frames, where format 1
    // stores none for "ghost".
    allMissing["frames"] = animationTestArray({record("missing", 1)});
    animations["allMissing"] = ge::Value(allMissing);
    ge::ValueMap notArray;
    // Here the frames entry is a text and not an array, so the animation is passed over although
    // f1 is a known name.
    notArray["frames"] = ge::Value("f1");
    animations["notArray"] = ge::Value(notArray);

    cache->addAnimationsWithDictionary(withFormat(2, animations), "anims.plist");
    for (const Case& c : cases) {
        ge::Animation* animation = cache->getAnimation(c.name);
        ASSERT_NE(animation, nullptr) << c.name;
        EXPECT_EQ(animation->getLoops(), c.expectedLoops) << c.name;
        EXPECT_EQ(animation->getRestoreOriginalFrame(), c.expectedRestore) << c.name;
        ASSERT_EQ(animation->getFrames().size(), 4u) << c.name;
        EXPECT_FLOAT_EQ(animation->getDuration(), 0.8f) << c.name;
        // A notification that is not a dictionary gives empty user info, and the frame itself is
        // kept.
        EXPECT_EQ(animation->getFrames().at(0)->getUserInfo().size(), c.infoSize) << c.name;
    }
    EXPECT_EQ(cache->getAnimation("fiveLoops")->getFrames().at(0)->getUserInfo().at("sound").asString(), "step");
    // Stored even though no frame was found.
    ASSERT_NE(cache->getAnimation("allMissing"), nullptr);
    EXPECT_TRUE(cache->getAnimation("allMissing")->getFrames().empty());
    EXPECT_EQ(cache->getAnimation("allMissing")->getLoops(), 1u);
    EXPECT_EQ(cache->getAnimation("notArray"), nullptr);
}

// The entry "a" is valid in itself, with a known frame and a delay. When it is not found, the
// cause is the one thing wrong with the dictionary around it.
TEST_F(AnimationCacheTest, dictionariesThatAddNothing) {
    ge::ValueMap entry;
    entry["frames"] = animationTestArray({ge::Value("f1")});
    entry["delay"] = ge::Value(0.1f);
    ge::ValueMap animations;
    animations["a"] = ge::Value(entry);

    ge::ValueMap noAnimations;
    noAnimations["properties"] = withFormat(1, animations)["properties"];
    ge::ValueMap noFormat = withFormat(1, animations);
    // The erase works on the nested map in place, so the rest of the valid dictionary stays as it
    // was.
    noFormat["properties"].asValueMap().erase("format");
    ge::ValueMap noSheets = withFormat(1, animations);
    noSheets["properties"].asValueMap().erase("spritesheets");
    ge::ValueMap animationsNotMap;
    animationsNotMap["animations"] = ge::Value("a");
    const struct Case {
        const char* what;
        ge::ValueMap dictionary;
    } cases[] = {
        {"no animations key", noAnimations},
        {"unknown format", withFormat(3, animations)},
        {"properties without format", noFormat},
        {"properties without spritesheets", noSheets},
        {"animations not a dictionary", animationsNotMap},
        {"empty", ge::ValueMap()},
    };
    // The cases share one cache, so an animation stored by an early case would make the later ones
    // fail too; the first message names the culprit.
    for (const Case& c : cases) {
        cache->addAnimationsWithDictionary(c.dictionary, "x.plist");
        EXPECT_EQ(cache->getAnimation("a"), nullptr) << c.what;
    }
    // Nothing is asserted for these two calls: they only have to return when the name is empty or
    // the file does not exist.
    cache->addAnimationsWithFile("");
    cache->addAnimationsWithFile("no/such/file.plist");
}

TEST_F(AnimationCacheTest, addReplacesAndReleasesAndRemoveForgets) {
    ge::Animation* first = ge::Animation::create();
    // The test's own hold keeps the first animation alive after the cache lets go of it, so that
    // its count can still be read.
    first->retain();
    cache->addAnimation(first, "run");
    // This count includes the hold of the cache, so a drop of exactly one after the replacement is
    // that hold being released.
    const unsigned int held = first->getReferenceCount();
    ge::Animation* second = ge::Animation::create();
    cache->addAnimation(second, "run");
    EXPECT_EQ(cache->getAnimation("run"), second);
    EXPECT_EQ(first->getReferenceCount(), held - 1);
    first->release();

    cache->removeAnimation("");
    EXPECT_EQ(cache->getAnimation("run"), second);
    cache->removeAnimation("run");
    EXPECT_EQ(cache->getAnimation("run"), nullptr);
    cache->removeAnimation("run");  // twice: nothing

    // Every cache reads into the shared one.
    auto* own = new ge::AnimationCache();
    ge::ValueMap entry;
    entry["frames"] = animationTestArray({ge::Value("f1")});
    entry["delay"] = ge::Value(0.1f);
    ge::ValueMap animations;
    animations["shared"] = ge::Value(entry);
    ge::ValueMap root;
    root["animations"] = ge::Value(animations);
    own->addAnimationsWithDictionary(root, "x.plist");
    // The lookup searches the instance's own animations, while loading stores into the shared
    // instance, so the loader itself stays empty.
    EXPECT_EQ(own->getAnimation("shared"), nullptr);
    EXPECT_NE(cache->getAnimation("shared"), nullptr);
    own->release();
}

// The animation list names its sheet as sheets/hero.plist, relative to its own directory anim. No
// other code registers hero_1, so a frame in hero_walk proves that the sheet was found and loaded
// before the frame names were looked up.
TEST_F(AnimationCacheTest, sheetsAreFoundBesideTheAnimationFile) {
    ge_test::TempDir dir;
    mkdir((dir / "anim").c_str(), 0755);
    mkdir((dir / "anim/sheets").c_str(), 0755);
    // An 8 x 8 image of 4 bytes a pixel needs 8 * 8 * 4 = 256 bytes.
    const getest::Bytes png = getest::makeRgbaPng(8, 8, getest::Bytes(256, 200));
    ASSERT_TRUE(ge_test::writeFile(dir / "anim/sheets/hero.png", std::string(png.begin(), png.end())));
    // The sheet names no image file in its metadata; the PNG beside it has the same base name. Its
    // one frame covers the 4 x 4 corner at the origin, the rectangle checked at the end.
    ASSERT_TRUE(ge_test::writeFile(
        dir / "anim/sheets/hero.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
        "<key>hero_1</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key>"
        "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{4,4}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>\n"));
    ASSERT_TRUE(ge_test::writeFile(
        dir / "anim/hero_anim.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>properties</key><dict><key>format</key><integer>2</integer><key>spritesheets</key>"
        "<array><string>sheets/hero.plist</string></array></dict>"
        "<key>animations</key><dict><key>hero_walk</key><dict><key>delayPerUnit</key><real>0.2</real>"
        "<key>frames</key><array><dict><key>spriteframe</key><string>hero_1</string><key>delayUnits</key>"
        "<real>1</real></dict></array></dict></dict></dict></plist>\n"));

    cache->addAnimationsWithFile(dir / "anim/hero_anim.plist");
    EXPECT_TRUE(ge::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(dir / "anim/sheets/hero.plist"));
    ge::Animation* walk = cache->getAnimation("hero_walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 1u);
    // One unit at 0.2 a unit gives 0.2.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.2f);
    EXPECT_TRUE(walk->getFrames().at(0)->getSpriteFrame()->getRect().equals(ge::Rect(0, 0, 4, 4)));
}

} // namespace
