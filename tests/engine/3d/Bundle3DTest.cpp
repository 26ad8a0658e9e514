// The model file reader: loading and its one-file memory, the version rules of the binary and
// JSON layouts, .obj conversion, and malformed files rejected without reading past their data.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/ObjMaterialReader.h"
#include "engine/3d/C3bWriter.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"

namespace {

using getest::C3bBytes;
using getest::c3bFile;
using getest::c3bMeshList;
using ge::Vec3;

// The reader is a single shared instance, so whatever one test loaded is still loaded when the
// next one starts. Each test therefore loads its own file before it reads a section.
class Bundle3DTest : public ::testing::Test {
protected:
    ge::Bundle3D* bundle = ge::Bundle3D::getInstance();
    ge_test::TempDir dir;

    // Returns the full path for loadFile(). Writing a name again replaces the file, which some
    // tests rely on to change a file behind the reader's back.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, bytes));
        return path;
    }
};

// One triangle with a two-part mesh, two materials, a node tree with a skeleton root and an
// animation whose keys carry single channels: every section of the mesh-list layouts.
std::string fullFile(uint8_t minor) {
    // The layout has no field names, so a value left out or added here shifts everything after it.
    // The material record is an id, fourteen floats, then a texture count and the textures; each
    // texture has an id, a file name, four floats, a usage and two wrap modes.
    C3bBytes materials;
    materials.u32(1).str("skin");
    for (int i = 0; i < 14; ++i) materials.f32(0.5f);
    materials.u32(1).str("tex0").str("body.png").floats({0, 0, 1, 1}).str("DIFFUSE").str("REPEAT").str("CLAMP");
    C3bBytes nodes;
    // The count covers top-level nodes only: "model" and "hip". "child" is nested inside "model"
    // and is announced by that node's own child count.
    nodes.u32(2);
    // After the id come the skeleton flag, the matrix and the parts. The part has one bone with
    // its matrix, then one list of two numbers, 7 and 8. No test looks at those numbers, but a
    // reader that skipped them wrongly would misread the child count that follows.
    nodes.str("model").u8(0).mat(1, 2, 3).u32(1).str("part0").str("skin").u32(1).str("hip").mat().u32(1).u32(2).u32(7).u32(8);
    nodes.u32(1).str("child").u8(0).mat().u32(0).u32(0);
    // The flag byte of 1 sends this node to the skeleton list; the 0 on "model" leaves it among
    // the ordinary nodes.
    nodes.str("hip").u8(1).mat().u32(0).u32(0);
    C3bBytes animation;
    animation.str("walk").f32(2.0f).u32(1).str("hip").u32(2);
    // Each key has a time, a flag byte and only the channels the flags name: 4 brings a
    // translation of three floats, 1 a rotation of four. Reading a channel that is not flagged
    // would run into the next key.
    animation.f32(0).u8(4).floats({1, 2, 3});
    animation.f32(1).u8(1).floats({0, 0, 0, 1});
    // The animation section is found by its reference name, the animation id followed by
    // "animation", so "walkanimation" serves a request for "walk".
    return c3bFile(0, minor,
                   {{"mesh", getest::kC3bMeshes,
                     c3bMeshList({0, 0, 0, 1, 2, 3, -1, 5, 0}, {{"part0", {0, 1, 2}}, {"empty", {}}})},
                    {"mat", getest::kC3bMaterials, materials},
                    {"nodes", getest::kC3bNodes, nodes},
                    {"walkanimation", getest::kC3bAnimation, animation}});
}

TEST_F(Bundle3DTest, choosesTheReaderByTheLowerCasedEnding) {
    const std::string binary = write("model.C3B", fullFile(5));
    ASSERT_TRUE(bundle->loadFile(binary));
    EXPECT_EQ(bundle->getVersion(), "0.5");
    EXPECT_EQ(bundle->getLoadedPath(), binary);

    // With the "x" in front, these become a known ending of another format, a name without a dot,
    // a name with no ending, and an ending that merely starts with c3b. The content is valid each
    // time, so only the name can cause the refusal.
    const std::string names[] = {"model.obj", "c3b", "", "model.c3bx"};
    for (const std::string& name : names) {
        // Loading a good file in every round makes the empty path below meaningful: the failed
        // load has to clear it, and it cannot be left over from the round before.
        ASSERT_TRUE(bundle->loadFile(binary));
        EXPECT_FALSE(bundle->loadFile(write("x" + name, fullFile(5)))) << name;
        EXPECT_EQ(bundle->getLoadedPath(), "") << name;
    }
    EXPECT_FALSE(bundle->loadFile(dir / "missing.c3b"));
    EXPECT_FALSE(bundle->loadFile(write("bad.c3b", c3bFile(0, 5, {}, 1)))) << "C3B followed by 1";
}

TEST_F(Bundle3DTest, keepsTheLoadedFileUntilAnotherIsLoaded) {
    const std::string a = write("a.c3b", fullFile(5));
    const std::string b = write("b.c3b", fullFile(5));
    ASSERT_TRUE(bundle->loadFile(a));
    // The file on disk is now unreadable as a model, so the next load can succeed only if the
    // reader recognises the path and keeps what it has.
    write("a.c3b", "garbage");
    EXPECT_TRUE(bundle->loadFile(a)) << "the same path is not read again";
    ge::MeshSourceDataList meshes;
    // The sections are still there too, so the reader works from bytes it holds and not from the
    // file on disk.
    EXPECT_TRUE(bundle->readMeshes(&meshes));
    ASSERT_TRUE(bundle->loadFile(b));
    // Only one file is remembered. Loading b dropped a, so a is opened again and its garbage is
    // found.
    EXPECT_FALSE(bundle->loadFile(a)) << "after another file, A is read again";
    // The failed load also dropped b, so this reads b from disk again and shows that the reader
    // recovers after a failure.
    ASSERT_TRUE(bundle->loadFile(b));
}

