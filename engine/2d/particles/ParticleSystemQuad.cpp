// ge::ParticleSystemQuad: quad writing, texture coordinates, GL buffers, drawing and batching.
// Main thread only.
// Sections: Buffers; Texture; Quads and drawing; Count and batching.
#include "2d/particles/ParticleSystemQuad.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/particles/ParticleBatchNode.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

namespace {

// Truncated toward zero and kept to its low 8 bits; colours past 0..1 wrap as they always have.
uint8_t particleColorByte(float component) {
    // The limits keep the product inside the int32 range, since converting a float beyond it is
    // undefined; NaN ends up at a limit because fmin and fmax return their other operand. Within
    // range, 0.5 gives 127.5 and so 127, while 2.0 gives 510, whose low 8 bits are 254.
    const float scaled = std::fmax(-2.0e9f, std::fmin(2.0e9f, component * 255.0f));
    return static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

} // namespace

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() {
    // A batched system owns none of these: setBatchNode freed the arrays and GL objects when it
    // joined and left the pointers null.
    if (!batchNode) {
        std::free(quads);
        std::free(indices);
        deleteGLObjects();
    }
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    // The null test short-circuits, so init is not called on a failed allocation, and
    // autoreleasedOrNull deletes a system whose init failed. The other create methods follow the
    // same pattern.
    return autoreleasedOrNull(system, system && system->init());
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return autoreleasedOrNull(system, system && system->initWithPlistFile(plistFile));
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return autoreleasedOrNull(system, system && system->initWithValueMap(dictionary, ""));
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int count) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    return autoreleasedOrNull(system, system && system->initWithParticleCount(count));
}

bool ParticleSystemQuad::initWithParticleCount(int count) {
    // The order matters: the base sets the counts that size the arrays, the indices are then
    // filled, and only after that are both arrays uploaded to GL.
    if (!ParticleSystem::initWithParticleCount(count)) return false;
    if (!allocateBuffers()) return false;
    fillIndices();
    setupGLObjects();
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

std::string ParticleSystemQuad::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", tag, totalParticles);
    return text;
}

// [SECTION] Buffers

bool ParticleSystemQuad::allocateBuffers() {
    // Freeing first lets the method run again on a system that already has arrays; after
    // setBatchNode has nulled them it is a no-op.
    std::free(quads);
    std::free(indices);
    quads = nullptr;
    indices = nullptr;
    // As many as there are particle slots: the count may grow back up to them without a new
    // allocation.
    const size_t count = static_cast<size_t>(std::max({totalParticles, allocatedCount, 1}));
    // The count has a floor of one because calloc of zero elements may return null, which the
    // check below would take for a failed allocation.
    quads = static_cast<TexturedQuad*>(std::calloc(count, sizeof(TexturedQuad)));
    indices = static_cast<uint16_t*>(std::calloc(count * 6, sizeof(uint16_t)));
    // Both arrays exist or neither does, so testing one pointer elsewhere is enough.
    if (!quads || !indices) {
        std::free(quads);
        std::free(indices);
        quads = nullptr;
        indices = nullptr;
        return false;
    }
    return true;
}

void ParticleSystemQuad::fillIndices() {
    if (!indices) return;
    // Each quad has 4 vertices and 6 indices, forming two triangles that share the edge between
    // its second and third vertex. Quad 2 starts at vertex 8 and gets 8, 9, 10 and 11, 10, 9.
    for (int i = 0; i < totalParticles; ++i) {
        const int b = i * 4;
        uint16_t* k = indices + i * 6;
        k[0] = static_cast<uint16_t>(b);
        k[1] = static_cast<uint16_t>(b + 1);
        k[2] = static_cast<uint16_t>(b + 2);
        k[3] = static_cast<uint16_t>(b + 3);
        k[4] = static_cast<uint16_t>(b + 2);
        k[5] = static_cast<uint16_t>(b + 1);
    }
}

void ParticleSystemQuad::deleteGLObjects() {
    // Both names are generated together and deleted together; GL ignores a zero among them.
    // Zeroing them afterwards makes a second call harmless and tells postStep that there is no
    // buffer.
    if (buffersVBO[0] || buffersVBO[1]) glDeleteBuffers(2, buffersVBO);
    buffersVBO[0] = buffersVBO[1] = 0;
    if (vao) {
        GLExtensions::deleteVertexArraysOES(1, &vao);
        // Binding 0 through the cache keeps it from going on treating the deleted array as the
        // bound one.
        GLStateCache::bindVAO(0);
        vao = 0;
    }
}

