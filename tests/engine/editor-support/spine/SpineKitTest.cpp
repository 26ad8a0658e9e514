// The skeleton kit: atlas text, file glue, skeleton JSON, world vertices, skins and setup pose.
#include <gtest/gtest.h>

#include <memory>

#include "base/Director.h"
#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/spine/SpineTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using spinetest::SpineTest;

namespace {

using spinetest::AtlasPtr;
using spinetest::DataPtr;
using spinetest::SkeletonPtr;
using spinetest::skeletonJson;

// Fixture that loads a fresh atlas for each test, so the skeletons read through it can find
// regions such as "white" and "blue". Attachments point into that atlas through their renderer
// objects, so a test keeps its skeleton data in locals, which go before TearDown frees the atlas.
class SpineKitTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the fixture would go on to load an atlas from a half-prepared directory.
        if (HasFatalFailure()) return;
        atlas.reset(spAtlas_createFromFile(atlasPath.c_str(), nullptr));
        ASSERT_TRUE(atlas);
    }
    void TearDown() override {
        // The pages hold references to cached textures, so the atlas goes before the base class
        // tears down its side. GoogleTest also calls this after a failed SetUp, and a test may
        // have reset the atlas already; resetting an empty pointer does nothing in either case.
        atlas.reset();
        SpineTest::TearDown();
    }

    // Parses the text with a short-lived reader bound to the fixture's atlas and hands the data to
    // the caller, or an empty pointer when the text is refused. A test that expects a refusal
    // passes `error` to get the reason.
    DataPtr read(const std::string& json, float scale = 1, std::string* error = nullptr) {
        spSkeletonJson* reader = spSkeletonJson_create(atlas.get());
        // The scale has to be set before the read, since the reader applies it while it builds the
        // data.
        reader->scale = scale;
        DataPtr data(spSkeletonJson_readSkeletonData(reader, json.data(), static_cast<int>(json.size())));
        // The message belongs to the reader, so it is copied out before the reader is disposed.
        if (error) *error = reader->error;
        spSkeletonJson_dispose(reader);
        return data;
    }

    AtlasPtr atlas;
};

