// Particle property lists: the keys and their designer readings, refused lists, texture paths
// against the list's directory, and textures embedded as base64 of compressed images.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/particles/ParticleSystem.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/Base64.h"
#include "base/FileUtils.h"
#include "engine/2d/particles/ParticleTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"
#include "renderer/Texture2D.h"

namespace {

using particletest::deflated;
using particletest::fileBytes;
using particletest::writePng;

// The particle limit is static and shared by all systems, so a test that lowers it would affect
// those that run after it. The fixture puts it back.
class ParticleSystemLoadTest : public particletest::ParticleGLTest {
protected:
    void TearDown() override {
        // Zero restores the default limit. Doing it here covers a test that an ASSERT left before
        // its own restoring call.
        ge::ParticleSystem::setMaxParticles(0);
        particletest::ParticleGLTest::TearDown();
    }
};

// The smallest list the tests build on: 50 particles living 2 s, which gives a rate of 25 a
// second. It names no emitter type, so it loads in gravity mode. It is returned by value, so each
// case can change its own copy.
ge::ValueMap gravityList() {
    ge::ValueMap map;
    map["maxParticles"] = ge::Value(50);
    map["particleLifespan"] = ge::Value(2.0f);
    return map;
}

// Gives binary data the text form that textureImageData expects.
std::string base64Of(const std::vector<unsigned char>& bytes) { return ge::base64Encode(bytes.data(), bytes.size()); }

// Each case lays a few keys over gravityList, loads the result, and then checks the fields those
// keys should have reached. A designer reading applies when configName is present.
TEST_F(ParticleSystemLoadTest, keysReadAsTheirKindSays) {
    struct Case {
        const char* name;
        ge::ValueMap extra;
        bool loads;
        // Null for the cases that must be refused, since there is no system to look at.
        std::function<void(const ge::ParticleSystem*)> check;
    };
    const Case cases[] = {
        {"emitter type 2 is refused", {{"emitterType", ge::Value(2)}}, false, nullptr},
        {"no emitter type: gravity", {{"gravityy", ge::Value(-9.5f)}}, true,
         [](const ge::ParticleSystem* s) {
             EXPECT_EQ(s->getEmitterMode(), ge::ParticleSystem::Mode::GRAVITY);
             EXPECT_FLOAT_EQ(s->getGravity().y, -9.5f);
         }},
        {"designer names drop the fractions",
         {{"configName", ge::Value("fire")}, {"emitterType", ge::Value(1)}, {"blendFuncSource", ge::Value(770.9f)},
          {"maxRadius", ge::Value(12.7f)}, {"minRadius", ge::Value(3.9f)}},
         true,
         [](const ge::ParticleSystem* s) {
             // The fraction is cut, not rounded: rounding would give 771, 13 and 4 where 770, 12
             // and 3 are expected.
             EXPECT_EQ(s->getBlendFunc().src, 770u);
             EXPECT_FLOAT_EQ(s->getStartRadius(), 12);
             EXPECT_FLOAT_EQ(s->getEndRadius(), 3);
         }},
        {"designer negative blend factor reads 0",
         {{"configName", ge::Value("x")}, {"blendFuncSource", ge::Value(-3.5f)}}, true,
         [](const ge::ParticleSystem* s) { EXPECT_EQ(s->getBlendFunc().src, 0u); }},
        {"without a config name radii keep their fractions",
         {{"emitterType", ge::Value(1)}, {"maxRadius", ge::Value(12.7f)}, {"rotatePerSecond", ge::Value(1.5f)}}, true,
         [](const ge::ParticleSystem* s) {
             // The same radius of 12.7 as in the designer case, this time without configName,
             // keeps its fraction.
             EXPECT_EQ(s->getEmitterMode(), ge::ParticleSystem::Mode::RADIUS);
             EXPECT_FLOAT_EQ(s->getStartRadius(), 12.7f);
             EXPECT_FLOAT_EQ(s->getRotatePerSecond(), 1.5f);
             // An absent variance key reads as 0.
             EXPECT_FLOAT_EQ(s->getEndRadiusVar(), 0);
         }},
        {"rate is count over life; y flip 1 when absent", {{"sourcePositionx", ge::Value(7.0f)}}, true,
         [](const ge::ParticleSystem* s) {
             // 50 particles over a life of 2 s give 25 a second.
             EXPECT_FLOAT_EQ(s->getEmissionRate(), 25);
             EXPECT_EQ(s->getYCoordFlipped(), 1);
             // The sourcePosition keys move the node itself. The emitter's own source position
             // stays at 0, so the offset is not applied twice.
             EXPECT_FLOAT_EQ(s->getPositionX(), 7);
             EXPECT_FLOAT_EQ(s->getSourcePosition().x, 0);
             EXPECT_EQ(s->getTotalParticles(), 50);
         }},
        {"y flip read when present", {{"yCoordFlipped", ge::Value(-1)}}, true,
         [](const ge::ParticleSystem* s) { EXPECT_EQ(s->getYCoordFlipped(), -1); }},
        {"colours by component", {{"finishColorGreen", ge::Value(0.25f)}, {"startColorVarianceAlpha", ge::Value(0.5f)}},
         true,
         [](const ge::ParticleSystem* s) {
             // The colour is spread over one key per component, so a single component can be set
             // alone.
             EXPECT_FLOAT_EQ(s->getEndColor().g, 0.25f);
             EXPECT_FLOAT_EQ(s->getStartColorVar().a, 0.5f);
         }},
        {"a negative count is refused", {{"maxParticles", ge::Value(-4)}}, false, nullptr},
    };
    for (const Case& c : cases) {
        ge::ValueMap map = gravityList();
        // Assignment through the index replaces a key that is already there, which is how the last
        // case turns the count of 50 into -4.
        for (const auto& kv : c.extra) map[kv.first] = kv.second;
        ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::create(map);
        EXPECT_EQ(system != nullptr, c.loads) << c.name;
        // Tested again because the EXPECT above does not stop the loop when a load fails
        // unexpectedly.
        if (system && c.check) c.check(system);
    }
}

// Three kinds of bad file are tried: one that does not exist, one with no bytes, and a well-formed
// list whose dictionary is empty. None of them may yield a half-initialised system.
TEST_F(ParticleSystemLoadTest, unreadableOrEmptyFilesGiveNull) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "empty.plist", ""));
    ASSERT_TRUE(ge_test::writeFile(dir / "nodict.plist", "<?xml version=\"1.0\"?><plist><dict></dict></plist>"));
    // Both classes are tried, as each has its own create.
    for (const std::string& path : {dir / "missing.plist", dir / "empty.plist", dir / "nodict.plist"}) {
        EXPECT_EQ(ge::ParticleSystem::create(path), nullptr) << path;
        EXPECT_EQ(ge::ParticleSystemQuad::create(path), nullptr) << path;
    }
    // An empty map passed directly is refused just like a file that holds an empty dictionary.
    EXPECT_EQ(ge::ParticleSystemQuad::create(ge::ValueMap()), nullptr);

    // The counterpart to the failures: the same directory and the same create call work once the
    // list has content.
    ASSERT_TRUE(ge::FileUtils::getInstance()->writeToFile(gravityList(), dir / "good.plist"));
    ge::ParticleSystemQuad* good = ge::ParticleSystemQuad::create(dir / "good.plist");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getTotalParticles(), 50);
}

