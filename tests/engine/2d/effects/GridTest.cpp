// Grids and the grid node on a real Mesa context: the mesh layout of both grid kinds, the
// 16-bit index bound, flipping and reuse, and what a grid node draws with its grid off and on
// (captured into the grid's framebuffer, drawn back through the moved mesh), with the director's
// projection given back afterwards.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/effects/Grid.h"
#include "2d/effects/Grabber.h"
#include "engine/2d/effects/GridTestSupport.h"
#include "renderer/CustomCommand.h"

using gridtest::GridTest;

namespace {

// Pins the numbers a grid mesh must hold, then checks by pixels what those meshes do to a rendered
// picture. The mesh tests read vertices, texture coordinates and indices straight from the grid;
// their values follow from the fixture's 16 x 16 window, so a 2 x 2 grid has cells of 8 points.
// The drawing tests hang a grid on a node, render through the fixture and compare single pixels,
// with a probe node and a probing grid telling where the children were drawn. Parameterized suites
// cover the size limits and both projection kinds.
void expectVec3(const ge::Vec3& actual, float x, float y, float z, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, z) << what;
}

// Records which framebuffer is bound when the renderer reaches it.
class FramebufferProbe : public ge::Node {
public:
    // The probe is handed to the autorelease pool, so a test must add it to a parent or use it
    // before the pool is cleared.
    static FramebufferProbe* create() {
        auto* probe = new FramebufferProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // Only queues the query: the callback runs inside Renderer::render, so it sees the binding in
    // force when the commands are carried out, not the one during the visit.
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        command.init(globalZOrder);
        command.func = [this] { glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound); };
        renderer->addCommand(&command);
    }
    // No framebuffer binding reads as -1, so a probe the renderer never reached fails the
    // comparison instead of matching by chance.
    GLint bound = -1;

private:
    // Kept as a member because the renderer is given its address and runs it after draw has
    // returned.
    ge::CustomCommand command;
};

// A tiled grid that tells which framebuffer object it captures into.
class ProbedGrid : public ge::TiledGrid3D {
public:
    // Until autorelease is called the grid belongs to this function alone, hence the plain delete
    // when the size is refused.
    static ProbedGrid* make(const ge::Size& size) {
        auto* grid = new ProbedGrid();
        if (!grid->initWithSize(size)) {
            delete grid;
            return nullptr;
        }
        grid->autorelease();
        return grid;
    }
    // Cast to GLint because that is the type glGetIntegerv writes into the probe, so the two
    // compare without a sign mismatch.
    GLint framebuffer() const { return static_cast<GLint>(grabber->getFramebuffer()); }
};

TEST_F(GridTest, continuousGridSharesVerticesColumnByColumn) {
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(1, 1));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getStep(), ge::Vec2(16, 16));
    // Vertex (i, j) is element i * (rows + 1) + j, so y runs first: element 1 is (0, 1) at (0, 16)
    // and element 2 is (1, 0) at (16, 0).
    const float expected[4][3] = {{0, 0, 0}, {0, 16, 0}, {16, 0, 0}, {16, 16, 0}};
    for (int k = 0; k < 4; ++k) {
        expectVec3(ge::Vec3(grid->getVertices()[k * 3], grid->getVertices()[k * 3 + 1], grid->getVertices()[k * 3 + 2]),
                   expected[k][0], expected[k][1], expected[k][2], "vertex " + std::to_string(k));
    }
    // Elements 0, 2, 1 and 3 are the bottom left, bottom right, top left and top right corners;
    // both triangles use the diagonal from 2 to 1.
    EXPECT_EQ(std::vector<uint16_t>(grid->getIndices(), grid->getIndices() + 6),
              (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));
    expectVec3(grid->getOriginalVertex(ge::Vec2(1, 0)), 16, 0, 0, "vertex (1, 0)");

    // A 2 x 4 grid: vertex (i, j) is element i * 5 + j; cell (1, 2) is cell 5.
    ge::Grid3D* wide = ge::Grid3D::create(ge::Size(2, 4));
    ASSERT_NE(wide, nullptr);
    // 16 points over 2 columns and 4 rows give cells of 8 x 4.
    EXPECT_EQ(wide->getStep(), ge::Vec2(8, 4));
    // Vertex (1, 3) is element 8, three floats each, and lies at (1 * 8, 3 * 4).
    const float* v = wide->getOriginalVertices() + (1 * 5 + 3) * 3;
    expectVec3(ge::Vec3(v[0], v[1], v[2]), 8, 12, 0, "element 8");
    // Six indices per cell put cell 5 at offset 30. Cells are counted along the rows (2 * 2 + 1 =
    // 5), unlike the vertices: 7 is vertex (1, 2), 12 is (2, 2), 8 is (1, 3) and 13 is (2, 3).
    EXPECT_EQ(std::vector<uint16_t>(wide->getIndices() + 30, wide->getIndices() + 36),
              (std::vector<uint16_t>{7, 12, 8, 12, 13, 8}));
    // The window's picture is 16 of the texture's 16 pixels.
    EXPECT_FLOAT_EQ(wide->getTexCoords()[(2 * 5 + 4) * 2], 1.0f);
    // The second coordinate of vertex (1, 2): 2 rows of 4 points are 8 of the 16 pixels.
    EXPECT_FLOAT_EQ(wide->getTexCoords()[(1 * 5 + 2) * 2 + 1], 0.5f);
}