// Loading an atlas takes one reference on each page's texture and disposing it gives that
// reference back; the reference counts of the white page show both halves.
TEST_F(SpineKitTest, atlasPagesTakeTheirTexturesFromTheCacheAndGiveThemBack) {
    ASSERT_EQ(atlas->pages.size(), 2u);
    ge::TextureCache* cache = director->getTextureCache();
    // The cache files the texture under its full path, so the look-up joins the directory to the
    // page name.
    ge::Texture2D* white = cache->getTextureForKey(dir / "white.png");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(atlas->pages[0]->rendererObject, white);
    EXPECT_EQ(white->getReferenceCount(), 2u);  // the cache's and the page's
    EXPECT_EQ(atlas->pages[0]->width, 8);
    EXPECT_EQ(atlas->pages[0]->height, 8);
    EXPECT_EQ(atlas->pages[1]->minFilter, "Nearest");

    const spAtlasRegion* blue = spAtlas_findRegion(atlas.get(), "blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->page, atlas->pages[1].get());
    EXPECT_EQ(spAtlas_findRegion(atlas.get(), "absent"), nullptr);

    // The cache still holds its own reference, so `white` stays valid after the atlas is gone and
    // its count can be read.
    atlas.reset();
    EXPECT_EQ(white->getReferenceCount(), 1u);
}

// Texture coordinates are the region's pixel rectangle divided by the page size. "flat" covers x 2
// to 4 and y 4 to 7 of 8 pixels. "turned" has the same size line but lies on its side in the page,
// so its width and height swap: x runs from 2 to 2 + 3 = 5 and y from 4 to 4 + 2 = 6.
TEST_F(SpineKitTest, regionsMapOntoTheirPage) {
    const std::string text =
        "white.png\nsize: 8,8\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "flat\n  rotate: false\n  xy: 2, 4\n  size: 2, 3\n  orig: 6, 5\n  offset: 1, 2\n  index: -1\n"
        "turned\n  rotate: true\n  xy: 2, 4\n  size: 2, 3\n  orig: 2, 3\n  offset: 0, 0\n  index: 7\n";
    std::string error;
    // The page name in the text is relative, so the fixture's directory is passed for finding
    // white.png.
    AtlasPtr own(spAtlas_create(text.data(), static_cast<int>(text.size()), dir.path(), nullptr, &error));
    ASSERT_TRUE(own) << error;
    struct Case {
        const char* name;
        float u, v, u2, v2;
        // The original width comes from the orig line and not from the packed size: 6 for "flat",
        // whose packed width is 2.
        int originalWidth, offsetY, index;
    };
    for (const Case& c : {Case{"flat", 2 / 8.f, 4 / 8.f, 4 / 8.f, 7 / 8.f, 6, 2, -1},
                          Case{"turned", 2 / 8.f, 4 / 8.f, 5 / 8.f, 6 / 8.f, 2, 0, 7}}) {
        const spAtlasRegion* region = spAtlas_findRegion(own.get(), c.name);
        ASSERT_NE(region, nullptr) << c.name;
        EXPECT_FLOAT_EQ(region->u, c.u) << c.name;
        EXPECT_FLOAT_EQ(region->v, c.v) << c.name;
        EXPECT_FLOAT_EQ(region->u2, c.u2) << c.name;
        EXPECT_FLOAT_EQ(region->v2, c.v2) << c.name;
        EXPECT_EQ(region->originalWidth, c.originalWidth) << c.name;
        EXPECT_EQ(region->offsetY, c.offsetY) << c.name;
        EXPECT_EQ(region->index, c.index) << c.name;
    }
}

// A refusal has two parts: no atlas comes back, and the error string says why. The texts range
// from no page at all, through a size line ahead of its page name, to a word where a number or a
// true/false belongs.
TEST_F(SpineKitTest, badAtlasTextIsRefused) {
    for (const char* text : {"", "\n\n", "size: 8,8\nwhite.png\n", "white.png\nsize: 8,x\n",
                             "white.png\nregion\n  xy: 0, 0\n", "white.png\nregion\n  size: 1, 2, 3\n",
                             "white.png\nregion\n  rotate: maybe\n  size: 1, 1\n"}) {
        std::string error;
        // The text is passed with an explicit length, so the empty string is a real case of zero
        // bytes.
        AtlasPtr bad(spAtlas_create(text, static_cast<int>(std::string(text).size()), dir.path(), nullptr, &error));
        EXPECT_FALSE(bad) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A missing image is not a parse error. The atlas loads, the page has a null renderer object, and
// the file name goes to the log, so code that draws from a page has to allow for null.
TEST_F(SpineKitTest, aPageWithoutItsImageKeepsTheAtlasWithoutATexture) {
    const std::string path = put("lost.atlas", "lost.png\nsize: 8,8\nr\n  xy: 0, 0\n  size: 4, 4\n");
    AtlasPtr lost;
    const std::string log = getest::captureStderr([&] { lost.reset(spAtlas_createFromFile(path.c_str(), nullptr)); });
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->pages[0]->rendererObject, nullptr);
    // With no image to measure, the page width is the 8 given in the text, so the region's right
    // edge is (0 + 4) / 8 = 0.5.
    EXPECT_FLOAT_EQ(spAtlas_findRegion(lost.get(), "r")->u2, 0.5f);  // from the size line
    EXPECT_NE(log.find("lost.png"), std::string::npos) << log;
}

TEST_F(SpineKitTest, readSpineFileCopiesTheFileIntoAKitBufferOrGivesLengthZero) {
    spinetest::AllocationCounter counter;
    // Starting at -1 shows that the function itself writes the 0 for a missing file.
    int length = -1;
    char* bytes = readSpineFile((dir / "nothing.json").c_str(), &length);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0);
    bytes = readSpineFile(put("some.json", "{\"a\":1}").c_str(), &length);
    ASSERT_NE(bytes, nullptr);
    // The string is built from the returned length, so the check does not depend on a terminator
    // after the bytes.
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), "{\"a\":1}");
    // One allocation for two reads: the missing file took no buffer. The count is read before the
    // atlas call below can add to it.
    EXPECT_EQ(counter.allocations(), 1);
    // The caller owns the buffer and returns it through the kit's own free function, which matches
    // how it was allocated.
    spFree(bytes);
    EXPECT_EQ(spAtlas_createFromFile((dir / "nothing.atlas").c_str(), nullptr), nullptr);
}

