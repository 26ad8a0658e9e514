// GEES2Renderer: the OpenGL ES context of the device view with its framebuffer, colour
// renderbuffer, optional depth/stencil buffer and optional multisample buffers, rebuilt from
// the layer whenever it changes size. Main thread, with its context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/Geometry.h"

namespace host {
class EAGLLayer;
class GLContext;
class ShareGroup;
} // namespace host

class GEES2Renderer {
public:
    // Bits for forceZeroNamesForTesting: each makes that GL object come back as name 0.
    enum ForcedZeroName : unsigned {
        kZeroDefaultFramebuffer = 1,
        kZeroColorRenderbuffer = 2,
        kZeroMsaaFramebuffer = 4,
        kZeroMsaaColorbuffer = 8,
        kZeroDepthBuffer = 16,
    };

    // Null when no OpenGL ES 2 context can be made or made current.
    static std::unique_ptr<GEES2Renderer> initWithDepthFormat(uint32_t depthFormat, uint32_t pixelFormat,
                                                              std::shared_ptr<host::ShareGroup> sharegroup,
                                                              bool multiSampling, unsigned requestedSamples);
    ~GEES2Renderer();

    // Colour storage from the layer, then multisample and depth storage at the backing size.
    // True when the framebuffer is complete afterwards.
    bool resizeFromLayer(host::EAGLLayer* layer);
    host::Size backingSize() const { return host::Size{double(backingWidth_), double(backingHeight_)}; }
    std::string description() const;

    const std::shared_ptr<host::GLContext>& context() const { return context_; }
    uint32_t defaultFramebuffer() const { return defaultFramebuffer_; }
    uint32_t colorRenderbuffer() const { return colorRenderbuffer_; }
    uint32_t msaaFramebuffer() const { return msaaFramebuffer_; }
    uint32_t msaaColorbuffer() const { return msaaColorbuffer_; }
    uint32_t depthBuffer() const { return depthBuffer_; }
    unsigned samplesToUse() const { return samplesToUse_; }
    bool multiSampling() const { return multiSampling_; }
    uint32_t depthFormat() const { return depthFormat_; }

    static void forceZeroNamesForTesting(unsigned mask);

private:
    GEES2Renderer() = default;

    int backingWidth_ = 0;
    int backingHeight_ = 0;
    unsigned samplesToUse_ = 0;
    bool multiSampling_ = false;
    uint32_t depthFormat_ = 0;
    uint32_t pixelFormat_ = 0;
    uint32_t defaultFramebuffer_ = 0;
    uint32_t colorRenderbuffer_ = 0;
    uint32_t depthBuffer_ = 0;
    uint32_t msaaFramebuffer_ = 0;
    uint32_t msaaColorbuffer_ = 0;
    std::shared_ptr<host::GLContext> context_;
};

// Prints "OpenGL error 0x%04X in %s %d" when the GL error state is set.
void geCheckGLError(const char* where, int line);
