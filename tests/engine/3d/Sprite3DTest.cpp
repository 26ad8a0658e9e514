// 3D sprites on Mesa: loading and the model cache, the structure built from the node records,
// texture choice, transparency and programs, attach nodes, boxes, parts that cannot be drawn,
// and pixels of plain and skinned models.
// Sections: Loading and the model cache; Structure; Drawing; Attach nodes, boxes, blending.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "engine/3d/C3bWriter.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

using getest::C3bMaterial;
using getest::C3bMesh;
using getest::C3bNode;
using getest::C3bPart;
using ge::Sprite3D;
using ge::Vec3;

// Writes small model and texture files into a temporary directory, loads them as Sprite3D and
// checks the meshes, children, programs and pixels that result. The fixture's helpers build on
// each other: png() writes a texture, model() packs meshes, materials and nodes into one file
// through write(), and redQuad() joins them into a ready model. drawFrame() then visits a node and
// renders it. Quads are given in clip space and visited with the identity transform, so one from x
// 0 to 1 covers the right half of the target.
const std::pair<uint32_t, std::string> kAttrPosition{3, "VERTEX_ATTRIB_POSITION"};
// The number is how many floats the attribute takes in a vertex; with the position that makes the
// five floats sprite3DQuad() writes per corner.
const std::pair<uint32_t, std::string> kAttrTexCoord{2, "VERTEX_ATTRIB_TEX_COORD"};
const std::pair<uint32_t, std::string> kAttrNormal{3, "VERTEX_ATTRIB_NORMAL"};
const std::pair<uint32_t, std::string> kAttrBlendWeight{4, "VERTEX_ATTRIB_BLEND_WEIGHT"};
const std::pair<uint32_t, std::string> kAttrBlendIndex{4, "VERTEX_ATTRIB_BLEND_INDEX"};

// A quad in clip space from x0 to x1 over the whole height, positions and texture coordinates,
// with extra floats appended to every vertex; parts are named by the caller.
std::vector<float> sprite3DQuad(float x0, float x1, const std::vector<float>& extra = {}) {
    // Bottom left, bottom right, top left, top right: the order the indices in kSprite3DQuad count
    // on.
    const float corners[4][2] = {{x0, -1}, {x1, -1}, {x0, 1}, {x1, 1}};
    std::vector<float> out;
    for (const auto& c : corners) {
        // Position with z 0, then the texture coordinate (0, 0) at every corner, which is enough
        // because the textures here have a single colour.
        out.insert(out.end(), {c[0], c[1], 0, 0, 0});
        // The extra floats come last, so the attribute list must name position and texture
        // coordinate first and then the extras in this order.
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}
// Two triangles sharing the edge from corner 1 to corner 2. Both run counter-clockwise, so both
// turn the same side to the viewer.
const std::vector<uint16_t> kSprite3DQuad = {0, 1, 2, 2, 1, 3};

class Sprite3DTest : public gltest::GLTest {
protected:
    void SetUp() override {
        // The base class goes first, because the renderer needs its GL context.
        GLTest::SetUp();
        renderer = setUpRenderer();
    }
    void TearDown() override {
        // The visiting camera is global. A test that set one would otherwise leave later tests
        // with a pointer to a camera that is gone.
        ge::Camera::setVisitingCamera(nullptr);
        GLTest::TearDown();
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir / name;
        EXPECT_TRUE(ge_test::writeFile(path, bytes));
        return path;
    }

    // A 4x4 PNG of one colour beside the models.
    std::string png(const std::string& name, unsigned char r, unsigned char g, unsigned char b) {
        std::vector<unsigned char> texels;
        // 4 * 4 = 16 texels of four bytes, all fully opaque.
        for (int i = 0; i < 16; ++i) texels.insert(texels.end(), {r, g, b, 255});
        ge::Image* image = new ge::Image();
        EXPECT_TRUE(image->initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), 4, 4, 8));
        EXPECT_TRUE(image->saveToFile(dir / name, false));
        image->release();
        // Returns the bare name and not the path, since a material names its textures relative to
        // the model's directory. A test that wants the texture itself asks the cache for dir /
        // name.
        return name;
    }

    // A model of the later binary layout.
    std::string model(const std::string& name, const std::vector<C3bMesh>& meshes,
                      const std::vector<C3bMaterial>& materials, const std::vector<C3bNode>& nodes) {
        // The records refer to each other by name: a node's part names a part of a mesh and the id
        // of a material, so those strings have to match.
        return write(name, getest::c3bFile(0, 5,
                                           {{"meshes", getest::kC3bMeshes, getest::c3bMeshes(meshes)},
                                            {"materials", getest::kC3bMaterials, getest::c3bMaterials(materials)},
                                            {"nodes", getest::kC3bNodes, getest::c3bNodes(nodes)}}));
    }

    // One quad over the right half with a red texture, in one node of one part.
    std::string redQuad(const std::string& name, std::vector<std::pair<uint32_t, std::string>> attributes = {
                                                     kAttrPosition, kAttrTexCoord}) {
        // Any third attribute gets three floats, so a normal is the one extra that fits here.
        std::vector<float> extra(attributes.size() > 2 ? 3 : 0, 0.0f);
        if (!extra.empty()) extra[2] = 1;  // a normal facing the viewer
        // The texture is named after the model, as in "draw.c3b.png", so that two models of one
        // test do not overwrite each other's.
        return model(name, {{attributes, sprite3DQuad(0, 1, extra), {{"quad", kSprite3DQuad}}}},
                     {{"red", {{png(name + ".png", 255, 0, 0)}}}}, {{"body", false, {}, {{"quad", "red"}}, {}}});
    }

    // Visiting collects the draw commands and render() runs them, so pixels are read after both.
    // The usual clear colour has alpha 0, which is why the tests take an alpha of 0 to mean that
    // nothing was drawn there.
    void drawFrame(ge::Node* node) {
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }

    static ge::GLProgram* program(const char* name) { return ge::GLProgramCache::getInstance()->getGLProgram(name); }

    ge::Renderer* renderer = nullptr;
    ge_test::TempDir dir;
};