// The reader runs at scale 2, so positions, lengths, attachment sizes, mesh vertices and
// translation keys double. Angles and scale factors have no length unit and stay as written: a
// scaleX of 2 must not turn into 4.
TEST_F(SpineKitTest, theReaderScalesPositionsAndLengthsButNotAnglesOrScales) {
    const DataPtr data = read(R"({
        "bones": [{"name": "root", "x": 1, "y": 2, "length": 3, "rotation": 30, "scaleX": 2}],
        "slots": [{"name": "s", "bone": "root", "attachment": "white", "color": "ff000080", "additive": true}],
        "skins": {"default": {"s": {
            "white": {"x": 1, "y": -1, "width": 4, "height": 2},
            "m": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [1, 2, 3, 4, 5, 6]}}}},
        "animations": {"walk": {"bones": {"root": {"translate": [{"time": 0.5, "x": 2, "y": 4}]}}}}})",
                              2);
    ASSERT_TRUE(data);
    const spBoneData* root = data->bones[0].get();
    EXPECT_FLOAT_EQ(root->x, 2);
    EXPECT_FLOAT_EQ(root->y, 4);
    EXPECT_FLOAT_EQ(root->length, 6);
    EXPECT_FLOAT_EQ(root->rotation, 30);
    EXPECT_FLOAT_EQ(root->scaleX, 2);
    const spSlotData* slot = data->slots[0].get();
    EXPECT_FLOAT_EQ(slot->r, 1);
    EXPECT_FLOAT_EQ(slot->g, 0);
    // The last two hex digits are the alpha: 80 is 128 of 255, which is why the check allows a
    // small tolerance.
    EXPECT_NEAR(slot->a, 128 / 255.0f, 1e-6);
    EXPECT_TRUE(slot->additiveBlending);
    // An attachment with no "type" is a region. The look-up returns the base type, so each cast
    // here has to match the type written in the JSON.
    auto* region = static_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "white"));
    ASSERT_NE(region, nullptr);
    EXPECT_FLOAT_EQ(region->x, 2);
    EXPECT_FLOAT_EQ(region->width, 8);
    EXPECT_NE(region->rendererObject, nullptr);
    auto* mesh = static_cast<spMeshAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "m"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices, (std::vector<float>{2, 4, 6, 8, 10, 12}));
    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->duration, 0.5f);
    // A translation key stores x then y, so values[1] is the y of 4 times the scale of 2.
    EXPECT_FLOAT_EQ(walk->timelines[0].frames[0].values[1], 8);
}

