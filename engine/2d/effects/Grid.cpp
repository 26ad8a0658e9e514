// ge::GridBase, ge::Grid3D and ge::TiledGrid3D. Main thread only; the drawing steps run inside
// render-command callbacks with the GL context current.
#include "2d/effects/Grid.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>
#include <new>

#include "2d/effects/Grabber.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {
// 16-bit indices reach this many vertices.
constexpr double kMaxIndexedVertices = 65536.0;

// Takes a freshly allocated grid, possibly null, and hands it out autoreleased, so a caller that
// keeps it must retain it. Initialising after construction matters: fitsIndexRange and
// calculateVertexPoints are virtual, and only a fully built object reaches the overrides of Grid3D
// or TiledGrid3D.
template <class T>
T* createGrid(T* grid, const Size& gridSize) {
    if (grid && grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

template <class T>
T* createGrid(T* grid, const Size& gridSize, Texture2D* texture, bool flipped) {
    if (grid && grid->initWithSize(gridSize, texture, flipped)) {
        grid->autorelease();
        return grid;
    }
    delete grid;
    return nullptr;
}

// At least one column and one row, and few enough that the counts stay integers (this also
// refuses NaN); the index bound of each kind is checked on top.
bool usableGridSize(const Size& size) {
    return size.width >= 1.0f && size.height >= 1.0f && size.width <= kMaxIndexedVertices &&
           size.height <= kMaxIndexedVertices;
}
} // namespace

// [SECTION] GridBase

GridBase* GridBase::create(const Size& gridSize) {
    return createGrid(new (std::nothrow) GridBase(), gridSize);
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid(new (std::nothrow) GridBase(), gridSize, texture, flipped);
}

GridBase::GridBase() = default;

// Defined here because the header only forward-declares the types that the RefPtr members hold.
GridBase::~GridBase() = default;

// Both size checks come before any allocation. The texture sides are rounded up to powers of two
// while the real window size is passed on as the picture size: a 1280 x 720 window takes a 2048 x
// 1024 texture, 8388608 bytes at 4 bytes a pixel, of which only the 1280 x 720 part is shown by
// the mesh.
bool GridBase::initWithSize(const Size& size) {
    if (!usableGridSize(size) || !fitsIndexRange(size)) return false;
    Director* director = Director::getInstance();
    const Size pixels = director->getWinSizeInPixels();
    const int width = utils::nextPOT(static_cast<int32_t>(pixels.width));
    const int height = utils::nextPOT(static_cast<int32_t>(pixels.height));
    if (width <= 0 || height <= 0) return false;
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[length]());
    if (!zeros) return false;
    auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!made) return false;
    if (!made->initWithData(zeros.get(), length, Texture2D::PixelFormat::RGBA8888, width, height, pixels)) return false;
    zeros.reset();
    return initWithTexture(size, made, false, pixels);
}

// The picture size comes from the texture's content size, not from the window, so the mesh spans
// exactly what the given texture holds.
bool GridBase::initWithSize(const Size& size, Texture2D* given, bool flipped) {
    if (!given || !usableGridSize(size) || !fitsIndexRange(size)) return false;
    return initWithTexture(size, given, flipped, given->getContentSizeInPixels());
}

// Common end of both initialisers. The order matters: texture, contentPixels, textureFlipped and
// step must be set before calculateVertexPoints, which reads them for positions and texture
// coordinates. A missing grabber does not stop the set-up but makes the result false, and
// createGrid then deletes the grid.
bool GridBase::initWithTexture(const Size& size, Texture2D* given, bool flipped, const Size& pixels) {
    bool ok = true;
    active = false;
    reuseGrid = 0;
    gridSize = size;
    texture = given;
    contentPixels = pixels;
    textureFlipped = flipped;

    float scale = Director::getInstance()->getContentScaleFactor();
    // Written as a negation so that NaN falls back to 1 as well as zero and negative scales, which
    // keeps the divisions below finite.
    if (!(scale > 0.0f)) scale = 1.0f;
    // The step is the size of one cell in points: a picture 960 pixels wide at scale 2 with 16
    // columns gives 960 / 2 / 16 = 30.
    step.x = pixels.width / scale / gridSize.width;
    step.y = pixels.height / scale / gridSize.height;

    grabber = Grabber::create();
    if (grabber) {
        grabber->attachTexture(texture);
    } else {
        ok = false;
    }
    program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE);
    calculateVertexPoints();
    return ok;
}