TEST_F(Bundle3DTest, readsEverySectionOfTheMeshListLayout) {
    ASSERT_TRUE(bundle->loadFile(write("full.c3b", fullFile(5))));
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->readMeshes(&meshes));
    ASSERT_EQ(meshes.meshes.size(), 1u);
    const ge::MeshSourceData& mesh = *meshes.meshes[0];
    ASSERT_EQ(mesh.attributes.size(), 1u);
    EXPECT_EQ(mesh.attributes[0].type, static_cast<uint32_t>(GL_FLOAT));
    EXPECT_EQ(mesh.attributes[0].semantic, 0);
    // Three floats of four bytes. Sizes of attributes are in bytes, while vertices below counts
    // single floats: three vertices of three floats make 9.
    EXPECT_EQ(mesh.attributes[0].byteSize, 12);
    EXPECT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.partIds, (std::vector<std::string>{"part0", "empty"}));
    // The box comes from the vertices the part's indices name: (0, 0, 0), (1, 2, 3) and (-1, 5,
    // 0). Per component that gives the smallest (-1, 0, 0) and the largest (1, 5, 3).
    EXPECT_EQ(mesh.partBoxes[0]._min, Vec3(-1, 0, 0));
    EXPECT_EQ(mesh.partBoxes[0]._max, Vec3(1, 5, 3));
    EXPECT_TRUE(mesh.partBoxes[1].isEmpty()) << "an empty part keeps the empty box";
    EXPECT_EQ(mesh.partBoxes[1]._min, Vec3(99999, 99999, 99999));

    ge::MaterialDataList materials;
    ASSERT_TRUE(bundle->readMaterials(&materials));
    const ge::MaterialData* skin = materials.findMaterial("skin");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->textures.size(), 1u);
    EXPECT_EQ(skin->textures[0].id, "tex0");
    // Texture names are stored relative to the model, and the reader puts the model's folder in
    // front. The folder path already ends in a separator, so plain joining is enough.
    EXPECT_EQ(skin->textures[0].fileName, dir.path() + "body.png");
    EXPECT_EQ(skin->textures[0].usage, 2);
    EXPECT_EQ(skin->textures[0].wrapS, static_cast<uint32_t>(GL_REPEAT));
    // "CLAMP" in the file becomes clamping to the edge. The two directions differ in the test
    // data, so swapped wrap modes would be noticed.
    EXPECT_EQ(skin->textures[0].wrapT, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));

    ge::NodeDataSet nodes;
    ASSERT_TRUE(bundle->readNodes(&nodes));
    // The file has two top-level nodes, and the skeleton flag splits them into two lists. The
    // sizes are asserted before indexing because a missing entry would otherwise be read out of
    // bounds.
    ASSERT_EQ(nodes.nodes.size(), 1u);
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    const ge::NodeData& model = *nodes.nodes[0];
    EXPECT_EQ(model.id, "model");
    // Elements 12 to 14 of the matrix hold the translation, here the 1, 2, 3 written by mat().
    EXPECT_EQ(model.transform.m[12], 1);
    EXPECT_EQ(model.transform.m[14], 3);
    ASSERT_EQ(model.parts.size(), 1u);
    EXPECT_EQ(model.parts[0]->meshPartId, "part0");
    EXPECT_EQ(model.parts[0]->bones, std::vector<std::string>{"hip"});
    ASSERT_EQ(model.children.size(), 1u);
    EXPECT_EQ(model.children[0]->id, "child");
    EXPECT_EQ(nodes.skeleton[0]->id, "hip");

    ge::Animation3DSourceData animation;
    ASSERT_TRUE(bundle->readAnimation("walk", &animation));
    EXPECT_EQ(animation.totalTime, 2.0f);
    // Keys are stored per channel and per bone, so the two keys of "hip" end up in different maps
    // with one entry each.
    ASSERT_EQ(animation.translationKeys["hip"].size(), 1u);
    EXPECT_EQ(animation.translationKeys["hip"][0].value, Vec3(1, 2, 3));
    ASSERT_EQ(animation.rotationKeys["hip"].size(), 1u);
    EXPECT_EQ(animation.rotationKeys["hip"][0].time, 1.0f);
    // count() is used here because the [] operator would itself create an empty entry for "hip".
    EXPECT_EQ(animation.scaleKeys.count("hip"), 0u) << "no key carried a scale";
    EXPECT_FALSE(bundle->readAnimation("run", &animation)) << "no reference for that id";
}

TEST_F(Bundle3DTest, oldBinaryAnimationsAreCountedAndFlaggedByVersion) {
    // Builds the older layout, in which one section holds all animations behind a count. With
    // flags (minor version 4) a key carries a flag byte and only the flagged channels; without
    // them (minor version 3) it carries rotation, scale and translation in that order.
    auto animationFile = [](uint8_t minor, bool flags) {
        C3bBytes a;
        a.u32(2);
        // "walk" is second on purpose: to reach it the reader must step over "idle" exactly, which
        // works only if it sizes the keys by the rule of that version.
        for (const char* id : {"idle", "walk"}) {
            a.str(id).f32(1).u32(1).str("hip").u32(1).f32(0.5f);
            if (flags) a.u8(4);
            if (!flags) a.floats({0, 0, 0, 1, 2, 2, 2});
            a.floats({7, 8, 9});
        }
        return c3bFile(0, minor, {{"anim", getest::kC3bAnimation, a}});
    };
    ge::Animation3DSourceData animation;
    ASSERT_TRUE(bundle->loadFile(write("v4.c3b", animationFile(4, true))));
    ASSERT_TRUE(bundle->readAnimation("walk", &animation));
    EXPECT_EQ(animation.translationKeys["hip"][0].value, Vec3(7, 8, 9));
    EXPECT_TRUE(animation.rotationKeys.empty() && animation.scaleKeys.empty()) << "flags 4: translation only";

    ASSERT_TRUE(bundle->loadFile(write("v3.c3b", animationFile(3, false))));
    ASSERT_TRUE(bundle->readAnimation("walk", &animation));
    EXPECT_EQ(animation.rotationKeys["hip"].size(), 1u);
    EXPECT_EQ(animation.scaleKeys["hip"][0].value, Vec3(2, 2, 2));
    EXPECT_EQ(animation.translationKeys["hip"][0].value, Vec3(7, 8, 9));
    ASSERT_TRUE(bundle->readAnimation("", &animation));
    EXPECT_EQ(animation.translationKeys.size(), 1u) << "the empty id takes the first";
    // A failed search resets the output, so the caller is not left with the keys and length of the
    // animation read just before.
    EXPECT_FALSE(bundle->readAnimation("run", &animation));
    EXPECT_TRUE(animation.translationKeys.empty() && animation.rotationKeys.empty());
    EXPECT_EQ(animation.totalTime, 0);
}