TEST_F(GridTest, tiledGridKeepsFourCornersPerTileBottomLeftFirst) {
    ge::TiledGrid3D* grid = ge::TiledGrid3D::create(ge::Size(2, 2));
    ASSERT_NE(grid, nullptr);
    // Tile (0, 1) is tile 1 (column by column), corners bl, br, tl, tr.
    const float* tile = grid->getOriginalVertices() + 12;
    // The tile spans x 0 to 8 and y 8 to 16. Twelve floats make one tile, four corners of three.
    const float expected[12] = {0, 8, 0, 8, 8, 0, 0, 16, 0, 8, 16, 0};
    EXPECT_EQ(std::vector<float>(tile, tile + 12), std::vector<float>(expected, expected + 12));
    // The same corners read through the quad, which ties its named fields to the order in the
    // array.
    const ge::TileQuad quad = grid->getOriginalTile(ge::Vec2(0, 1));
    expectVec3(quad.bl, 0, 8, 0, "bl");
    expectVec3(quad.br, 8, 8, 0, "br");
    expectVec3(quad.tl, 0, 16, 0, "tl");
    expectVec3(quad.tr, 8, 16, 0, "tr");
    // Tile 1 owns vertices 4 to 7 and shares none with its neighbours, which is what lets a tile
    // move on its own. Its two triangles meet along the diagonal from br (5) to tl (6).
    EXPECT_EQ(std::vector<uint16_t>(grid->getIndices() + 6, grid->getIndices() + 12),
              (std::vector<uint16_t>{4, 5, 6, 5, 6, 7}));
}

TEST_F(GridTest, flippedTextureCountsFromTheTopOfThePicture) {
    // A 4 x 4 texture: the picture is the whole texture, 4 points high.
    ge::Texture2D* texture = solidTexture(4, 4, 255, 255, 255);
    // With a texture passed in, the mesh is measured from that texture and not from the window: 4
    // / 1 by 4 / 2 points.
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(1, 2), texture, true);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getStep(), ge::Vec2(4, 2));
    EXPECT_FLOAT_EQ(grid->getTexCoords()[1], 1.0f) << "vertex (0, 0) reads the top row";
    // Vertex (0, 2) is element 2; two floats per vertex, and + 1 picks the vertical coordinate.
    EXPECT_FLOAT_EQ(grid->getTexCoords()[2 * 2 + 1], 0.0f) << "vertex (0, 2) reads the bottom row";

    // A hand-moved vertex serves as a marker: it survives for as long as the mesh is not
    // calculated again.
    grid->setVertex(ge::Vec2(1, 1), ge::Vec3(9, 9, 9));
    grid->setTextureFlipped(true);
    expectVec3(grid->getVertex(ge::Vec2(1, 1)), 9, 9, 9, "the same flag changes nothing");
    grid->setTextureFlipped(false);
    // Back at one step from the origin, so a change of the flag discards vertices that were moved
    // before it.
    expectVec3(grid->getVertex(ge::Vec2(1, 1)), 4, 2, 0, "a new flag rebuilds the mesh");
    EXPECT_FLOAT_EQ(grid->getTexCoords()[1], 0.0f);
}