void GridBase::setActive(bool on) {
    active = on;
    if (!on) {
        Director* director = Director::getInstance();
        director->setProjection(director->getProjection());
    }
}

// A refused size leaves the old grid size, step and mesh untouched. An accepted one replaces any
// step given through setStep and rebuilds the arrays, so moved vertices are lost and pointers
// obtained earlier from the array getters no longer hold.
void GridBase::setGridSize(const Size& size) {
    if (!usableGridSize(size) || !fitsIndexRange(size)) {
        logWarning("GridBase: a grid of %g x %g cells cannot be drawn", size.width, size.height);
        return;
    }
    gridSize = size;
    float scale = Director::getInstance()->getContentScaleFactor();
    if (!(scale > 0.0f)) scale = 1.0f;
    // Uses the stored picture size and not the texture's own, which may be larger because of the
    // power-of-two rounding.
    step.x = contentPixels.width / scale / gridSize.width;
    step.y = contentPixels.height / scale / gridSize.height;
    calculateVertexPoints();
}

void GridBase::setTextureFlipped(bool flipped) {
    // The flip is baked into the texture coordinates when the mesh is built, hence the rebuild
    // below. Returning early on an unchanged value spares the vertices that have been moved.
    if (textureFlipped == flipped) return;
    textureFlipped = flipped;
    calculateVertexPoints();
}

// Overwrites the top of both matrix stacks without pushing them, so nothing is restored here;
// during a capture afterDraw puts the director's projection back. One unit equals one pixel, with
// the origin at the bottom left.
void GridBase::set2DProjection() {
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &ortho);
    director->loadIdentityMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->multiplyMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, ortho);
    director->loadIdentityMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    GLStateCache::markProjectionDirty();
}

// Must be paired with afterDraw, which needs the projection remembered here. The viewport belongs
// to the GL context and not to a framebuffer, so setting it before the grabber binds its own
// framebuffer still covers the capture.
void GridBase::beforeDraw() {
    directorProjection = Director::getInstance()->getProjection();
    set2DProjection();
    if (grabber) grabber->beginCapture(texture);
}

// The capture has to end first: the mesh samples the texture that the grabber draws into, and GL
// leaves reading and writing the same texture at once undefined. The projection is then restored,
// so the mesh is drawn under the director's view and not the flat one. The texture must be bound
// before blit, since drawTriangles binds none.
void GridBase::afterDraw(Node*) {
    if (grabber) grabber->endCapture(texture);
    Director::getInstance()->setProjection(directorProjection);
    GLStateCache::bindTexture2DN(0, texture ? texture->getName() : 0);
    beforeBlit();
    blit();
    afterBlit();
}

// Divides by the full texture size, so a picture that fills part of the texture never reaches 1.
// For a picture 640 high in a texture 1024 high, y = 0 gives v = 0 unflipped and 640 / 1024 =
// 0.625 flipped. Flipping mirrors within the picture, not within the whole texture, which would
// bring in the empty part.
void GridBase::texCoordsOf(float x, float y, float* u, float* v) const {
    const float width = texture ? static_cast<float>(texture->getPixelsWide()) : 1.0f;
    const float height = texture ? static_cast<float>(texture->getPixelsHigh()) : 1.0f;
    *u = x / width;
    *v = (textureFlipped ? contentPixels.height - y : y) / height;
}