TEST_F(Bundle3DTest, oneMeshAndPathLayoutsOfTheFirstVersions) {
    C3bBytes mesh;
    // Two attributes as pairs of usage and size, (0, 3) and (3, 3), then six floats, which make a
    // single vertex with position (0, 1, 2) and normal (0, 0, 1), then one index.
    mesh.u32(2).u32(0).u32(3).u32(3).u32(3).u32(6).floats({0, 1, 2, 0, 0, 1}).u32(1).u16(0);
    C3bBytes paths;
    // The count says three, but the third path is empty and yields no material, so only the first
    // two come out.
    paths.u32(3).str("a.png").str("b.png").str("").str("never.png");
    ASSERT_TRUE(bundle->loadFile(write("old.c3b", c3bFile(0, 2, {{"m", getest::kC3bMeshes, mesh},
                                                                  {"t", getest::kC3bMaterials, paths}}))));
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->readMeshes(&meshes));
    const ge::MeshSourceData& m = *meshes.meshes.at(0);
    EXPECT_EQ(m.attributes[0].semantic, 0);
    EXPECT_EQ(m.attributes[1].semantic, 6) << "usage 3 is the normal";
    // This layout has no part names, yet the part itself and its box exist. Here partIds and
    // partBoxes differ in length, so code must not index one by the size of the other.
    EXPECT_TRUE(m.partIds.empty());
    EXPECT_EQ(m.partBoxes[0]._max, Vec3(0, 1, 2));

    ge::MaterialDataList materials;
    ASSERT_TRUE(bundle->readMaterials(&materials));
    ASSERT_EQ(materials.materials.size(), 2u) << "an empty path ends the list";
    for (const ge::MaterialData& material : materials.materials) {
        // A bare path says nothing about wrapping or usage, so the reader fills in clamping to the
        // edge and usage 2, the value "DIFFUSE" gets in later layouts.
        EXPECT_EQ(material.textures.at(0).wrapS, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
        EXPECT_EQ(material.textures.at(0).wrapT, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
        EXPECT_EQ(material.textures.at(0).usage, 2);
    }
    EXPECT_EQ(materials.materials[1].textures[0].fileName, dir.path() + "b.png");
}

TEST_F(Bundle3DTest, aMeshWithoutAPartCountHasOnePart) {
    // The last argument leaves out the part count, so the section ends right after the vertices.
    // Reaching the end at that point is accepted and not treated as a cut file.
    ASSERT_TRUE(bundle->loadFile(write("noparts.c3b", c3bFile(0, 5, {{"m", getest::kC3bMeshes,
                                                                    c3bMeshList({0, 0, 0}, {}, false)}}))));
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->readMeshes(&meshes));
    EXPECT_EQ(meshes.meshes.at(0)->partIndices.size(), 1u);
}

TEST_F(Bundle3DTest, aNodePartWithoutIdsIsLoggedAndLeftEmpty) {
    C3bBytes nodes;
    // The mesh part id is empty while the material id is given, so one missing id is enough to
    // reject the part. The rest of the record is complete, which lets the reader find the start of
    // "fine".
    nodes.u32(2).str("broken").u8(0).mat().u32(1).str("").str("mat").u32(0).u32(0).u32(0);
    nodes.str("fine").u8(0).mat().u32(0).u32(0);
    ASSERT_TRUE(bundle->loadFile(write("n.c3b", c3bFile(0, 5, {{"n", getest::kC3bNodes, nodes}}))));
    ge::NodeDataSet set;
    // The read has to happen inside the capture, since the message is written while the node is
    // being read. The call still reports success, so the log and the empty entry are the only
    // signs of the problem.
    const std::string out = getest::captureStderr([&] { EXPECT_TRUE(bundle->readNodes(&set)); });
    EXPECT_NE(out.find("Node broken part is missing meshPartId or materialId"), std::string::npos) << out;
    ASSERT_EQ(set.nodes.size(), 2u) << "reading goes on with the next node";
    // Null entries are a legal result of readNodes(), and code walking the list has to check for
    // them.
    EXPECT_EQ(set.nodes[0], nullptr) << "the broken node is an empty entry";
}

TEST_F(Bundle3DTest, binarySkinsBuildTheSkeletonOfOldFiles) {
    C3bBytes skin;
    // The first list gives each skin bone its inverse bind pose, marked by x = 1 and x = 2. The
    // second line gives the root and then links of bone, parent and local matrix, marked along y,
    // so that a mix-up of the two kinds of matrix shows.
    skin.str("skin").mat().u32(2).str("hip").mat(1).str("knee").mat(2);
    skin.str("root").mat(0, 9).u32(2).str("hip").str("root").mat(0, 1).str("knee").str("hip").mat(0, 2);
    ASSERT_TRUE(bundle->loadFile(write("skin.c3b", c3bFile(0, 1, {{"s", getest::kC3bSkin, skin}}))));
    ge::SkinSourceData data;
    ASSERT_TRUE(bundle->readSkin("", &data));
    // Bones get one common numbering: skin bones first, then bones known only from the hierarchy.
    // Here hip is 0, knee is 1 and root is 2, which is the index rootBoneIndex and boneChildren
    // use.
    EXPECT_EQ(data.extraBoneNames, std::vector<std::string>{"root"});
    EXPECT_EQ(data.rootBoneIndex, 2);
    EXPECT_EQ(data.boneChildren[2], std::vector<int>{0});
    EXPECT_EQ(data.boneChildren[0], std::vector<int>{1});
    // Index 1 is the knee, and y = 2 comes from its link. This is the local transform, not the
    // inverse bind pose, which has x = 2.
    EXPECT_EQ(data.skinBoneTransforms[1].m[13], 2);

    ge::NodeDataSet nodes;
    // The file has no node section at all: for these versions readNodes() makes the skeleton out
    // of the skin, and adds one model node to carry the part.
    ASSERT_TRUE(bundle->readNodes(&nodes));
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    const ge::NodeData& root = *nodes.skeleton[0];
    EXPECT_EQ(root.id, "root");
    EXPECT_EQ(root.transform.m[13], 9);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0]->id, "hip");
    ASSERT_EQ(root.children[0]->children.size(), 1u);
    EXPECT_EQ(root.children[0]->children[0]->id, "knee");
    ASSERT_EQ(nodes.nodes.size(), 1u);
    // The bones of the made-up part keep the order of the skin's list and its poses stay parallel
    // to them, so bone i and pose i belong together.
    EXPECT_EQ(nodes.nodes[0]->parts.at(0)->bones, (std::vector<std::string>{"hip", "knee"}));
    EXPECT_EQ(nodes.nodes[0]->parts[0]->inverseBindPoses[1].m[12], 2);
}