TEST_F(ParticleSystemLoadTest, aCountPastTheParticleLimitIsRefusedWithALogLine) {
    // A property list of a few hundred bytes asking for thirty million particles.
    ge_test::TempDir dir;
    // Written out by hand to keep the file tiny while the count is far beyond the limit. The check
    // on its size keeps that contrast true if the list is edited.
    const std::string list =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><integer>30000000</integer>"
        "<key>particleLifespan</key><real>2</real><key>emitterType</key><integer>0</integer></dict></plist>";
    EXPECT_LT(list.size(), 300u);
    ASSERT_TRUE(ge_test::writeFile(dir / "huge.plist", list));
    // Declared outside the lambda so that the result is still there once the capture has returned
    // the log text.
    ge::ParticleSystemQuad* huge = nullptr;
    const std::string logged =
        getest::captureStderr([&] { huge = ge::ParticleSystemQuad::create(dir / "huge.plist"); });
    EXPECT_EQ(huge, nullptr);
    // The log line names the refused count and the allowed range, whose upper end is the default
    // limit.
    EXPECT_NE(logged.find("30000000 particles are outside 0..100000"), std::string::npos) << logged;

    const int most = ge::ParticleSystem::getMaxParticles();
    EXPECT_EQ(most, ge::ParticleSystem::kDefaultMaxParticles);
    // The limit is inclusive, so one more than it is the first count to be refused, in both
    // classes. The capture only keeps the expected log lines out of the test output.
    getest::captureStderr([&] {
        EXPECT_EQ(ge::ParticleSystemQuad::createWithTotalParticles(most + 1), nullptr);
        EXPECT_EQ(ge::ParticleSystem::createWithTotalParticles(most + 1), nullptr);
    });
    // Growing past it is refused too; the limit can be lowered and restored.
    ge::ParticleSystem::setMaxParticles(40);
    // Exactly 40 is accepted under a limit of 40.
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(40);
    ASSERT_NE(system, nullptr);
    // A refused growth has to leave both the count and the storage as they were, not half changed.
    getest::captureStderr([&] { system->setTotalParticles(41); });
    EXPECT_EQ(system->getTotalParticles(), 40);
    EXPECT_EQ(system->getAllocatedCount(), 40);
    ge::ParticleSystem::setMaxParticles(0);
    EXPECT_EQ(ge::ParticleSystem::getMaxParticles(), ge::ParticleSystem::kDefaultMaxParticles);
    // The same call that was refused a moment ago now succeeds, so it was the limit alone that
    // stopped it.
    system->setTotalParticles(41);
    EXPECT_EQ(system->getTotalParticles(), 41);
}