void ParticleSystemQuad::setupGLObjects() {
    if (Configuration::getInstance()->supportsVertexArrayObject()) {
        setupBuffersWithVAO();
    } else {
        setupBuffers();
    }
}

void ParticleSystemQuad::setupBuffersWithVAO() {
    // The old objects go first, so setup can be repeated whenever the count changes without
    // leaking GL names.
    deleteGLObjects();
    GLExtensions::genVertexArraysOES(1, &vao);
    // If no vertex array could be made, the plain buffers serve instead.
    if (!vao) {
        setupBuffers();
        return;
    }
    GLStateCache::bindVAO(vao);
    glGenBuffers(2, buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // The buffer is sized for totalParticles, not for the allocated slots. postStep writes exactly
    // that many quads, so a change of count has to come back through setup.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * totalParticles), quads,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, vertices)));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    // The normalise flag turns the colour bytes 0 to 255 into 0 to 1 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, colors)));
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(TexturedVertex),
                          reinterpret_cast<const void*>(offsetof(TexturedVertex, texCoords)));
    // The index buffer binding is stored in the vertex array, so it must be made while that array
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * totalParticles), indices,
                 GL_STATIC_DRAW);
    // The vertex array is unbound before the index buffer; the other way round, binding 0 would be
    // recorded in the array and strip it of its indices.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::setupBuffers() {
    // These are the same two uploads without a vertex array, so no attribute layout is recorded
    // here.
    deleteGLObjects();
    glGenBuffers(2, buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * totalParticles), quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(uint16_t) * 6 * totalParticles), indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::listenRendererRecreated(EventCustom*) {
    // The old names died with the old context: forget them rather than delete them.
    buffersVBO[0] = buffersVBO[1] = 0;
    vao = 0;
    // The arrays in main memory outlive the context, so they are simply uploaded again. A batched
    // system has no buffers of its own to rebuild.
    if (!batchNode) setupGLObjects();
}

// [SECTION] Texture