TEST_F(Bundle3DTest, rejectsMalformedBinaryFilesWithoutReadingPastThem) {
    const std::string good = fullFile(5);
    // Every cut of the file either fails to load or fails (or reads less) in its sections.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Each length gets its own file name. Under one shared name, a cut that loaded
        // successfully would be remembered by its path and the following cuts would not be read.
        const std::string path = write("cut" + std::to_string(cut) + ".c3b", good.substr(0, cut));
        if (!bundle->loadFile(path)) continue;
        ge::MeshSourceDataList meshes;
        ge::MaterialDataList materials;
        ge::NodeDataSet nodes;
        ge::Animation3DSourceData animation;
        // Success of the calls alone is not enough to call a cut file complete, because a reader
        // may return true with fewer entries. The node and skeleton counts are therefore part of
        // the condition.
        const bool all = bundle->readMeshes(&meshes) && bundle->readMaterials(&materials) &&
                         bundle->readNodes(&nodes) && bundle->readAnimation("walk", &animation) &&
                         nodes.nodes.size() == 1 && nodes.nodes[0] && nodes.skeleton.size() == 1;
        EXPECT_FALSE(all) << "cut at " << cut;
    }

    ge::MeshSourceDataList meshes;
    // The first case has two vertices, so index 2 is one too many. In the second, a vertex takes 5
    // floats and only 8 are given: index 1 begins inside the data, but the vertex ends beyond it,
    // so comparing start positions would not be enough. The remaining cases announce more entries
    // than the section holds, and a count must be checked against the bytes left before it is
    // used.
    const struct {
        const char* name;
        C3bBytes body;
    } bad[] = {
        {"index at the vertex count", c3bMeshList({0, 0, 0, 1, 1, 1}, {{"p", {0, 2}}})},
        {"index at a vertex cut short",
         getest::c3bMeshes({{{{3, "VERTEX_ATTRIB_POSITION"}, {2, "VERTEX_ATTRIB_TEX_COORD"}},
                             {0, 0, 0, 0, 0, 1, 1, 1},
                             {{"p", {0, 1}}}}})},
        {"mesh count past the data", C3bBytes().u32(0xFFFFFFF0u)},
        {"vertex count past the data", C3bBytes().u32(1).u32(1).u32(3).str("GL_FLOAT").str("X").u32(1000).f32(0)},
        {"index count past the data", c3bMeshList({0, 0, 0}, {}, false).u32(1).str("p").u32(500).u16(0)},
    };
    for (const auto& c : bad) {
        // Loading succeeds for all of these: it does not look inside the sections, so the damage
        // is found only when the mesh section is read.
        ASSERT_TRUE(bundle->loadFile(write(std::string(c.name) + ".c3b", c3bFile(0, 5, {{"m", getest::kC3bMeshes, c.body}}))))
            << c.name;
        EXPECT_FALSE(bundle->readMeshes(&meshes)) << c.name;
    }
    C3bBytes table;
    // The table is written by hand to point its one section at offset 5000, far past the end. This
    // is caught while loading, unlike damage inside a section.
    table.raw("C3B", 4).u8(0).u8(5).u32(1).str("m").u32(getest::kC3bMeshes).u32(5000);
    EXPECT_FALSE(bundle->loadFile(write("offset.c3b", table.text()))) << "a section offset past the end";
    C3bBytes noRoot;
    // The data ends after the bone list, so the skin has bones but no root and no links.
    noRoot.str("skin").mat().u32(1).str("hip").mat();
    ASSERT_TRUE(bundle->loadFile(write("noroot.c3b", c3bFile(0, 2, {{"s", getest::kC3bSkin, noRoot}}))));
    ge::SkinSourceData skin;
    EXPECT_FALSE(bundle->readSkin("", &skin));
    ge::NodeDataSet nodes;
    // readSkin() reports the broken skin, while readNodes() on the same file still succeeds and
    // only leaves the skeleton empty.
    EXPECT_TRUE(bundle->readNodes(&nodes));
    EXPECT_TRUE(nodes.skeleton.empty()) << "no root, no skeleton";
}

