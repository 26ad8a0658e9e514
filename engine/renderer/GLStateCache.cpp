// ge::GLStateCache: one compare per call on the draw path, then at most two GL calls.
// Main thread only.
#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLExtensions.h"

namespace ge {

namespace {
// Puts a memory of the last values set between the drawing code and GL. A setter compares its
// argument with that memory, returns when they match, and otherwise stores the new value and makes
// the GL call. The deleting functions also forget the deleted name, because GL may hand the same
// number out again for a new object. After a direct change to the same GL state the memory no
// longer matches, and a needed call can be skipped until the value is forgotten.
constexpr uint32_t kGLStateNone = 0xFFFFFFFFu;
constexpr int kGLStateMaxAttribs = 16;

// One set for the process's single GL context.
uint32_t glStateProgram = kGLStateNone;
uint32_t glStateTextures[GLStateCache::kMaxTextureUnits] = {
    kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone,
    kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone,
    kGLStateNone, kGLStateNone, kGLStateNone, kGLStateNone};
// Holds the GL enum, GL_TEXTURE0 + unit, not the unit's index.
uint32_t glStateActiveUnit = kGLStateNone;
uint64_t glStateGeneration = 0;
uint32_t glStateBlendSource = kGLStateNone;
uint32_t glStateBlendDestination = kGLStateNone;
// Zero is GL's own starting state for both this and the attribute mask, so neither needs the
// "unknown" marker.
uint32_t glStateVAO = 0;
uint32_t glStateAttribMask = 0;
} // namespace

void GLStateCache::useProgram(uint32_t program) {
    if (program == glStateProgram) return;
    glStateProgram = program;
    glUseProgram(program);
}

void GLStateCache::deleteProgram(uint32_t program) {
    // Without this, a new program given the same name would look current and its glUseProgram
    // would be skipped.
    if (program == glStateProgram) glStateProgram = kGLStateNone;
    glDeleteProgram(program);
}

void GLStateCache::blendFunc(uint32_t sourceFactor, uint32_t destinationFactor) {
    if (sourceFactor == glStateBlendSource && destinationFactor == glStateBlendDestination) return;
    glStateBlendSource = sourceFactor;
    glStateBlendDestination = destinationFactor;
    // Source times one plus destination times zero is plain overwriting, so blending can be off.
    if (sourceFactor == GL_ONE && destinationFactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sourceFactor, destinationFactor);
    }
}

void GLStateCache::bindTexture2D(uint32_t texture) { bindTexture2DN(0, texture); }

void GLStateCache::bindTexture2DN(uint32_t unit, uint32_t texture) {
    if (unit >= static_cast<uint32_t>(kMaxTextureUnits)) return;
    if (glStateTextures[unit] == texture) return;
    glStateTextures[unit] = texture;
    const uint32_t activeUnit = GL_TEXTURE0 + unit;
    // glBindTexture acts on the active unit, so the unit has to be switched first, but only when a
    // bind is really needed.
    if (glStateActiveUnit != activeUnit) {
        glStateActiveUnit = activeUnit;
        glActiveTexture(activeUnit);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GLStateCache::noteStateChanged() { ++glStateGeneration; }

uint64_t GLStateCache::getStateGeneration() { return glStateGeneration; }

void GLStateCache::deleteTexture(uint32_t texture) {
    noteStateChanged();
    // One texture may be bound on several units, so the search does not stop at the first match.
    for (uint32_t& bound : glStateTextures) {
        if (bound == texture) bound = kGLStateNone;
    }
    glDeleteTextures(1, &texture);
}

void GLStateCache::bindVAO(uint32_t vertexArray) {
    Configuration* configuration = Configuration::getInstance();
    if (!configuration || !configuration->supportsVertexArrayObject()) return;
    if (glStateVAO == vertexArray) return;
    glStateVAO = vertexArray;
    GLExtensions::bindVertexArrayOES(vertexArray);
}

void GLStateCache::enableVertexAttribs(uint32_t flags) {
    // Enabled attributes belong to the bound vertex array object. The mask describes array 0, so
    // that one must be bound before comparing.
    bindVAO(0);
    for (int i = 0; i < kGLStateMaxAttribs; i++) {
        const uint32_t bit = 1u << i;
        const bool enable = (flags & bit) != 0;
        // Going from mask 0b011 to 0b101 skips attribute 0, disables 1 and enables 2.
        if (enable == ((glStateAttribMask & bit) != 0)) continue;
        if (enable) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
    }
    glStateAttribMask = flags;
}

void GLStateCache::invalidateStateCache() {
    if (Director* director = Director::getInstance()) director->resetMatrixStack();
    glStateAttribMask = 0;
    glStateProgram = kGLStateNone;
    for (uint32_t& bound : glStateTextures) bound = kGLStateNone;
    glStateBlendSource = kGLStateNone;
    glStateBlendDestination = kGLStateNone;
    glStateVAO = 0;
}

uint32_t GLStateCache::getCurrentProgram() { return glStateProgram; }

uint32_t GLStateCache::getBoundTexture(uint32_t unit) {
    return unit < static_cast<uint32_t>(kMaxTextureUnits) ? glStateTextures[unit] : kGLStateNone;
}

uint32_t GLStateCache::getActiveTextureUnit() { return glStateActiveUnit; }
uint32_t GLStateCache::getBoundVAO() { return glStateVAO; }
uint32_t GLStateCache::getEnabledVertexAttribs() { return glStateAttribMask; }

} // namespace ge