TEST_F(SpineKitTest, badSkeletonJsonIsRefusedWithAReason) {
    const std::string bone = R"("bones": [{"name": "root"}])";
    const std::string slot = R"("slots": [{"name": "s", "bone": "root"}])";
    // Wraps one attachment in an otherwise valid skeleton of one bone and one slot, so a refusal
    // can only come from the attachment.
    const auto skin = [&](const std::string& attachment) {
        return "{" + bone + "," + slot + R"(, "skins": {"default": {"s": {"a": )" + attachment + "}}}}";
    };
    for (const std::string& json : {
             // Several cases break a rule between parts that are each well formed. A parent must
             // be listed before its child. Triangle indices must stay below the vertex count (3 is
             // too high for three vertices) and come in threes. Skinned vertices list a bone
             // count, then bone, x, y and weight for each, so bone 5 does not exist here, and one
             // vertex cannot serve two uv pairs. Box coordinates come in pairs. A draw order
             // offset may not move the only slot past the end.
             std::string("not json"),
             std::string("[1, 2]"),
             std::string(R"({"bones": [{"x": 1}]})"),
             std::string(R"({"bones": [{"name": "child", "parent": "root"}, {"name": "root"}]})"),
             std::string(R"({"bones": [{"name": "root", "x": "far"}]})"),
             "{" + bone + R"(, "slots": [{"name": "s", "bone": "nowhere"}]})",
             "{" + bone + "," + slot + R"(, "skins": {"default": {"other": {}}}})",
             "{" + bone + R"(, "slots": [{"name": "s", "bone": "root", "color": "red"}]})",
             skin(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 0, 1]})"),
             skin(R"({"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1], "vertices": [0, 0, 1, 0, 0, 1]})"),
             skin(R"({"type": "skinnedmesh", "uvs": [0, 0], "triangles": [], "vertices": [1, 5, 0, 0, 1]})"),
             skin(R"({"type": "skinnedmesh", "uvs": [0, 0, 1, 1], "triangles": [], "vertices": [1, 0, 0, 0, 1]})"),
             skin(R"({"type": "boundingbox", "vertices": [0, 0, 1]})"),
             "{" + bone + R"(, "animations": {"a": {"bones": {"nobody": {"rotate": []}}}}})",
             "{" + bone + R"(, "animations": {"a": {"events": [{"time": 0, "name": "undefined"}]}}})",
             "{" + bone + "," + slot + R"(, "animations": {"a": {"draworder": [{"offsets": [{"slot": "s", "offset": 1}]}]}}})",
         }) {
        std::string error;
        EXPECT_FALSE(read(json, 1, &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

// Bone i has its parent at index i - 1, so finding parents by scanning from the front would cost
// about 60,000 * 60,000 / 2 = 1.8 billion name comparisons. Names need an indexed look-up for this
// to load in reasonable time.
TEST_F(SpineKitTest, aChainOfManyBonesFindsEveryParentAndSlotBoneByName) {
    // 60,000 bones, each the child of the one before, and a slot on every thousandth.
    constexpr int kBones = 60000;
    std::string bones = "{\"name\":\"b0\"}", slots;
    for (int i = 1; i < kBones; ++i)
        bones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) + "\",\"x\":1}";
    // This makes 60 slots, where slot n is named after and sits on bone n * 1000. That gives index
    // 59 for "s59000" and bone 7000 for slot 7 below.
    for (int i = 0; i < kBones; i += 1000)
        slots += std::string(slots.empty() ? "" : ",") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"b" +
                 std::to_string(i) + "\"}";
    DataPtr data = read("{\"bones\":[" + bones + "],\"slots\":[" + slots + "]}");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->bones.size(), static_cast<size_t>(kBones));
    EXPECT_EQ(spSkeletonData_findBoneIndex(data.get(), "b59999"), 59999);
    // The names end at b59999, so this one is just past the last and gives -1, the result for a
    // name that is not found.
    EXPECT_EQ(spSkeletonData_findBoneIndex(data.get(), "b60000"), -1);
    EXPECT_EQ(spSkeletonData_findSlotIndex(data.get(), "s59000"), 59);
    EXPECT_EQ(data->bones[59999]->parent, data->bones[59998].get());
    SkeletonPtr skeleton(spSkeleton_create(data.get()));
    ASSERT_TRUE(skeleton);
    // A skeleton has bones of its own, and their parent pointers lead to those, not to the bone
    // data checked above.
    EXPECT_EQ(skeleton->bones[12345]->parent, skeleton->bones[12344].get());
    EXPECT_EQ(skeleton->slots[7]->bone, skeleton->bones[7000].get());

    // Bones added after a look-up are found too; a repeated name keeps its first index.
    data->bones.push_back(std::make_unique<spBoneData>());
    data->bones.back()->name = "late";
    data->bones.push_back(std::make_unique<spBoneData>());
    data->bones.back()->name = "b0";
    // The look-ups above ran before these two bones were added, so whatever they remembered must
    // not hide "late" at index 60000. The second "b0" sits at 60001, yet the answer stays 0,
    // because the first bone of a name wins.
    EXPECT_EQ(spSkeletonData_findBoneIndex(data.get(), "late"), kBones);
    EXPECT_EQ(spSkeletonData_findBoneIndex(data.get(), "b0"), 0);
}

// Unknown content does not stop a load. It is gathered during the read and reported together,
// while the rest of the skeleton stays usable.
TEST_F(SpineKitTest, keysTheKitDoesNotReadAreSkippedInOneLogLine) {
    DataPtr data;
    const std::string log = getest::captureStderr([&] {
        data = read(R"({"skeleton": {"hash": "x"}, "ik": [], "bones": [{"name": "root", "inheritScale": false}],
                        "slots": [{"name": "s", "bone": "root"}],
                        "skins": {"default": {"s": {"p": {"type": "path"}, "gone": {"width": 1, "height": 1}}}}})");
    });
    ASSERT_TRUE(data);
    EXPECT_EQ(spSkin_getAttachment(data->defaultSkin, 0, "p"), nullptr);
    // A region the atlas lacks stays, without a renderer object.
    auto* gone = static_cast<spRegionAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "gone"));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->rendererObject, nullptr);
    // The text runs from the prefix to the line end, so these three entries must be the whole
    // list, in this order. The "skeleton" block is not among them, and "ik" comes last although it
    // stands near the front of the JSON.
    EXPECT_NE(log.find("skipped what the kit does not read: attachment type path, bones.inheritScale, ik\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("region not found in the atlas: gone"), std::string::npos) << log;
}

// Only the key in an unfamiliar form is dropped; its neighbours and its timeline stay. Reading the
// middle rotate key as angle 0 would make the bone swing from 10 through 0 to 30.
TEST_F(SpineKitTest, keysInNewerFormsAreSkippedNotReadAsZeroOrRefused) {
    DataPtr data;
    const std::string log = getest::captureStderr([&] {
        data = read(R"({"bones": [{"name": "root"}], "animations": {"turn": {"bones": {"root": {
            "rotate": [{"time": 0, "angle": 10}, {"time": 0.5, "value": 45}, {"time": 1, "angle": 30}],
            "translate": [{"time": 0, "x": 1, "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1}, {"time": 1, "x": 2},
                          {"time": 2, "x": 3, "curve": [0, 0, 1, 1, 0, 0, 1, 1]}]}}}}})");
    });
    ASSERT_TRUE(data);
    const spAnimation* turn = spSkeletonData_findAnimation(data.get(), "turn");
    ASSERT_NE(turn, nullptr);
    ASSERT_EQ(turn->timelines.size(), 2u);
    const spTimeline& rotate = turn->timelines[0];
    ASSERT_EQ(rotate.frames.size(), 2u) << "the key given by value is left out";
    EXPECT_FLOAT_EQ(rotate.frames[0].values[0], 10);
    EXPECT_FLOAT_EQ(rotate.frames[1].values[0], 30);
    const spTimeline& translate = turn->timelines[1];
    // The first key has its curve as a plain number and the third as eight numbers, so only the
    // middle key, with x 2, is left.
    ASSERT_EQ(translate.frames.size(), 1u);
    EXPECT_FLOAT_EQ(translate.frames[0].values[0], 2);
    EXPECT_NE(log.find("key frames with a curve of another form"), std::string::npos) << log;
    EXPECT_NE(log.find("rotate key frames with \"value\""), std::string::npos) << log;
}

