// The timeline cache: actions read from node files and JSON files with each form's defaults,
// texture names, clones handed out while each file is read once, files it refuses, and the
// action of an editor XML file converted in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/NodeFileConverter.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "studio/timeline/ActionTimelineData.h"

namespace cache_test {

using namespace studio::timeline;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

using Frames = std::vector<Offset<studio::FrameRecord>>;

// The frame offsets must come from the same builder as fbb. A FlatBuffers offset is a position in
// one buffer, so an offset from another builder would point at unrelated bytes.
Offset<studio::TimelineRecord> timeline(FlatBufferBuilder& fbb, const char* type, int tag, const Frames& frames) {
    return studio::CreateTimelineRecordDirect(fbb, type, tag, &frames);
}

// A node file with one plain node and this action.
std::string nodeFile(FlatBufferBuilder& fbb, Offset<studio::ActionRecord> action) {
    // FlatBuffers can't build a string, vector or table while another table is open, so the tree
    // and both empty lists are finished before the root is created.
    auto tree = gsb::plainNode(fbb, gsb::NodeOptions());
    auto sheets = fbb.CreateVectorOfStrings(std::vector<std::string>());
    auto images = fbb.CreateVectorOfStrings(std::vector<std::string>());
    // An action offset of 0 means no action: the builder leaves the field out. The test of files
    // without an action relies on this by passing 0.
    fbb.Finish(studio::CreateNodeFileRoot(fbb, sheets, images, tree, action));
    // The size is passed explicitly because the binary data contains zero bytes, and the copy lets
    // the result outlive the builder.
    return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

// Duration 20, speed not stored; a position timeline of two frames (and one record of another
// kind), a kind the node file cannot carry, one without a kind, and one of every other kind.
std::string everyKindFile(const std::string& image, const std::string& sheet) {
    FlatBufferBuilder fbb;
    studio::PointStruct p1(1, 2), p2(3, 4), p3(5, 6);
    // Alpha comes first: the colour frame is later expected to have alpha 128 and colour (1, 2,
    // 3).
    studio::ColorStruct c(128, 1, 2, 3);
    // The argument slot that holds a non-zero offset decides the kind of a frame record; position
    // is the sixth after the builder. The middle record sits in the first slot, the one for
    // visibility, so a position timeline has to skip it and keep only frames 0 and 10.
    Frames positions = {
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 0, true, &p1)),
        studio::CreateFrameRecord(fbb, studio::CreateBoolFrameRecord(fbb, 5, true, true)),
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 10, false, &p2)),
    };
    // The point goes into the position slot under a timeline named RotationFrame. The timeline
    // itself is kept but ends up without frames.
    Frames rotations = {
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 0, true, &p1))};
    // The resource is built before the frame record that refers to it, and lands in the ninth
    // slot. The index doubles as the frame index, so the frames stay in the order in which the
    // test reads their names.
    auto texture = [&fbb](unsigned index, const std::string& path, int type, const std::string& plist) {
        auto resource = gsb::resource(fbb, path, type, plist);
        return studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, 0, 0, 0,
                                         studio::CreateTextureFrameRecord(fbb, int(index), true, resource));
    };
    // Five outcomes: an existing image of type 0 gives its full path, and a missing one gives an
    // empty name. Type 1 keeps the sprite's name if its sheet exists and gives an empty name if it
    // doesn't. Type 2 gives an empty name although the image is there.
    Frames textures = {texture(0, image, 0, ""), texture(1, "gone.png", 0, ""), texture(2, "hero_0.png", 1, sheet),
                       texture(3, "hero_0.png", 1, "gone.plist"), texture(4, image, 2, "")};
    // Each record fills a different slot and has its own frame index, 1 to 7. The points differ
    // between neighbouring kinds, so a value read from the wrong slot shows: p3 is the skew, p1
    // the anchor and p2 the scale.
    Frames others = {
        studio::CreateFrameRecord(fbb, studio::CreateBoolFrameRecord(fbb, 1, true, true)),
        studio::CreateFrameRecord(fbb, 0, studio::CreateIntFrameRecord(fbb, 2, true, 9)),
        studio::CreateFrameRecord(fbb, 0, 0, studio::CreatePointFrameRecord(fbb, 3, true, &p3)),
        studio::CreateFrameRecord(fbb, 0, 0, 0, studio::CreateStringFrameRecordDirect(fbb, 4, true, "go")),
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 5, true, &p1)),
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 6, true, &p2)),
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, 0, 0, studio::CreateColorFrameRecord(fbb, 7, true, &c)),
    };
    // One timeline per kind, each taking the one matching record of "others".
    const char* kinds[] = {"VisibleFrame",     "ZOrderFrame", "RotationSkewFrame", "EventFrame",
                           "AnchorPointFrame", "ScaleFrame",  "ColorFrame"};
    // The test finds timelines by position, so this order matters. The one with the empty kind is
    // dropped, which moves textures from 3 to 2 and puts the seven kinds of the loop below at 3 to
    // 9. That makes 11 written and 10 read.
    std::vector<Offset<studio::TimelineRecord>> timelines = {
        timeline(fbb, "PositionFrame", 3, positions),
        timeline(fbb, "RotationFrame", 3, rotations),
        timeline(fbb, "", 3, positions),
        timeline(fbb, "TextureFrame", 4, textures),
    };
    // All seven timelines refer to the same seven records; FlatBuffers allows several parents to
    // share a child. Each timeline must therefore pick out its own kind and pass over the other
    // six.
    for (const char* kind : kinds) timelines.push_back(timeline(fbb, kind, 5, others));
    return nodeFile(fbb, studio::CreateActionRecordDirect(fbb, 20, 0.0f, &timelines));
}

