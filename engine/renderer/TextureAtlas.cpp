// ge::TextureAtlas: quad editing, GL buffers and drawing. Main thread only.
#include "renderer/TextureAtlas.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {
// The vertex pointers of the quads from firstQuad on, in the bound vertex buffer.
void textureAtlasSetPointers(int64_t firstQuad = 0) {
    // This is a byte offset into the bound buffer rather than an address: quad 16384 gives 16384 *
    // sizeof(TexturedQuad). glVertexAttribPointer records whichever buffer is bound to
    // GL_ARRAY_BUFFER at the call, so binding must come first.
    const intptr_t base = static_cast<intptr_t>(sizeof(TexturedQuad)) * static_cast<intptr_t>(firstQuad);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(base + offsetof(TexturedVertex, vertices)));
    // GL_TRUE normalises the colour bytes, so 0..255 reaches the shader as 0.0..1.0.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(base + offsetof(TexturedVertex, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(base + offsetof(TexturedVertex, texCoords)));
}

// One limit is shared by all atlases and is built on first use. It is consulted only when an atlas
// is initialised or resized, so lowering it leaves existing atlases as they are.
SizeLimit& textureAtlasMaxQuads() {
    static SizeLimit limit("GE_MAX_ATLAS_QUADS", static_cast<size_t>(TextureAtlas::kDefaultMaxCapacity));
    return limit;
}

// Draws quads [start, start + count) block by block: the indices of every block count from its
// own first quad, whose vertices the pointers are moved to.
void textureAtlasDrawBlocks(int64_t count, int64_t start) {
    // Block 0 relies on the pointers its caller or the vertex array object has already set.
    // Example: start 16380 and count 10 give one call for 4 quads of block 0 (24 indices), then
    // the pointers move to quad 16384 and a second call draws the other 6 (36 indices).
    bool moved = false;
    for (int64_t first = start, end = start + count; first < end;) {
        const int64_t block = first / TextureAtlas::kQuadsPerBlock;
        const int64_t blockEnd = std::min(end, (block + 1) * TextureAtlas::kQuadsPerBlock);
        if (block > 0 || moved) {
            textureAtlasSetPointers(block * TextureAtlas::kQuadsPerBlock);
            moved = true;
        }
        // The offset runs over the whole index buffer even though the index values restart in each
        // block: quad 16384 begins at byte 16384 * 6 * 2 = 196608.
        const void* indexOffset = reinterpret_cast<const void*>(static_cast<intptr_t>(sizeof(uint16_t) * 6 * first));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((blockEnd - first) * 6), GL_UNSIGNED_SHORT, indexOffset);
        first = blockEnd;
    }
    // A vertex array object keeps the pointers: they go back to the first block.
    if (moved) textureAtlasSetPointers();
}
} // namespace

int64_t TextureAtlas::getMaxCapacity() { return static_cast<int64_t>(textureAtlasMaxQuads().get()); }

void TextureAtlas::setMaxCapacity(int64_t quads) {
    // A negative count becomes 0, since casting it to size_t would turn it into an enormous limit.
    textureAtlasMaxQuads().set(quads > 0 ? static_cast<size_t>(quads) : 0);
}

// The atlas comes back autoreleased, so a caller that keeps it must retain it. The result is null
// when allocation or initialisation fails.
TextureAtlas* TextureAtlas::createWithTexture(Texture2D* tex, int64_t cap) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(tex, cap)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    freeArrays();
    // The two names are generated together and deleted together; this needs the GL context they
    // were made in to be current.
    if (buffersVBO[0] || buffersVBO[1]) glDeleteBuffers(2, buffersVBO);
    if (useVAO && vao) {
        GLExtensions::deleteVertexArraysOES(1, &vao);
        // GL itself falls back to object 0 when the bound vertex array object is deleted, and the
        // state cache is brought to the same value.
        GLStateCache::bindVAO(0);
    }
}

// Nulling the pointers makes a second call harmless. The capacity is not touched here, so callers
// must make it agree with the missing arrays.
void TextureAtlas::freeArrays() {
    std::free(quads);
    std::free(indices);
    quads = nullptr;
    indices = nullptr;
}

