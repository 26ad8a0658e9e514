// ge::ParticleSystemQuad: the drawing particle system. Every live particle becomes one coloured,
// optionally spun square of the texture, kept in the system's own quads and GL buffers and drawn
// with one quad command, or written into its range of a particle batch node's atlas while
// batched. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/particles/ParticleSystem.h"
#include "math/Rect.h"
#include "renderer/QuadCommand.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class EventCustom;
class SpriteFrame;

class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int count);

    ~ParticleSystemQuad() override;

    std::string getDescription() const override;
    // Queues nothing without live particles or without a texture.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateParticleQuad(ParticleState* particle, const Vec2& position) override;
    void postStep() override;
    // Joining copies the quads into the batch atlas and frees the own buffers; leaving makes
    // fresh zeroed ones and takes the batch node's texture.
    void setBatchNode(ParticleBatchNode* batch) override;
    // Growth past the capacity reallocates and zeroes everything; growth while batched is
    // refused, since the batch node holds room only for the count the system joined with; a
    // shrink while batched shrinks the system's range of the batch node with it. Counts past
    // getMaxParticles() are refused.
    void setTotalParticles(int count) override;
    void setTexture(Texture2D* texture) override;
    bool initWithParticleCount(int count) override;

    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // Uses the frame's whole texture; the frame's rectangle is ignored.
    void setDisplayFrame(SpriteFrame* frame);
    void setTexCoordsFromRect(const Rect& rect);
    void refreshTexCoords();
    // Rebuilds the GL objects after a lost context; the quads in memory stay.
    void listenRendererRecreated(EventCustom* event);

    const TexturedQuad* getQuads() const { return quads; }
    const uint16_t* getIndices() const { return indices; }
    uint32_t getVertexBuffer() const { return buffersVBO[0]; }

protected:
    ParticleSystemQuad();

    bool allocateBuffers();
    void fillIndices();
    void setupBuffersWithVAO();
    void setupBuffers();
    void setupGLObjects();
    void deleteGLObjects();

    TexturedQuad* quads = nullptr;  // owned (malloc), one per slot while self-drawing
    uint16_t* indices = nullptr;    // owned (malloc), six per slot while self-drawing
    uint32_t vao = 0;
    uint32_t buffersVBO[2] = {0, 0};  // vertices, indices
    QuadCommand quadCommand;
};

} // namespace ge