// [SECTION] Loading and the model cache

TEST_F(Sprite3DTest, recognisesModelsByTheirLowerCasedEnding) {
    const std::string good = redQuad("upper.C3B");
    EXPECT_NE(Sprite3D::create(good), nullptr);
    // Each fails in its own way: an ending that is no model's, a name without a dot, an empty
    // path, a missing file and contents that cannot be read.
    const std::string rejected[] = {write("quad.png", std::string(10, 'x')), "c3b", "", dir / "missing.c3b",
                                    write("broken.c3b", "not a model")};
    for (const std::string& path : rejected) EXPECT_EQ(Sprite3D::create(path), nullptr) << path;
}

TEST_F(Sprite3DTest, loadsWavefrontObjFiles) {
    const std::string path = write("quad.OBJ", "v 0 -1 0\nv 1 -1 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 3 2 4\n");
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 1u);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), program(ge::GLProgram::SHADER_3D_POSITION))
        << "no texture coordinates";
    // Two faces of three corners each. OBJ counts vertices from 1, so "f 1 2 3" uses the first
    // three lines.
    EXPECT_EQ(sprite->getMesh()->indexCount(), 6);
    EXPECT_EQ(sprite->getContentSize(), ge::Size(1, 2));
}

TEST_F(Sprite3DTest, aModelsMeshesCountAgainstItsLoad) {
    // Four vertices of three floats at least, and six indices.
    const std::string path = write("budget.obj", "v 0 -1 0\nv 1 -1 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 3 2 4\n");
    // The limit is global, so a destructor resets it however the test ends; later tests would
    // otherwise load under 50 bytes.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // The vertices alone take 4 * 3 * 4 = 48 bytes and would fit. Six indices of two bytes add 12,
    // so at least 60 are needed.
    ge::LoadBudget::setMaxBytes(50);
    Sprite3D* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = Sprite3D::create(path); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of " + path + " builds more than 50 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos)
        << logged;
    EXPECT_EQ(ge::Sprite3DModelCache::getInstance()->findModel(path), nullptr) << "a refused model is not kept";
    ge::LoadBudget::setMaxBytes(0);
    // The same path loads once the limit is lifted, so the refusal was not remembered.
    EXPECT_NE(Sprite3D::create(path), nullptr);
}