TEST_F(SpineKitTest, regionCornersFollowARotatedTranslatedBone) {
    // The helper takes the slots, then the default skin's attachments, then the bones, each as a
    // JSON fragment.
    const DataPtr data = read(skeletonJson(R"({"name": "s", "bone": "root", "attachment": "white"})",
                                           R"("s": {"white": {"x": 1, "width": 4, "height": 2}})",
                                           R"({"name": "root", "x": 10, "y": 20, "rotation": 90})"));
    ASSERT_TRUE(data);
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    const spSlot* slot = skeleton->slots[0].get();
    // Four corners as x, y pairs; the function fills all eight floats.
    float corners[8];
    spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(slot->attachment), slot->bone,
                                            corners);
    // Local corners (-1,-1) (-1,1) (3,1) (3,-1) turned a quarter anticlockwise, then moved.
    const float expected[8] = {11, 19, 9, 19, 9, 23, 11, 23};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(corners[i], expected[i], 1e-4) << i;
}

// Both functions return the number of floats written, two for each vertex: 6 for the mesh of three
// and 8 for the skinned mesh of four. A caller's buffer must have room for that many.
TEST_F(SpineKitTest, meshAndSkinnedMeshWorldVerticesHaveTheirFloatCounts) {
    const DataPtr data = read(skeletonJson(
        R"({"name": "m", "bone": "root", "attachment": "mesh"}, {"name": "k", "bone": "child", "attachment": "skin"})",
        R"("m": {"mesh": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 2, 0, 0, 2]}},
           "k": {"skin": {"type": "skinnedmesh", "path": "blue", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 2, 3, 0],
                 "vertices": [1, 0, 0, 0, 1,  1, 1, 0, 0, 1,  2, 0, 4, 4, 0.5, 1, 0, 0, 0.5,  1, 1, 1, 1, 1]}})",
        R"({"name": "root", "x": 5}, {"name": "child", "parent": "root", "x": 10})"));
    ASSERT_TRUE(data);
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    // Both calls write into this array from the start, so the mesh result has to be checked before
    // the skinned call overwrites it.
    float out[16] = {};
    const spSlot* meshSlot = skeleton->slots[0].get();
    EXPECT_EQ(spMeshAttachment_computeWorldVertices(static_cast<const spMeshAttachment*>(meshSlot->attachment),
                                                    meshSlot, out),
              6);
    EXPECT_FLOAT_EQ(out[2], 7);  // (2, 0) from the root at x 5
    const spSlot* skinSlot = skeleton->slots[1].get();
    auto* skinned = static_cast<const spSkinnedMeshAttachment*>(skinSlot->attachment);
    EXPECT_EQ(spSkinnedMeshAttachment_computeWorldVertices(skinned, skinSlot, out), 8);
    // The slot's bone is the child, but skinned vertices name their own bones, so the first lands
    // at the root's x 5. The third blends (4, 4) on the root with (0, 0) on the child: x is 0.5 *
    // 9 + 0.5 * 15 = 12 and y is 0.5 * 4 + 0 = 2.
    const float expected[8] = {5, 0, 15, 0, 12, 2, 16, 1};  // the third vertex half on each bone
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    // The result counts floats, not vertices: the largest attachment has four vertices and gives
    // 8, which is the size one shared buffer needs.
    EXPECT_EQ(spSkeletonData_maxWorldVertexCount(data.get()), 8);
    // The mesh's texture coordinates land on the blue region's page.
    EXPECT_EQ(static_cast<spAtlasRegion*>(skinned->rendererObject)->name, "blue");
}