// May be called again on a live atlas: the arrays are replaced and the GL names reused. A refused
// capacity returns before anything changes, while a failed allocation leaves an empty atlas with
// no texture. Capacity 0 is valid and simply has no arrays.
bool TextureAtlas::initWithTexture(Texture2D* tex, int64_t cap) {
    if (cap < 0 || cap > getMaxCapacity()) {
        logWarning("TextureAtlas: capacity %lld is outside 0..%lld (GE_MAX_ATLAS_QUADS)", static_cast<long long>(cap),
            static_cast<long long>(getMaxCapacity()));
        return false;
    }
    totalQuads = 0;
    capacity = cap;
    texture = tex;
    freeArrays();
    if (cap > 0) {
        quads = static_cast<TexturedQuad*>(std::calloc(static_cast<size_t>(cap), sizeof(TexturedQuad)));
        indices = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(cap) * 6, sizeof(uint16_t)));
        // Either allocation may have succeeded alone; freeArrays copes with both cases because
        // free accepts null.
        if (!quads || !indices) {
            freeArrays();
            texture.reset();
            capacity = 0;
            return false;
        }
    }
    fillIndices();
    setupGLObjects();
    dirty = true;
    return true;
}

// Each quad becomes two triangles sharing the edge between its vertices 1 and 2. Quad 1 gets 4, 5,
// 6 and 7, 6, 5. Numbering restarts every kQuadsPerBlock quads, so the largest index is 16383 * 4
// + 3 = 65535, the last that fits in 16 bits, and quad 16384 starts at 0 again.
void TextureAtlas::fillIndices() {
    for (int64_t i = 0; i < capacity; ++i) {
        const uint16_t base = static_cast<uint16_t>((i % kQuadsPerBlock) * 4);
        uint16_t* six = indices + i * 6;
        six[0] = base;
        six[1] = static_cast<uint16_t>(base + 1);
        six[2] = static_cast<uint16_t>(base + 2);
        six[3] = static_cast<uint16_t>(base + 3);
        six[4] = static_cast<uint16_t>(base + 2);
        six[5] = static_cast<uint16_t>(base + 1);
    }
}

void TextureAtlas::setupGLObjects() {
    useVAO = Configuration::getInstance()->supportsVertexArrayObject();
    if (useVAO && !vao) {
        GLExtensions::genVertexArraysOES(1, &vao);
        // Without a name the atlas falls back to the path that sets the pointers on every draw.
        if (!vao) useVAO = false;
    }
    if (!buffersVBO[0]) glGenBuffers(2, buffersVBO);
    if (useVAO) {
        // The object is bound before the rest because it records the enabled attributes, their
        // pointers with the vertex buffer behind them, and the element buffer binding. Drawing
        // then needs little more than binding it.
        GLStateCache::bindVAO(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * capacity), quads,
                     GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        textureAtlasSetPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * capacity * 6), indices,
                     GL_STATIC_DRAW);
        // The object is unbound before the element buffer: in the other order it would record
        // element buffer 0 and later draws would have no indices. The GL_ARRAY_BUFFER binding is
        // not part of its state.
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        uploadAll();
    }
}