TEST_F(Sprite3DTest, readsAPathOnceAndSharesItsGPUData) {
    const std::string path = redQuad("shared.c3b");
    Sprite3D* first = Sprite3D::create(path);
    ASSERT_NE(first, nullptr);
    // Make the reader forget the file, and take the file away: only the cache can serve it now.
    ASSERT_TRUE(ge::Bundle3D::getInstance()->loadFile(redQuad("other.c3b")));
    ASSERT_EQ(std::remove(path.c_str()), 0);
    Sprite3D* second = Sprite3D::create(path);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->getMeshCount(), 1u);
    // Each sprite has Mesh objects of its own, while index data, program state and texture are
    // shared. What is set on the shared state reaches both sprites.
    EXPECT_NE(second->getMesh(), first->getMesh());
    EXPECT_EQ(second->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());
    EXPECT_EQ(second->getMesh()->getGLProgramState(), first->getMesh()->getGLProgramState());
    EXPECT_EQ(second->getMesh()->getTexture(), first->getMesh()->getTexture());
    ASSERT_NE(ge::Sprite3DModelCache::getInstance()->findModel(path), nullptr);
    EXPECT_FALSE(ge::Sprite3DModelCache::getInstance()->addModel(path, nullptr));
    // Another spelling of the file is the same model.
    const size_t slash = path.rfind('/');
    // Adds a dot segment and a doubled slash to the path. The file is already deleted, so this can
    // load only if the cache brings both spellings to the same key.
    const std::string spelled = path.substr(0, slash) + "/.//" + path.substr(slash + 1);
    Sprite3D* third = Sprite3D::create(spelled);
    ASSERT_NE(third, nullptr) << spelled;
    EXPECT_EQ(third->getMesh()->getMeshIndexData(), first->getMesh()->getMeshIndexData());
}

// [SECTION] Structure

TEST_F(Sprite3DTest, buildsMeshesChildSpritesAndPlainNodesFromTheNodeRecords) {
    // Both parts draw the same four vertices; they differ only in the name by which a node's part
    // asks for them.
    const C3bMesh mesh{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"a", kSprite3DQuad}, {"b", kSprite3DQuad}}};
    const std::vector<C3bMaterial> materials = {{"m", {{png("m.png", 0, 255, 0)}}}};

    // One top-level node: every part is a mesh of the sprite itself.
    Sprite3D* single = Sprite3D::create(
        model("single.c3b", {mesh}, materials, {{"body", false, {}, {{"a", "m"}, {"b", "m"}}, {}}}));
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getMeshCount(), 2u);
    EXPECT_EQ(single->getChildrenCount(), 0u);
    // A mesh goes by the name of its node, "body", and not by its part's name "a". With two parts
    // under the node the lookup gives the first.
    EXPECT_EQ(single->getMeshByName("body"), single->getMeshByIndex(0));
    EXPECT_EQ(single->getMeshByIndex(2), nullptr);
    EXPECT_EQ(single->getMeshByIndex(-1), nullptr);

    // Two top-level nodes: each boneless part is a child sprite; a node without parts is a
    // plain node carrying its transform.
    Sprite3D* split = Sprite3D::create(model("split.c3b", {mesh}, materials,
                                             {{"left", false, {1, 2, 3}, {{"a", "m"}}, {}},
                                              {"empty", false, {4, 5, 6}, {}, {}}}));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->getMeshCount(), 0u);
    ASSERT_EQ(split->getChildrenCount(), 2u);
    // The cast is what tells a child sprite from a plain node; the name lookup alone would accept
    // either.
    auto* child = dynamic_cast<Sprite3D*>(split->getChildByName("left"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getMeshCount(), 1u);
    EXPECT_EQ(child->getMesh()->getGLProgramState()->getGLProgram(),
              program(ge::GLProgram::SHADER_3D_POSITION_TEXTURE));
    // The node's translation {1, 2, 3} became the child's transform: element 12 is x. For the
    // plain node below, element 13 is y, the 5 of {4, 5, 6}.
    EXPECT_EQ(child->getNodeToParentTransform().m[12], 1);
    ge::Node* plain = split->getChildByName("empty");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<Sprite3D*>(plain), nullptr);
    EXPECT_EQ(plain->getNodeToParentTransform().m[13], 5);
}