// The smallest file that gives an action: one position timeline with one frame. The duration is
// the only thing that varies, so tests use it to tell which file an action came from.
std::string smallFile(int duration) {
    FlatBufferBuilder fbb;
    studio::PointStruct p(1, 1);
    Frames frames = {studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 0, true, &p))};
    std::vector<Offset<studio::TimelineRecord>> timelines = {timeline(fbb, "PositionFrame", 1, frames)};
    return nodeFile(fbb, studio::CreateActionRecordDirect(fbb, duration, 1.0f, &timelines));
}

// Gives null if the frame is not an F, which makes the cast a check of the frame's kind as well. A
// test that dereferences the result directly depends on the kind being right.
template <class F>
F* frameOf(ActionTimeline* action, size_t timeline, size_t frame) {
    return dynamic_cast<F*>(action->getTimelines().at(timeline)->getFrames().at(frame));
}

// Gives each test a real image and sheet on disk, then resets the shared loader and converter,
// whose settings would otherwise carry over into later tests.
class ActionTimelineCacheTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the files would be written into a fixture that was never set up.
        if (HasFatalFailure()) return;
        getest::Bytes png = getest::makeRgbaPng(2, 2, getest::Bytes(2 * 2 * 4, 90));
        image = put("hero.png", std::string(png.begin(), png.end()));
        // The sheet lists no sprites. The texture cases only need it to exist, to set it apart
        // from the missing gone.plist.
        sheet = put("hero.plist", "<plist/>");
    }
    void TearDown() override {
        // One test sets the loader's JSON path to "ui/". Destroying the instance drops that
        // prefix, which would otherwise alter texture names in later tests.
        ge::StudioLoader::destroyInstance();
        // The simulator entry of the cache leaves this flag switched on in the shared converter,
        // so it is switched off here whichever test ran.
        studio::NodeFileConverter::getInstance()->setForSimulator(false);
        StudioTest::TearDown();
    }
    static ActionTimelineCache* cache() { return ActionTimelineCache::getInstance(); }

    std::string image, sheet;
};

