// Skeletal animations from model files: the process-wide cache by file and name, the curves of
// each bone by channel, and files or names that give nothing.
#include <gtest/gtest.h>

#include <string>

#include "3d/Animation3D.h"
#include "3d/Bundle3D.h"
#include "base/AutoreleasePool.h"
#include "base/FileUtils.h"
#include "engine/platform/FileTestSupport.h"

// Named, so the helpers meet no other test file's in a unity batch.
namespace animation3d_test {

using Mode = ge::AnimationCurveBase::SampleMode;

// Two animations; "walk", the first, moves the hip and turns the arm, "run" scales the hip.
const char* const kModel = R"({"version": "0.5", "animations": [
    {"id": "walk", "length": 2, "bones": [
        {"boneId": "hip", "keyframes": [{"keytime": 0, "translation": [0, 0, 0]},
                                        {"keytime": 1, "translation": [2, 4, 6]}]},
        {"boneId": "arm", "keyframes": [{"keytime": 0, "rotation": [0, 0, 0, 1]},
                                        {"keytime": 1, "rotation": [0, 0, 1, 0]}]}]},
    {"id": "run", "length": 0.5, "bones": [
        {"boneId": "hip", "keyframes": [{"keytime": 0.5, "scale": [2, 2, 2]}]}]}]})";

// Each test writes its model into the fixture's own temporary directory and loads it from there.
// The registry is one object for the whole process and outlives the fixture, so what a test loads
// stays cached after it; entries are told apart by the full path in their key.
class Animation3DTest : public ::testing::Test {
protected:
    ge_test::TempDir dir;
    ge::Animation3DRegistry* registry = ge::Animation3DRegistry::getInstance();

    // Reports a failed write with EXPECT, because the ASSERT macros return without a value and so
    // can't be used in a function that returns the path. Writing to a name again replaces the
    // file's text.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, text));
        return path;
    }
    // Rebuilds the key the cache uses: the resolved full path, a hash sign and the animation name,
    // so an empty name gives a key ending in the hash sign.
    std::string keyOf(const std::string& path, const std::string& name) {
        return ge::FileUtils::getInstance()->fullPathForFilename(path) + "#" + name;
    }
};

TEST_F(Animation3DTest, theSameFileAndNameGiveTheSameObjectAndTheEmptyNameIsAnEntryOfItsOwn) {
    const std::string path = write("model.c3t", kModel);
    ge::Animation3D* walk = ge::Animation3D::create(path, "walk");
    ASSERT_NE(walk, nullptr);
    // Drops the reference the autorelease pool still holds, so the count below shows the cache's
    // share alone.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(walk->getReferenceCount(), 1u) << "only the cache keeps it";
    EXPECT_EQ(ge::Animation3D::create(path, "walk"), walk);
    EXPECT_EQ(walk->getReferenceCount(), 1u) << "a cached animation is handed out as it is";
    EXPECT_EQ(registry->find(keyOf(path, "walk")), walk);

    ge::Animation3D* first = ge::Animation3D::create(path);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, walk) << "the same animation under the empty name";
    // The empty name picks the file's first animation, and a length of 2 identifies it as "walk";
    // "run" would give 0.5.
    EXPECT_EQ(first->getDuration(), 2);
    EXPECT_EQ(registry->find(keyOf(path, "")), first);
    EXPECT_EQ(ge::Animation3D::create(path, ""), first);
}

// The four cases are a name the file lacks, a file that doesn't exist, JSON cut off in the middle,
// and a valid model under an extension that isn't loaded. After each failure the key must still be
// free, or a later lookup would find a leftover entry.
TEST_F(Animation3DTest, aNameOrFileThatGivesNothingYieldsNullAndCachesNothing) {
    const std::string path = write("model.c3t", kModel);
    const struct {
        std::string file, name;
    } cases[] = {{path, "jump"}, {dir / "missing.c3t", ""}, {write("broken.c3t", "{\"version\": "), ""},
                 {write("plain.txt", kModel), "walk"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ge::Animation3D::create(c.file, c.name), nullptr) << c.file << "#" << c.name;
        EXPECT_EQ(registry->find(keyOf(c.file, c.name)), nullptr) << c.file << "#" << c.name;
    }
}

TEST_F(Animation3DTest, aSecondAnimationOfTheLoadedFileIsNotReadAgain) {
    const std::string path = write("model.c3t", kModel);
    ASSERT_NE(ge::Animation3D::create(path, "walk"), nullptr);
    // With the file spoilt on disk, "run" can only come from the data kept when "walk" was loaded.
    write("model.c3t", "garbage");
    ge::Animation3D* run = ge::Animation3D::create(path, "run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->getDuration(), 0.5f);
}

TEST_F(Animation3DTest, eachBoneHasACurvePerChannelItHasKeysFor) {
    const std::string path = write("model.c3t", kModel);
    ge::Animation3D* walk = ge::Animation3D::create(path, "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getDuration(), 2);

    const ge::Animation3D::BoneCurves* hip = walk->getBoneCurves("hip");
    ASSERT_NE(hip, nullptr);
    ASSERT_NE(hip->translationCurve, nullptr);
    EXPECT_EQ(hip->rotationCurve, nullptr);
    EXPECT_EQ(hip->scaleCurve, nullptr);
    float t[3] = {};
    // Key times are fractions of the length, not seconds: 0.5 is halfway between the keys at 0 and
    // 1, so (2, 4, 6) is halved to (1, 2, 3) although "walk" lasts 2 seconds.
    hip->translationCurve->sample(0.5f, t, Mode::LINEAR);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[1], 2);
    EXPECT_EQ(t[2], 3);

    const ge::Animation3D::BoneCurves* arm = walk->getBoneCurves("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->translationCurve, nullptr) << "rotation keys only";
    EXPECT_EQ(arm->scaleCurve, nullptr) << "rotation keys only";
    ASSERT_NE(arm->rotationCurve, nullptr);
    float q[4] = {};
    // At time 1 the last key comes back unmixed: z is 1 and w is 0, a half turn about z.
    arm->rotationCurve->sample(1, q, Mode::QUAT_SLERP);
    EXPECT_EQ(q[2], 1);
    EXPECT_EQ(q[3], 0);

    EXPECT_EQ(walk->getBoneCurves("leg"), nullptr);
    ge::Animation3D* run = ge::Animation3D::create(path, "run");
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->getBoneCurves("hip"), nullptr);
    EXPECT_NE(run->getBoneCurves("hip")->scaleCurve, nullptr);
    EXPECT_EQ(run->getBoneCurves("arm"), nullptr);
}

TEST_F(Animation3DTest, theCacheKeepsTheFirstAnimationAddedUnderAKey) {
    const std::string path = write("model.c3t", kModel);
    ge::Animation3D* walk = ge::Animation3D::create(path, "walk");
    ge::Animation3D* run = ge::Animation3D::create(path, "run");
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(run, nullptr);
    // Taken before the add, since the pool may still hold a reference of its own; only the
    // difference matters.
    const uint32_t runCount = run->getReferenceCount();
    registry->add(keyOf(path, "walk"), run);
    EXPECT_EQ(registry->find(keyOf(path, "walk")), walk);
    EXPECT_EQ(run->getReferenceCount(), runCount) << "not retained when the key is taken";
    // Adding null must be harmless, and a lookup of that key still gives null.
    registry->add("null", nullptr);
    EXPECT_EQ(registry->find("null"), nullptr);
}

} // namespace animation3d_test
