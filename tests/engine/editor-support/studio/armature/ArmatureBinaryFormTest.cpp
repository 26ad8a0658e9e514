// The armature 1.x binary form: members found by position, values converted from text, flags
// that are "1" or not, sections in document order under the version of the armature before
// them, colours by position, and damaged documents, which add nothing.
#include <gtest/gtest.h>

#include "ArmatureTestFixture.h"
#include "engine/editor-support/studio/BinaryFileWriter.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_binary_form_test {

using armature_test::ArmatureTest;
using binfile::array;
using binfile::num;
using binfile::object;
using binfile::str;
using Context = studio::DataReaderHelper::DecodeContext;
using Members = std::vector<std::pair<std::string, binfile::Node>>;

// An armature record: version and name by position (the member names are not read).
binfile::Node armature(const std::string& version, const std::string& name, std::vector<binfile::Node> bones = {}) {
    // The first member is a decoy whose text "x" is no version. The version is taken from position
    // 1 and the name from position 2, so inserting or reordering members here changes what gets
    // decoded.
    return object("ArmatureData", {{"strVersion", str("x")}, {"v", num(version)}, {"n", str(name)},
                                   {"bone_data", array(std::move(bones))}});
}

// An animation hero, movement walk with the given members, track body with the given frames.
binfile::Node animation(std::vector<binfile::Node> frames, Members movementMembers = {}) {
    Members movement{{"name", str("walk")}};
    for (auto& member : movementMembers) movement.push_back(std::move(member));
    // The track follows the caller's members. Its delay of 0.5 is fixed here and checked by the
    // test of the movement members.
    movement.emplace_back("mov_bone_data",
                          array({object("MovBoneData", {{"name", str("body")}, {"dl", num("0.5")},
                                                        {"frame_data", array(std::move(frames))}})}));
    return object("AnimationData", {{"name", str("hero")}, {"mov_data", array({object("MovData", std::move(movement))})}});
}

binfile::Node frameNode(Members members) { return object("FrameData", std::move(members)); }

// The order is alpha, red, green, blue, and it matters because the decoder goes by position:
// "128", "255", "0", "64" must come out as a=128, r=255, g=0, b=64.
binfile::Node color(const char* a, const char* r, const char* g, const char* b) {
    return object("ColorData", {{"a", num(a)}, {"r", num(r)}, {"g", num(g)}, {"b", num(b)}});
}

// Builds documents as node trees, writes them to bytes, decodes these through the helper and looks
// the result up in the manager. track(), walk() and bone() each wrap that path for one kind of
// record and return null if a link is missing, so a test asserts on the pointer before reading
// from it.
class ArmatureBinaryFormTest : public ArmatureTest {
protected:
    // A caller passes its own context when it wants to inspect what decoding left there, such as
    // the sprite sheet queue; otherwise a local one serves for the call. The base path "fx/" set
    // here turns up in front of particle file names.
    void decode(const std::string& bytes, Context* context = nullptr) {
        Context own;
        if (!context) context = &own;
        context->fileName = "fx/hero.gsb";
        context->basePath = "fx/";
        helper()->addDataFromBinaryCache(bytes.data(), bytes.size(), context);
    }
    void decodeRoot(Members sections) { decode(binfile::write(object("root", std::move(sections))).bytes); }

    // The track body of movement walk after decoding the sections.
    studio::MovementBoneData* track(Members sections) {
        // Each lookup depends on the one before it, and a missing animation or movement ends in
        // null instead of a crash.
        decodeRoot(std::move(sections));
        studio::AnimationData* hero = manager()->getAnimationData("hero");
        studio::MovementData* walk = hero ? hero->getMovement("walk") : nullptr;
        return walk ? walk->getMovementBoneData("body") : nullptr;
    }