TEST_F(ActionTimelineCacheTest, nodeFileActionTakesEveryKindWithTheNodeFilesDefaults) {
    ActionTimeline* action = cache()->createActionWithFlatBuffersFile(put("all.gsb", everyKindFile(image, sheet)));
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(20, action->getDuration());
    EXPECT_EQ(0.0f, action->getTimeSpeed()) << "no speed stored";
    ASSERT_EQ(10u, action->getTimelines().size()) << "the timeline without a kind is left out";

    ASSERT_EQ(2u, action->getTimelines().at(0)->getFrames().size()) << "a record of another kind is no frame";
    EXPECT_EQ(3, action->getTimelines().at(0)->getActionTag());
    EXPECT_TRUE(frameOf<PositionFrame>(action, 0, 0)->isTween()) << "tween not stored means on";
    EXPECT_FALSE(frameOf<PositionFrame>(action, 0, 1)->isTween());
    EXPECT_EQ(10u, frameOf<PositionFrame>(action, 0, 1)->getFrameIndex());
    EXPECT_FLOAT_EQ(4.0f, frameOf<PositionFrame>(action, 0, 1)->getY());
    EXPECT_TRUE(action->getTimelines().at(1)->getFrames().empty()) << "rotation frames do not travel in node files";

    std::vector<std::string> names;
    for (size_t i = 0; i < 5; ++i) names.push_back(frameOf<TextureFrame>(action, 2, i)->getTextureName());
    // A plain image is stored by its resolved path, while a sprite from a sheet keeps the bare
    // name by which it is looked up.
    EXPECT_EQ(
        (std::vector<std::string>{ge::FileUtils::getInstance()->fullPathForFilename(image), "", "hero_0.png", "", ""}),
        names);

    // From here on the timeline index follows the order of the kinds array in everyKindFile,
    // starting at 3. Each timeline has only one frame, so frame 0 is the matching record whatever
    // its stored index.
    EXPECT_TRUE(frameOf<VisibleFrame>(action, 3, 0)->isVisible());
    EXPECT_EQ(9, frameOf<ZOrderFrame>(action, 4, 0)->getZOrder());
    ASSERT_NE(nullptr, frameOf<RotationSkewFrame>(action, 5, 0));
    EXPECT_FLOAT_EQ(6.0f, frameOf<RotationSkewFrame>(action, 5, 0)->getSkewY());
    EXPECT_EQ("go", frameOf<EventFrame>(action, 6, 0)->getEvent());
    EXPECT_FLOAT_EQ(1.0f, frameOf<AnchorPointFrame>(action, 7, 0)->getAnchorPoint().x);
    EXPECT_FLOAT_EQ(3.0f, frameOf<ScaleFrame>(action, 8, 0)->getScaleX());
    ColorFrame* color = frameOf<ColorFrame>(action, 9, 0);
    EXPECT_EQ(128, color->getAlpha());
    EXPECT_EQ(ge::Color3B(1, 2, 3), color->getColor());

    // Speed 0 stands still.
    ge::Node* root = ge::Node::create();
    root->runAction(action);
    // The action is set playing first, so that staying on frame 0 is due to the speed and not to a
    // paused action.
    action->gotoFrameAndPlay(0);
    action->step(0.5f);
    EXPECT_EQ(0, action->getCurrentFrame());
}