// Both skins give the slot an attachment under the same name, "body", and only the path tells them
// apart. Switching skins must therefore swap the attachment object even though the name does not
// change.
TEST_F(SpineKitTest, skinsSwitchByNameAndUnknownOrEmptyNamesFail) {
    const DataPtr data = read(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "body"}],
        "skins": {"default": {}, "red": {"s": {"body": {"path": "white", "width": 1, "height": 1}}},
                  "blue": {"s": {"body": {"path": "blue", "width": 1, "height": 1}}}}})");
    ASSERT_TRUE(data);
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    spSlot* slot = skeleton->slots[0].get();
    EXPECT_EQ(slot->attachment, nullptr);  // no skin yet, the default skin lacks it
    // A return of 0 means no such skin. The empty name counts as unknown too and does not select
    // the default skin.
    EXPECT_EQ(spSkeleton_setSkinByName(skeleton.get(), "unknown"), 0);
    EXPECT_EQ(spSkeleton_setSkinByName(skeleton.get(), ""), 0);
    // The slot was empty until now; the first skin fills it from the attachment name in the slot's
    // setup.
    ASSERT_NE(spSkeleton_setSkinByName(skeleton.get(), "red"), 0);
    ASSERT_NE(slot->attachment, nullptr);
    EXPECT_EQ(static_cast<spRegionAttachment*>(slot->attachment)->path, "white");
    ASSERT_NE(spSkeleton_setSkinByName(skeleton.get(), "blue"), 0);
    EXPECT_EQ(static_cast<spRegionAttachment*>(slot->attachment)->path, "blue");
}

// Bones and slots are reset by separate functions, and the draw order goes with the slots. Each
// step first moves the pose away from the setup, so that a reset which does nothing would fail.
TEST_F(SpineKitTest, setupPoseFunctionsRestoreBonesSlotsAndDrawOrder) {
    const DataPtr data = read(skeletonJson(
        R"({"name": "a", "bone": "root", "attachment": "white", "color": "ffffff80"}, {"name": "b", "bone": "root"})",
        R"("a": {"white": {}})", R"({"name": "root", "x": 3, "rotation": 45, "scaleY": 2})"));
    ASSERT_TRUE(data);
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    spBone* bone = skeleton->bones[0].get();
    spSlot* slot = skeleton->slots[0].get();
    // The slot only points at its attachment, so clearing the slot below does not destroy it, and
    // the reset has to bring back this same object.
    const spAttachment* setupAttachment = slot->attachment;
    ASSERT_NE(setupAttachment, nullptr);

    bone->x = 9, bone->rotation = 0, bone->scaleY = 1;
    slot->a = 1, slot->attachment = nullptr;
    std::swap(skeleton->drawOrder[0], skeleton->drawOrder[1]);
    spSkeleton_setBonesToSetupPose(skeleton.get());
    EXPECT_FLOAT_EQ(bone->x, 3);
    EXPECT_FLOAT_EQ(bone->rotation, 45);
    EXPECT_FLOAT_EQ(bone->scaleY, 2);
    EXPECT_EQ(slot->attachment, nullptr);  // slots untouched

    spSkeleton_setSlotsToSetupPose(skeleton.get());
    EXPECT_EQ(slot->attachment, setupAttachment);
    EXPECT_NEAR(slot->a, 128 / 255.0f, 1e-6);
    // The two entries were swapped above; the slot reset puts "a" first again.
    EXPECT_EQ(skeleton->drawOrder[0], slot);

    bone->y = 7;
    slot->r = 0;
    // Resets both kinds at once. The JSON gives the bone no y, so its setup value is 0, and the
    // slot's red comes back from the "ff" of its colour.
    spSkeleton_setToSetupPose(skeleton.get());
    EXPECT_FLOAT_EQ(bone->y, 0);
    EXPECT_FLOAT_EQ(slot->r, 1);

    // Updating a skeleton adds the step to its clock: 0.25 + 0.5 = 0.75.
    spSkeleton_update(skeleton.get(), 0.25f);
    spSkeleton_update(skeleton.get(), 0.5f);
    EXPECT_FLOAT_EQ(skeleton->time, 0.75f);
}

