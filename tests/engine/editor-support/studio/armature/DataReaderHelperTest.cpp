// Armature data loading: files decoded once per spelling, the loading thread's batches handed
// back one file per frame with their progress, sprite sheets at hand-back, bad files, and
// destruction with loads pending, and who holds each decoded object. Run under ThreadSanitizer
// too (./test.sh --tsan).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "ArmatureTestFixture.h"
#include "base/RefPtr.h"
#include "engine/editor-support/studio/BinaryFileWriter.h"
#include "renderer/TextureCache.h"
#include "studio/JsonValueHelper.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace data_reader_helper_test {

using armature_test::ArmatureTest;
using armature_test::armatureJson;
using armature_test::kOnProgress;
using Context = studio::DataReaderHelper::DecodeContext;

// Checks how armature files are decoded and stored, either on the caller's thread or by a loading
// thread whose results the main thread hands back one per frame. A test writes its files, requests
// them with a probe that records each progress value, waits in waitDecoded for the loading thread,
// and then steps frames, because the hand-back runs only there. The first frame of a batch just
// starts a timer, which is why two frames deliver one file. Decoded objects pass from a decode
// context to the manager, and the last test checks who owns them at either stage.
class DataReaderHelperTest : public ArmatureTest {
protected:
    // Asks for the files asynchronously, all with the probe.
    void requestAll(const std::vector<std::string>& names) {
        // Calling newProbe for each name does not split the record: the tests find the values of a
        // whole batch, and of later requests, together in one probe.
        for (const std::string& name : names) manager()->addArmatureFileInfoAsync(dir / name, newProbe(), kOnProgress);
    }
    void putArmatures(const std::vector<std::string>& names) {
        // Each file holds an armature, an animation and a texture under the file's own name, so a
        // lookup by name tells which file was stored.
        for (const std::string& name : names) put(name + ".json", armatureJson(name));
    }
};

TEST_F(DataReaderHelperTest, aPathDecodesOnceUntilItIsRemovedAndEachSpellingCounts) {
    const std::string full = put("hero.json", armatureJson("hero"));
    manager()->addArmatureFileInfo(full);
    ASSERT_NE(nullptr, manager()->getArmatureData("hero"));

    manager()->removeArmatureData("hero");
    // Removing the armature drops the object but leaves the path listed as loaded, so this second
    // load is skipped and the lookup stays null.
    manager()->addArmatureFileInfo(full);
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero")) << "the same path is not decoded again";

    // The search path lets the short name reach the same file on disk. The list of loaded files
    // compares paths as they were given, so the short one counts as not yet loaded.
    ge::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    manager()->addArmatureFileInfo("hero.json");
    EXPECT_NE(nullptr, manager()->getArmatureData("hero")) << "a relative spelling is another file";

    // Both steps are needed: the data goes first, so that a result below can only come from a new
    // decode, and then the path is taken off the list, which allows that decode.
    manager()->removeArmatureData("hero");
    helper()->removeConfigFile(full);
    manager()->addArmatureFileInfo(full);
    EXPECT_NE(nullptr, manager()->getArmatureData("hero")) << "decoded again once removed";
}

TEST_F(DataReaderHelperTest, aSynchronousLoadOfAnUnknownExtensionDecodesNothing) {
    manager()->addArmatureFileInfo(put("hero.txt", armatureJson("hero")));
    // Each file carries a different armature name, so each lookup below answers for one extension
    // alone.
    manager()->addArmatureFileInfo(put("hero.JSON", armatureJson("upper")));
    manager()->addArmatureFileInfo(put("hero.ExportJson", armatureJson("export")));
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero"));
    EXPECT_EQ(nullptr, manager()->getArmatureData("upper")) << "extensions compare with case";
    EXPECT_NE(nullptr, manager()->getArmatureData("export"));
}