TEST_F(ActionTimelineCacheTest, createHandsOutClonesOfAFileReadOnce) {
    std::string file = put("walk.gsb", smallFile(30));
    ActionTimeline* first = ActionTimelineCache::createAction(file);
    ASSERT_NE(nullptr, first);
    // With the file gone, a second action can only come from memory.
    std::remove(file.c_str());
    ActionTimeline* second = ActionTimelineCache::createAction(file);
    ASSERT_NE(nullptr, second) << "the second comes from the cache";
    EXPECT_NE(first, second);
    ASSERT_EQ(1u, second->getTimelines().size());
    // The clone has timelines of its own, so changing the timelines of one action doesn't touch
    // those of the other.
    EXPECT_NE(first->getTimelines().at(0), second->getTimelines().at(0));
    EXPECT_EQ(first->getTimelines().at(0)->getFrames().size(), second->getTimelines().at(0)->getFrames().size());
    EXPECT_EQ(30, second->getDuration());
    // The load call returns the cached object itself, so two calls give the same pointer, whereas
    // createAction gives a new clone each time. Callers of the load call share one action.
    EXPECT_EQ(cache()->loadAnimationActionWithFlatBuffersFile(file),
              cache()->loadAnimationActionWithFlatBuffersFile(file));
    // The entry is removed under the same path it was loaded by. The file no longer exists, so the
    // next call has nothing to fall back on and gives null.
    cache()->removeAction(file);
    EXPECT_EQ(nullptr, ActionTimelineCache::createAction(file));

    // Files that give no action leave nothing cached.
    FlatBufferBuilder fbb;
    std::string noAction = put("still.gsb", nodeFile(fbb, 0));
    EXPECT_EQ(nullptr, cache()->createActionWithFlatBuffersFile(noAction));
    std::string good = smallFile(12);
    // Half a file stands for an interrupted write: the offsets at its start point past its end, so
    // it has to be refused rather than read.
    put("cut.gsb", good.substr(0, good.size() / 2));
    EXPECT_EQ(nullptr, cache()->createActionWithFlatBuffersFile(dir / "cut.gsb"));
    // Valid content now goes under the same two names. If the failures had been cached, the calls
    // below would still give null.
    put("still.gsb", good);
    put("cut.gsb", good);
    EXPECT_NE(nullptr, cache()->createActionWithFlatBuffersFile(noAction));
    EXPECT_NE(nullptr, cache()->createActionWithFlatBuffersFile(dir / "cut.gsb"));

    // The form by the exact extension, here and in the loader's entry.
    put("walk.json", R"({"action": {"duration": 5}})");
    // The three durations 5, 6 and 7 show which file was read. The last file holds valid JSON, so
    // its null result comes from the spelling of its extension alone.
    put("walk.ExportJson", R"({"action": {"duration": 6}})");
    put("walk.JSON", R"({"action": {"duration": 7}})");
    for (auto create : {&ActionTimelineCache::createAction, &ge::StudioLoader::createTimeline}) {
        ActionTimeline* json = create(dir / "walk.json");
        ASSERT_NE(nullptr, json);
        EXPECT_EQ(5, json->getDuration());
        EXPECT_EQ(6, create(dir / "walk.ExportJson")->getDuration());
        EXPECT_EQ(nullptr, create(dir / "walk.JSON"));
        EXPECT_EQ(nullptr, create(dir / "walk.gsb.bak"));
    }
}