TEST_F(Bundle3DTest, skinBonesAndExtraBonesAreNumberedOncePerName) {
    // Both layouts: skin bones hip (twice), knee; root "root" outside the skin; "tip" under knee.
    C3bBytes binary;
    // The two "hip" entries have different poses, x = 1 and x = 5, so the test can tell which one
    // was kept.
    binary.str("skin").mat().u32(3).str("hip").mat(1).str("hip").mat(5).str("knee").mat(2);
    binary.str("root").mat(0, 9).u32(3).str("hip").str("root").mat().str("knee").str("root").mat();
    binary.str("tip").str("knee").mat(0, 7);
    // The same skeleton as JSON: nesting takes the place of the bone and parent pairs. The
    // hierarchy's matrices stand under the key "tansform", which is the spelling the reader looks
    // up.
    const std::string json = R"({"version": "0.3", "skin": [
        {"bones": [{"node": "hip", "bindshape": [1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1]},
                   {"node": "hip", "bindshape": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1]},
                   {"node": "knee", "bindshape": [1,0,0,0, 0,1,0,0, 0,0,1,0, 2,0,0,1]}]},
        {"id": "root", "children": [{"id": "hip"}, {"id": "knee", "children": [
            {"id": "tip", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,7,0,1]}]}]}]})";
    // Both files go through the same expectations, so the two layouts must give identical
    // numbering. The path in each message tells which one failed.
    for (const std::string& path : {write("twice.c3b", c3bFile(0, 2, {{"s", getest::kC3bSkin, binary}})),
                                    write("twice.c3t", json)}) {
        ASSERT_TRUE(bundle->loadFile(path)) << path;
        ge::SkinSourceData skin;
        ASSERT_TRUE(bundle->readSkin("", &skin)) << path;
        // The repeated name takes no number of its own. If it did, knee would be 2 and every link
        // and index after it would shift by one.
        EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"hip", "knee"})) << path;
        ASSERT_EQ(skin.inverseBindPoses.size(), 2u) << path;
        EXPECT_EQ(skin.inverseBindPoses[0].m[12], 1) << "the first pose of a name given twice: " << path;
        EXPECT_EQ(skin.inverseBindPoses[1].m[12], 2) << path;
        EXPECT_EQ(skin.extraBoneNames, (std::vector<std::string>{"root", "tip"})) << path;
        // The final numbers are hip 0, knee 1, root 2 and tip 3. The root therefore lists {0, 1}
        // as children, and knee lists {3}.
        EXPECT_EQ(skin.rootBoneIndex, 2) << path;
        EXPECT_EQ(skin.boneChildren[2], (std::vector<int>{0, 1})) << path;
        EXPECT_EQ(skin.boneChildren[1], std::vector<int>{3}) << path;
        EXPECT_EQ(skin.extraBoneTransforms.back().m[13], 7) << path;
    }
}

// Every bone id of a built skeleton, depth first; a bone met twice would show twice.
void collectIds(const ge::NodeData& node, std::vector<std::string>* ids) {
    ids->push_back(node.id);
    // The recursion ends only if the structure is a tree; a loop in the built skeleton would never
    // return. It also expects every child to be present.
    for (const auto& child : node.children) collectIds(*child, ids);
}

TEST_F(Bundle3DTest, skinLinksThatAreNoTreeStillBuildATreeOfEveryBoneOnce) {
    // (bone, parent) links after the root "r"; the last case lists a bone under two parents
    // whose walk reaches it from the root in two ways.
    const struct {
        // In the first case b can be reached from r directly and through a, and c hangs below b. A
        // plain walk over the links would build b and c twice. The other cases loop back to the
        // root, to the bone itself and to an ancestor, where such a walk would not end.
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;
        std::vector<std::string> ids;
    } cases[] = {
        {"a bone under two parents", {{"a", "r"}, {"b", "r"}, {"b", "a"}, {"c", "b"}}, {"r", "a", "b", "c"}},
        {"the root under its child", {{"a", "r"}, {"r", "a"}}, {"r", "a"}},
        {"a bone under itself", {{"a", "r"}, {"a", "a"}}, {"r", "a"}},
        {"a bone under its grandchild", {{"a", "r"}, {"b", "a"}, {"a", "b"}}, {"r", "a", "b"}},
    };
    for (const auto& c : cases) {
        C3bBytes skin;
        // The skin's own bone list is empty, so every bone here is known only from the hierarchy:
        // the root "r" and the bones of the links.
        skin.str("skin").mat().u32(0).str("r").mat().u32(static_cast<uint32_t>(c.links.size()));
        for (const auto& [bone, parent] : c.links) skin.str(bone).str(parent).mat();
        ASSERT_TRUE(bundle->loadFile(write(std::string(c.what) + ".c3b", c3bFile(0, 2, {{"s", getest::kC3bSkin, skin}})))) << c.what;
        ge::NodeDataSet nodes;
        ASSERT_TRUE(bundle->readNodes(&nodes)) << c.what;
        ASSERT_EQ(nodes.skeleton.size(), 1u) << c.what;
        std::vector<std::string> ids;
        collectIds(*nodes.skeleton[0], &ids);
        // Sorting makes the comparison independent of the order of siblings but keeps duplicates,
        // so a bone built twice still fails. Since position is lost, the root is checked
        // separately below.
        std::sort(ids.begin(), ids.end());
        std::vector<std::string> expected = c.ids;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << c.what;
        EXPECT_EQ(nodes.skeleton[0]->id, "r") << c.what;
    }
}

TEST_F(Bundle3DTest, aSkinChainDeeperThanTheNodeLimitBuildsNoSkeleton) {
    // Bone k hangs under bone k - 1: a chain of links + 1 bones.
    for (const uint32_t links : {1000u, 1001u}) {
        C3bBytes skin;
        // Without skin bones, the depth of the chain depends on the links alone: the root b0 and
        // one more level for each link.
        skin.str("skin").mat().u32(0).str("b0").mat().u32(links);
        for (uint32_t k = 1; k <= links; ++k) skin.str("b" + std::to_string(k)).str("b" + std::to_string(k - 1)).mat();
        ASSERT_TRUE(bundle->loadFile(write("chain" + std::to_string(links) + ".c3b", c3bFile(0, 2, {{"s", getest::kC3bSkin, skin}}))));
        ge::NodeDataSet nodes;
        ASSERT_TRUE(bundle->readNodes(&nodes));
        // 1000 links are accepted and 1001 are not. Past the limit the whole skeleton is dropped
        // instead of being cut off at the deepest allowed bone, and readNodes() still returns
        // true.
        EXPECT_EQ(nodes.skeleton.size(), links <= 1000 ? 1u : 0u) << links;
        EXPECT_EQ(nodes.nodes.size(), 1u) << "the model node stays";
    }
}

// [SECTION] JSON