TEST_F(Sprite3DTest, choosesTheTextureOfThePartsMaterial) {
    // A named material: its first diffuse texture with the record's wrap modes.
    const std::string named = model(
        "named.c3b", {{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"q", kSprite3DQuad}}}},
        {{"other", {{png("o.png", 1, 1, 1)}}},
         {"mine", {{png("n.png", 2, 2, 2), "EMISSIVE"}, {png("d.png", 3, 3, 3), "DIFFUSE", "REPEAT", "REPEAT"},
                   {png("d2.png", 4, 4, 4)}}}},
        {{"body", false, {}, {{"q", "mine"}}, {}}});
    // The wanted material is second in its list and starts with an EMISSIVE texture, so taking the
    // first material or the first texture would give the wrong file. d.png has to win over the
    // later d2.png too.
    Sprite3D* sprite = Sprite3D::create(named);
    ASSERT_NE(sprite, nullptr);
    ge::Texture2D* texture = sprite->getMesh()->getTexture();
    ASSERT_NE(texture, nullptr);
    // Asking the cache for a path it already holds returns the same Texture2D, so equal pointers
    // show which file was chosen.
    EXPECT_EQ(texture, ge::Director::getInstance()->getTextureCache()->addImage(dir / "d.png"));
    EXPECT_FALSE(sprite->getMesh()->isTransparent());
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);

    // An empty material id (the old layout): the first material's first diffuse texture, its
    // wrap settings not applied.
    getest::C3bBytes mesh;
    mesh.u32(2).u32(0).u32(3).u32(2).u32(2);
    const std::vector<float> vertices = sprite3DQuad(0, 1);
    // Each count stands before its elements and counts elements, not bytes: 20 floats, then 6
    // indices.
    mesh.u32(static_cast<uint32_t>(vertices.size()));
    for (float v : vertices) mesh.f32(v);
    mesh.u32(static_cast<uint32_t>(kSprite3DQuad.size()));
    for (uint16_t i : kSprite3DQuad) mesh.u16(i);
    getest::C3bBytes paths;
    paths.u32(2).str(png("first.png", 5, 5, 5)).str(png("second.png", 6, 6, 6));
    // This file has a mesh and a material reference but no nodes, and still has to give a sprite
    // with one mesh.
    Sprite3D* old = Sprite3D::create(write("old.c3b", getest::c3bFile(0, 2,
                                                                      {{"mesh", getest::kC3bMeshes, mesh},
                                                                       {"mat", getest::kC3bMaterials, paths}})));
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->getMeshCount(), 1u);
    ge::Texture2D* first = old->getMesh()->getTexture();
    EXPECT_EQ(first, ge::Director::getInstance()->getTextureCache()->addImage(dir / "first.png"));
    glBindTexture(GL_TEXTURE_2D, first->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // The glBindTexture() calls above went past GLStateCache, whose idea of the bound texture is
    // now out of date. Without this a later bind could be skipped as already done.
    ge::GLStateCache::invalidateStateCache();
}

TEST_F(Sprite3DTest, leavesOutPartsThatNameNoIndexData) {
    // "none" exists but has no indices, so MeshVertexData leaves it out; "ghost", named by the
    // node below, is not in the mesh at all. Either way the node's part finds no index data.
    const C3bMesh mesh{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"q", kSprite3DQuad}, {"none", {}}}};
    const std::vector<C3bMaterial> materials = {{"m", {{png("m.png", 0, 0, 255)}}}};
    Sprite3D* sprite = nullptr;
    const std::string log = getest::captureStderr([&] {
        sprite = Sprite3D::create(model("holes.c3b", {mesh}, materials,
                                        {{"body", false, {}, {{"ghost", "m"}, {"none", "m"}, {"q", "m"}}, {}}}));
    });
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMeshCount(), 1u) << "only the part with indices";
    EXPECT_NE(log.find("\"ghost\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"none\""), std::string::npos) << log;

    // A child sprite is not made for a missing part either.
    Sprite3D* split = Sprite3D::create(model("holes2.c3b", {mesh}, materials,
                                             {{"a", false, {}, {{"ghost", "m"}}, {}}, {"b", false, {}, {{"q", "m"}}, {}}}));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->getChildrenCount(), 1u);
    drawFrame(split);
    // The blue pixel shows that the remaining child is the one made from "b" and that it still
    // draws.
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 0, 255, 255}));
}

