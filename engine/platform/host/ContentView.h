// host::ContentView: a view whose picture is made by the host (a web page, a movie frame) rather
// than by GL; the compositor draws it over the GL view before each present, and touches on it
// stay with it instead of reaching the engine. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/host/Image.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/View.h"

namespace host {

// How a picture whose proportions differ from the view's fills it.
enum class ContentGravity { Fill, AspectFit, AspectFill };

class ContentView : public View {
    HOST_DECLARE_CLASS(ContentView, View)
public:
    static std::shared_ptr<ContentView> create(const Rect& frame = Rect());
    explicit ContentView(const Rect& frame = Rect()) : View(frame) {}

    // The picture, rows from the top; an empty one shows nothing (the GL picture stays).
    const Image& content() const { return content_; }
    void setContent(Image image);
    void clearContent();
    // Counts picture changes, so a compositor uploads each picture once.
    uint64_t contentGeneration() const { return generation_; }

    ContentGravity gravity() const { return gravity_; }
    void setGravity(ContentGravity gravity) { gravity_ = gravity; }

    // Touches end here; subclasses hand them to their content.
    void touchesBegan(const TouchSet& touches) override { contentTouches(touches, TouchPhase::Began); }
    void touchesMoved(const TouchSet& touches) override { contentTouches(touches, TouchPhase::Moved); }
    void touchesEnded(const TouchSet& touches) override { contentTouches(touches, TouchPhase::Ended); }
    void touchesCancelled(const TouchSet& touches) override { contentTouches(touches, TouchPhase::Cancelled); }

protected:
    virtual void contentTouches(const TouchSet& /*touches*/, TouchPhase /*phase*/) {}

private:
    Image content_;
    uint64_t generation_ = 0;
    ContentGravity gravity_ = ContentGravity::Fill;
};

} // namespace host