TEST_F(Bundle3DTest, aJsonVersionArrayReadsTheOldestLayout) {
    // The numbers contradict the arrays on purpose: 7 vertex values for a vertexsize of 6, and 3
    // indices for an indexnum of 2. The id "a" occurs twice with different lengths, and the two
    // bones of the hierarchy use different keys for their matrix.
    const char* text = R"({"version": [1, 2],
        "mesh": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"}],
                  "body": [{"vertexsize": 6, "vertices": [0, 0, 0, 2, 4, 6, 99], "indexnum": 2, "indices": [0, 1, 0]}]}],
        "material": [{"base": [{"filename": "skin.png"}]}],
        "skin": [{"bones": [{"node": "hip", "bindshape": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1]}]},
                 {"id": "root", "tansform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,3,0,1],
                  "children": [{"id": "hip", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 7,7,7,1]}]}],
        "animation": [{"id": "a", "length": 1, "bones": []}, {"id": "b", "length": 3, "bones": []},
                      {"id": "a", "length": 2, "bones": [{"boneId": "hip", "keyframes": [
                          {"keytime": 0.5, "scale": [2, 2, 2]}]}]}]})";
    ASSERT_TRUE(bundle->loadFile(write("old.c3t", text)));
    // The two array elements are joined with a dot, so the rest of the reader sees the same kind
    // of version text as from a string.
    EXPECT_EQ(bundle->getVersion(), "1.2");
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->readMeshes(&meshes));
    // The declared size decides, and the seventh value, 99, is dropped. The declared index count
    // does the same below: only 0 and 1 of the three indices are kept.
    EXPECT_EQ(meshes.meshes.at(0)->vertices.size(), 6u) << "exactly vertexsize floats";
    EXPECT_EQ(meshes.meshes[0]->partIndices.at(0), (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(meshes.meshes[0]->partBoxes[0]._max, Vec3(2, 4, 6));

    ge::MaterialDataList materials;
    ASSERT_TRUE(bundle->readMaterials(&materials));
    EXPECT_EQ(materials.materials.at(0).textures.at(0).fileName, dir.path() + "skin.png");
    EXPECT_EQ(materials.materials[0].textures[0].wrapS, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));

    ge::NodeDataSet nodes;
    ASSERT_TRUE(bundle->readNodes(&nodes));
    // The document has no "nodes" member; as with old binary files, the skeleton is made from the
    // skin.
    ASSERT_EQ(nodes.skeleton.size(), 1u);
    EXPECT_EQ(nodes.skeleton[0]->id, "root");
    EXPECT_EQ(nodes.skeleton[0]->transform.m[13], 3);
    ASSERT_EQ(nodes.skeleton[0]->children.size(), 1u);
    EXPECT_TRUE(nodes.skeleton[0]->children[0]->transform.isIdentity()) << "\"transform\" is not the hierarchy's key";
    // The bone's "bindshape" becomes the inverse bind pose, seen here by its x translation of 5.
    EXPECT_EQ(nodes.nodes.at(0)->parts.at(0)->inverseBindPoses.at(0).m[12], 5);

    ge::Animation3DSourceData animation;
    ASSERT_TRUE(bundle->readAnimation("a", &animation));
    EXPECT_EQ(animation.totalTime, 2) << "the later of two animations with one id";
    EXPECT_EQ(animation.scaleKeys["hip"].at(0).value, Vec3(2, 2, 2));
    // The empty id takes the first animation in the document, the "a" of length 1, although a
    // search for "a" returns the later one of length 2.
    ASSERT_TRUE(bundle->readAnimation("", &animation));
    EXPECT_EQ(animation.totalTime, 1);
    EXPECT_FALSE(bundle->readAnimation("z", &animation));
}

TEST_F(Bundle3DTest, laterJsonLayoutsReadMeshesMaterialsAndNodes) {
    const char* text = R"({"version": "0.5",
        "meshes": [{"attributes": [{"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},
                                   {"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}],
                    "vertices": [0, 0, 0, 0, 0,  1, 1, 1, 1, 1], "parts": [{"id": "p", "indices": [0, 1]}]}],
        "materials": [{"id": "m", "textures": [{"filename": "t.png", "type": "NORMAL", "wrapModeU": "CLAMP",
                                                "wrapModeV": "REPEAT"}]}],
        "nodes": [{"id": "n", "parts": [{"meshpartid": "p", "materialid": "m",
                                         "bones": [{"node": "b", "transform": [1, 2]}]}],
                   "children": [{"id": "c"}]},
                  {"id": "s", "skeleton": true},
                  {"id": "bad", "parts": [{"meshpartid": "", "materialid": "m"}]}]})";
    ASSERT_TRUE(bundle->loadFile(write("new.c3t", text)));
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->readMeshes(&meshes));
    EXPECT_EQ(meshes.meshes.at(0)->attributes.at(1).semantic, 2);
    // A vertex is 3 + 2 = 5 floats, so index 1 starts at the sixth float and gives (1, 1, 1). With
    // a stride of 3 it would read (0, 0, 1), and the box would be flat.
    EXPECT_EQ(meshes.meshes[0]->partBoxes.at(0)._max, Vec3(1, 1, 1)) << "stride of 5 floats";
    ge::MaterialDataList materials;
    ASSERT_TRUE(bundle->readMaterials(&materials));
    const ge::MaterialTexture& texture = materials.findMaterial("m")->textures.at(0);
    // "NORMAL" as a texture type maps to 7, a different set of numbers from the vertex semantics,
    // where the normal is 6.
    EXPECT_EQ(texture.usage, 7);
    EXPECT_EQ(texture.wrapS, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(texture.wrapT, static_cast<uint32_t>(GL_REPEAT));
    ge::NodeDataSet nodes;
    ASSERT_TRUE(bundle->readNodes(&nodes));
    // Of the three top-level nodes, "s" moves to the skeleton list. "n" and the rejected "bad"
    // remain, the latter as a null entry, just as with binary files.
    ASSERT_EQ(nodes.nodes.size(), 2u);
    EXPECT_EQ(nodes.nodes[0]->parts.at(0)->inverseBindPoses.at(0).m[1], 2) << "a short matrix keeps the identity's rest";
    // Element 5 lies on the diagonal. It is still 1 because the two given values replace only
    // elements 0 and 1 of an identity matrix.
    EXPECT_EQ(nodes.nodes[0]->parts[0]->inverseBindPoses[0].m[5], 1);
    EXPECT_EQ(nodes.nodes[0]->children.at(0)->id, "c");
    EXPECT_EQ(nodes.nodes[1], nullptr) << "a part without a mesh part id";
    EXPECT_EQ(nodes.skeleton.at(0)->id, "s");
}

TEST_F(Bundle3DTest, oddAndBadJsonDocuments) {
    ge::MeshSourceDataList meshes;
    ASSERT_TRUE(bundle->loadFile(write("nomesh.c3t", R"({"version": "0.3"})")));
    // A document without meshes is valid and gives an empty list, but missing materials make
    // readMaterials() fail. Callers cannot treat the two results alike.
    EXPECT_TRUE(bundle->readMeshes(&meshes));
    EXPECT_TRUE(meshes.meshes.empty());
    ge::MaterialDataList materials;
    EXPECT_FALSE(bundle->readMaterials(&materials)) << "the top-level member is missing";

    // Three floats make one vertex, so 0 is the only legal index. The attribute gives just its
    // size, which is all the index check needs.
    const char* badIndex = R"({"version": "0.3", "meshes": [{"attributes": [{"size": 3}], "vertices": [0, 0, 0],
                               "parts": [{"id": "p", "indices": [1]}]}]})";
    ASSERT_TRUE(bundle->loadFile(write("badindex.c3t", badIndex)));
    EXPECT_FALSE(bundle->readMeshes(&meshes)) << "an index at the vertex count";
    // Too few values are an error, while surplus ones are merely ignored, as the test of the
    // oldest layout shows with its seventh value.
    const char* overPromise = R"({"version": "0.2", "mesh": [{"attributes": [{"size": 3}],
                                  "body": [{"vertexsize": 30, "vertices": [0, 0, 0], "indexnum": 0}]}]})";
    ASSERT_TRUE(bundle->loadFile(write("over.c3t", overPromise)));
    EXPECT_FALSE(bundle->readMeshes(&meshes)) << "more vertex floats promised than given";
    // The skin array needs two elements, the bones and the hierarchy; this one stops after the
    // bones.
    const char* oneElementSkin = R"({"version": "0.2", "skin": [{"bones": [{"node": "hip"}]}]})";
    ASSERT_TRUE(bundle->loadFile(write("skin1.c3t", oneElementSkin)));
    ge::SkinSourceData skin;
    EXPECT_FALSE(bundle->readSkin("", &skin)) << "a skin without its hierarchy";

    // In turn: text that does not parse, an object without a version, a version that is a plain
    // number, and a top level that is no object. The same file name can be reused because a failed
    // load is not remembered, so each text is really read.
    for (const char* text : {"{", R"({"mesh": []})", R"({"version": 3})", "[]"})
        EXPECT_FALSE(bundle->loadFile(write("bad.c3t", text))) << text;
    EXPECT_EQ(bundle->getLoadedPath(), "");
}