TEST_F(ActionTimelineCacheTest, jsonActionTakesTheJsonDefaultsAndTextureNames) {
    // Registering the image as "known.png" makes that texture name resolve to a sprite frame, so
    // it is kept as it stands. A name not in this cache gets the JSON path in front, which turns
    // "img/other.png" into "ui/img/other.png".
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(ge::SpriteFrame::create(image, ge::Rect(0, 0, 2, 2)),
                                                        "known.png");
    // Texture names are resolved while the file is read, so the path has to be set before the
    // load.
    ge::StudioLoader::getInstance()->setJsonPath("ui/");
    // Eleven timelines, of which the last two are dropped: one names an unknown kind and the other
    // names none. Many keys are left out on purpose to show the defaults, and the position frames
    // are stored in the order 10, 0.
    std::string file = put("scene.json", R"({"action": {"duration": 30, "timelines": [
      {"frameType": "PositionFrame", "actionTag": 3, "frames": [
        {"frameIndex": 10, "x": 5, "y": 6, "tween": true}, {"frameIndex": 0, "x": 1}]},
      {"frameType": "ScaleFrame", "frames": [{"y": 2}]},
      {"frameType": "ColorFrame", "frames": [{"red": 300, "green": 2, "blue": 3}]},
      {"frameType": "TextureFrame", "frames": [{"value": "known.png"}, {"frameIndex": 1, "value": "img/other.png"}, {"frameIndex": 2}]},
      {"frameType": "RotationFrame", "frames": [{"rotation": 45}]},
      {"frameType": "SkewFrame", "frames": [{"x": 7}]},
      {"frameType": "InnerActionFrame", "frames": [{"innerActionType": 2, "startFrame": 8}]},
      {"frameType": "EventFrame", "frames": [{"value": "go"}, {"frameIndex": 3}]},
      {"frameType": "VisibleFrame", "frames": [{}]},
      {"frameType": "NoSuchFrame", "frames": [{}]},
      {"actionTag": 1, "frames": [{}]}
    ]}})");
    // The cached action keeps the file's order (a clone goes by action tag).
    ActionTimeline* action = cache()->loadAnimationActionWithFile(file);
    ASSERT_NE(nullptr, action);
    // The clone is compared by count only, because its timelines may be in another order than the
    // file's. The index-based checks below use the cached action.
    EXPECT_EQ(9u, cache()->createActionFromJson(file)->getTimelines().size());
    EXPECT_EQ(30, action->getDuration());
    EXPECT_FLOAT_EQ(1.0f, action->getTimeSpeed()) << "no speed is speed 1";
    ASSERT_EQ(9u, action->getTimelines().size()) << "timelines of no known kind are left out";

    PositionFrame* start = frameOf<PositionFrame>(action, 0, 0);
    EXPECT_EQ(0u, start->getFrameIndex()) << "kept in frame order";
    EXPECT_FALSE(start->isTween()) << "no tween is off";
    EXPECT_FLOAT_EQ(0.0f, start->getY());
    EXPECT_TRUE(frameOf<PositionFrame>(action, 0, 1)->isTween());
    // Only y is stored. A missing x is read as 0 and overwrites the 1 that a newly made scale
    // frame starts with.
    EXPECT_FLOAT_EQ(0.0f, frameOf<ScaleFrame>(action, 1, 0)->getScaleX()) << "not a new frame's 1";
    ColorFrame* color = frameOf<ColorFrame>(action, 2, 0);
    EXPECT_EQ(0, color->getAlpha());
    // Red 300 does not fit a byte and wraps: 300 - 256 = 44.
    EXPECT_EQ(ge::Color3B(44, 2, 3), color->getColor());
    EXPECT_EQ("known.png", frameOf<TextureFrame>(action, 3, 0)->getTextureName());
    EXPECT_EQ("ui/img/other.png", frameOf<TextureFrame>(action, 3, 1)->getTextureName());
    EXPECT_EQ("", frameOf<TextureFrame>(action, 3, 2)->getTextureName());
    EXPECT_FLOAT_EQ(45.0f, frameOf<RotationFrame>(action, 4, 0)->getRotation());
    EXPECT_FLOAT_EQ(7.0f, frameOf<SkewFrame>(action, 5, 0)->getSkewX());
    EXPECT_EQ(8, frameOf<InnerActionFrame>(action, 6, 0)->getStartFrameIndex());
    EXPECT_EQ("go", frameOf<EventFrame>(action, 7, 0)->getEvent());
    EXPECT_EQ("", frameOf<EventFrame>(action, 7, 1)->getEvent());
    EXPECT_FALSE(frameOf<VisibleFrame>(action, 8, 0)->isVisible()) << "no value is hidden";
}

TEST_F(ActionTimelineCacheTest, jsonSpeedsBeyondAFloatOrAFrameNumberPlayToTheEnd) {
    // 1.2e37 fits a float, whose largest value is about 3.4e38, but no integer frame number can
    // hold it. 1e300 fits only a double, so it has to be limited before it becomes a float.
    for (const char* speed : {"1.2e37", "1e300"}) {
        SCOPED_TRACE(speed);
        std::string file = put("fast.json", std::string(R"({"action": {"duration": 10, "speed": )") + speed +
                                                R"(, "timelines": [{"frameType": "PositionFrame", "actionTag": 3,
            "frames": [{"frameIndex": 0, "x": 1}, {"frameIndex": 10, "x": 11}]}]}})");
        ActionTimeline* action = cache()->createActionFromJson(file);
        ASSERT_NE(nullptr, action);
        EXPECT_TRUE(std::isfinite(action->getTimeSpeed()));
        ge::Node* root = ge::Node::create();
        ge::Node* moved = ge::Node::create();
        // Tag 3 matches the actionTag of the timeline in the JSON, which ties the timeline to this
        // child, so the step has a node to move.
        moved->setUserObject(ActionTimelineData::create(3));
        root->addChild(moved);
        root->runAction(action);
        // Looping is off, so passing the last frame has to stop the action. A looping action would
        // go on playing and the check below would say nothing.
        action->gotoFrameAndPlay(0, false);
        action->step(1.0f / 60);
        EXPECT_FALSE(action->isPlaying());
        // Both speeds use the same file name. Without the removal the second round would get the
        // first round's cached action.
        cache()->removeAction(file);
    }
}