// Shared by both mesh kinds, which differ only in how their arrays are laid out. Null positions
// mean that no mesh was built; the other two arrays are not tested because calculateVertexPoints
// allocates all of them together.
void GridBase::drawTriangles(const float* positions, const float* texCoords, const uint16_t* elements) const {
    if (!program || !positions) return;
    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosition | GLStateCache::kVertexAttribFlagTexCoord);
    program->use();
    program->setUniformsForBuiltins();
    // Drawn straight from client memory: no buffer object may stay bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    const GLsizei count = static_cast<GLsizei>(6 * static_cast<int>(gridSize.width * gridSize.height));
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, elements);
}

// [SECTION] Grid3D

Grid3D* Grid3D::create(const Size& gridSize) {
    return createGrid(new (std::nothrow) Grid3D(), gridSize);
}

Grid3D* Grid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid(new (std::nothrow) Grid3D(), gridSize, texture, flipped);
}

// Neighbouring cells share vertices, so w x h cells need (w + 1) * (h + 1) of them. 255 x 255
// needs exactly 65536 and passes; 256 x 255 needs 65792 and is refused. The product is taken in
// double because it could overflow an int for the largest sizes usableGridSize lets through.
bool Grid3D::fitsIndexRange(const Size& size) const {
    const double w = static_cast<int>(size.width);
    const double h = static_cast<int>(size.height);
    return (w + 1) * (h + 1) <= kMaxIndexedVertices;
}

// Vertices are stored column by column, rows + 1 to a column: in a grid of 4 x 3, vertex (2, 1) is
// element 2 * 4 + 1 = 9. The upper bounds are inclusive because there is one more line of vertices
// than of cells in each direction. The negated test also turns NaN away.
int Grid3D::vertexIndex(const Vec2& position) const {
    const int w = columns();
    const int h = rows();
    if (!(position.x >= 0 && position.y >= 0 && position.x <= w && position.y <= h)) return -1;
    return static_cast<int>(position.x * static_cast<float>(h + 1) + position.y);
}

Vec3 Grid3D::getVertex(const Vec2& position) const {
    const int i = vertexIndex(position);
    if (i < 0 || !vertices) return Vec3();
    const float* v = &vertices[static_cast<size_t>(i) * 3];
    return Vec3(v[0], v[1], v[2]);
}

Vec3 Grid3D::getOriginalVertex(const Vec2& position) const {
    const int i = vertexIndex(position);
    if (i < 0 || !originalVertices) return Vec3();
    const float* v = &originalVertices[static_cast<size_t>(i) * 3];
    return Vec3(v[0], v[1], v[2]);
}

// Changes only the current mesh. The original vertices stay as the reference from which a movement
// can be computed, until reuse or a rebuild replaces them.
void Grid3D::setVertex(const Vec2& position, const Vec3& vertex) {
    const int i = vertexIndex(position);
    if (i < 0 || !vertices) return;
    float* v = &vertices[static_cast<size_t>(i) * 3];
    v[0] = vertex.x;
    v[1] = vertex.y;
    v[2] = vertex.z;
}

// Saves whether the depth test was on, for afterBlit to restore. needDepthTestForBlit must not
// change between the two calls, or the restore would be skipped or would use a stale value.
void Grid3D::beforeBlit() {
    if (!needDepthTestForBlit) return;
    oldDepthTestValue = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glEnable(GL_DEPTH_TEST);
}