TEST_F(Bundle3DTest, deeplyNestedJsonLoadsWithoutExhaustingTheStack) {
    // A million levels rule out one function call per level: even 16 bytes of stack for each would
    // take 16 MB. This holds for releasing the document as well as for parsing it.
    const size_t depth = 1000000;
    const std::string text = R"({"version": "0.3", "nodes": [{"id": "n"}], "extra": )" + std::string(depth, '[') +
                             std::string(depth, ']') + "}";
    ASSERT_TRUE(bundle->loadFile(write("deep.c3t", text)));
    ge::NodeDataSet nodes;
    ASSERT_TRUE(bundle->readNodes(&nodes));
    ASSERT_EQ(nodes.nodes.size(), 1u);
    EXPECT_EQ(nodes.nodes[0]->id, "n");
    // The brackets are never closed, so the parser reaches the end of the text at full depth and
    // has to fail in an orderly way from there.
    EXPECT_FALSE(bundle->loadFile(write("open.c3t", R"({"version": "0.3", "extra": )" + std::string(depth, '['))));
}

// [SECTION] .obj

TEST_F(Bundle3DTest, convertsObjShapesIntoPartsMaterialsAndNodes) {
    // "red" has a diffuse texture and "plain" has none, which covers both ways a texture name is
    // made.
    write("m.mtl", "newmtl red\nmap_Kd red.png\nnewmtl plain\nKd 1 1 1\n");
    const std::string obj = write("two.obj",
                                  "mtllib m.mtl\n"
                                  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 -4\n"
                                  "vn 0 0 1\nvt 0 0\nvt 1 1\n"
                                  "o first\nusemtl red\nf 1/1/1 2/2/1 3/1/1\n"
                                  "o second\nusemtl plain\nf 1/1/1 3/1/1 4/2/1\n");
    ge::MeshSourceDataList meshes;
    ge::MaterialDataList materials;
    ge::NodeDataSet nodes;
    ASSERT_TRUE(ge::Bundle3D::convertObjFile(&meshes, &materials, &nodes, obj, nullptr));
    ASSERT_EQ(meshes.meshes.size(), 1u);
    const ge::MeshSourceData& mesh = *meshes.meshes[0];
    ASSERT_EQ(mesh.attributes.size(), 3u);
    // Attributes come in the order position, normal, texture coordinate, which makes 3 + 3 + 2 = 8
    // floats per vertex.
    EXPECT_EQ(mesh.attributes[1].semantic, 6);
    EXPECT_EQ(mesh.attributes[2].semantic, 2);
    EXPECT_EQ(mesh.partIds, (std::vector<std::string>{"0", "1"}));
    // Vertex 1 is used with two texture coordinates in the first shape's face and once more
    // in the second: shared triples become one vertex.
    EXPECT_EQ(mesh.partIndices[0], (std::vector<uint16_t>{0, 1, 2}));
    // Corners 1/1/1 and 3/1/1 were already stored for the first shape as 0 and 2 and are used
    // again; 4/2/1 is new and becomes 3. Vertices are thus shared across shapes, with 4 stored for
    // 6 face corners.
    EXPECT_EQ(mesh.partIndices[1], (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(mesh.vertices.size(), 4u * 8u);
    // Each part's box covers only the vertices that part uses: z = -4 comes from the fourth
    // position, which only the second shape touches.
    EXPECT_EQ(mesh.partBoxes[1]._min, Vec3(0, 0, -4));
    ASSERT_EQ(materials.materials.size(), 2u);
    // Ids are positions written as text, not the names from the library. Mesh parts follow the
    // same scheme, and the nodes refer to both by these numbers; only the node itself keeps the
    // shape's name.
    EXPECT_EQ(materials.materials[0].id, "0");
    EXPECT_EQ(materials.materials[0].textures.at(0).fileName, dir.path() + "red.png");
    EXPECT_EQ(materials.materials[1].textures.at(0).fileName, dir.path()) << "no diffuse texture: the directory";
    EXPECT_EQ(materials.materials[1].textures[0].wrapT, static_cast<uint32_t>(GL_CLAMP_TO_EDGE));
    ASSERT_EQ(nodes.nodes.size(), 2u);
    EXPECT_EQ(nodes.nodes[1]->id, "second");
    EXPECT_EQ(nodes.nodes[1]->parts.at(0)->meshPartId, "1");
    EXPECT_EQ(nodes.nodes[1]->parts[0]->materialId, "1");

    // The three lists still hold the previous result when this call starts, so the check below
    // shows that a failed conversion empties them.
    EXPECT_FALSE(ge::Bundle3D::convertObjFile(&meshes, &materials, &nodes, dir / "missing.obj", nullptr));
    EXPECT_TRUE(meshes.meshes.empty() && materials.materials.empty() && nodes.nodes.empty());
}

TEST_F(Bundle3DTest, anObjReadsItsMaterialLibraryOnlyFromItsOwnFolder) {
    const std::string outside = write("outside.mtl", "newmtl red\nmap_Kd red.png\n");
    // The model gets a folder of its own below the test's folder, so outside.mtl is a real,
    // readable file exactly one level above it. A refusal can then not be mistaken for a missing
    // file.
    std::filesystem::create_directory(dir / "models");
    ASSERT_TRUE(ge_test::writeFile(dir / "models/inside.mtl", "newmtl red\nmap_Kd red.png\n"));
    // A device read as a library would never end; /dev/null stands in for one.
    std::filesystem::create_symlink("/dev/null", dir / "models/device.mtl");
    // What counts is where the name leads, not how it starts: a leading "./" does not hide the
    // step upwards, and an absolute path is refused too. The link lies in the right folder but
    // leads to something that is no regular file.
    const struct {
        std::string library;
        bool read;
    } cases[] = {
        {"inside.mtl", true},
        {"../outside.mtl", false},
        {"./../outside.mtl", false},
        {outside, false},
        {"device.mtl", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string obj = dir / ("models/m" + std::to_string(n++) + ".obj");
        ASSERT_TRUE(ge_test::writeFile(obj, "mtllib " + c.library + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n"));
        ge::MeshSourceDataList meshes;
        ge::MaterialDataList materials;
        ge::NodeDataSet nodes;
        // A refused library does not fail the conversion; the model is still made, without the
        // library's materials. The ASSERT inside the lambda leaves only the lambda, so the checks
        // after it run in any case.
        const std::string out = getest::captureStderr([&] {
            ASSERT_TRUE(ge::Bundle3D::convertObjFile(&meshes, &materials, &nodes, obj, nullptr)) << c.library;
        });
        ASSERT_EQ(materials.materials.size(), 1u) << c.library;
        // The texture name shows whether the library was used: models/red.png if it was read, and
        // just the folder if not.
        EXPECT_EQ(materials.materials[0].textures.at(0).fileName, dir / (c.read ? "models/red.png" : "models/"))
            << c.library;
        // Compares two truth values, so the message has to appear for every refused library and
        // must not appear for the accepted one.
        EXPECT_EQ(out.find("is no file in the model's folder") != std::string::npos, !c.read) << c.library << out;
    }
}

// A model naming its library by many spellings reads it once: its materials are not repeated.
TEST_F(Bundle3DTest, anObjReadsEachMaterialLibraryOnceWhateverItsSpelling) {
    write("m.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    // The reader object remembers which libraries it has read, so all spellings go through this
    // one instance.
    ge::ObjMaterialReader reader(dir.path());
    std::vector<tinyobj::material_t> materials;
    std::map<std::string, int> names;
    std::string warnings, error;
    // A repeated library counts as success, not as an error: the call returns true and adds
    // nothing. Reading it each time would leave 10 materials instead of 2.
    for (const char* spelling : {"m.mtl", "./m.mtl", ".//m.mtl", "././m.mtl", "m.mtl"})
        EXPECT_TRUE(reader(spelling, &materials, &names, &warnings, &error)) << spelling;
    EXPECT_EQ(materials.size(), 2u);
    EXPECT_EQ(names.at("blue"), 1);

    std::string text;
    // Each round puts another "./" in front, so the lengths run 5, 7, and so on up to 199. That
    // makes 98 lines naming one and the same file.
    for (std::string spelling = "m.mtl"; spelling.size() < 200; spelling = "./" + spelling) text += "mtllib " + spelling + "\n";
    text += "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl blue\nf 1 2 3\n";
    ge::MeshSourceDataList meshes;
    ge::MaterialDataList made;
    ge::NodeDataSet nodes;
    ASSERT_TRUE(ge::Bundle3D::convertObjFile(&meshes, &made, &nodes, write("many.obj", text), nullptr));
    // One shape gives one material, although the library defines two and is named 98 times.
    EXPECT_EQ(made.materials.size(), 1u);
}

TEST_F(Bundle3DTest, anObjNeedingMoreThan16BitIndicesFails) {
    std::string text;
    // Indices are 16 bits wide, so 65535 is the highest. With 65537 different vertices the last
    // one needs index 65536, which would wrap around to 0.
    const int vertices = 65537;
    for (int i = 0; i < vertices; ++i) text += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i + 2 <= vertices; i += 3)
        text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    // The loop takes vertices in threes and ends with the face 65533 to 65535. This face brings in
    // the last two, so that every vertex is used; unused ones might not need an index.
    text += "f 65535 65536 65537\n";
    ge::MeshSourceDataList meshes;
    ge::MaterialDataList materials;
    ge::NodeDataSet nodes;
    EXPECT_FALSE(ge::Bundle3D::convertObjFile(&meshes, &materials, &nodes, write("big.obj", text), nullptr));
    // The conversion fails as a whole: no mesh with the vertices that did fit is left behind.
    EXPECT_TRUE(meshes.meshes.empty());
}

} // namespace
