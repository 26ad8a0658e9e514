// ge::Grabber: a framebuffer object bound to a grid's texture, so that what is drawn between
// beginCapture and endCapture lands in that texture. Main thread only, with the GL context
// current (the steps run inside render-command callbacks).
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {

class Texture2D;

class Grabber : public Ref {
public:
    // Generates the framebuffer object; null when GL gives none.
    static Grabber* create();
    ~Grabber() override;

    // Attaches the texture as the colour buffer; the framebuffer bound before stays bound.
    void attachTexture(Texture2D* texture);
    // Binds the own framebuffer and clears it to transparent black (colour and depth).
    void beginCapture(Texture2D* texture);
    // Binds the framebuffer and restores the clear colour that beginCapture found.
    void endCapture(Texture2D* texture);

    uint32_t getFramebuffer() const { return fbo; }

protected:
    Grabber() = default;

    uint32_t fbo = 0;
    int32_t oldFBO = 0;
    float oldClearColor[4] = {0, 0, 0, 0};
};

} // namespace ge
