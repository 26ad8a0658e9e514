// Meshes on Mesa: setters that ignore the value held, the material id and render flags of the
// draw command, visibility callbacks, and the box of a skinned mesh.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <vector>

#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/ModelDataRecords.h"
#include "3d/Skeleton3D.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace {

using ge::Mat4;
using ge::Vec3;

// Runs Mesh with a GL context on a single triangle and reads the results back from the mesh and
// its draw command. The fixture builds the vertex data, its one index part and a program state,
// which the tests combine in different orders. Texture, program state and index data must all be
// present before the command gets its material id and its culling and depth flags. The last test
// gives the mesh a skin and follows the bone that moves its box.
class MeshTest : public gltest::GLTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the shader program and buffers below need its
        // GL context.
        GLTest::SetUp();
        ge::MeshSourceData record;
        ge::MeshAttribute position;
        position.componentCount = 3;
        position.type = GL_FLOAT;
        position.semantic = 0;
        // Three floats of 4 bytes each; it must agree with the component count above.
        position.byteSize = 12;
        record.attributes = {position};
        // The corners are (0, 0, 0), (1, 0, 0) and (0, 2, 0). The box below is entered by hand to
        // match them, and the box test relies on its numbers.
        record.vertices = {0, 0, 0, 1, 0, 0, 0, 2, 0};
        record.partIndices = {{0, 1, 2}};
        record.partBoxes = {ge::AABB(Vec3(0, 0, 0), Vec3(1, 2, 0))};
        vertexData = ge::MeshVertexData::create(record);
        // Held for the length of the test and balanced by the release in TearDown.
        vertexData->retain();
        indexData = vertexData->getMeshIndexDataByIndex(0);
        state = ge::GLProgramState::create(
            ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_3D_POSITION_TEXTURE));
    }
    void TearDown() override {
        // The index data is let go while the vertex data is still held, and both go before the
        // base class tears down GL.
        vertexData->releaseIndexDatas();
        vertexData->release();
        GLTest::TearDown();
    }

    ge::MeshVertexData* vertexData = nullptr;
    // Taken from vertexData and not retained here, so it must not be used after TearDown.
    ge::MeshIndexData* indexData = nullptr;
    ge::GLProgramState* state = nullptr;
};

TEST_F(MeshTest, aTextureAlreadyHeldChangesNothingAndNullKeepsTheLastMaterialId) {
    ge::Mesh* mesh = ge::Mesh::create("body", indexData, nullptr);
    mesh->setProgramState(state);
    ge::Texture2D* red = solidTexture(2, 2, 255, 0, 0);
    ge::Texture2D* blue = solidTexture(2, 2, 0, 0, 255);
    mesh->setTexture(red);
    const uint32_t redId = mesh->getMeshCommand().getMaterialId();
    // Counted after the first set, so it already includes the mesh's own reference.
    const uint32_t held = red->getReferenceCount();
    mesh->setTexture(red);
    EXPECT_EQ(red->getReferenceCount(), held) << "not retained again";
    mesh->setTexture(blue);
    const uint32_t blueId = mesh->getMeshCommand().getMaterialId();
    EXPECT_NE(blueId, redId);
    EXPECT_EQ(red->getReferenceCount(), held - 1);

    const uint32_t blueHeld = blue->getReferenceCount();
    mesh->setTexture(static_cast<ge::Texture2D*>(nullptr));
    EXPECT_EQ(mesh->getTexture(), nullptr);
    EXPECT_EQ(blue->getReferenceCount(), blueHeld - 1) << "the old texture is let go";
    // Setting null drops the texture but does not work out a new id, so the command still carries
    // the one made for blue.
    EXPECT_EQ(mesh->getMeshCommand().getMaterialId(), blueId);
    EXPECT_TRUE(mesh->getMeshCommand().isDepthTestEnabled()) << "the flags a texture brought stay";
}

TEST_F(MeshTest, withoutATextureTheCommandKeepsCullingAndDepthTestOff) {
    ge::Mesh* mesh = ge::Mesh::create("body", indexData, nullptr);
    mesh->setProgramState(state);
    // A change of blend on its own is not enough to fill in the command: with no texture, the id
    // stays 0 and both flags stay off.
    mesh->setBlendFunc(ge::BlendFunc::ADDITIVE);
    EXPECT_FALSE(mesh->getMeshCommand().isCullFaceEnabled());
    EXPECT_FALSE(mesh->getMeshCommand().isDepthTestEnabled());
    EXPECT_EQ(mesh->getMeshCommand().getMaterialId(), 0u);

    // Each of the three missing holds the flags back; with all three they come on.
    ge::Mesh* noState = ge::Mesh::create("a", indexData, nullptr);
    noState->setTexture(solidTexture(2, 2, 1, 2, 3));
    EXPECT_FALSE(noState->getMeshCommand().isDepthTestEnabled());
    ge::Mesh* noIndex = ge::Mesh::create("b", nullptr, nullptr);
    noIndex->setProgramState(state);
    noIndex->setTexture(solidTexture(2, 2, 1, 2, 3));
    EXPECT_FALSE(noIndex->getMeshCommand().isDepthTestEnabled());
    // Without index data the getters answer 0 instead of following the null pointer.
    EXPECT_EQ(noIndex->vertexBufferId(), 0u);
    EXPECT_EQ(noIndex->indexCount(), 0);
    // The index data arrives last here, so this setter must refresh the command itself; no other
    // setter runs before the flags are checked.
    noIndex->setIndexData(indexData);
    EXPECT_TRUE(noIndex->getMeshCommand().isCullFaceEnabled());
    EXPECT_TRUE(noIndex->getMeshCommand().isDepthTestEnabled());
    EXPECT_EQ(noIndex->indexCount(), 3);
    // The GL constant is a signed int literal, and the cast keeps both sides of the comparison
    // unsigned.
    EXPECT_EQ(noIndex->indexFormat(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));
}