TEST_F(GridTest, reuseMakesTheMovedMeshTheUnmovedOneOnlyWhileCounted) {
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(2, 2));
    ge::TiledGrid3D* tiles = ge::TiledGrid3D::create(ge::Size(2, 2));
    ASSERT_TRUE(grid && tiles);
    grid->setVertex(ge::Vec2(1, 1), ge::Vec3(1, 2, 3));
    // An empty quad has all corners at zero, easily told from the unmoved tile, whose top right
    // corner is (16, 16).
    tiles->setTile(ge::Vec2(1, 1), ge::TileQuad{});

    grid->reuse();
    tiles->reuse();
    expectVec3(grid->getOriginalVertex(ge::Vec2(1, 1)), 8, 8, 0, "count 0: unmoved stays");
    expectVec3(tiles->getOriginalTile(ge::Vec2(1, 1)).tr, 16, 16, 0, "count 0: unmoved tile stays");

    // The count says how many reuse calls may copy the moved mesh over the unmoved one; each copy
    // here uses up one.
    grid->setReuseGrid(1);
    tiles->setReuseGrid(1);
    grid->reuse();
    tiles->reuse();
    expectVec3(grid->getOriginalVertex(ge::Vec2(1, 1)), 1, 2, 3, "count 1: the moved vertex");
    expectVec3(tiles->getOriginalTile(ge::Vec2(1, 1)).tr, 0, 0, 0, "count 1: the moved tile");
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(tiles->getReuseGrid(), 0);
}

TEST_F(GridTest, positionsOutsideTheMeshReadZeroAndWriteNothing) {
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(1, 1));
    ge::TiledGrid3D* tiles = ge::TiledGrid3D::create(ge::Size(1, 1));
    ASSERT_TRUE(grid && tiles);
    // A copy of all four vertices, so a write landing on any of them shows up below.
    const std::vector<float> before(grid->getVertices(), grid->getVertices() + 12);
    // A 1 x 1 grid has vertex indices 0 and 1, so 2 is the first one past the end. The -0.5 case
    // matters because conversion to an integer would turn it into 0, a valid index; the sign has
    // to be checked before that.
    for (const ge::Vec2& outside : {ge::Vec2(2, 0), ge::Vec2(0, 2), ge::Vec2(-1, 0), ge::Vec2(0, -0.5f)}) {
        expectVec3(grid->getOriginalVertex(outside), 0, 0, 0, "vertex outside");
        grid->setVertex(outside, ge::Vec3(5, 5, 5));
    }
    EXPECT_EQ(std::vector<float>(grid->getVertices(), grid->getVertices() + 12), before);
    expectVec3(tiles->getOriginalTile(ge::Vec2(1, 0)).tr, 0, 0, 0, "tile outside");
    // A 1 x 1 tiled grid has the single tile (0, 0), although its vertices reach row 1; tile
    // bounds are one tighter than vertex bounds.
    tiles->setTile(ge::Vec2(0, 1), ge::TileQuad{});
    expectVec3(tiles->getTile(ge::Vec2(0, 0)).tr, 16, 16, 0, "tile (0, 0) untouched");
}

TEST_F(GridTest, aNewSizeLaysTheMeshOutAnewAndAnUndrawableOneIsRefused) {
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(2, 2));
    ge::TiledGrid3D* tiles = ge::TiledGrid3D::create(ge::Size(2, 2));
    ASSERT_TRUE(grid && tiles);
    grid->setGridSize(ge::Size(4, 4));
    tiles->setGridSize(ge::Size(4, 4));
    // The same picture in cells of half the size: the far corner is now cell (4, 4).
    expectVec3(grid->getVertex(ge::Vec2(4, 4)), 16, 16, 0, "far corner");
    expectVec3(grid->getVertex(ge::Vec2(1, 1)), 4, 4, 0, "first inner vertex");
    expectVec3(tiles->getTile(ge::Vec2(3, 3)).tr, 16, 16, 0, "last tile");
    // No columns, too many vertices (257 * 257 = 66049, past 65536) and a negative width. A
    // refused size must leave both the old size and the old mesh in place.
    for (const ge::Size& refused : {ge::Size(0, 3), ge::Size(256, 256), ge::Size(-1, 2)}) {
        grid->setGridSize(refused);
        EXPECT_EQ(grid->getGridSize(), ge::Size(4, 4));
    }
    expectVec3(grid->getVertex(ge::Vec2(4, 4)), 16, 16, 0, "after refused sizes");

    // A grid constructed without a size has no mesh to reuse or draw.
    auto* bare = new ge::Grid3D();
    // Made with new and never put in the pool, so the test owns the one reference and releases it
    // at the end.
    bare->setReuseGrid(1);
    bare->reuse();
    bare->blit();
    // The count is not used up, because no mesh was there to copy.
    EXPECT_EQ(bare->getReuseGrid(), 1);
    bare->release();
}