// The checks below reach timelines by position: first the bone's rotate and scale, then the slot's
// attachment and colour, then events, then draw order. Changing the order in which the reader adds
// them breaks these indices.
TEST_F(SpineKitTest, animationsKeepTheirKeysCurvesEventsAndDrawOrders) {
    const DataPtr data = read(R"({"bones": [{"name": "root"}],
        "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"}],
        "events": {"step": {"int": 3, "float": 1.5, "string": "left"}},
        "animations": {"walk": {
            "bones": {"root": {"rotate": [{"time": 1, "angle": 90}, {"time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1]}],
                               "scale": [{"time": 0.5, "curve": "stepped"}]}},
            "slots": {"b": {"attachment": [{"time": 0.2, "name": null}], "color": [{"time": 0.3, "color": "00ff00ff"}]}},
            "events": [{"time": 0.4, "name": "step", "string": "right"}],
            "draworder": [{"time": 1.5, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 2}]}}})");
    ASSERT_TRUE(data);
    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(spSkeletonData_findAnimation(data.get(), "run"), nullptr);
    // The duration is the latest key time over every timeline, here the draw order key at 2,
    // although the last bone key is at 1.
    EXPECT_FLOAT_EQ(walk->duration, 2);
    ASSERT_EQ(walk->timelines.size(), 6u);
    const spTimeline& rotate = walk->timelines[0];
    EXPECT_EQ(rotate.type, SP_TIMELINE_ROTATE);
    EXPECT_FLOAT_EQ(rotate.frames[0].time, 0);  // sorted by time
    EXPECT_EQ(rotate.frames[0].curve.type, SP_CURVE_BEZIER);
    // A curve array lists cx1, cy1, cx2, cy2, so this is its third number. It was written on the
    // key at time 0 and moved to the front with that key.
    EXPECT_FLOAT_EQ(rotate.frames[0].curve.cx2, 0.75f);
    EXPECT_FLOAT_EQ(rotate.frames[1].values[0], 90);
    const spTimeline& scale = walk->timelines[1];
    EXPECT_EQ(scale.frames[0].curve.type, SP_CURVE_STEPPED);
    // A scale key without x means 1, the neutral factor; a default of 0 would collapse the bone.
    EXPECT_FLOAT_EQ(scale.frames[0].values[0], 1);
    EXPECT_EQ(walk->timelines[2].type, SP_TIMELINE_ATTACHMENT);
    EXPECT_EQ(walk->timelines[2].index, 1);
    // A null name hides the attachment and is stored as an empty string.
    EXPECT_EQ(walk->timelines[2].frames[0].attachmentName, "");
    EXPECT_FLOAT_EQ(walk->timelines[3].frames[0].values[0], 0);  // green: no red
    const spKeyFrame& step = walk->timelines[4].frames[0];
    ASSERT_NE(step.event, nullptr);
    EXPECT_EQ(step.event->name, "step");
    EXPECT_EQ(step.intValue, 3);  // the definition's where the key gives none
    EXPECT_FLOAT_EQ(step.floatValue, 1.5f);
    EXPECT_EQ(step.stringValue, "right");
    const spTimeline& order = walk->timelines[5];
    // Entries are slot indices in drawing order. Moving "a" two places back in a, b, c gives b, c,
    // a, which is 1, 2, 0.
    EXPECT_EQ(order.frames[0].drawOrder, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(order.frames[1].drawOrder.empty());  // back to the setup order
}

} // namespace