    studio::MovementData* walk(Members movementMembers) {
        // There is no armature section, so the movement is decoded under version 0, and its track
        // has no frames.
        decodeRoot({{"animation_data", array({animation({}, std::move(movementMembers))})}});
        studio::AnimationData* hero = manager()->getAnimationData("hero");
        return hero ? hero->getMovement("walk") : nullptr;
    }

    studio::BoneData* bone(const std::string& version, Members members, const char* scale = "1") {
        // The name goes last on purpose. Below version 1.1 the first member of a bone decides
        // about its colour, so the caller's members must keep their positions from 0.
        members.emplace_back("name", str("body"));
        // The content scale has to precede the armature data, because sections take effect in
        // document order. With a scale of "0.5", an x of 10 is stored as 5.
        decodeRoot({{"content_scale", num(scale)},
                {"armature_data", array({armature(version, "hero", {object("BoneData", std::move(members))})})}});
        studio::ArmatureData* hero = manager()->getArmatureData("hero");
        return hero ? hero->getBoneData("body") : nullptr;
    }
};

TEST_F(ArmatureBinaryFormTest, anArmatureTakesVersionAndNameByPosition) {
    decodeRoot({{"armature_data", array({armature("0.35", "hero")})}});
    studio::ArmatureData* hero = manager()->getArmatureData("hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_FLOAT_EQ(0.35f, hero->dataVersion);
}

// Text other than "1" means false, including "true" and the empty string. An absent member is a
// different matter: both flags then keep their default, which is true.
TEST_F(ArmatureBinaryFormTest, flagsAreTrueOnlyForTheTextOne) {
    const struct {
        const char* text;  // null: member absent
        bool loop, tween;
    } cases[] = {{"1", true, true}, {"0", false, false}, {"true", false, false}, {"", false, false}, {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        // Starts each case with an empty manager, so the values read below can't stem from the
        // previous case.
        studio::ArmatureDataManager::destroyInstance();
        Members movement, frameMembers;
        if (c.text) {
            // One flag is written as a boolean node and the other as a string node; the same five
            // texts must give the same answer in both forms.
            movement.emplace_back("lp", binfile::boolean(c.text));
            frameMembers.emplace_back("tweenFrame", str(c.text));
        }
        decodeRoot({{"animation_data", array({animation({frameNode(frameMembers)}, movement)})}});
        studio::MovementData* walk = manager()->getAnimationData("hero")->getMovement("walk");
        EXPECT_EQ(c.loop, walk->loop);
        EXPECT_EQ(c.tween, walk->getMovementBoneData("body")->getFrameData(0)->tweenFrame);
    }
}

TEST_F(ArmatureBinaryFormTest, movementMembersAreConvertedFromText) {
    studio::MovementData* scaled = walk({{"sc", num("2")}});
    ASSERT_NE(nullptr, scaled);
    EXPECT_EQ(2.0f, scaled->scale) << "the scale counts without a duration";
    // Decodes "hero" a second time. The scale is back at its default of 1 below, so the new data
    // has taken the place of the earlier data with scale 2.
    studio::MovementData* full = walk({{"dr", num("30")}, {"to", num("4")}, {"drTW", num("25")}, {"twE", num("7")}});
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(1.0f, full->scale);
    EXPECT_EQ(30, full->duration);
    EXPECT_EQ(4, full->durationTo);
    EXPECT_EQ(25, full->durationTween);
    EXPECT_EQ(7, full->tweenEasing);
    EXPECT_FLOAT_EQ(0.5f, full->getMovementBoneData("body")->delay);
}

TEST_F(ArmatureBinaryFormTest, sectionsAreReadInDocumentOrderUnderTheVersionBeforeThem) {
    // The same frames are decoded twice and only the section order differs. animation() takes its
    // argument by value, so this vector survives the first use.
    const std::vector<binfile::Node> frames{
        frameNode({{"dr", num("4")}, {"fi", num("9")}, {"kX", num("3.0")}, {"color", color("1", "2", "3", "4")}}),
        frameNode({{"dr", num("6")}, {"fi", num("20")}, {"kX", num("-3.0")}})};
    // Animations before the armatures: version 0, so durations time the frames, a closing
    // frame ends the track, skews are unwrapped and no colour member is read.
    studio::MovementBoneData* early =
        track({{"animation_data", array({animation(frames)})}, {"armature_data", array({armature("1.1", "hero")})}});
    ASSERT_NE(nullptr, early);
    // Two frames are written and the third is the closing one. Durations 4 and 6 put the frames at
    // 0, 4 and 10, and make the track 10 long; the written indexes 9 and 20 play no part.
    ASSERT_EQ(3u, early->frameList.size());
    EXPECT_EQ(0, early->getFrameData(0)->frameIndex);
    EXPECT_EQ(4, early->getFrameData(1)->frameIndex);
    EXPECT_EQ(10, early->getFrameData(2)->frameIndex);
    EXPECT_EQ(10.0f, early->duration);
    // From 3.0 to -3.0 is a step of 6, more than half a turn. Taking a full turn off the first
    // value gives 3.0 - 6.283 = -3.283, which lies close to the -3.0 that follows.
    EXPECT_NEAR(-3.283f, early->getFrameData(0)->skewX, 1e-3f);
    EXPECT_FALSE(early->getFrameData(0)->hasColor);
    // The armature keeps its own version even though the animations before it were decoded as
    // version 0.
    EXPECT_FLOAT_EQ(1.1f, manager()->getArmatureData("hero")->dataVersion);

    studio::ArmatureDataManager::destroyInstance();
    studio::MovementBoneData* late =
        track({{"armature_data", array({armature("1.1", "hero")})}, {"animation_data", array({animation(frames)})}});
    ASSERT_NE(nullptr, late);
    ASSERT_EQ(2u, late->frameList.size());
    // Under version 1.1 the index comes from "fi". The written duration of 4 is ignored, so the
    // frame keeps a duration of 1, no closing frame is added, the track's duration stays 0 and the
    // skew stays as written.
    EXPECT_EQ(9, late->getFrameData(0)->frameIndex);
    EXPECT_EQ(1, late->getFrameData(0)->duration);
    EXPECT_EQ(0.0f, late->duration);
    EXPECT_EQ(3.0f, late->getFrameData(0)->skewX);
    studio::FrameData* colored = late->getFrameData(0);
    EXPECT_TRUE(colored->hasColor);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{colored->a, colored->r, colored->g, colored->b}));
}