void Grid3D::afterBlit() {
    if (!needDepthTestForBlit) return;
    if (oldDepthTestValue) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Grid3D::blit() {
    drawTriangles(vertices.get(), texCoordinates.get(), indices.get());
}

// The count limits how often the moved mesh is taken over as the new reference: after
// setReuseGrid(1) the first call copies and later ones do nothing.
void Grid3D::reuse() {
    if (reuseGrid <= 0 || !vertices) return;
    const size_t count = static_cast<size_t>(columns() + 1) * static_cast<size_t>(rows() + 1) * 3;
    std::memcpy(originalVertices.get(), vertices.get(), count * sizeof(float));
    --reuseGrid;
}

// Vertices are stored by column but cells are indexed by row, so the two orders must not be mixed
// up. In a 2 x 2 grid, cell (1, 0) is number 1 with corners a = 3, b = 6, c = 7, d = 4, and its
// triangles are 3, 6, 4 and 6, 7, 4. fitsIndexRange has already made sure that each index fits 16
// bits.
void Grid3D::calculateVertexPoints() {
    const int w = columns();
    const int h = rows();
    const size_t vertexCount = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1);
    vertices.reset(new float[vertexCount * 3]());
    originalVertices.reset(new float[vertexCount * 3]());
    texCoordinates.reset(new float[vertexCount * 2]());
    indices.reset(new uint16_t[static_cast<size_t>(w) * static_cast<size_t>(h) * 6]());

    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const int cell = x + y * w;
            const float x1 = static_cast<float>(x) * step.x;
            const float x2 = x1 + step.x;
            const float y1 = static_cast<float>(y) * step.y;
            const float y2 = y1 + step.y;
            const int a = x * (h + 1) + y;
            const int b = (x + 1) * (h + 1) + y;
            const int c = (x + 1) * (h + 1) + (y + 1);
            const int d = x * (h + 1) + (y + 1);
            const uint16_t cellIndices[6] = {static_cast<uint16_t>(a), static_cast<uint16_t>(b),
                                             static_cast<uint16_t>(d), static_cast<uint16_t>(b),
                                             static_cast<uint16_t>(c), static_cast<uint16_t>(d)};
            std::memcpy(&indices[static_cast<size_t>(cell) * 6], cellIndices, sizeof(cellIndices));

            const int corners[4] = {a, b, c, d};
            const float points[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
            // An inner vertex is written once by each of the four cells around it, at the same
            // place apart from rounding; the last write stands, so the mesh has no cracks.
            for (int k = 0; k < 4; ++k) {
                float* v = &vertices[static_cast<size_t>(corners[k]) * 3];
                v[0] = points[k][0];
                v[1] = points[k][1];
                v[2] = 0;
                float* t = &texCoordinates[static_cast<size_t>(corners[k]) * 2];
                texCoordsOf(points[k][0], points[k][1], &t[0], &t[1]);
            }
        }
    }
    // A rebuilt mesh starts unmoved, with the current and original vertices equal.
    std::memcpy(originalVertices.get(), vertices.get(), vertexCount * 3 * sizeof(float));
}

// [SECTION] TiledGrid3D

TiledGrid3D* TiledGrid3D::create(const Size& gridSize) {
    return createGrid(new (std::nothrow) TiledGrid3D(), gridSize);
}

TiledGrid3D* TiledGrid3D::create(const Size& gridSize, Texture2D* texture, bool flipped) {
    return createGrid(new (std::nothrow) TiledGrid3D(), gridSize, texture, flipped);
}

// Tiles share no corners, so each takes four vertices of its own. 128 x 128 tiles need exactly
// 65536 and pass; 129 x 128 need 66048 and are refused.
bool TiledGrid3D::fitsIndexRange(const Size& size) const {
    const double w = static_cast<int>(size.width);
    const double h = static_cast<int>(size.height);
    return 4 * w * h <= kMaxIndexedVertices;
}

// Tiles are numbered column by column: in a grid of 4 x 3, tile (2, 1) is 2 * 3 + 1 = 7. Unlike
// Grid3D::vertexIndex the upper bounds are exclusive, since this counts cells and not the lines
// between them.
int TiledGrid3D::tileIndex(const Vec2& position) const {
    const int w = columns();
    const int h = rows();
    if (!(position.x >= 0 && position.y >= 0 && position.x < w && position.y < h)) return -1;
    return static_cast<int>(position.x * static_cast<float>(h) + position.y);
}

