// Grids: a node tree captured into a texture and drawn back as a mesh whose vertices the grid
// actions move. ge::GridBase holds the texture, the capture and the flat projection used while
// capturing; ge::Grid3D is a continuous mesh of shared vertices, ge::TiledGrid3D a set of
// independent quads (tiles). Main thread only; the GL work runs inside render-command callbacks.
#pragma once

#include <cstdint>
#include <memory>

#include "base/Director.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace ge {

class GLProgram;
class Grabber;
class Node;
class Texture2D;

// The corners of one tile, in the order the tiled grid stores them.
struct TileQuad {
    Vec3 bl;
    Vec3 br;
    Vec3 tl;
    Vec3 tr;
};

class GridBase : public Ref {
public:
    // A grid with a window-sized texture of its own; null when it cannot be made.
    static GridBase* create(const Size& gridSize);
    // A grid over the given texture; null when it cannot be made.
    static GridBase* create(const Size& gridSize, Texture2D* texture, bool flipped);
    ~GridBase() override;

    bool initWithSize(const Size& gridSize);
    bool initWithSize(const Size& gridSize, Texture2D* texture, bool flipped);

    bool isActive() const { return active; }
    // Switching off makes the director apply its current projection again.
    void setActive(bool active);
    bool isTextureFlipped() const { return textureFlipped; }
    // A change rebuilds the mesh (moved vertices are lost).
    void setTextureFlipped(bool flipped);
    int getReuseGrid() const { return reuseGrid; }
    void setReuseGrid(int reuseGrid) { this->reuseGrid = reuseGrid; }
    const Size& getGridSize() const { return gridSize; }
    // Lays the mesh out anew over the texture, so that it always has the cells the size says; a
    // size the grid could not be made with is refused (logged).
    void setGridSize(const Size& gridSize);
    const Vec2& getStep() const { return step; }
    void setStep(const Vec2& step) { this->step = step; }
    Texture2D* getTexture() const { return texture; }

    // Viewport and an orthographic projection over the window's pixels, identity model-view.
    void set2DProjection();
    // Starts capturing: everything drawn until afterDraw lands in the texture.
    void beforeDraw();
    // Ends the capture and draws the texture back through the mesh.
    void afterDraw(Node* target);

    virtual void beforeBlit() {}
    virtual void afterBlit() {}
    virtual void blit() {}
    // Above a reuse count of 0, the current vertices become the unmoved ones and the count drops.
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    GridBase();

    // Whether the mesh of a grid this size can be drawn with 16-bit indices.
    virtual bool fitsIndexRange(const Size&) const { return true; }
    // Columns and rows as whole numbers.
    int columns() const { return static_cast<int>(gridSize.width); }
    int rows() const { return static_cast<int>(gridSize.height); }
    // The texture with the size of its picture in pixels: the engine's textures report their
    // power-of-two size, while a window capture fills only part of them.
    bool initWithTexture(const Size& gridSize, Texture2D* texture, bool flipped, const Size& contentPixels);
    // Texture coordinates of a point of the mesh.
    void texCoordsOf(float x, float y, float* u, float* v) const;
    void drawTriangles(const float* vertices, const float* texCoords, const uint16_t* indices) const;

    bool active = false;
    int reuseGrid = 0;
    Size gridSize;
    RefPtr<Texture2D> texture;
    Size contentPixels;            // the part of the texture that holds the picture
    Vec2 step;
    RefPtr<Grabber> grabber;
    bool textureFlipped = false;
    RefPtr<GLProgram> program;  // the cache's, which a purge may drop
    Director::Projection directorProjection = Director::Projection::DEFAULT;
};

class Grid3D : public GridBase {
public:
    Grid3D() = default;
    static Grid3D* create(const Size& gridSize);
    static Grid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);

    // Vertex (column, row); outside the mesh, a zero vertex is read and nothing is written.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

    bool getNeedDepthTestForBlit() const { return needDepthTestForBlit; }
    void setNeedDepthTestForBlit(bool need) { needDepthTestForBlit = need; }

    // The arrays as GL reads them: 3 floats a vertex, 2 a texture coordinate, 6 indices a cell.
    const float* getVertices() const { return vertices.get(); }
    const float* getOriginalVertices() const { return originalVertices.get(); }
    const float* getTexCoords() const { return texCoordinates.get(); }
    const uint16_t* getIndices() const { return indices.get(); }

    void beforeBlit() override;
    void afterBlit() override;
    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:

    bool fitsIndexRange(const Size& size) const override;
    // Element of vertex (column, row), or -1 outside the mesh.
    int vertexIndex(const Vec2& position) const;

    std::unique_ptr<float[]> texCoordinates;
    std::unique_ptr<float[]> vertices;
    std::unique_ptr<float[]> originalVertices;
    std::unique_ptr<uint16_t[]> indices;
    bool needDepthTestForBlit = false;
    bool oldDepthTestValue = false;
};

class TiledGrid3D : public GridBase {
public:
    TiledGrid3D() = default;
    static TiledGrid3D* create(const Size& gridSize);
    static TiledGrid3D* create(const Size& gridSize, Texture2D* texture, bool flipped);

    // Tile (column, row); outside the grid, a zero quad is read and nothing is written.
    TileQuad getTile(const Vec2& position) const;
    TileQuad getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const TileQuad& quad);

    const float* getVertices() const { return vertices.get(); }
    const float* getOriginalVertices() const { return originalVertices.get(); }
    const float* getTexCoords() const { return texCoordinates.get(); }
    const uint16_t* getIndices() const { return indices.get(); }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:

    bool fitsIndexRange(const Size& size) const override;
    // Number of tile (column, row), or -1 outside the grid.
    int tileIndex(const Vec2& position) const;

    std::unique_ptr<float[]> texCoordinates;
    std::unique_ptr<float[]> vertices;
    std::unique_ptr<float[]> originalVertices;
    std::unique_ptr<uint16_t[]> indices;
};

} // namespace ge
