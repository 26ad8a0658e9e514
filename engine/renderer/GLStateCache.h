// ge::GLStateCache: the GL state that changes on every draw (program, textures per unit, active
// unit, blend factors, vertex array object, enabled attributes), remembered so that setting
// the same value again makes no GL call. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

namespace ge {

class GLStateCache {
public:
    // Texture units the cache remembers a binding for.
    static constexpr int kMaxTextureUnits = 16;
    // Attribute bits of the engine's fixed locations.
    static constexpr uint32_t kVertexAttribFlagNone = 0;
    static constexpr uint32_t kVertexAttribFlagPosition = 1u << 0;
    static constexpr uint32_t kVertexAttribFlagColor = 1u << 1;
    static constexpr uint32_t kVertexAttribFlagTexCoord = 1u << 2;
    static constexpr uint32_t kVertexAttribFlagPosColorTex =
        kVertexAttribFlagPosition | kVertexAttribFlagColor | kVertexAttribFlagTexCoord;

    static void useProgram(uint32_t program);
    // Forgets the program when it is the current one; always deletes it.
    static void deleteProgram(uint32_t program);
    // (GL_ONE, GL_ZERO) disables blending instead of setting the factors.
    static void blendFunc(uint32_t sourceFactor, uint32_t destinationFactor);
    static void bindTexture2D(uint32_t texture);
    // The unit must be 0-15; others are ignored.
    static void bindTexture2DN(uint32_t unit, uint32_t texture);
    // Forgets the texture on every unit, then deletes it.
    static void deleteTexture(uint32_t texture);
    // Nothing at all without vertex array object support.
    static void bindVAO(uint32_t vertexArray);
    // Unbinds the vertex array object, then enables and disables attributes 0-15 to match.
    static void enableVertexAttribs(uint32_t flags);
    // Resets the director's matrix stacks and forgets every remembered value but the active
    // unit, so that each function reaches GL again. Makes no GL call.
    static void invalidateStateCache();
    // The projection changed; nothing to do on this platform.
    static void markProjectionDirty() {}

    // Counts what changes a picture outside the queued commands: a texture's pixels or sampling,
    // a deleted texture, a script's own GL call. A frame that queued the same commands as the
    // one before looks the same only while this stands still.
    static void noteStateChanged();
    static uint64_t getStateGeneration();

    // What is remembered now (for the renderer's checks and the tests).
    static uint32_t getCurrentProgram();
    static uint32_t getBoundTexture(uint32_t unit);
    static uint32_t getActiveTextureUnit();
    static uint32_t getBoundVAO();
    static uint32_t getEnabledVertexAttribs();
};

} // namespace ge