TEST_F(DataReaderHelperTest, aBatchHandsBackOneFilePerFrameWithItsDataStoredFirst) {
    putArmatures({"a", "b", "c", "d"});
    requestAll({"a.json", "b.json", "c.json"});
    EXPECT_EQ(nullptr, manager()->getArmatureData("a")) << "nothing is stored before the hand-back";
    // Waiting here makes the frame numbers below repeatable. Without it a slow loading thread
    // could leave a frame with nothing to hand back.
    ASSERT_TRUE(waitDecoded(3));
    EXPECT_TRUE(manager()->getArmatureDatas().empty()) << "the loading thread stores nothing itself";

    frame();  // starts the hand-back's timer
    EXPECT_TRUE(probe->values.empty());
    frames(3);
    ASSERT_EQ(3u, probe->values.size());
    EXPECT_FLOAT_EQ(1.0f / 3, probe->values[0]);
    EXPECT_FLOAT_EQ(2.0f / 3, probe->values[1]);
    EXPECT_EQ(1.0f, probe->values[2]);
    // Counted from the first frame() above: frame 1 starts the timer, then a, b and c arrive in
    // frames 2, 3 and 4.
    EXPECT_EQ((std::vector<int>{2, 3, 4}), probe->frames);
    EXPECT_EQ((std::vector<size_t>{1, 2, 3}), probe->storedArmatures) << "each file's data before its callback";
    EXPECT_NE(nullptr, manager()->getAnimationData("c"));
    EXPECT_NE(nullptr, manager()->getTextureData("c"));

    // The batch is over and the hand-back unscheduled: the next request starts a new batch,
    // whose first frame again only starts the timer.
    requestAll({"d.json"});
    ASSERT_TRUE(waitDecoded(1));
    frame();
    EXPECT_EQ(3u, probe->values.size());
    frame();
    ASSERT_EQ(4u, probe->values.size());
    EXPECT_EQ(1.0f, probe->values[3]);
    // The one reference left is the test's own. A higher count would mean that a finished request
    // still holds its target.
    EXPECT_EQ(1u, probe->getReferenceCount()) << "every retained target was released";
}

TEST_F(DataReaderHelperTest, aRequestJoinsTheRunningBatch) {
    putArmatures({"a", "b", "c"});
    requestAll({"a.json", "b.json"});
    ASSERT_TRUE(waitDecoded(2));
    // The first frame starts the timer and the second hands back a, one of two files, hence 0.5.
    // The batch is still running when c is requested.
    frames(2);
    ASSERT_EQ(1u, probe->values.size());
    EXPECT_FLOAT_EQ(0.5f, probe->values[0]);
    requestAll({"c.json"});
    // b still waits for its hand-back, so two waiting results mean that c is decoded as well.
    ASSERT_TRUE(waitDecoded(2));
    frames(2);
    ASSERT_EQ(3u, probe->values.size());
    // The joined request raises the total from 2 to 3, so b reports 2/3 instead of 1. The end
    // value 1 comes only with c.
    EXPECT_FLOAT_EQ(2.0f / 3, probe->values[1]);
    EXPECT_EQ(1.0f, probe->values[2]);
}

TEST_F(DataReaderHelperTest, aPathAlreadyListedReportsTheBatchProgressAtOnce) {
    putArmatures({"a", "b", "c", "d", "done"});
    // A synchronous load lists the path too, so the asynchronous request for it has nothing to
    // decode and must answer by itself.
    manager()->addArmatureFileInfo(dir / "done.json");
    requestAll({"done.json"});
    ASSERT_EQ(1u, probe->values.size()) << "called before returning";
    EXPECT_EQ(1.0f, probe->values[0]) << "no batch runs";

    requestAll({"a.json", "b.json", "c.json", "d.json"});
    ASSERT_TRUE(waitDecoded(4));
    // One frame for the timer and two for a and b. With the value from done.json that makes three.
    frames(3);
    ASSERT_EQ(3u, probe->values.size());
    // a is already listed, so the callback runs inside the request with the present state of the
    // batch, 2 of 4, and no new work is queued.
    requestAll({"a.json"});
    ASSERT_EQ(4u, probe->values.size());
    EXPECT_FLOAT_EQ(0.5f, probe->values[3]) << "two of four handed back";

    // Without a callback nothing is called, and the request adds nothing to the batch.
    manager()->addArmatureFileInfoAsync(dir / "a.json", probe, nullptr);
    frames(2);
    ASSERT_EQ(6u, probe->values.size());
    // The total is still 4, so c reports 3/4. Had the two repeated requests for a been counted, it
    // would be 3/6.
    EXPECT_FLOAT_EQ(0.75f, probe->values[4]);
    EXPECT_EQ(1.0f, probe->values[5]);
}