// One row of the size table. The name becomes part of the test's name, so it must be unique and
// made of letters and digits; the sizes are floats so that values beyond the integer range can be
// tried.
struct SizeCase {
    const char* name;
    bool tiled;
    float w;
    float h;
    bool made;
};

class GridSizeTest : public GridTest, public ::testing::WithParamInterface<SizeCase> {};

// 16-bit indices reach 65536 vertices. A Grid3D needs (w + 1) * (h + 1) of them and a tiled grid 4
// * w * h, so the tiled one reaches the bound at 128 x 128 while the other allows 255 x 255.
TEST_P(GridSizeTest, sizesBeyondTheIndexBoundMakeNoGrid) {
    const SizeCase& c = GetParam();
    // Both branches are cast to the common base because the conditional operator needs one type; a
    // refused size shows as a null pointer.
    ge::GridBase* grid = c.tiled ? static_cast<ge::GridBase*>(ge::TiledGrid3D::create(ge::Size(c.w, c.h)))
                                 : static_cast<ge::GridBase*>(ge::Grid3D::create(ge::Size(c.w, c.h)));
    EXPECT_EQ(grid != nullptr, c.made);
}

// Pairs sit on both sides of the bound: 32768 x 2 is exactly 65536 and passes, 32769 x 2 is 65538
// and fails; 4 * 129 * 128 is 66048. The 1e30 width does not fit an integer, so it must be judged
// while still a float.
INSTANTIATE_TEST_SUITE_P(
    Bounds, GridSizeTest,
    ::testing::Values(SizeCase{"Grid3DAtTheBound", false, 255, 255, true},    // 256 x 256 vertices
                      SizeCase{"Grid3DOneRowAtTheBound", false, 32767, 1, true},    // 32768 x 2
                      SizeCase{"Grid3DOneRowPast", false, 32768, 1, false},
                      SizeCase{"Grid3DOneColumnLong", false, 1, 32767, true},       // 2 x 32768
                      SizeCase{"Grid3DPastTheBound", false, 256, 255, false},       // 257 x 256
                      SizeCase{"Grid3DOneColumnPast", false, 1, 32768, false},
                      SizeCase{"TiledAtTheBound", true, 128, 128, true},   // 4 x 16384
                      SizeCase{"TiledPastTheBound", true, 129, 128, false},
                      SizeCase{"TiledNoColumns", true, 0, 4, false},
                      SizeCase{"Grid3DNegative", false, -2, 3, false},
                      SizeCase{"Grid3DHuge", false, 1e30f, 1, false}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, inactiveGridDrawsTargetAndChildrenPlainly) {
    ge::NodeGrid* node = ge::NodeGrid::create();
    ge::LayerColor* red = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255));
    node->setTarget(red);
    // The node itself or one above it as its target would draw forever: refused.
    ge::Node* holder = ge::Node::create();
    holder->addChild(node);
    // Each refused call must also keep the earlier target, which the pixel checks below rely on.
    for (ge::Node* loop : {static_cast<ge::Node*>(node), holder}) {
        node->setTarget(loop);
        EXPECT_EQ(node->getTarget(), red);
    }
    // Detached again so that the node is drawn as the root of its own tree.
    node->removeFromParent();
    ge::LayerColor* blue = ge::LayerColor::create(ge::Color4B(0, 0, 255, 255), kSize / 2, kSize);
    blue->setPosition(kSize / 2, 0);
    node->addChild(blue);
    FramebufferProbe* probe = FramebufferProbe::create();
    node->addChild(probe);
    // The grid is left inactive, as created, so having a grid alone must not cause a capture.
    node->setGrid(ge::Grid3D::create(ge::Size(2, 2)));
    ASSERT_NE(node->getGrid(), nullptr);

    draw(node);
    EXPECT_EQ(rgb(3, 8), kRed) << "the target";
    EXPECT_EQ(rgb(12, 8), kBlue) << "a child over the target";
    // The fixture binds its own framebuffer before the visit; the probe still finding it there
    // shows that nothing else was bound.
    EXPECT_EQ(probe->bound, static_cast<GLint>(framebuffer)) << "no capture";
}

