// host::ViewCompositor: draws the visible content views under a GL view (web pages, movie
// frames) into the GL view's framebuffer at their frames, in subview order, so the presented
// frame, the window and every capture show them as a person sees them. One per GL context; its
// textures belong to that context; it deletes them on destruction, so the context must be
// current then (or abandon first). Main thread, with the context current.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace host {

class ContentView;
class View;

class ViewCompositor {
public:
    ViewCompositor() = default;
    ~ViewCompositor();
    ViewCompositor(const ViewCompositor&) = delete;
    ViewCompositor& operator=(const ViewCompositor&) = delete;

    // Draws into the bound draw framebuffer, which is pixelWidth x pixelHeight and shows root's
    // bounds; root itself is the GL picture and is not drawn. Leaves the GL state as it was.
    // Returns the number of views drawn.
    int composite(const View& root, int pixelWidth, int pixelHeight);
    // Blits small pictures into the target framebuffer the ways composite blits a content
    // view's (a single pixel stretched, a picture shrunk, grown and at its own size), so that a
    // software rasteriser builds the code of those blits now rather than in the frame that first
    // shows a page; what they leave in the framebuffer's bottom-left corner is the next frame's to
    // clear. Leaves the GL state as it was.
    void warmUp(unsigned target);
    // Whether composite would draw anything over root now: a content view shows under it.
    static bool hasVisibleContent(const View& root);
    // Forgets the GL names without deleting them (their context is not current; they go with it).
    void abandon();

private:
    struct Surface {
        std::weak_ptr<const ContentView> view;
        unsigned texture = 0;
        unsigned framebuffer = 0;
        uint64_t generation = 0;
        int width = 0;
        int height = 0;
    };
    void drawTree(const View& view, const View& root, double sx, double sy, int pixelHeight, int* drawn);
    bool draw(const ContentView& view, const View& root, double sx, double sy, int pixelHeight);
    Surface* surfaceFor(const ContentView& view);
    void release(Surface& surface);
    void dropGoneViews();

    std::map<const ContentView*, Surface> surfaces_;  // keys not held: the weak links say
    unsigned drawFramebuffer_ = 0;
};

} // namespace host