// A timeline's frames are read in one pass and sorted once, stably: 60,000 frames whose index
// runs downwards (two of each index) come out ascending, each index's pair in file order; past
// the load's object budget the file gives no action, said once.
TEST_F(ActionTimelineCacheTest, framesReadInAnyOrderAreSortedOnceAndCountAgainstTheLoad) {
    std::string frames;
    // Each turn adds two frames with the same index, x 1 and then x 2, so x records the file order
    // within a pair. The comma is left out only before the very first pair.
    for (int i = 29999; i >= 0; --i)
        frames += (i == 29999 ? "" : ",") + std::string(R"({"frameIndex": )") + std::to_string(i) + R"(, "x": 1}, {"frameIndex": )" +
                  std::to_string(i) + R"(, "x": 2})";
    const std::string file = put("down.json", R"({"action": {"duration": 30000, "timelines": [{"frameType": "PositionFrame", "actionTag": 3, "frames": [)" +
                                                  frames + "]}]}}");
    ActionTimeline* action = cache()->createActionFromJson(file);
    ASSERT_NE(nullptr, action);
    ASSERT_EQ(action->getTimelines().size(), 1u);
    const ge::Vector<Frame*>& read = action->getTimelines().at(0)->getFrames();
    ASSERT_EQ(read.size(), 60000u);
    for (size_t i = 0; i < read.size(); ++i) {
        // Two frames share each index, so position 5 must hold index 5 / 2 = 2 and, as the second
        // of its pair, x = 1 + 5 % 2 = 2. An unstable sort could swap the two x values.
        ASSERT_EQ(read.at(i)->getFrameIndex(), i / 2) << i;
        ASSERT_EQ(static_cast<PositionFrame*>(read.at(i))->getX(), float(1 + i % 2)) << i;
    }
    // The action has to leave the cache first, or the call under the small budget would be
    // answered from memory and build nothing.
    cache()->removeAction(file);
    // The destructor puts the limit back to 0 on any way out of the test, so the small budget
    // can't affect other loads.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxObjects(0); }
    } restore;
    ge::LoadBudget::setMaxObjects(1000);
    ActionTimeline* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = cache()->createActionFromJson(file); });
    EXPECT_EQ(nullptr, refused);
    // The whole captured text is compared, so a second warning, or one for each refused frame,
    // would fail the test.
    EXPECT_EQ(logged, "warning: the load of " + ge::FileUtils::getInstance()->fullPathForFilename(file) +
                          " builds more than 1000 objects in all (GE_MAX_LOAD_OBJECTS); it fails\n");
}

