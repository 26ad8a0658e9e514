// host::ViewCompositor: content views blitted over the GL picture. Main thread.
#include "platform/host/ViewCompositor.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "platform/host/ContentView.h"

namespace host {

namespace {

// The GL state the compositor touches, put back afterwards: the engine caches some of it.
class SavedState {
public:
    // Reads the texture bound to the active unit only; the compositor never switches units, so the
    // destructor puts it back on the same one.
    SavedState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        scissor_ = glIsEnabled(GL_SCISSOR_TEST);
        discard_ = glIsEnabled(GL_RASTERIZER_DISCARD);
    }
    ~SavedState() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        // Scissor test and discard are only ever switched off in between, so only the enabled case
        // needs restoring.
        if (scissor_) glEnable(GL_SCISSOR_TEST);
        if (discard_) glEnable(GL_RASTERIZER_DISCARD);
    }
    GLint drawFramebuffer() const { return draw_; }

private:
    GLint draw_ = 0, read_ = 0, texture_ = 0, alignment_ = 4, rowLength_ = 0, unpackBuffer_ = 0;
    GLboolean scissor_ = GL_FALSE, discard_ = GL_FALSE;
};

// The state a blit of the compositor's needs, once the caller's is saved: no scissor or
// discard, and tightly packed uploads from client memory.
void prepareBlitState() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    // While a buffer is bound here, GL takes the pixel pointer of an upload as an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

ViewCompositor::~ViewCompositor() {
    for (auto& entry : surfaces_) release(entry.second);
}

void ViewCompositor::abandon() {
    for (auto& entry : surfaces_) entry.second.framebuffer = entry.second.texture = 0;
    surfaces_.clear();
}

int ViewCompositor::composite(const View& root, int pixelWidth, int pixelHeight) {
    // Runs ahead of the early returns, so textures of freed views go even when nothing is drawn.
    dropGoneViews();
    const Rect bounds = root.bounds();
    if (pixelWidth <= 0 || pixelHeight <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0) return 0;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0) return 0;  // a blit cannot write into a multisampled framebuffer
    SavedState saved;
    drawFramebuffer_ = static_cast<unsigned>(saved.drawFramebuffer());
    prepareBlitState();
    int drawn = 0;
    // The factors turn points into pixels: a root of 320 x 480 points in a 640 x 960 framebuffer
    // gives 2 for both.
    drawTree(root, root, pixelWidth / bounds.size.width, pixelHeight / bounds.size.height, pixelHeight, &drawn);
    return drawn;
}

void ViewCompositor::warmUp(unsigned target) {
    // Saved before the target is bound, since GL_SAMPLES answers for the bound draw framebuffer
    // and the binding must be undone on the early return too.
    SavedState saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0) return;  // composite draws nothing into such a framebuffer either
    prepareBlitState();
    // The rasteriser's code differs with the picture's sides being powers of two or not: a page's
    // first picture is a single pixel stretched over the view, the next ones are as big as it.
    struct Blit {
        int width, height;  // the picture's
        int toWidth, toHeight;
    };
    const Blit blits[] = {{1, 1, 7, 11}, {3, 5, 7, 11}, {3, 5, 2, 3}, {3, 5, 3, 5}};
    // Sixty bytes, enough for the 3 x 5 picture only when rows are tightly packed: an unpack
    // alignment of 8 would pad each 12-byte row to 16 and make GL read past the end.
    const unsigned char pixels[3 * 5 * 4] = {};
    GLuint texture = 0, source = 0;
    glGenTextures(1, &texture);
    glGenFramebuffers(1, &source);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (const Blit& blit : blits) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, blit.width, blit.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // Turned over, as composite blits.
        glBlitFramebuffer(0, 0, blit.width, blit.height, 0, blit.toHeight, blit.toWidth, 0, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    // Waits until the blits have run, so that their cost falls here; without it they could still
    // be queued on return.
    glFinish();
    glDeleteFramebuffers(1, &source);
    glDeleteTextures(1, &texture);
}

// Goes by type and hidden flags alone, not by picture or size. A hidden view hides everything
// under it, and root's own flag is not looked at.
bool ViewCompositor::hasVisibleContent(const View& root) {
    for (const auto& child : root.subviews()) {
        if (child->isHidden()) continue;
        if (dynamic_cast<const ContentView*>(child.get()) || hasVisibleContent(*child)) return true;
    }
    return false;
}

// Draws a view before its subviews and earlier siblings before later ones, so later blits cover
// earlier ones, matching hitTest, which searches from the top down.
void ViewCompositor::drawTree(const View& view, const View& root, double sx, double sy, int pixelHeight,
                              int* drawn) {
    for (const auto& child : view.subviews()) {
        if (child->isHidden()) continue;
        if (auto* content = dynamic_cast<const ContentView*>(child.get())) {
            if (draw(*content, root, sx, sy, pixelHeight)) ++*drawn;
        }
        drawTree(*child, root, sx, sy, pixelHeight, drawn);
    }
}