// A directory inside textureFileName is dropped in favour of the list's directory. With res as
// that directory, images/fire.png is read as res/fire.png and gives a width of 2, not 4. With an
// empty directory the name is used as it stands.
TEST_F(ParticleSystemLoadTest, textureNamesAreTakenAgainstTheListsDirectory) {
    ge_test::TempDir dir;
    ASSERT_EQ(mkdir((dir / "res").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "images").c_str(), 0700), 0);
    // The widths tell which file was read.
    ASSERT_TRUE(writePng(dir / "res/fire.png", 2, 2, 255, 0, 0));
    // The same file name as in res, so only the directory decides which of the two is loaded.
    ASSERT_TRUE(writePng(dir / "images/fire.png", 4, 4, 0, 255, 0));
    // The trailing slash matters to the third case, which joins the file name on directly.
    const std::string res = dir / "res/";
    struct Case {
        const char* name;
        std::string directory;
        std::string file;
        int width;  // 0: no texture
    } cases[] = {
        {"another directory is re-rooted", res, "images/fire.png", 2},
        {"another absolute directory is re-rooted", res, dir / "images/fire.png", 2},
        {"the same directory stays", res, res + "fire.png", 2},
        {"a bare name gets the directory", res, "fire.png", 2},
        {"an empty directory leaves the name", "", dir / "images/fire.png", 4},
        {"a missing file is no failure", "", dir / "none.png", 0},
    };
    for (const Case& c : cases) {
        ge::ValueMap map = gravityList();
        map["textureFileName"] = ge::Value(c.file);
        // The system is made first and then initialised from the map, because this form of
        // initWithValueMap lets the test pass a directory of its own.
        ge::ParticleSystemQuad* quad = ge::ParticleSystemQuad::createWithTotalParticles(1);
        ASSERT_NE(quad, nullptr);
        // This also holds for the missing file: the load succeeds and the system just has no
        // texture.
        EXPECT_TRUE(quad->initWithValueMap(map, c.directory)) << c.name;
        ge::Texture2D* texture = quad->getTexture();
        EXPECT_EQ(texture ? texture->getPixelsWide() : 0, c.width) << c.name;
    }
}