TEST_F(MeshTest, aBlendChangeGivesANewMaterialIdAndTheSameBlendDoesNot) {
    ge::Mesh* mesh = ge::Mesh::create("body", indexData, nullptr);
    mesh->setProgramState(state);
    mesh->setTexture(solidTexture(2, 2, 9, 9, 9));
    // This is the blend a new mesh starts with, which makes the next call a set to the value
    // already held.
    EXPECT_EQ(mesh->getBlendFunc(), ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    const uint32_t before = mesh->getMeshCommand().getMaterialId();
    mesh->setBlendFunc(ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(mesh->getMeshCommand().getMaterialId(), before);
    mesh->setBlendFunc(ge::BlendFunc::ADDITIVE);
    EXPECT_NE(mesh->getMeshCommand().getMaterialId(), before);
}

TEST_F(MeshTest, onlyAChangeOfVisibilityCallsTheCallback) {
    ge::Mesh* mesh = ge::Mesh::create("body", indexData, nullptr);
    int calls = 0;
    mesh->setVisibilityCallback([&calls] { ++calls; });
    const struct {
        bool value;
        // A running total, not the calls made by one step. The first row expects 0 because a new
        // mesh is already visible.
        int calls;
    } steps[] = {{true, 0}, {false, 1}, {false, 1}, {true, 2}};
    for (const auto& step : steps) {
        mesh->setVisible(step.value);
        EXPECT_EQ(mesh->isVisible(), step.value);
        EXPECT_EQ(calls, step.calls);
    }
}

TEST_F(MeshTest, aSkinnedMeshTakesItsBoxFromTheTopMostSkinBoneAboveItsFirst) {
    // outside (0, 0, 5) > top (10, 0, 0) > first (0, 100, 0); the skin lists first, then top.
    auto first = std::make_unique<ge::NodeData>();
    first->id = "first";
    Mat4::createTranslation(Vec3(0, 100, 0), &first->transform);
    auto top = std::make_unique<ge::NodeData>();
    top->id = "top";
    Mat4::createTranslation(Vec3(10, 0, 0), &top->transform);
    // The chain is built from the innermost node outwards: each child is moved into its parent
    // before the parent itself is moved, and its own pointer is empty afterwards.
    top->children.push_back(std::move(first));
    auto outside = std::make_unique<ge::NodeData>();
    outside->id = "outside";
    Mat4::createTranslation(Vec3(0, 0, 5), &outside->transform);
    outside->children.push_back(std::move(top));
    std::vector<std::unique_ptr<ge::NodeData>> roots;
    roots.push_back(std::move(outside));
    ge::Skeleton3D* skeleton = ge::Skeleton3D::create(roots);
    // The world matrices must be up to date before the box is read, since the box is moved by a
    // bone's world transform.
    skeleton->updateBoneMatrix();
    Mat4 topInverse;
    Mat4::createTranslation(Vec3(-1, 0, 0), &topInverse);
    // Names and inverse bind poses pair up by position, so "first" gets the identity and "top"
    // gets topInverse. The climb starts at "first" and ends at "top", because "outside" is not in
    // the skin. Using "first" itself would move the box by (10, 100, 5) instead.
    ge::MeshSkin* skin = ge::MeshSkin::create(skeleton, {"first", "top"}, {Mat4::IDENTITY, topInverse});

    ge::Mesh* mesh = ge::Mesh::create("body", indexData, skin);
    // top's world (10, 0, 5) times its inverse bind pose (-1, 0, 0) moves the part by (9, 0, 5).
    EXPECT_EQ(mesh->getAABB()._min, Vec3(9, 0, 5));
    // The part's upper corner (1, 2, 0) plus (9, 0, 5).
    EXPECT_EQ(mesh->getAABB()._max, Vec3(10, 2, 5));
    EXPECT_EQ(mesh->getSkin(), skin);

    ge::Mesh* rigid = ge::Mesh::create("rigid", indexData, nullptr);
    // With no skin, the part's box is returned unmoved.
    EXPECT_EQ(rigid->getAABB()._max, Vec3(1, 2, 0));
    // With no index data there is no box to take, and the result must be an empty one.
    EXPECT_EQ(ge::Mesh::create("empty", nullptr, nullptr)->getAABB().isEmpty(), true);
}

} // namespace