TEST_F(GridTest, activeGridCapturesAndDrawsBackThroughTheMovedMesh) {
    ge::NodeGrid* node = redBlueGridNode();
    FramebufferProbe* probe = FramebufferProbe::create();
    node->addChild(probe);
    // Four tiles of 8 x 8 points, in the order (0, 0), (0, 1), (1, 0), (1, 1).
    ProbedGrid* grid = ProbedGrid::make(ge::Size(2, 2));
    ASSERT_NE(grid, nullptr);
    node->setGrid(grid);
    grid->setActive(true);

    // First drawn with the mesh unmoved, where the way through the texture must give the same
    // picture as drawing directly.
    draw(node);
    EXPECT_EQ(probe->bound, grid->framebuffer()) << "children land in the grid's texture";
    EXPECT_EQ(rgb(3, 3), kRed);
    EXPECT_EQ(rgb(12, 12), kBlue);

    // Tile (1, 0), the lower right quarter, collapses to a point; tile (0, 1) shifts right by
    // a quarter of the window.
    grid->setTile(ge::Vec2(1, 0), ge::TileQuad{});
    ge::TileQuad shifted = grid->getOriginalTile(ge::Vec2(0, 1));
    // The tile covered x 0 to 8 and now covers 4 to 12, still showing its own red part of the
    // picture, as texture coordinates do not move with the corners.
    for (ge::Vec3* corner : {&shifted.bl, &shifted.br, &shifted.tl, &shifted.tr}) corner->x += 4;
    grid->setTile(ge::Vec2(0, 1), shifted);
    draw(node);
    // A tile whose corners coincide has no area, so the cleared background shows.
    EXPECT_EQ(rgb(12, 3), kBlack);
    EXPECT_EQ(rgb(3, 3), kRed);
    EXPECT_EQ(rgb(2, 12), kBlack) << "uncovered by the shifted tile";
    EXPECT_EQ(rgb(6, 12), kRed);
    // Both tiles lie at z 0 and cover x 8 to 12. Tile (1, 1) comes later in the index order, so
    // its blue ends up over the shifted red.
    EXPECT_EQ(rgb(10, 12), kBlue) << "the shifted tile's right half and tile (1, 1) overlap";
    EXPECT_EQ(static_cast<GLint>(framebuffer), [] {
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }()) << "the framebuffer before the capture is bound again";
}

class GridProjectionTest : public GridTest, public ::testing::WithParamInterface<ge::Director::Projection> {};

TEST_P(GridProjectionTest, directorProjectionComesBackAfterTheGrid) {
    ge::Director* director = ge::Director::getInstance();
    director->setProjection(GetParam());
    // Copied by value before drawing, so later changes to the matrix stack cannot alter the
    // expected matrix.
    const ge::Mat4 projection = director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION);

    ge::NodeGrid* node = redBlueGridNode();
    node->setGrid(ge::Grid3D::create(ge::Size(2, 2)));
    node->getGrid()->setActive(true);
    draw(node);
    // Kind and matrix are checked apart, since the matrix could be replaced while the recorded
    // kind stayed the same.
    EXPECT_EQ(director->getProjection(), GetParam());
    EXPECT_EQ(director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION), projection);

    // Switched off in the middle of a capture: the director's projection is loaded again.
    node->getGrid()->set2DProjection();
    // Makes sure the grid's projection really differs from the director's; otherwise the check
    // after switching off would pass without anything being restored.
    EXPECT_NE(director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION), projection);
    node->getGrid()->setActive(false);
    EXPECT_EQ(director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION), projection);
    EXPECT_EQ(director->getProjection(), GetParam());
}

// Run for both kinds, because the grid must bring back whichever was set and not simply a flat
// one.
INSTANTIATE_TEST_SUITE_P(Kinds, GridProjectionTest,
                         ::testing::Values(ge::Director::Projection::_2D, ge::Director::Projection::_3D),
                         [](const ::testing::TestParamInfo<ge::Director::Projection>& info) {
                             return std::string(info.param == ge::Director::Projection::_2D ? "Flat" : "Perspective");
                         });

} // namespace