TEST_F(ParticleSystemLoadTest, popUpFlagIsRestoredAfterTheTextureLoad) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // Both starting values are needed. A load that simply ended by switching the flag on would
    // pass with true and fail with false.
    for (bool before : {true, false}) {
        files->setPopupNotify(before);
        ge::ValueMap map = gravityList();
        // A path that cannot be loaded, so the flag must be restored after a failed texture load
        // too.
        map["textureFileName"] = ge::Value("/no/such/particle.png");
        EXPECT_NE(ge::ParticleSystemQuad::create(map), nullptr);
        EXPECT_EQ(files->isPopupNotify(), before);
    }
    // The FileUtils instance is shared, so the last value of the loop must not stay behind for
    // other tests.
    files->setPopupNotify(true);
}

// Unlike a missing texture file, embedded data that cannot be decoded fails the whole load. The
// cases break it at each stage in turn: base64, inflating, the image format and the size bound.
TEST_F(ParticleSystemLoadTest, embeddedTextureDecodesOrFailsTheLoad) {
    ge_test::TempDir dir;
    // The sides differ, so a swap of width and height would show in the width check.
    ASSERT_TRUE(writePng(dir / "spot.png", 8, 4, 10, 20, 30));
    const std::vector<unsigned char> png = fileBytes(dir / "spot.png");
    ASSERT_FALSE(png.empty());
    const std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // One byte over the bound once inflated. The zeros compress very well, so the embedded text
    // itself stays small.
    const std::vector<unsigned char> bomb(ge::ParticleSystem::kMaxEmbeddedTextureBytes + 1, 0);
    // The second argument of deflated follows zlib's window bits: 15 gives a zlib wrapper and 15 +
    // 16 a gzip one. Both have to load.
    struct Case {
        const char* name;
        std::string data;
        bool loads;
    } cases[] = {
        {"gzip PNG", base64Of(deflated(png, 15 + 16)), true},
        {"zlib PNG", base64Of(deflated(png, 15)), true},
        {"not base64", "!!!!", false},
        {"not deflate data", base64Of(garbage), false},
        {"not an image", base64Of(deflated(garbage, 15)), false},
        {"inflates past the bound", base64Of(deflated(bomb, 15)), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A key of its own for each case, so a texture cached by an earlier case cannot be found
        // by a later one.
        const std::string key = "embedded" + std::to_string(n++) + ".png";
        ge::ValueMap map = gravityList();
        map["textureFileName"] = ge::Value(key);
        map["textureImageData"] = ge::Value(c.data);
        ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::create(map);
        EXPECT_EQ(system != nullptr, c.loads) << c.name;
        // The decoded image is cached under textureFileName, although no file of that name is
        // read.
        ge::Texture2D* cached = ge::Director::getInstance()->getTextureCache()->getTextureForKey(key);
        if (c.loads && system) {
            ASSERT_NE(cached, nullptr) << c.name;
            EXPECT_EQ(system->getTexture(), cached) << c.name;
            EXPECT_EQ(cached->getPixelsWide(), 8) << c.name;
        } else {
            // A refused load must not leave a texture in the cache, where a later list using the
            // same name would pick it up.
            EXPECT_EQ(cached, nullptr) << c.name;
        }
    }
}

} // namespace