// At 1.1 a "color" member marks the bone as coloured even when it lacks the four children, and the
// channels then stay at 255. Below 1.1 the name doesn't count: the first member is the colour if
// it has children, and a plain value in that place means no colour, even with a "color" member
// after it.
TEST_F(ArmatureBinaryFormTest, coloursAreTakenByPosition) {
    const struct {
        const char* label;
        const char* version;
        Members members;
        bool hasColor;
        std::vector<int> argb;
    } cases[] = {
        {"four children at 1.1", "1.1", {{"color", color("128", "255", "0", "64")}}, true, {128, 255, 0, 64}},
        {"another shape at 1.1", "1.1", {{"color", object("C", {{"a", num("1")}})}}, true, {255, 255, 255, 255}},
        {"no colour at 1.1", "1.1", {{"x", num("1")}}, false, {255, 255, 255, 255}},
        {"the first member below 1.1", "1.0", {{"anything", color("9", "8", "7", "6")}}, true, {9, 8, 7, 6}},
        {"a leaf first below 1.1", "1.0", {{"x", num("1")}, {"color", color("9", "8", "7", "6")}}, false, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        studio::ArmatureDataManager::destroyInstance();
        // The members are copied out of the constant case. bone() appends the name to its copy, so
        // the first member is still the one listed in the case.
        studio::BoneData* body = bone(c.version, c.members);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ(c.hasColor, body->hasColor);
        EXPECT_EQ(c.argb, (std::vector<int>{body->a, body->r, body->g, body->b}));
    }
}

TEST_F(ArmatureBinaryFormTest, bonesAndDisplaysKeepTheJsonFormsKeys) {
    // Puts the name at child 0 and the type at child 1, with further members after them. The key
    // of the type is a parameter so that one display can carry a wrong one.
    auto display = [](const char* first, const char* typeName, const char* type, Members more = {}) {
        Members members{{"name", str(first)}, {typeName, num(type)}};
        for (auto& member : more) members.push_back(std::move(member));
        return object("DisplayData", std::move(members));
    };
    Members skin{{"x", num("6")}, {"y", num("8")}, {"cX", num("2")}, {"kY", num("0.5")}};
    // The scale of 0.5 halves positions, for the bone (10 and -4 become 5 and -2) as well as for
    // the skin (6 and 8 become 3 and 4). Skews, scale factors and the z order are stored
    // unchanged.
    studio::BoneData* body = bone(
        "0.5",
        {{"x", num("10")}, {"y", num("-4")}, {"z", num("3")}, {"kX", num("0.25")}, {"cY", num("2")},
         {"parent", str("root")},
         {"display_data",
          array({display("arm.png", "displayType", "0", {{"skins", array({object("Skin", skin), object("Skin", {})})}}),
                 display("hero_arm", "displayType", "1"), display("hero_arm", "kind", "1"),
                 display("", "displayType", "2", {{"plist", str("fire.plist")}}), display("odd", "displayType", "5")})}},
        "0.5");
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(5.0f, body->x);
    EXPECT_EQ(-2.0f, body->y);
    EXPECT_EQ(3, body->zOrder);
    EXPECT_EQ(0.25f, body->skewX);
    EXPECT_EQ(2.0f, body->scaleY);
    EXPECT_EQ("root", body->parentName);

    ASSERT_EQ(4u, body->displayDataList.size()) << "a display whose child 1 is not displayType is left out";
    // The casts check that the type number selects the class: 0 gives a sprite, 1 an armature, 2 a
    // particle display. Because the third of the five displays is dropped, the particle display is
    // found at index 2.
    auto* sprite = dynamic_cast<studio::SpriteDisplayData*>(body->getDisplayData(0));
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ("arm.png", sprite->displayName);
    EXPECT_EQ(3.0f, sprite->skinData.x);
    EXPECT_EQ(4.0f, sprite->skinData.y);
    EXPECT_EQ(2.0f, sprite->skinData.scaleX);
    EXPECT_EQ(0.5f, sprite->skinData.skewY);
    EXPECT_EQ(0.0f, sprite->skinData.skewX) << "absent skin members keep the defaults";
    ASSERT_NE(nullptr, dynamic_cast<studio::ArmatureDisplayData*>(body->getDisplayData(1)));
    EXPECT_EQ("hero_arm", body->getDisplayData(1)->displayName);
    ASSERT_NE(nullptr, dynamic_cast<studio::ParticleDisplayData*>(body->getDisplayData(2)));
    // The particle's name is built from the base path "fx/" and the "plist" member; its own name
    // member is empty.
    EXPECT_EQ("fx/fire.plist", body->getDisplayData(2)->displayName);
    // An unknown type still yields an entry that keeps the number, but the name "odd" isn't taken
    // over.
    EXPECT_EQ(5, body->getDisplayData(3)->displayType);
    EXPECT_EQ("", body->getDisplayData(3)->displayName);
}

TEST_F(ArmatureBinaryFormTest, framesReadTheirMembersFromText) {
    // The armature comes first to put version 0.5 in force, so the frame's index is read from "fi"
    // and not summed up from durations.
    studio::MovementBoneData* body = track(
        {{"armature_data", array({armature("0.5", "hero")})},
         {"animation_data",
          array({animation({frameNode({{"twE", num("4")}, {"dI", num("2")}, {"bd_src", num("770")}, {"bd_dst", num("1")},
                                   {"evt", str("hit")}, {"fi", num("7")}, {"dr", num("9")},
                                   {"twEP", array({num("0.1"), num("0.9"), num("-2")})}}),
                            frameNode({{"twEP", array({})}})})})}});
    ASSERT_NE(nullptr, body);
    ASSERT_EQ(2u, body->frameList.size());
    studio::FrameData* first = body->getFrameData(0);
    EXPECT_EQ(4, first->tweenEasing);
    EXPECT_EQ(2, first->displayIndex);
    EXPECT_EQ(770u, first->blendFunc.src);
    EXPECT_EQ(1u, first->blendFunc.dst);
    EXPECT_EQ("hit", first->eventName);
    EXPECT_EQ(7, first->frameIndex);
    EXPECT_EQ(1, first->duration) << "dr is not read from 0.3 on";
    ASSERT_EQ(3, first->easingParamCount);
    EXPECT_FLOAT_EQ(0.1f, first->easingParams[0]);
    EXPECT_FLOAT_EQ(0.9f, first->easingParams[1]);
    EXPECT_FLOAT_EQ(-2.0f, first->easingParams[2]);
    // An empty parameter list gives a count of 0 and a null pointer, so code that reads the
    // parameters has to go by the count.
    EXPECT_EQ(0, body->getFrameData(1)->easingParamCount);
    EXPECT_EQ(nullptr, body->getFrameData(1)->easingParams);
}

TEST_F(ArmatureBinaryFormTest, texturesKeepTheirDefaultsAndReverseTheirVertices) {
    auto vertex = [](const char* x, const char* y) { return object("Vertex", {{"x", num(x)}, {"y", num(y)}}); };
    // The first contour has a decoy list ahead of "vertex", which shows that the list is found by
    // its name here. The last vertex lacks y and gets 0, so the points (1,1), (2,2), (3,0) are
    // expected in the order (3,0), (2,2), (1,1).
    decodeRoot({{"texture_data",
             array({object("TextureData",
                           {{"name", str("arm")}, {"width", num("8")}, {"height", num("4")}, {"pY", num("0.25")},
                            {"contour_data", array({object("Contour", {{"other", array({vertex("9", "9")})},
                                                                       {"vertex", array({vertex("1", "1"), vertex("2", "2"),
                                                                                         object("Vertex", {{"x", num("3")}})})}}),
                                                    object("Contour", {})})}})})}});
    studio::TextureData* arm = manager()->getTextureData("arm");
    ASSERT_NE(nullptr, arm);
    EXPECT_EQ(8.0f, arm->width);
    EXPECT_EQ(4.0f, arm->height);
    EXPECT_EQ(0.5f, arm->pivotX) << "an absent pX keeps the centre";
    EXPECT_EQ(0.25f, arm->pivotY);
    ASSERT_EQ(2u, arm->contourDataList.size());
    EXPECT_EQ((std::vector<ge::Vec2>{{3, 0}, {2, 2}, {1, 1}}), arm->getContourData(0)->vertexList);
    // A contour without vertices still counts as a contour, with an empty list, so the indexes of
    // the others don't shift.
    EXPECT_TRUE(arm->getContourData(1)->vertexList.empty());
}

TEST_F(ArmatureBinaryFormTest, spriteSheetsAreNamedAfterTheData) {
    Context context;
    // Sheets are queued when the context's request asks for auto-loading, so the test supplies a
    // request of its own; the context owns it.
    context.request = std::make_unique<studio::DataReaderHelper::AsyncRequest>();
    context.request->autoLoadSpriteFile = true;
    decode(binfile::write(object("root", {{"config_file_path", array({str("sheets/hero0.plist"), str("plain"),
                                                                      str(""), str("late.plist")})}}))
               .bytes,
           &context);
    // The extension is cut off and a name without one stays whole. The base path isn't put in
    // front, and "late.plist" after the empty text is not reached.
    EXPECT_EQ((std::deque<std::string>{"sheets/hero0", "plain"}), context.spriteSheetQueue)
        << "an empty text ends the list";

    // The flag is left untouched here, which checks that auto-loading is off by default.
    Context off;
    off.request = std::make_unique<studio::DataReaderHelper::AsyncRequest>();
    decode(binfile::write(object("root", {{"config_file_path", array({str("hero0.plist")})}})).bytes, &off);
    EXPECT_TRUE(off.spriteSheetQueue.empty()) << "auto-loading off";
}

TEST_F(ArmatureBinaryFormTest, aDamagedOrForeignDocumentAddsNothing) {
    const binfile::File good = binfile::write(object("root", {{"armature_data", array({armature("0.5", "hero")})}}), true);
    // Each damaged variant is patched in a copy, so that the good bytes remain available for the
    // final check.
    binfile::File outside = good;
    binfile::patchU32(outside, 84, 1u << 30);  // string pool past the body
    binfile::File overstated = good;
    binfile::patchU32(overstated, 68, uint32_t(good.bytes.size()));  // compressed size past the file
    std::string garbled = good.bytes;
    // The first 88 bytes stay intact, including the fields at 68 and 84 that the other cases
    // patch, so this case fails on its contents and not on its sizes. XOR with a non-zero value is
    // certain to change each byte it touches.
    for (size_t i = 88; i < garbled.size(); i += 3) garbled[i] = char(garbled[i] ^ 0x5a);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.bytes.substr(0, 40)},
        {"cut body", good.bytes.substr(0, good.bytes.size() - 5)},
        {"areas outside the body", outside.bytes},
        {"compressed size past the file", overstated.bytes},
        {"garbled body", garbled},
        {"an array root", binfile::write(array({armature("0.5", "hero")})).bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        decode(c.bytes);
        EXPECT_TRUE(manager()->getArmatureDatas().empty());
    }
    // Control run: it shows that the cases above failed because of their damage, and that a failed
    // decode doesn't keep a later one from working.
    decode(good.bytes);
    EXPECT_NE(nullptr, manager()->getArmatureData("hero")) << "the undamaged file decodes";
}

