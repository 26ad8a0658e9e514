// ge::TextureAtlas: an array of textured quads sharing one texture, its index array and GL
// buffers; owners edit quads in place and any run of them draws with one glDrawElements.
// Main thread only (the GL thread).
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // 16-bit indices address this many quads; a larger atlas draws in blocks of this many,
    // each with its own vertex offset, so it needs no 32-bit indices.
    static constexpr int64_t kQuadsPerBlock = 16384;
    // The most quads one atlas may hold: a count from a file or a script past it is refused.
    // Starts from the setting GE_MAX_ATLAS_QUADS in the environment, else kDefaultMaxCapacity;
    // 0 restores that.
    static int64_t getMaxCapacity();
    static void setMaxCapacity(int64_t quads);
    static constexpr int64_t kDefaultMaxCapacity = int64_t(1024) * 1024;

    static TextureAtlas* createWithTexture(Texture2D* texture, int64_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    // False when the arrays cannot be allocated or the capacity is outside 0..getMaxCapacity().
    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return totalQuads; }
    int64_t getCapacity() const { return capacity; }
    Texture2D* getTexture() const { return texture; }
    void setTexture(Texture2D* texture);
    // For writing; marks the atlas dirty.
    TexturedQuad* getQuads();
    const uint16_t* getIndices() const { return indices; }
    bool isDirty() const { return dirty; }
    void setDirty(bool on) { dirty = on; }

    // Index arguments out of range are ignored (with a log line) rather than written past the arrays.
    void updateQuad(const TexturedQuad& quad, int64_t index);
    void insertQuad(const TexturedQuad& quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    void removeQuadsAtIndex(int64_t index, int64_t amount);
    void removeAllQuads() { totalQuads = 0; }
    bool resizeCapacity(int64_t newCapacity);
    void increaseTotalQuadsWith(int64_t amount);
    void moveQuads(int64_t oldIndex, int64_t amount, int64_t newIndex);
    // Copies the used quads from index on so that they start at newIndex; counts unchanged.
    void shiftQuadsFrom(int64_t index, int64_t newIndex);
    void fillWithEmptyQuadsFromIndex(int64_t index, int64_t amount);

    void drawQuads();
    void drawQuadRange(int64_t count, int64_t start);

    std::string getDescription() const;

private:
    void fillIndices();
    void setupGLObjects();
    void uploadAll();
    void freeArrays();

    TexturedQuad* quads = nullptr;  // owned, capacity entries
    uint16_t* indices = nullptr;    // owned, capacity * 6 entries
    int64_t totalQuads = 0;
    int64_t capacity = 0;
    RefPtr<Texture2D> texture;
    bool dirty = false;
    bool useVAO = false;
    uint32_t vao = 0;
    uint32_t buffersVBO[2] = {0, 0};  // quads, indices
};

} // namespace ge