// [SECTION] Drawing

TEST_F(Sprite3DTest, drawsItsTextureWhereTheModelLies) {
    Sprite3D* sprite = Sprite3D::create(redQuad("draw.c3b"));
    ASSERT_NE(sprite, nullptr);
    // Starts the count afresh, so that it covers this one frame: one mesh, one draw call.
    renderer->resetDrawCounters();
    drawFrame(sprite);
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    const auto right = pixel(12, 8), left = pixel(3, 8);
    EXPECT_NEAR(right[0], 255, 2);
    EXPECT_NEAR(right[1], 0, 2);
    EXPECT_EQ(left[3], 0);

    // Only the green factor is lowered, so the red texture keeps its 255. The effect shows with
    // the green texture that follows.
    sprite->setColor(ge::Color3B(255, 128, 255));
    drawFrame(sprite);
    EXPECT_NEAR(pixel(12, 8)[0], 255, 2) << "tinted by the displayed colour";
    sprite->setTexture(solidTexture(2, 2, 0, 255, 0));
    drawFrame(sprite);
    // The tint outlasts the change of texture: 255 * 128 / 255 = 128 in green, and no red is left.
    EXPECT_NEAR(pixel(12, 8)[1], 128, 3);
    EXPECT_NEAR(pixel(12, 8)[0], 0, 2);

    sprite->getMesh()->setVisible(false);
    drawFrame(sprite);
    EXPECT_EQ(pixel(12, 8)[3], 0) << "a hidden mesh is not drawn";
}

TEST_F(Sprite3DTest, aSkinnedModelFollowsItsBones) {
    // Every vertex hangs on bone 0 with full weight.
    const std::vector<float> skinning = {1, 0, 0, 0, 0, 0, 0, 0};
    // The eight extra floats are four weights and then four bone indices, matching the attribute
    // list. The part names "hip" as its bone with a bind pose at the origin, and the second node,
    // marked as part of the skeleton, supplies that bone.
    const std::string path =
        model("skinned.c3b", {{{kAttrPosition, kAttrTexCoord, kAttrBlendWeight, kAttrBlendIndex}, sprite3DQuad(-1, 0, skinning),
                               {{"q", kSprite3DQuad}}}},
              {{"m", {{png("s.png", 255, 255, 0)}}}},
              {{"body", false, {}, {{"q", "m", {{"hip", {0, 0, 0}}}}}, {}}, {"hip", true, {}, {}, {}}});
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getSkeleton(), nullptr);
    ASSERT_NE(sprite->getMesh()->getSkin(), nullptr);
    // With a skin the mesh gets the skinning variant of the textured program; the plain one would
    // ignore the bones.
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(),
              program(ge::GLProgram::SHADER_3D_SKINPOSITION_TEXTURE));
    drawFrame(sprite);
    EXPECT_GT(pixel(3, 8)[0], 250);
    EXPECT_EQ(pixel(12, 8)[3], 0);

    ge::Bone3D* hip = sprite->getSkeleton()->getBoneByName("hip");
    // Clip space is 2 wide, so a shift by 1 takes the quad from -1..0 to 0..1.
    const Vec3 shift(1, 0, 0);
    const int tag = 0;
    // Only the state is stored here. Visiting the sprite updates its skeleton, so the test needs
    // no updateBoneMatrix() call.
    hip->storeAnimationState(&shift, nullptr, nullptr, &tag, 1);
    drawFrame(sprite);
    EXPECT_EQ(pixel(3, 8)[3], 0);
    EXPECT_GT(pixel(12, 8)[1], 250) << "the bone moved the quad to the right half";
}