namespace {
// Corners in storage order, three floats each.
TileQuad readTile(const float* array, int tile) {
    // Four corners of three floats make 12 a tile, so tile 7 starts at float 84. The index is not
    // checked here; callers pass only what tileIndex accepted.
    const float* v = array + static_cast<size_t>(tile) * 12;
    return TileQuad{Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]), Vec3(v[6], v[7], v[8]), Vec3(v[9], v[10], v[11])};
}

void writeTile(float* array, int tile, const TileQuad& quad) {
    float* v = array + static_cast<size_t>(tile) * 12;
    // This order has to match readTile, the points laid out in calculateVertexPoints and the
    // indices built there; changing one alone would twist the tiles.
    for (const Vec3* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        *v++ = corner->x;
        *v++ = corner->y;
        *v++ = corner->z;
    }
}
} // namespace

TileQuad TiledGrid3D::getTile(const Vec2& position) const {
    const int tile = tileIndex(position);
    if (tile < 0 || !vertices) return TileQuad();
    return readTile(vertices.get(), tile);
}

TileQuad TiledGrid3D::getOriginalTile(const Vec2& position) const {
    const int tile = tileIndex(position);
    if (tile < 0 || !originalVertices) return TileQuad();
    return readTile(originalVertices.get(), tile);
}

void TiledGrid3D::setTile(const Vec2& position, const TileQuad& quad) {
    const int tile = tileIndex(position);
    if (tile < 0 || !vertices) return;
    writeTile(vertices.get(), tile, quad);
}

void TiledGrid3D::blit() {
    drawTriangles(vertices.get(), texCoordinates.get(), indices.get());
    const int64_t count = 6 * static_cast<int64_t>(gridSize.width * gridSize.height);
    // Reports the number of indices drawn to the renderer: 16 x 12 tiles give 6 * 192 = 1152.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(count);
}

void TiledGrid3D::reuse() {
    if (reuseGrid <= 0 || !vertices) return;
    const size_t count = static_cast<size_t>(columns()) * static_cast<size_t>(rows()) * 12;
    std::memcpy(originalVertices.get(), vertices.get(), count * sizeof(float));
    --reuseGrid;
}

// Each tile gets private copies of its corners, which is what lets setTile move one without
// pulling its neighbours along. The tile number computed here must agree with tileIndex. The
// previous arrays are freed, and with them whatever the getters had returned.
void TiledGrid3D::calculateVertexPoints() {
    const int w = columns();
    const int h = rows();
    const size_t tiles = static_cast<size_t>(w) * static_cast<size_t>(h);
    vertices.reset(new float[tiles * 12]());
    originalVertices.reset(new float[tiles * 12]());
    texCoordinates.reset(new float[tiles * 8]());
    indices.reset(new uint16_t[tiles * 6]());

    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const size_t tile = static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y);
            const float x1 = static_cast<float>(x) * step.x;
            const float x2 = x1 + step.x;
            const float y1 = static_cast<float>(y) * step.y;
            const float y2 = y1 + step.y;
            const float points[4][2] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
            for (int k = 0; k < 4; ++k) {
                float* v = &vertices[tile * 12 + static_cast<size_t>(k) * 3];
                v[0] = points[k][0];
                v[1] = points[k][1];
                v[2] = 0;
                float* t = &texCoordinates[tile * 8 + static_cast<size_t>(k) * 2];
                texCoordsOf(points[k][0], points[k][1], &t[0], &t[1]);
            }
        }
    }
    for (size_t k = 0; k < tiles; ++k) {
        // The largest grid allowed has 16384 tiles, so the last base is 65532 and the last index
        // 65535, which still fits. The triangles are bl, br, tl and br, tl, tr; they wind in
        // opposite directions, so both halves show only while face culling is off.
        const auto base = static_cast<uint16_t>(4 * k);
        const uint16_t tileIndices[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                         static_cast<uint16_t>(base + 3)};
        std::memcpy(&indices[k * 6], tileIndices, sizeof(tileIndices));
    }
    std::memcpy(originalVertices.get(), vertices.get(), tiles * 12 * sizeof(float));
}

} // namespace ge