TEST_F(ArmatureBinaryFormTest, filesLoadOnTheCallersThreadAndOnTheLoadingThread) {
    // Writes an armature and a texture under the same name, so one file covers both kinds of data.
    auto file = [](const std::string& name) {
        return binfile::write(object("root", {{"armature_data", array({armature("0.5", name)})},
                                              {"texture_data", array({object("T", {{"name", str(name)}})})}}),
                              true)
            .bytes;
    };
    // The synchronous call has registered everything by the time it returns, so the lookups follow
    // at once, with no frames in between.
    manager()->addArmatureFileInfo(put("sync.gsb", file("sync")));
    EXPECT_NE(nullptr, manager()->getArmatureData("sync"));
    EXPECT_NE(nullptr, manager()->getTextureData("sync"));

    manager()->addArmatureFileInfoAsync(put("async.gsb", file("async")), newProbe(), armature_test::kOnProgress);
    manager()->addArmatureFileInfoAsync(put("bad.gsb", "not a binary file"), newProbe(), armature_test::kOnProgress);
    // First waits until the loading thread is through with both files, then runs frames on this
    // thread so that the results are taken over and the progress is reported.
    ASSERT_TRUE(waitDecoded(2));
    frames(3);
    ASSERT_EQ(2u, probe->values.size());
    // Progress ends at 1 although one of the files is unreadable: a failed file counts as finished
    // too, and a caller waiting for the end isn't left hanging.
    EXPECT_EQ(1.0f, probe->values.back());
    EXPECT_NE(nullptr, manager()->getArmatureData("async"));
    // "sync" and "async" make two; the unreadable file has added none.
    EXPECT_EQ(2u, manager()->getArmatureDatas().size());
}

} // namespace armature_binary_form_test