TEST_F(Sprite3DTest, transparentMeshesSortByViewDepth) {
    const std::string path = model("glass.c3b", {{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"q", kSprite3DQuad}}}},
                                   {{"glass", {{png("g.png", 9, 9, 9)}, {png("t.png", 1, 1, 1), "TRANSPARENCY"}}}},
                                   {{"body", false, {}, {{"q", "glass"}}, {}}});
    Sprite3D* glass = Sprite3D::create(path);
    Sprite3D* solid = Sprite3D::create(redQuad("solid.c3b"));
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(solid, nullptr);
    // One TRANSPARENCY texture in the material is enough, even though the diffuse texture comes
    // first.
    EXPECT_TRUE(glass->getMesh()->isTransparent());

    ge::Camera* camera = ge::Camera::createPerspective(60, 1, 1, 100);
    camera->setPosition3D(Vec3(0, 0, 10));
    camera->lookAt(Vec3(0, 0, 0), Vec3(0, 1, 0));
    ge::Camera::setVisitingCamera(camera);
    ge::Mat4 at;
    // The camera at z 10 looks down the negative z axis, so something at z -2 lies at a depth of
    // 10 + 2 = 12, the global order expected of transparent meshes.
    ge::Mat4::createTranslation(Vec3(0, 0, -2), &at);
    // The solid sprite appears twice: opaque at 255 it stays at order 0, and an opacity of 254
    // already moves it among the sorted transparent meshes.
    const struct {
        Sprite3D* sprite;
        uint8_t opacity;
        bool transparent;
        float order;
    } cases[] = {{glass, 255, true, 12}, {solid, 255, false, 0}, {solid, 254, true, 12}};
    for (const auto& c : cases) {
        c.sprite->setOpacity(c.opacity);
        // Called directly and not through visit(), so that the transform is exactly the one given.
        // It fills in the mesh's command, which is read next.
        c.sprite->draw(renderer, at, 0);
        const ge::MeshCommand& command = c.sprite->getMesh()->getMeshCommand();
        EXPECT_EQ(command.isTransparent(), c.transparent) << int(c.opacity);
        EXPECT_NEAR(command.getGlobalOrder(), c.order, 1e-4f) << int(c.opacity);
    }
    // Runs the commands queued by the three draws, so that none stays behind in the renderer after
    // the sprites are gone.
    renderer->render();
}

TEST_F(Sprite3DTest, switchesToLitProgramsWhenALightMatchesTheMask) {
    Sprite3D* sprite = Sprite3D::create(redQuad("lit.c3b", {kAttrPosition, kAttrTexCoord, kAttrNormal}));
    Sprite3D* masked = Sprite3D::create(redQuad("lit.c3b", {kAttrPosition, kAttrTexCoord, kAttrNormal}));
    ASSERT_NE(sprite, nullptr);
    // The frames that run the scenes empty the autorelease pool.
    sprite->retain();
    masked->retain();
    masked->setLightMask(0);
    ge::GLProgram* unlit = program(ge::GLProgram::SHADER_3D_POSITION_TEXTURE);
    ge::GLProgram* lit = program(ge::GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), unlit);

    runSceneWith({});
    drawFrame(sprite);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), unlit) << "no light in the scene";

    ge::DirectionLight* light = ge::DirectionLight::create(Vec3(0, 0, -1), ge::Color3B(255, 255, 255));
    // A light counts for a sprite when flag and mask share a bit. The default mask shares bit 4,
    // as the switch below shows, while the masked sprite's 0 shares none.
    light->setLightFlag(4);
    runSceneWith({light});
    // Both sprites start from the same cached program state, so lighting one must not change that
    // state itself; the masked sprite would turn lit along with it.
    for (Sprite3D* s : {sprite, masked}) drawFrame(s);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), lit);
    EXPECT_EQ(masked->getMesh()->getGLProgramState()->getGLProgram(), unlit) << "a mask of 0 never switches";
    // 3 & 4 is 0, so the sprite has to go back to the unlit program. The choice is made again at a
    // draw and works in both directions.
    sprite->setLightMask(3);
    drawFrame(sprite);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), unlit) << "no bit shared with flag 4";

    // A reload takes the cached unlit states and switches again at the next lit draw.
    sprite->setLightMask(4);
    drawFrame(sprite);
    ASSERT_TRUE(sprite->initWithModelFile(dir / "lit.c3b"));
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), unlit);
    drawFrame(sprite);
    EXPECT_EQ(sprite->getMesh()->getGLProgramState()->getGLProgram(), lit);
    // Balances the retain() calls above.
    sprite->release();
    masked->release();
}