void TextureAtlas::uploadAll() {
    // drawQuadRange leaves its vertex array object bound, and the element buffer bindings below
    // would be recorded in it. Object 0 is bound first to keep that state intact.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // The storage is sized for the full capacity, not the used quads, so later glBufferSubData
    // calls fit without reallocating. The buffer names stay the same, so a vertex array object
    // that refers to them stays valid after a resize.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * capacity), quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * capacity * 6), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::setTexture(Texture2D* tex) { texture = tex; }

TexturedQuad* TextureAtlas::getQuads() {
    // The flag is set at the time of the call. Writing through a kept pointer after a draw needs
    // setDirty(true), and resizeCapacity may move the array and leave the pointer dangling.
    dirty = true;
    return quads;
}

void TextureAtlas::updateQuad(const TexturedQuad& quad, int64_t index) {
    if (index < 0 || index >= capacity) {
        logWarning("TextureAtlas: updateQuad index %lld outside the capacity %lld", static_cast<long long>(index),
            static_cast<long long>(capacity));
        return;
    }
    quads[index] = quad;
    // Writing past the used quads extends the count: with 3 used, updating index 5 makes it 6, and
    // slots 3 and 4 are then drawn with whatever they hold.
    if (index + 1 > totalQuads) totalQuads = index + 1;
    dirty = true;
}

void TextureAtlas::insertQuad(const TexturedQuad& quad, int64_t index) {
    // An index equal to totalQuads appends. A full atlas refuses the quad instead of growing, so
    // the caller resizes first.
    if (index < 0 || index > totalQuads || totalQuads >= capacity) {
        logWarning("TextureAtlas: no room to insert at %lld (%lld of %lld quads)", static_cast<long long>(index),
            static_cast<long long>(totalQuads), static_cast<long long>(capacity));
        return;
    }
    const int64_t moving = totalQuads - index;
    // The ranges overlap, hence memmove. Inserting at 1 among 4 quads moves 3 of them up by one
    // slot.
    if (moving > 0) std::memmove(quads + index + 1, quads + index, sizeof(TexturedQuad) * moving);
    totalQuads++;
    quads[index] = quad;
    dirty = true;
}

void TextureAtlas::removeQuadAtIndex(int64_t index) { removeQuadsAtIndex(index, 1); }

void TextureAtlas::removeQuadsAtIndex(int64_t index, int64_t amount) {
    if (index < 0 || amount < 0 || index + amount > totalQuads) {
        logWarning("TextureAtlas: cannot remove %lld quads at %lld of %lld", static_cast<long long>(amount),
            static_cast<long long>(index), static_cast<long long>(totalQuads));
        return;
    }
    // Removing 2 quads at 1 from 5 moves quads 3 and 4 down to 1 and 2 and leaves 3 used. The
    // slots past the new count keep their old contents.
    const int64_t moving = totalQuads - (index + amount);
    if (moving > 0) std::memmove(quads + index, quads + index + amount, sizeof(TexturedQuad) * moving);
    totalQuads -= amount;
    dirty = true;
}

// Growing keeps the quads, shrinking drops those past the new capacity. On success the GL buffers
// are respecified at the new size; when memory runs out the atlas ends up empty with capacity 0,
// so its earlier quads are lost.
bool TextureAtlas::resizeCapacity(int64_t newCapacity) {
    if (newCapacity == capacity) return true;
    if (newCapacity < 0 || newCapacity > getMaxCapacity()) {
        logWarning("TextureAtlas: capacity %lld is outside 0..%lld (GE_MAX_ATLAS_QUADS)", static_cast<long long>(newCapacity),
            static_cast<long long>(getMaxCapacity()));
        return false;
    }
    const int64_t oldCapacity = capacity;
    totalQuads = std::min(totalQuads, newCapacity);
    capacity = newCapacity;

    TexturedQuad* newQuads = nullptr;
    uint16_t* newIndices = nullptr;
    if (newCapacity > 0) {
        newQuads = static_cast<TexturedQuad*>(std::realloc(quads, sizeof(TexturedQuad) * newCapacity));
        // A failed realloc leaves the old block allocated, so the member is replaced only on
        // success. Either way it points at the live block, which freeArrays can release below.
        if (newQuads) quads = newQuads;
        newIndices = static_cast<uint16_t*>(std::realloc(indices, sizeof(uint16_t) * newCapacity * 6));
        if (newIndices) indices = newIndices;
    }
    if (newCapacity > 0 && (!newQuads || !newIndices)) {
        freeArrays();
        totalQuads = 0;
        capacity = 0;
        return false;
    }
    if (newCapacity == 0) freeArrays();
    if (newCapacity > oldCapacity) {
        // realloc leaves the added tail uninitialised, so the new slots are set to default quads.
        std::fill(quads + oldCapacity, quads + newCapacity, TexturedQuad());
    }
    fillIndices();
    uploadAll();
    dirty = true;
    return true;
}

void TextureAtlas::increaseTotalQuadsWith(int64_t amount) {
    if (amount < 0 || totalQuads + amount > capacity) {
        logWarning("TextureAtlas: %lld more quads pass the capacity %lld", static_cast<long long>(amount),
            static_cast<long long>(capacity));
        return;
    }
    // Only the count changes: the quads already in those slots become part of what drawQuads
    // covers.
    totalQuads += amount;
}

// newIndex is where the block starts once the move is done. For A B C D E, moving 2 quads from 3
// to 1 saves D E, slides B C up to slots 3 and 4, and gives A D E B C. Moving 2 from 0 to 2 gives
// C D A B E.
void TextureAtlas::moveQuads(int64_t oldIndex, int64_t amount, int64_t newIndex) {
    if (oldIndex == newIndex || amount == 0) return;
    if (oldIndex < 0 || newIndex < 0 || amount < 0 || oldIndex + amount > totalQuads ||
        newIndex + amount > totalQuads) {
        logWarning("TextureAtlas: cannot move %lld quads from %lld to %lld of %lld", static_cast<long long>(amount),
            static_cast<long long>(oldIndex), static_cast<long long>(newIndex), static_cast<long long>(totalQuads));
        return;
    }
    // The copy is needed because sliding the quads in between overwrites the block's old place.
    std::vector<TexturedQuad> block(quads + oldIndex, quads + oldIndex + amount);
    if (newIndex < oldIndex) {
        std::memmove(quads + newIndex + amount, quads + newIndex, sizeof(TexturedQuad) * (oldIndex - newIndex));
    } else {
        std::memmove(quads + oldIndex, quads + oldIndex + amount, sizeof(TexturedQuad) * (newIndex - oldIndex));
    }
    std::memcpy(quads + newIndex, block.data(), sizeof(TexturedQuad) * amount);
    dirty = true;
}

void TextureAtlas::shiftQuadsFrom(int64_t index, int64_t newIndex) {
    const int64_t amount = totalQuads - index;
    // The target is checked against the capacity, not the used count. With 4 used of 6, shifting
    // from 2 to 4 copies quads 2 and 3 into slots 4 and 5 while the count stays 4. Having no used
    // quads from index on is a silent no-op.
    if (index < 0 || newIndex < 0 || amount <= 0 || newIndex + amount > capacity) {
        if (amount > 0) logWarning("TextureAtlas: cannot shift quads from %lld to %lld", static_cast<long long>(index),
                            static_cast<long long>(newIndex));
        return;
    }
    std::memmove(quads + newIndex, quads + index, sizeof(TexturedQuad) * amount);
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(int64_t index, int64_t amount) {
    if (index < 0 || amount < 0 || index + amount > capacity) {
        logWarning("TextureAtlas: cannot empty %lld quads at %lld", static_cast<long long>(amount),
            static_cast<long long>(index));
        return;
    }
    // The used count is left alone, so emptied slots below it are still drawn, as default quads.
    std::fill(quads + index, quads + index + amount, TexturedQuad());
}

void TextureAtlas::drawQuads() { drawQuadRange(totalQuads, 0); }

void TextureAtlas::drawQuadRange(int64_t count, int64_t start) {
    if (count <= 0 || start < 0) return;
    // Indices past the capacity would read outside the index buffer.
    if (start + count > capacity) {
        // With capacity 10, start 8 and count 5, the count is cut to 2. The bound is the capacity
        // rather than totalQuads, so a range may reach past the used quads.
        if (start >= capacity) return;
        count = capacity - start;
    }
    GLStateCache::bindTexture2D(texture ? texture->getName() : 0);
    const size_t usedBytes = sizeof(TexturedQuad) * static_cast<size_t>(totalQuads);
    if (useVAO) {
        if (dirty) {
            glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
            // Passing null gives the buffer fresh storage, so the driver need not wait for earlier
            // draws still reading the old contents. Only the used quads are then copied in.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * capacity), nullptr,
                         GL_DYNAMIC_DRAW);
            void* mapped = GLExtensions::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (mapped) {
                std::memcpy(mapped, quads, usedBytes);
                GLExtensions::unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                // Mapping can fail, in which case the same bytes are copied through GL.
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            dirty = false;
        }
        GLStateCache::bindVAO(vao);
        // Moving the pointers of a block needs the vertex buffer bound (the object keeps them).
        if (start + count > kQuadsPerBlock) glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
        textureAtlasDrawBlocks(count, start);
        if (start + count > kQuadsPerBlock) glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
        if (dirty) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(usedBytes), quads);
            dirty = false;
        }
        GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
        // With no object to remember them, the pointers are set on each draw, while the vertex
        // buffer is still bound.
        textureAtlasSetPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
        textureAtlasDrawBlocks(count, start);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Counts indices, six per quad, after the range has been cut to the capacity.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(count * 6);
}

std::string TextureAtlas::getDescription() const {
    return formatString("<TextureAtlas | totalQuads = %d>", static_cast<int>(totalQuads));
}

} // namespace ge