void ParticleSystemQuad::setTexture(Texture2D* tex) {
    if (!tex) logWarning("ParticleSystem: setTexture of no texture (nil): the particles keep their picture");
    const Size size = tex ? tex->getContentSize() : Size();
    setTextureWithRect(tex, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* tex, const Rect& rect) {
    // Textures are compared by GL name, so two objects with the same name count as one. The
    // coordinates are rewritten either way, since the rectangle may differ on the same texture.
    if (!texture || (tex && tex->getName() != texture->getName())) ParticleSystem::setTexture(tex);
    setTexCoordsFromRect(rect);
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* tex = frame->getTexture();
    // A frame on the texture already in use changes nothing here, not even the coordinates.
    if (!texture || (tex && tex->getName() != texture->getName())) setTexture(tex);
}

void ParticleSystemQuad::refreshTexCoords() {
    if (!texture) return;
    const Size size = texture->getContentSize();
    setTexCoordsFromRect(Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTexCoordsFromRect(const Rect& pointRect) {
    // The rectangle comes in points but is divided by the texture size in pixels, hence the
    // scaling. At scale 2, a rectangle at (16, 0) of 16 by 32 points on a 64 by 64 pixel texture
    // gives left 0.5, right 1, top 0 and bottom 1.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (texture) {
        wide = static_cast<float>(texture->getPixelsWide());
        high = static_cast<float>(texture->getPixelsHigh());
    }
    // An empty size would divide by zero, so the coordinates are left as they were.
    if (wide <= 0 || high <= 0) return;
    const float left = rect.origin.x / wide;
    const float top = rect.origin.y / high;  // v runs downwards in the texture
    const float right = left + rect.size.width / wide;
    const float bottom = top + rect.size.height / high;

    TexturedQuad* range = nullptr;
    int count = totalParticles;
    if (batchNode) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        if (!atlas || atlasIndex < 0) return;
        // The range is cut at the end of the atlas: from index 80 in a capacity of 100, a count of
        // 50 becomes 20. An index past the end gives a negative count, and the loop does not run.
        count = static_cast<int>(std::min<int64_t>(count, atlas->getCapacity() - atlasIndex));
        range = atlas->getQuads() + atlasIndex;
    } else {
        range = quads;
    }
    if (!range) return;
    for (int i = 0; i < count; ++i) {
        TexturedQuad& q = range[i];
        q.bl.texCoords = {left, bottom};
        q.br.texCoords = {right, bottom};
        q.tl.texCoords = {left, top};
        q.tr.texCoords = {right, top};
    }
}

// [SECTION] Quads and drawing

void ParticleSystemQuad::updateParticleQuad(ParticleState* particle, const Vec2& p) {
    // A batched particle keeps to its own slot, counted from the system's start in the atlas. A
    // self-drawing system packs its quads from the front by updatedQuadCount, which this method
    // reads but does not advance. Only colours and corners are written; texture coordinates come
    // from setTexCoordsFromRect.
    TexturedQuad* quad = nullptr;
    if (batchNode) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        const int64_t index = static_cast<int64_t>(atlasIndex) + particle->atlasIndex;
        // An atlas that could not grow holds no room for this system.
        if (!atlas || index < 0 || index >= atlas->getCapacity()) return;
        quad = atlas->getQuads() + index;
    } else {
        if (!quads || updatedQuadCount >= allocatedCount) return;
        quad = quads + updatedQuadCount;
    }

    const Color4F& c = particle->color;
    // With opacityModifyRGB the colour is multiplied by its alpha before conversion: red 1 at
    // alpha 0.5 is stored as 127, the same as the alpha byte.
    const Color4B color = opacityModifyRGB
                              ? Color4B(particleColorByte(c.r * c.a), particleColorByte(c.g * c.a),
                                        particleColorByte(c.b * c.a), particleColorByte(c.a))
                              : Color4B(particleColorByte(c.r), particleColorByte(c.g), particleColorByte(c.b),
                                        particleColorByte(c.a));
    quad->bl.colors = quad->br.colors = quad->tl.colors = quad->tr.colors = color;

    const float h = particle->size / 2;
    if (particle->rotation != 0) {
        // Rotation is in degrees and clockwise, while the formula below turns counterclockwise,
        // hence the minus sign. For size 2 and rotation 90, the top right corner offset (1, 1)
        // becomes (1, -1).
        const float theta = -particle->rotation * 3.14159265358979323846f / 180.0f;
        const float cr = std::cos(theta);
        const float sr = std::sin(theta);
        auto corner = [&](TexturedVertex& v, float dx, float dy) {
            v.vertices.x = p.x + dx * cr - dy * sr;
            v.vertices.y = p.y + dx * sr + dy * cr;
        };
        corner(quad->bl, -h, -h);
        corner(quad->br, h, -h);
        corner(quad->tr, h, h);
        corner(quad->tl, -h, h);
    } else {
        // Without rotation the corners are plain offsets, which spares the sine and cosine for
        // each such particle.
        quad->bl.vertices.x = p.x - h;
        quad->bl.vertices.y = p.y - h;
        quad->br.vertices.x = p.x + h;
        quad->br.vertices.y = p.y - h;
        quad->tl.vertices.x = p.x - h;
        quad->tl.vertices.y = p.y + h;
        quad->tr.vertices.x = p.x + h;
        quad->tr.vertices.y = p.y + h;
    }
}

void ParticleSystemQuad::postStep() {
    // A batched system has null quads and stops here, as its quads already lie in the atlas.
    if (!quads || !buffersVBO[0]) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO[0]);
    // The upload covers totalParticles quads, the exact size the buffer was created with, even
    // when fewer were updated.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(TexturedQuad) * totalParticles), quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Without a texture there is nothing to sample: such a system shows nothing.
    if (!renderer || updatedQuadCount < 1 || !texture || !quads) return;
    // The command is a member because the renderer is handed its address and must find it intact
    // after this call. Only the first updatedQuadCount quads are drawn.
    quadCommand.init(globalZOrder, texture->getName(), getGLProgramState(), blendFunc, quads, updatedQuadCount,
                     transform);
    renderer->addCommand(&quadCommand);
}

// [SECTION] Count and batching