TEST_F(Sprite3DTest, everyMeshSharesTheNodesProgramAndCullSettings) {
    const C3bMesh mesh{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"a", kSprite3DQuad}, {"b", kSprite3DQuad}}};
    Sprite3D* sprite = Sprite3D::create(model("program.c3b", {mesh}, {{"m", {{png("p.png", 1, 1, 1)}}}},
                                              {{"body", false, {}, {{"a", "m"}, {"b", "m"}}, {}}}));
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getMeshCount(), 2u);
    EXPECT_EQ(sprite->getMeshByIndex(0)->getGLProgramState(), sprite->getMeshByIndex(1)->getGLProgramState())
        << "one state per vertex data";
    ge::GLProgram* position = program(ge::GLProgram::SHADER_3D_POSITION);
    // Gives every mesh the sprite's own state in place of the one shared through the model cache.
    sprite->setGLProgram(position);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sprite->getMeshByIndex(i)->getGLProgramState(), sprite->getGLProgramState());
        EXPECT_EQ(sprite->getMeshByIndex(i)->getGLProgramState()->getGLProgram(), position);
    }
    // Culling is kept in each mesh's command and not in the shared state, so the sprite has to
    // pass it on to every mesh.
    sprite->setCullFace(GL_FRONT);
    sprite->setCullFaceEnabled(false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sprite->getMeshByIndex(i)->getMeshCommand().getCullFace(), static_cast<uint32_t>(GL_FRONT));
        EXPECT_FALSE(sprite->getMeshByIndex(i)->getMeshCommand().isCullFaceEnabled());
    }
}

// [SECTION] Attach nodes, boxes, blending

TEST_F(Sprite3DTest, attachNodesAreMadeOncePerBoneAndOnlyForBonesThatExist) {
    const std::string path = model(
        "rig.c3b", {{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"q", kSprite3DQuad}}}}, {{"m", {{png("r.png", 1, 2, 3)}}}},
        {{"body", false, {}, {{"q", "m", {{"hip", {0, 0, 0}}}}}, {}}, {"hip", true, {0, 3, 0}, {}, {}}});
    Sprite3D* rigged = Sprite3D::create(path);
    ASSERT_NE(rigged, nullptr);
    // An unknown bone gives null and must not leave an empty node among the children, hence the
    // count of 0 that follows.
    EXPECT_EQ(rigged->getAttachNode("tail"), nullptr);
    EXPECT_EQ(rigged->getChildrenCount(), 0u);
    ge::AttachNode* hip = rigged->getAttachNode("hip");
    ASSERT_NE(hip, nullptr);
    // Asking again returns the node made before, so the sprite still has one child.
    EXPECT_EQ(rigged->getAttachNode("hip"), hip);
    EXPECT_EQ(rigged->getChildrenCount(), 1u);
    EXPECT_EQ(hip->getParent(), rigged);
    rigged->removeAttachNode("hip");
    EXPECT_EQ(rigged->getChildrenCount(), 0u);
    // Removal also forgets the bone's entry; a later request makes a new node. The old pointer is
    // only compared here, not used.
    EXPECT_NE(rigged->getAttachNode("hip"), hip);

    // A part on a skeleton node hangs on that bone's attach node as a child sprite.
    Sprite3D* armed = Sprite3D::create(model(
        "armed.c3b", {{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"q", kSprite3DQuad}}}},
        {{"m", {{png("r.png", 1, 2, 3)}}}},
        {{"body", false, {}, {{"q", "m", {{"hand", {0, 0, 0}}}}}, {}}, {"hand", true, {}, {{"q", "m"}}, {}}}));
    ASSERT_NE(armed, nullptr);
    ASSERT_EQ(armed->getChildrenCount(), 1u);
    ge::AttachNode* hand = armed->getAttachNode("hand");
    // Loading already made this attach node to carry the part on "hand", and the request finds it
    // and does not add a second.
    EXPECT_EQ(armed->getChildren().at(0), hand);
    ASSERT_EQ(hand->getChildrenCount(), 1u);
    EXPECT_EQ(dynamic_cast<Sprite3D*>(hand->getChildren().at(0))->getMeshCount(), 1u);
    armed->removeAllAttachNode();
    // The child sprite goes along with the attach node that holds it.
    EXPECT_EQ(armed->getChildrenCount(), 0u);

    Sprite3D* plain = Sprite3D::create(redQuad("plain.c3b"));
    EXPECT_EQ(plain->getSkeleton(), nullptr);
    EXPECT_EQ(plain->getAttachNode("hip"), nullptr);
    EXPECT_EQ(plain->getChildrenCount(), 0u);
}