TEST_F(ActionTimelineCacheTest, jsonLoadKeepsOneObjectPerNameUntilRemovedOrPurged) {
    std::string file = put("a.json", R"({"action": {"duration": 4, "speed": 0.5}})");
    ActionTimeline* loaded = cache()->loadAnimationActionWithFile(file);
    ASSERT_NE(nullptr, loaded);
    EXPECT_FLOAT_EQ(0.5f, loaded->getTimeSpeed());
    cache()->init();
    EXPECT_EQ(loaded, cache()->loadAnimationActionWithFile(file)) << "init again keeps what is loaded";
    // Parsing "{}" would give a new action of duration 0, so getting the same pointer back shows
    // that the name is looked up before the content is read.
    EXPECT_EQ(loaded, cache()->loadAnimationActionWithContent(file, "{}")) << "cached content is not parsed";
    ActionTimeline* copy = cache()->createActionFromJson(file);
    EXPECT_NE(loaded, copy);
    EXPECT_EQ(4, copy->getDuration());

    put("a.json", R"({"action": {"duration": 9}})");
    cache()->removeAction(file);
    // The reload is checked by duration and not by pointer, since a new object may be given the
    // address of a freed one.
    EXPECT_EQ(9, cache()->loadAnimationActionWithFile(file)->getDuration());
    put("a.json", R"({"action": {"duration": 10}})");
    cache()->purge();
    EXPECT_EQ(10, cache()->loadAnimationActionWithFile(file)->getDuration());

    // Unreadable JSON still gives an action: an empty one, cached like any other.
    for (const char* content : {"{\"action\": {\"duration\": 3", "", "[[[[[[[[[[", "{\"action\": 5}"}) {
        // The four contents are a cut-off object, an empty text, unclosed arrays, and valid JSON
        // whose action is a number instead of an object.
        SCOPED_TRACE(content);
        // All rounds share one name, so the previous round's empty action must go, or the new
        // content would never be parsed.
        cache()->removeAction("bad.json");
        ActionTimeline* empty = cache()->loadAnimationActionWithContent("bad.json", content);
        ASSERT_NE(nullptr, empty);
        EXPECT_EQ(0, empty->getDuration());
        EXPECT_FLOAT_EQ(1.0f, empty->getTimeSpeed());
        EXPECT_TRUE(empty->getTimelines().empty());
        // No bad.json is ever written to disk, so the same pointer can only come from the cache.
        EXPECT_EQ(empty, cache()->loadAnimationActionWithFile("bad.json"));
    }
    // A parser that calls itself for each bracket would run out of stack at 200,000 levels, so the
    // depth has to be limited.
    std::string deep(200000, '[');
    EXPECT_NE(nullptr, cache()->loadAnimationActionWithContent("deep.json", deep)) << "nesting refused, no crash";
    // A missing JSON file still gives an action, unlike a missing node file, for which
    // createAction gives null. Callers can't use null to detect a missing JSON file.
    ASSERT_NE(nullptr, cache()->createActionFromJson(dir / "missing.json"));
}

TEST_F(ActionTimelineCacheTest, simulatorEntryReadsTheActionOfAnEditorFileUncached) {
    std::string file = put("anim.csd", R"(<GameFile><Content ctype="GameProjectContent"><Content>
      <Animation Duration="12" Speed="1.0">
        <Timeline ActionTag="2" FrameType="ScaleFrame"><PointFrame FrameIndex="6" X="2" Y="3"/></Timeline>
      </Animation>
      <ObjectData Name="root"/></Content></Content></GameFile>)");
    ActionTimeline* first = cache()->createActionWithFlatBuffersForSimulator(file);
    ASSERT_NE(nullptr, first);
    // The call switches the shared converter to simulator mode and leaves it so; TearDown switches
    // it back.
    EXPECT_TRUE(studio::NodeFileConverter::getInstance()->isForSimulator());
    EXPECT_EQ(12, first->getDuration());
    EXPECT_FLOAT_EQ(1.0f, first->getTimeSpeed());
    ASSERT_EQ(1u, first->getTimelines().size());
    EXPECT_EQ(2, first->getTimelines().at(0)->getActionTag());
    EXPECT_FLOAT_EQ(3.0f, frameOf<ScaleFrame>(first, 0, 0)->getScaleY());
    // Each call converts the file again and builds a separate action, so an edit to the file shows
    // at the next call.
    EXPECT_NE(first, cache()->createActionWithFlatBuffersForSimulator(file));
    std::remove(file.c_str());
    EXPECT_EQ(nullptr, cache()->createActionWithFlatBuffersForSimulator(file)) << "nothing was cached";
    // The file is well formed but has no Animation element, so null here means there is no action
    // to read and not that the file is broken.
    std::string still = put("still.csd", R"(<GameFile><Content><ObjectData Name="root"/></Content></GameFile>)");
    EXPECT_EQ(nullptr, cache()->createActionWithFlatBuffersForSimulator(still)) << "no animation";
}

} // namespace cache_test