bool ViewCompositor::draw(const ContentView& view, const View& root, double sx, double sy, int pixelHeight) {
    const Image& image = view.content();
    const Rect b = view.bounds();
    if (image.empty() || b.size.width <= 0 || b.size.height <= 0) return false;
    // GL reads width x height x 4 bytes whatever the vector holds: a 100 x 50 picture needs 20000.
    // The casts come first so that the product is not computed in int.
    if (image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) return false;
    Surface* found = surfaceFor(view);
    if (!found) return false;
    Surface& surface = *found;
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    // An unchanged picture is not uploaded again: the generation and size kept in the surface
    // tell.
    if (surface.generation != view.contentGeneration() || surface.width != image.width ||
        surface.height != image.height) {
        // A new size needs new storage, attached to the framebuffer the blit reads from. A fresh
        // surface is 0 x 0, so its first picture comes this way; later ones of equal size reuse
        // the storage.
        if (surface.width != image.width || surface.height != image.height) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image.rgba.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                            image.rgba.data());
        }
        surface.generation = view.contentGeneration();
        surface.width = image.width;
        surface.height = image.height;
    }

    // The view's rectangle in the framebuffer's pixels, top-left origin.
    const Point topLeft = view.convertPointToView(b.origin, &root);
    // The point converted above is the bounds origin, not (0, 0), so a scrolled content view still
    // lands at its frame.
    double dx = topLeft.x * sx, dy = topLeft.y * sy;
    double dw = b.size.width * sx, dh = b.size.height * sy;
    double srcX = 0, srcY = 0, srcW = image.width, srcH = image.height;
    const ContentGravity gravity = view.gravity();
    if (gravity != ContentGravity::Fill) {
        const double fx = dw / image.width, fy = dh / image.height;
        // A 100 x 50 picture in a 200 x 200 rectangle has fx 2 and fy 4. AspectFit takes 2, draws
        // 200 x 100 and moves down by 50; otherwise 4 is taken, and the source is cropped to its
        // middle 50 x 50, from x 25.
        const double f = gravity == ContentGravity::AspectFit ? std::min(fx, fy) : std::max(fx, fy);
        if (gravity == ContentGravity::AspectFit) {
            dx += (dw - image.width * f) / 2;
            dy += (dh - image.height * f) / 2;
            dw = image.width * f;
            dh = image.height * f;
        } else {
            srcW = dw / f;
            srcH = dh / f;
            srcX = (image.width - srcW) / 2;
            srcY = (image.height - srcH) / 2;
        }
    }
    // Edges are rounded, not widths, so neighbours that share an edge in points share it in
    // pixels: a view from 10.4 to 20.6 covers 10 to 21, and the next one starts at 21.
    const GLint x0 = static_cast<GLint>(std::lround(dx)), x1 = static_cast<GLint>(std::lround(dx + dw));
    // GL counts rows from the bottom: with a height of 960, dy 100 and dh 200 give top 860 and
    // bottom 660.
    const GLint top = pixelHeight - static_cast<GLint>(std::lround(dy));
    const GLint bottom = pixelHeight - static_cast<GLint>(std::lround(dy + dh));
    if (x1 <= x0 || top <= bottom) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer_);
    // Texture row 0 is the picture's top row, so the blit turns it over into GL's bottom-up rows.
    glBlitFramebuffer(static_cast<GLint>(std::lround(srcX)), static_cast<GLint>(std::lround(srcY)),
                      static_cast<GLint>(std::lround(srcX + srcW)), static_cast<GLint>(std::lround(srcY + srcH)),
                      x0, top, x1, bottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    return true;
}

ViewCompositor::Surface* ViewCompositor::surfaceFor(const ContentView& view) {
    // Views are made shared; the weak link tells a freed view from a new one at its address.
    std::shared_ptr<ContentView> owner = const_cast<ContentView&>(view).sharedAs<ContentView>();
    if (!owner) return nullptr;
    Surface& surface = surfaces_[&view];
    // A new map entry has an empty link and so also takes this branch. For an address used again,
    // the old names are deleted before the reset, which would lose them, and the zeroed size makes
    // draw upload in full.
    if (surface.view.lock() != owner) {
        release(surface);
        surface = Surface();
        surface.view = owner;
        GLuint names[1] = {0};
        glGenTextures(1, names);
        surface.texture = names[0];
        glGenFramebuffers(1, names);
        surface.framebuffer = names[0];
        glBindTexture(GL_TEXTURE_2D, surface.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return &surface;
}

void ViewCompositor::release(Surface& surface) {
    if (surface.framebuffer) {
        GLuint name = surface.framebuffer;
        glDeleteFramebuffers(1, &name);
    }
    if (surface.texture) {
        GLuint name = surface.texture;
        glDeleteTextures(1, &name);
    }
    surface.framebuffer = surface.texture = 0;
}

// A view that is merely hidden or taken out of the tree keeps its surface; it is dropped here only
// once the view has been destroyed.
void ViewCompositor::dropGoneViews() {
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (it->second.view.expired()) {
            release(it->second);
            it = surfaces_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace host
