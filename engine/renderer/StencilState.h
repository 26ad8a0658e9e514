// ge::StencilState: the GL stencil-test settings a clipping level finds before it writes its
// own bit, read back afterwards so that nested and later clips see the outer state again; and
// the full-screen quad that clears a level's bit.
// Render thread, with the context current.
#pragma once

#include <cstdint>

namespace ge {

struct StencilState {
    bool enabled = false;
    uint32_t writeMask = ~0u;
    uint32_t func = 0x0207;  // GL_ALWAYS
    int32_t ref = 0;
    uint32_t valueMask = ~0u;
    uint32_t fail = 0x1E00;  // GL_KEEP
    uint32_t passDepthFail = 0x1E00;
    uint32_t passDepthPass = 0x1E00;

    // The settings now in force.
    static StencilState current();
    // Puts these settings back; the test is switched off when it was off.
    void restore() const;

    // A quad over the whole viewport in the current stencil settings, so that one layer's bit
    // can be set or cleared everywhere at once.
    static void fillScreenQuad();
};

} // namespace ge