void ParticleSystemQuad::setTotalParticles(int count) {
    if (count < 0) count = 0;
    // A batched system cannot grow, since the atlas slots after its range belong to the next
    // system.
    if (batchNode && count > totalParticles) return;
    // The limit is checked only when new memory is needed; a count within the allocated slots
    // passes without it.
    if (count > allocatedCount && !particleCountAllowed(count)) return;
    if (batchNode && count < totalParticles) {
        // The batch node's range shrinks with the count, so the ranges after it still follow
        // on; every particle goes at once, as its slot may lie past the new range.
        const int oldTotal = totalParticles;
        totalParticles = count;
        particleCount = 0;
        // Slots are numbered afresh from 0, so the next particles fall inside the shortened range.
        for (int i = 0; i < allocatedCount; ++i) particles[i].atlasIndex = i;
        batchNode->childRangeShrank(this, oldTotal);
    } else if (count > allocatedCount) {
        const size_t n = static_cast<size_t>(count);
        // Each pointer is stored as soon as its realloc succeeds, because the old block may be
        // gone by then. If a later one fails, allocatedCount still holds the old count, and the
        // blocks already enlarged are merely bigger than needed.
        auto* moreParticles = static_cast<ParticleState*>(std::realloc(particles, n * sizeof(ParticleState)));
        if (!moreParticles) return;
        particles = moreParticles;
        auto* moreQuads = static_cast<TexturedQuad*>(std::realloc(quads, n * sizeof(TexturedQuad)));
        if (!moreQuads) return;
        quads = moreQuads;
        auto* moreIndices = static_cast<uint16_t*>(std::realloc(indices, n * 6 * sizeof(uint16_t)));
        if (!moreIndices) return;
        indices = moreIndices;
        std::memset(static_cast<void*>(particles), 0, n * sizeof(ParticleState));
        std::memset(static_cast<void*>(quads), 0, n * sizeof(TexturedQuad));
        std::memset(indices, 0, n * 6 * sizeof(uint16_t));
        allocatedCount = totalParticles = count;
        if (batchNode) {
            for (int i = 0; i < allocatedCount; ++i) particles[i].atlasIndex = i;
        }
        // The indices must be complete before setupGLObjects uploads them. The clearing above also
        // wiped the texture coordinates, so they are written again; they reach GL with the next
        // postStep.
        fillIndices();
        setupGLObjects();
        refreshTexCoords();
    } else {
        totalParticles = count;
        // The indices and buffers follow the count (the quads are there for every slot).
        if (!batchNode) {
            fillIndices();
            setupGLObjects();
        }
    }
    // The rate follows the count so that a pool still fills in one average life: 100 particles
    // living 2 seconds give 50 a second. The reset then starts the system over, even when the
    // count did not change.
    emissionRate = static_cast<float>(totalParticles) / life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batch) {
    if (batchNode == batch || !acceptsBatchNode(batch)) return;
    // The old batch is remembered because the base call replaces batchNode, and its texture is
    // still needed below.
    ParticleBatchNode* old = batchNode;
    ParticleSystem::setBatchNode(batch);
    if (!batch) {
        // batchNode is already null here, so the coordinates go to the system's own quads. Those
        // must be allocated first, and GL setup comes last so that its upload includes them.
        allocateBuffers();
        fillIndices();
        // The batch's picture stays the system's own (none when the batch had none, unsaid).
        Texture2D* kept = old ? old->getTexture() : nullptr;
        const Size size = kept ? kept->getContentSize() : Size();
        setTextureWithRect(kept, Rect(0, 0, size.width, size.height));
        setupGLObjects();
    } else if (!old) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        // The current quads are copied into the atlas range so that it holds a picture before the
        // next update; a range that does not fit is skipped. A move from one batch to another
        // skips this branch, as there are no own quads to copy.
        if (atlas && quads && atlasIndex >= 0 && atlasIndex + totalParticles <= atlas->getCapacity()) {
            std::memcpy(atlas->getQuads() + atlasIndex, quads, sizeof(TexturedQuad) * totalParticles);
        }
        std::free(quads);
        std::free(indices);
        // The null pointers are what draw and postStep test to leave a batched system alone.
        quads = nullptr;
        indices = nullptr;
        deleteGLObjects();
    }
}

} // namespace ge