TEST_F(DataReaderHelperTest, aFileThatAddsNothingStillCallsBackAndEndsItsBatch) {
    const struct {
        const char* name;
        const char* content;  // null: no such file
    } cases[] = {
        {"missing.json", nullptr}, {"empty.json", ""}, {"broken.json", "{\"armature_data\": ["},
        {"text.json", "not json at all"}, {"wrong.json", "{\"armature_data\": 5, \"texture_data\": {}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) put(c.name, c.content);
        // The probe is shared by the cases, so each one is judged by how many values it adds, not
        // by the total.
        const size_t before = newProbe()->values.size();
        requestAll({c.name});
        ASSERT_TRUE(waitDecoded(1));
        frames(2);
        // Each case is a batch of one file, so a single value of 1 must arrive even though nothing
        // was decoded. Someone who waits for 1 before going on would otherwise wait forever.
        ASSERT_EQ(before + 1, probe->values.size());
        EXPECT_EQ(1.0f, probe->values.back());
        EXPECT_TRUE(manager()->getArmatureDatas().empty());
        EXPECT_TRUE(manager()->getTextureDatas().empty());
    }
    // The same holds for a synchronous load.
    manager()->addArmatureFileInfo(put("sync.json", "{\"armature_data\": [{\"name\": }"));
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
}

TEST_F(DataReaderHelperTest, aFileNestedDeeperThanAStackHoldsAddsNothingOnEitherThread) {
    // A parser that calls itself once per level would need 150000 nested calls here and could run
    // out of stack instead of returning an error.
    const std::string open(150000, '[');
    put("deep.json", open);
    // Every bracket is closed, so unlike deep.json this text is well formed, and no early end of
    // input cuts the parse short.
    put("balanced.json", open + std::string(150000, ']'));
    manager()->addArmatureFileInfo(dir / "deep.json");
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
    newProbe();
    // Run on the loading thread as well, because its stack may be smaller than the main thread's.
    requestAll({"balanced.json"});
    ASSERT_TRUE(waitDecoded(1));
    frames(2);
    ASSERT_EQ(1u, probe->values.size());
    EXPECT_TRUE(manager()->getArmatureDatas().empty());
}

TEST_F(DataReaderHelperTest, theHandBackLoadsTheGivenSheetBeforeTheSheetsTheFileNames) {
    // Both sheets offer same.png, but the cache keeps one frame per name, so the frame found later
    // shows which sheet was loaded first.
    putSheet("anim/given", {"same.png"});
    putSheet("anim/Hero0", {"same.png", "named.png"});
    // The config names its sheet without a folder. Hero0.plist lies beside hero.json in anim and
    // is looked up there.
    const std::string config = putFile("anim/hero.json", armatureJson("hero", R"(,"config_file_path":["Hero0.plist"])"));
    // The next request goes straight to the helper and takes no setting of its own. This load
    // through the manager turns on the automatic loading of named sheets that the request then
    // uses.
    manager()->addArmatureFileInfo(put("other.json", armatureJson("other")));  // auto-loading on
    helper()->addDataFromFileAsync(dir / "anim/given.png", dir / "anim/given.plist", config, newProbe(), kOnProgress);
    ASSERT_TRUE(waitDecoded(1));
    // This frame only starts the timer. That the frame is still missing shows that the given
    // sheet, too, waits for the hand-back.
    frame();
    EXPECT_EQ(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("same.png"));
    frame();
    ASSERT_EQ(1u, probe->values.size());
    ge::SpriteFrame* same = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("same.png");
    ASSERT_NE(nullptr, same);
    // Frames cut from one sheet share its texture, so comparing textures identifies the sheet the
    // frame came from.
    EXPECT_EQ(ge::Director::getInstance()->getTextureCache()->getTextureForKey(dir / "anim/given.png"),
              same->getTexture())
        << "the first sheet loaded wins the shared name";
    EXPECT_NE(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("named.png"));
}

TEST_F(DataReaderHelperTest, autoLoadingIsTheManagersSettingWhenTheRequestWasMade) {
    putSheet("anim/Hero0", {"named.png"});
    const std::string config = putFile("anim/hero.json", armatureJson("hero", R"(,"config_file_path":["Hero0.plist"])"));
    putSheet("given", {"given.png"});
    // Naming a sheet in the manager's call loads that sheet right away and leaves automatic
    // loading off for this request, so the armature arrives later without the Hero0 sheet its file
    // names.
    manager()->addArmatureFileInfoAsync(dir / "given.png", dir / "given.plist", config, newProbe(), kOnProgress);
    EXPECT_NE(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("given.png"))
        << "the given sheet loads at once";
    ASSERT_TRUE(waitDecoded(1));
    frames(2);
    ASSERT_EQ(1u, probe->values.size());
    EXPECT_NE(nullptr, manager()->getArmatureData("hero"));
    EXPECT_EQ(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("named.png"));
}

TEST_F(DataReaderHelperTest, destroyingWithLoadsPendingDropsThemWithoutCallingBack) {
    putArmatures({"a", "b", "c"});
    requestAll({"a.json", "b.json", "c.json"});
    // Waits for one file only, so the other two may be decoded or still in work when the manager
    // is destroyed. Both states have to end cleanly.
    ASSERT_TRUE(waitDecoded(1));
    frames(2);
    ASSERT_EQ(1u, probe->values.size());
    studio::ArmatureDataManager::destroyInstance();
    EXPECT_EQ(1u, probe->getReferenceCount()) << "the pending requests let their target go";
    // A timer left scheduled would fire in these frames and reach into the destroyed loader.
    frames(3);
    EXPECT_EQ(1u, probe->values.size()) << "no hand-back runs on the destroyed loader";

    // A fresh loader starts over.
    requestAll({"b.json"});
    ASSERT_TRUE(waitDecoded(1));
    frames(2);
    ASSERT_EQ(2u, probe->values.size());
    EXPECT_EQ(1.0f, probe->values[1]);
    EXPECT_NE(nullptr, manager()->getArmatureData("b"));
    // a was handed back before the destruction, but it was stored in the old manager and went with
    // it.
    EXPECT_EQ(nullptr, manager()->getArmatureData("a"));
}

TEST_F(DataReaderHelperTest, aCallbackMayDestroyTheManager) {
    class Destroyer : public ge::Ref {
    public:
        void onProgress(float) {
            ++calls;
            // This runs from inside the hand-back, so the loader is destroyed while its own
            // function is still on the call stack. That function must not touch its members after
            // the callback returns.
            studio::ArmatureDataManager::destroyInstance();
        }
        int calls = 0;
    };
    putArmatures({"a", "b"});
    auto* destroyer = new Destroyer();
    for (const char* name : {"a.json", "b.json"})
        manager()->addArmatureFileInfoAsync(dir / name, destroyer, GE_SCHEDULE_SELECTOR(Destroyer::onProgress));
    // Both files are ready before the first hand-back, so b really is pending when the first
    // callback destroys the manager.
    ASSERT_TRUE(waitDecoded(2));
    frames(4);
    // The hand-back of a made the one call; the request for b was dropped, and its reference to
    // the target with it, leaving the one from new.
    EXPECT_EQ(1, destroyer->calls);
    EXPECT_EQ(1u, destroyer->getReferenceCount());
    destroyer->release();
}

// Refuses to start its loading thread, as a system out of threads would.
class RefusingHelper : public studio::DataReaderHelper {
public:
    RefusingHelper() = default;

protected:
    // By the time this is asked, the request may already have listed its path and retained its
    // target. A false answer obliges the caller to undo both, which the test below checks.
    bool startLoadingThread() override { return false; }
};

TEST_F(DataReaderHelperTest, aRefusedThreadLeavesThePathFreeToLoadAgain) {
    const std::string path = put("hero.json", armatureJson("hero"));
    // A loader of its own, apart from the shared one, but what it decodes still lands in the
    // shared manager, where the test looks for it.
    auto* refusing = new RefusingHelper();
    refusing->addDataFromFileAsync("", "", path, newProbe(), kOnProgress);
    EXPECT_EQ(1u, probe->getReferenceCount()) << "the target is not kept";
    frames(2);
    EXPECT_TRUE(probe->values.empty());
    // The same loader is asked again, since it is the one that would have kept the path. Had it
    // stayed listed, this load would be skipped and the lookup would be null.
    refusing->addDataFromFile(path);
    EXPECT_NE(nullptr, manager()->getArmatureData("hero")) << "the path did not stay listed";
    refusing->release();
}

// One file in each form with every kind of object a decoder makes: armature hero with bone body
// and its display, animation hero with movement walk, track body and a frame (version 0.2, so
// the JSON and binary forms add a closing frame, as the XML form always does), and texture hero
// with a contour.
struct Form {
    const char* extension;
    std::string content;
    // Hides the different entry points of the three decoders, so that one test body can run each
    // form on either thread.
    std::function<void(const std::string&, Context*)> decode;
};

std::vector<Form> everyForm() {
    // Fetched once on the calling thread and kept by the lambdas as a plain pointer. The loading
    // thread thus does not have to ask for the instance, but the loader must outlive every Form.
    studio::DataReaderHelper* helper = studio::DataReaderHelper::getInstance();
    using binfile::array;
    using binfile::num;
    using binfile::object;
    using binfile::str;
    const binfile::Node display = object("DisplayData", {{"name", str("arm.png")}, {"displayType", num("0")}});
    const binfile::Node bone = object("BoneData", {{"name", str("body")}, {"display_data", array({display})}});
    const binfile::Node armature = object("ArmatureData", {{"strVersion", str("x")}, {"v", num("0.2")},
                                                           {"n", str("hero")}, {"bone_data", array({bone})}});
    const binfile::Node frame = object("FrameData", {{"dr", num("2")}});
    const binfile::Node track = object("MovBoneData", {{"name", str("body")}, {"frame_data", array({frame})}});
    const binfile::Node movement = object("MovData", {{"name", str("walk")}, {"mov_bone_data", array({track})}});
    const binfile::Node animation = object("AnimationData", {{"name", str("hero")}, {"mov_data", array({movement})}});
    const binfile::Node vertex = object("V", {{"x", num("1")}, {"y", num("2")}});
    const binfile::Node contour = object("ContourData", {{"vertex", array({vertex})}});
    const binfile::Node texture = object("TextureData", {{"name", str("hero")}, {"contour_data", array({contour})}});
    const binfile::Node binary = object("root", {{"armature_data", array({armature})},
                                                 {"animation_data", array({animation})},
                                                 {"texture_data", array({texture})}});
    return {
        {".xml",
         R"(<skeleton version="2.0">)"
         R"(<armatures><armature name="hero"><b name="body"><d name="arm.png"/></b></armature></armatures>)"
         R"(<animations><animation name="hero"><mov name="walk"><b name="body"><f dr="2"/></b></mov>)"
         R"(</animation></animations><TextureAtlas><SubTexture name="hero" width="2" height="2">)"
         R"(<con><con_vt x="1" y="2"/></con></SubTexture></TextureAtlas></skeleton>)",
         [helper](const std::string& content, Context* context) {
             helper->addDataFromXmlCache(content, context);
         }},
        {".json",
         R"({"armature_data":[{"name":"hero","version":0.2,)"
         R"("bone_data":[{"name":"body","display_data":[{"name":"arm.png"}]}]}],)"
         R"("animation_data":[{"name":"hero","mov_data":[{"name":"walk",)"
         R"("mov_bone_data":[{"name":"body","frame_data":[{"dr":2}]}]}]}],)"
         R"("texture_data":[{"name":"hero","contour_data":[{"vertex":[{"x":1,"y":2}]}]}]})",
         [helper](const std::string& content, Context* context) {
             helper->addDataFromJsonCache(content, context);
         }},
        {".gsb", binfile::write(binary).bytes,
         [helper](const std::string& content, Context* context) {
             // The length is passed along because binary content may contain zero bytes, which
             // would end a plain C string early.
             helper->addDataFromBinaryCache(content.data(), content.size(), context);
         }},
    };
}

// Every object of the file above by a name for the messages; empty when a part is missing.
using Parts = std::vector<std::pair<std::string, ge::Ref*>>;
// The nine objects written in the file plus the closing frame that the decoder adds. The contour's
// vertex is not counted.
constexpr size_t kPartCount = 10;

// Goes down from the three top-level objects and guards each step, so a missing parent gives null
// instead of a crash. One null part empties the whole list, and the caller's size check then stops
// the test before the counts are read.
Parts partsOf(studio::ArmatureData* armature, studio::AnimationData* animation, studio::TextureData* texture) {
    studio::BoneData* bone = armature ? armature->getBoneData("body") : nullptr;
    studio::DisplayData* display = bone ? bone->getDisplayData(0) : nullptr;
    studio::MovementData* movement = animation ? animation->getMovement("walk") : nullptr;
    studio::MovementBoneData* track = movement ? movement->getMovementBoneData("body") : nullptr;
    studio::FrameData* first = track ? track->getFrameData(0) : nullptr;
    studio::FrameData* closing = track ? track->getFrameData(1) : nullptr;
    studio::ContourData* contour = texture ? texture->getContourData(0) : nullptr;
    const Parts parts{{"armature", armature}, {"bone", bone},   {"display", display}, {"animation", animation},
                      {"movement", movement}, {"track", track}, {"frame", first},     {"closing frame", closing},
                      {"texture", texture},   {"contour", contour}};
    for (const auto& part : parts)
        if (!part.second) return {};
    return parts;
}

// Each part is held once, by what it was stored in, and is freed when that lets it go.
void expectHeldOnceThenFreed(const Parts& parts, const std::function<void()>& letGo) {
    // Weak references do not keep an object alive and turn null when it is destroyed, so they can
    // be asked after letGo, when the plain pointers cannot.
    std::vector<ge::WeakRef<ge::Ref>> watched;
    for (const auto& part : parts) {
        EXPECT_EQ(1u, part.second->getReferenceCount()) << part.first;
        watched.emplace_back(part.second);
    }
    letGo();
    // Only the names in parts are read here; its pointers may no longer point to living objects.
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(nullptr, watched[i].get()) << parts[i].first << " is freed";
}

TEST_F(DataReaderHelperTest, aDecodedObjectIsHeldOnlyByWhereItIsStored) {
    studio::JsonValueHelper::getInstance();  // made on the main thread, as an asynchronous load does
    for (const Form& form : everyForm()) {
        SCOPED_TRACE(form.extension);
        const std::string fileName = std::string("fx/hero") + form.extension;

        // On the caller's thread the manager holds each top-level object, its parent each other one.
        {
            // This context has no request, so the decoder stores into the manager. The inner block
            // ends the context before the references are counted, so that nothing it held can add
            // to them.
            Context context;
            context.fileName = fileName;
            form.decode(form.content, &context);
        }
        const Parts stored = partsOf(manager()->getArmatureData("hero"), manager()->getAnimationData("hero"),
                                     manager()->getTextureData("hero"));
        ASSERT_EQ(kPartCount, stored.size());
        // Removal goes by file name and must match the name set in the context, since that is what
        // links the stored objects to their file.
        expectHeldOnceThenFreed(stored, [&] { manager()->removeArmatureFileInfo(fileName); });

        // Decoded on another thread, the top-level objects wait in the context, which frees what
        // was never handed back.
        auto context = std::make_unique<Context>();
        context->fileName = fileName;
        // The request marks the context as belonging to an asynchronous load. It is what sets this
        // context apart from the one above, apart from the thread.
        context->request = std::make_unique<studio::DataReaderHelper::AsyncRequest>();
        std::thread loading([&] { form.decode(form.content, context.get()); });
        // Joining before the context is read makes everything the thread wrote visible here and
        // rules out a data race.
        loading.join();
        ASSERT_EQ(3u, context->decoded.size());
        // The armature is found by name, the other two by position: decoded holds armature,
        // animation, texture in that order. The casts are unchecked, so a decoder that stored in
        // another order would break them.
        const Parts waiting = partsOf(context->findArmatureData("hero"),
                                      static_cast<studio::AnimationData*>(context->decoded[1].second.get()),
                                      static_cast<studio::TextureData*>(context->decoded[2].second.get()));
        ASSERT_EQ(kPartCount, waiting.size());
        EXPECT_TRUE(manager()->getArmatureDatas().empty());
        // Destroying the context is the only release here. Each top-level object takes its
        // children with it, so all ten parts must be gone.
        expectHeldOnceThenFreed(waiting, [&] { context.reset(); });
    }
}

} // namespace data_reader_helper_test