TEST_F(Sprite3DTest, theBoxCoversTheVisibleMeshesInWorldSpace) {
    // a: the bottom edge, b: the top edge of the quad.
    const C3bMesh mesh{{kAttrPosition, kAttrTexCoord}, sprite3DQuad(0, 1), {{"a", {0, 1, 1}}, {"b", {2, 3, 3}}}};
    // Repeated indices make triangles without area, which is enough for a box: a runs from (0, -1)
    // to (1, -1) and b from (0, 1) to (1, 1).
    Sprite3D* sprite = Sprite3D::create(model("box.c3b", {mesh}, {{"m", {{png("b.png", 1, 1, 1)}}}},
                                              {{"body", false, {}, {{"a", "m"}, {"b", "m"}}, {}}}));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), sprite->getBoundingBox().size);
    EXPECT_EQ(sprite->getContentSize(), ge::Size(1, 2));
    sprite->setPosition3D(Vec3(10, 20, 30));
    // The lower corner (0, -1, 0) comes from a and the upper (1, 1, 0) from b, both moved by (10,
    // 20, 30).
    EXPECT_EQ(sprite->getAABB()._min, Vec3(10, 19, 30));
    EXPECT_EQ(sprite->getAABB()._max, Vec3(11, 21, 30));

    sprite->setPosition3D(Vec3(0, 0, 0));
    // Hiding a mesh must change the box even though the sprite has not moved since it was last
    // asked.
    sprite->getMeshByIndex(0)->setVisible(false);
    EXPECT_EQ(sprite->getAABB()._min, Vec3(0, 1, 0)) << "b alone";
    sprite->getMeshByIndex(1)->setVisible(false);
    // With nothing visible there is no box to merge, and the answer is a huge one, not an empty
    // one. Callers must not take it for the sprite's real extent.
    EXPECT_EQ(sprite->getAABB()._min, Vec3(-99999, -99999, -99999));
    EXPECT_EQ(sprite->getAABB()._max, Vec3(99999, 99999, 99999));
}

TEST_F(Sprite3DTest, setBlendFuncWithTheCurrentValueLeavesTheMeshesAlone) {
    Sprite3D* sprite = Sprite3D::create(redQuad("blend.c3b"));
    ASSERT_NE(sprite, nullptr);
    ge::Mesh* mesh = sprite->getMesh();
    mesh->setBlendFunc(ge::BlendFunc::ADDITIVE);
    // This is the value the sprite already has, so the call does nothing and the mesh keeps the
    // function set on it directly.
    sprite->setBlendFunc(ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(mesh->getBlendFunc(), ge::BlendFunc::ADDITIVE);
    // A value that differs from the sprite's own is handed on and overwrites what the mesh had.
    sprite->setBlendFunc(ge::BlendFunc::DISABLE);
    EXPECT_EQ(mesh->getBlendFunc(), ge::BlendFunc::DISABLE);
    EXPECT_EQ(sprite->getBlendFunc(), ge::BlendFunc::DISABLE);

    // What the sprite draws with is its own blend function, not the mesh's.
    mesh->setBlendFunc(ge::BlendFunc::ADDITIVE);
    // A blue background tells the two functions apart: adding the red quad would give (255, 0,
    // 255), replacing gives pure red.
    glClearColor(0, 0, 1, 1);
    drawFrame(sprite);
    // The clear colour is GL state that outlasts this frame, and other tests count on alpha 0
    // where nothing was drawn.
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{255, 0, 0, 255})) << "(ONE, ZERO) replaces the blue";
}

} // namespace
