// The model data records: combined bone numbering, resets that keep ids, key order by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/ModelDataRecords.h"

namespace {

// Checks the plain records that model loading fills, without any GL: tests set public fields
// directly, then ask the lookups or call reset(). What reset() does to ids differs by type:
// ModelData keeps its mesh part and material ids and MeshSourceData its part ids, while NodeData
// clears its id. Code that reuses a record has to know which of them survive.
TEST(SkinSourceData, numbersExtraBonesAfterTheSkinBones) {
    ge::SkinSourceData skin;
    for (const char* name : {"hip", "knee", "foot"}) skin.addSkinBoneName(name);
    skin.addExtraBoneName("root");
    skin.addExtraBoneName("tip");
    // This repeat and the one below are ignored, so an index given out for a name earlier does not
    // shift.
    skin.addExtraBoneName("root");
    skin.addSkinBoneName("knee");
    EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"hip", "knee", "foot"}));
    EXPECT_EQ(skin.extraBoneNames, (std::vector<std::string>{"root", "tip"}));

    // An extra bone's index is the number of skin bones plus its position: "tip" is 3 + 1 = 4. The
    // skin index knows skin bones alone, and matching is case-sensitive.
    const struct {
        const char* name;
        int skinIndex, boneIndex;
    } cases[] = {{"hip", 0, 0}, {"foot", 2, 2}, {"root", -1, 3}, {"tip", -1, 4}, {"Hip", -1, -1}, {"", -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(skin.getSkinBoneIndex(c.name), c.skinIndex) << c.name;
        EXPECT_EQ(skin.getBoneIndex(c.name), c.boneIndex) << c.name;
    }

    skin.rootBoneIndex = 3;
    skin.boneChildren[3].push_back(0);
    skin.inverseBindPoses.resize(3);
    skin.reset();
    EXPECT_TRUE(skin.skinBoneNames.empty() && skin.extraBoneNames.empty() && skin.inverseBindPoses.empty());
    EXPECT_TRUE(skin.boneChildren.empty());
    // No root is -1, as 0 would be a valid bone.
    EXPECT_EQ(skin.rootBoneIndex, -1);
}

TEST(ModelData, resetsKeepTheIdsTheirCallersMatchOn) {
    ge::ModelData part;
    part.meshPartId = "body";
    part.materialId = "skin";
    part.bones = {"a", "b"};
    part.inverseBindPoses.resize(2);
    part.reset();
    EXPECT_EQ(part.meshPartId, "body");
    EXPECT_EQ(part.materialId, "skin");
    EXPECT_TRUE(part.bones.empty());
    EXPECT_TRUE(part.inverseBindPoses.empty());

    ge::MeshSourceData mesh;
    mesh.vertices = {1, 2, 3};
    mesh.partIndices = {{0}};
    mesh.partIds = {"body"};
    mesh.partBoxes.resize(1);
    mesh.attributes.resize(1);
    mesh.vertexFloatCount = mesh.partCount = mesh.attributeCount = 1;
    mesh.reset();
    EXPECT_TRUE(mesh.vertices.empty() && mesh.partIndices.empty() && mesh.partBoxes.empty() && mesh.attributes.empty());
    // Each counter was set to 1, so a forgotten one would leave the sum above 0.
    EXPECT_EQ(mesh.vertexFloatCount + mesh.partCount + mesh.attributeCount, 0);
    EXPECT_EQ(mesh.partIds, std::vector<std::string>{"body"});
}

// Counts the parts alive, to see that deleting a root deletes its subtree.
int g_partsAlive = 0;
class CountedPart : public ge::ModelData {
public:
    CountedPart() { ++g_partsAlive; }
    // Compiles as an override only while ModelData's destructor is virtual, which deleting a part
    // through its base pointer needs.
    ~CountedPart() override { --g_partsAlive; }
};

TEST(NodeData, aRootOwnsItsSubtreeAndTheSetSkipsEmptyEntries) {
    ge::NodeDataSet set;
    {
        auto root = std::make_unique<ge::NodeData>();
        root->id = "root";
        root->parts.push_back(std::make_unique<CountedPart>());
        auto child = std::make_unique<ge::NodeData>();
        child->parts.push_back(std::make_unique<CountedPart>());
        child->children.push_back(std::make_unique<ge::NodeData>());
        child->children.back()->parts.push_back(std::make_unique<CountedPart>());
        root->children.push_back(std::move(child));
        set.nodes.push_back(std::move(root));
        set.nodes.push_back(nullptr);
        set.skeleton.push_back(nullptr);
    }
    // One part each in the root, its child and its grandchild, now owned by the set alone.
    EXPECT_EQ(g_partsAlive, 3);
    // Moves the node by 5 in x, so that reset() has a transform to return to identity.
    set.nodes[0]->transform.m[12] = 5;
    set.nodes[0]->reset();
    // The root node itself stays alive in the set; resetting it is enough to delete its parts and
    // the whole subtree.
    EXPECT_EQ(g_partsAlive, 0);
    EXPECT_EQ(set.nodes[0]->id, "");
    EXPECT_TRUE(set.nodes[0]->transform.isIdentity());
    set.reset();
    EXPECT_TRUE(set.nodes.empty());
    EXPECT_TRUE(set.skeleton.empty());
}

TEST(MaterialDataList, findsTheFirstMaterialOfAnId) {
    ge::MaterialDataList list;
    list.materials.resize(3);
    list.materials[0].id = "a";
    list.materials[1].id = "b";
    list.materials[2].id = "a";
    // The pointer leads into the materials vector, so it holds only until that vector is resized
    // or reset.
    EXPECT_EQ(list.findMaterial("a"), &list.materials[0]);
    EXPECT_EQ(list.findMaterial("b"), &list.materials[1]);
    EXPECT_EQ(list.findMaterial("c"), nullptr);
    list.reset();
    EXPECT_EQ(list.findMaterial("a"), nullptr);
}

TEST(Animation3DSourceData, visitsBonesInByteOrderOfTheirNames) {
    ge::Animation3DSourceData animation;
    // The first bytes decide: A is 0x41, Z 0x5A, _ 0x5F, a 0x61, and the accented letter starts
    // with 0xC3 in UTF-8. Compared as signed chars it would come first.
    for (const char* bone : {"arm", "Zed", "\xC3\xA9paule", "Arm", "_x"}) animation.translationKeys[bone].push_back({0.5f, {}});
    std::vector<std::string> order;
    for (const auto& entry : animation.translationKeys) order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"Arm", "Zed", "_x", "arm", "\xC3\xA9paule"}));
    animation.totalTime = 2;
    animation.rotationKeys["arm"].push_back({0, {}});
    animation.reset();
    EXPECT_TRUE(animation.translationKeys.empty() && animation.rotationKeys.empty() && animation.scaleKeys.empty());
    EXPECT_EQ(animation.totalTime, 0);
}

} // namespace
