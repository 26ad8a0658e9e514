// Views: hierarchy, coordinates, layout and view animations.
#include "platform/host/View.h"

#include <algorithm>

#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Screen.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"

namespace host {

namespace {

// Keeps a tree of views in which a parent owns its subviews through shared pointers and each child
// points back with a raw superview_. Geometry and hierarchy changes mark needsLayout_;
// runPendingLayouts later walks the visible roots and calls layoutSubviews where the flag is set.
// Points travel between views by way of the root's coordinates. Frame changes made inside an
// animation block are queued in one static block and applied together by the outermost
// commitAnimations, which leaves its settings in a static record for later queries.
struct PendingFrame {
    std::weak_ptr<Object> view;
    Rect frame;
};

struct AnimationBlock {
    int depth = 0;
    std::string id;
    double duration = 0.2;  // the device's default
    bool fromCurrentState = false;
    AnimationDelegate* delegate = nullptr;
    std::vector<PendingFrame> frames;
};

struct AnimationRecord {
    double lastDuration = 0;
    bool lastFromCurrentState = false;
    int commits = 0;
};

AnimationBlock& animationBlock() {
    static AnimationBlock block;
    return block;
}

AnimationRecord& animationRecord() {
    static AnimationRecord record;
    return record;
}

} // namespace

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

View::View(const Rect& frame)
    : frame_(frame), bounds_(0, 0, frame.size.width, frame.size.height),
      contentScale_(Screen::main().scale()) {}

// Subviews can outlive this view when others hold them, so their raw superview_ must not be left
// pointing at freed memory.
View::~View() {
    for (auto& v : subviews_) v->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
    AnimationBlock& block = animationBlock();
    if (block.depth > 0) {
        block.frames.push_back({weak_from_this(), frame});
        return;
    }
    applyFrame(frame);
}

// Takes only the size into bounds_, so a scrolled bounds origin survives a frame change.
void View::applyFrame(const Rect& frame) {
    if (frame == frame_) return;
    frame_ = frame;
    bounds_.size = frame.size;
    syncLayer();
    setNeedsLayout();
}

void View::setBounds(const Rect& bounds) {
    if (bounds == bounds_) return;
    bounds_ = bounds;
    frame_.size = bounds.size;
    syncLayer();
    setNeedsLayout();
}

void View::setContentScaleFactor(double scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0) || scale == contentScale_) return;
    contentScale_ = scale;
    syncLayer();
    setNeedsLayout();
}

void View::setOpaque(bool opaque) {
    opaque_ = opaque;
    if (layer_) layer_->setOpaque(opaque);
}

void View::syncLayer() {
    if (!layer_) return;
    layer_->setBounds(bounds_);
    layer_->setContentsScale(contentScale_);
}

Layer* View::layer() {
    if (!layer_) {
        layer_ = makeLayer();
        // setOpaque and syncLayer pass nothing on while there is no layer, so the flag and
        // geometry set earlier are handed over here.
        layer_->setOpaque(opaque_);
        syncLayer();
    }
    return layer_.get();
}

std::shared_ptr<Layer> View::makeLayer() { return std::make_shared<Layer>(); }

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    assertMainThread("View::insertSubview");
    // A view may not be put under itself or under one of its own descendants: the cycle would make
    // the superview_ walks in window and isDescendantOf endless.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    std::shared_ptr<View> keep = view;
    // Read before the view is detached, because window() finds it through the superview_ chain.
    Window* oldWindow = view->window();
    if (view->superview_) {
        auto& siblings = view->superview_->subviews_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
        view->superview_ = nullptr;
    }
    // Clamped after the removal, which may have shortened this same list: re-adding a view to a
    // parent with three subviews passes index 3, but only two remain, so it goes in at 2, the end.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    view->superview_ = this;
    view->didMoveToSuperview();
    view->windowChanged(oldWindow, window());
    setNeedsLayout();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // The parent's list may hold the last other reference; this one keeps the view alive through
    // the callbacks below.
    auto keep = sharedAs<View>();
    Window* oldWindow = window();
    if (oldWindow) {
        // A first responder that leaves its window stops being one.
        auto first = oldWindow->firstResponder();
        if (auto* v = dynamic_cast<View*>(first.get()); v && v->isDescendantOf(this)) {
            oldWindow->setFirstResponder(nullptr);
            Application::shared().firstResponderChanged(oldWindow);
        }
    }
    View* parent = superview_;
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    superview_ = nullptr;
    parent->setNeedsLayout();
    didMoveToSuperview();
    windowChanged(oldWindow, nullptr);
}

bool View::isDescendantOf(const View* ancestor) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == ancestor) return true;
    return false;
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::windowChanged(Window* oldWindow, Window* newWindow) {
    if (oldWindow == newWindow) return;
    if (newWindow) needsLayout_ = true;
    didMoveToWindow();
    // A copy, because a child's didMoveToWindow may add or remove subviews during the walk.
    auto children = subviews_;
    for (auto& child : children) child->windowChanged(oldWindow, newWindow);
}

Responder* View::nextResponder() const {
    if (controller_) return controller_;
    return superview_;
}

void View::setNeedsLayout() { needsLayout_ = true; }

void View::markSubtreeForLayout() {
    needsLayout_ = true;
    for (auto& child : subviews_) child->markSubtreeForLayout();
}

bool View::layoutTree() {
    bool did = false;
    auto keep = sharedAs<View>();
    if (needsLayout_) {
        // Cleared before the call, so that a setNeedsLayout made inside layoutSubviews stays set
        // for the next pass.
        needsLayout_ = false;
        layoutSubviews();
        did = true;
    }
    // Copied after layoutSubviews, so children it added or resized are laid out in this same walk;
    // the superview_ test skips a child that a sibling's layout has taken away.
    auto children = subviews_;
    for (auto& child : children)
        if (child->superview_ == this && child->layoutTree()) did = true;
    return did;
}

void View::layoutIfNeeded() { layoutTree(); }

bool View::runPendingLayouts(const std::vector<std::shared_ptr<View>>& roots) {
    bool did = false;
    for (auto& root : roots)
        if (root && !root->isHidden() && root->layoutTree()) did = true;
    return did;
}

// Climbs to the root, whose own frame is not added. With a frame origin of (10, 20) and a bounds
// origin of (0, 5), the point (3, 7) of a direct child of the root becomes (13, 22).
Point View::toWindow(Point p) const {
    for (const View* v = this; v->superview_; v = v->superview_) {
        p.x += v->frame_.origin.x - v->bounds_.origin.x;
        p.y += v->frame_.origin.y - v->bounds_.origin.y;
    }
    return p;
}

// Undoes toWindow step by step from the root down: (13, 22) in that example comes back as (3, 7).
Point View::fromWindow(Point p) const {
    std::vector<const View*> chain;
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p.x -= (*it)->frame_.origin.x - (*it)->bounds_.origin.x;
        p.y -= (*it)->frame_.origin.y - (*it)->bounds_.origin.y;
    }
    return p;
}

Point View::convertPointToView(const Point& p, const View* other) const {
    Point inWindow = toWindow(p);
    return other ? other->fromWindow(inWindow) : inWindow;
}

Point View::convertPointFromView(const Point& p, const View* other) const {
    return fromWindow(other ? other->toWindow(p) : p);
}

View* View::hitTest(const Point& p) {
    if (hidden_ || !userInteraction_) return nullptr;
    // A subview that sticks out of its parent gets no hits on the part outside, because the parent
    // refuses the point first.
    if (!bounds_.contains(p)) return nullptr;
    // Later subviews lie on top.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* child = it->get();
        Point q{p.x - child->frame_.origin.x + child->bounds_.origin.x,
                p.y - child->frame_.origin.y + child->bounds_.origin.y};
        if (View* hit = child->hitTest(q)) return hit;
    }
    return this;
}

void View::beginAnimations(const std::string& animationId) {
    AnimationBlock& block = animationBlock();
    // Only the outermost begin resets the settings; a nested one just deepens the block, and its
    // id is dropped.
    if (block.depth++ == 0) {
        block.id = animationId;
        block.duration = 0.2;
        block.fromCurrentState = false;
        block.delegate = nullptr;
        block.frames.clear();
    }
}

void View::setAnimationDuration(double seconds) {
    if (animationBlock().depth > 0) animationBlock().duration = seconds < 0 ? 0 : seconds;
}

void View::setAnimationBeginsFromCurrentState(bool on) {
    if (animationBlock().depth > 0) animationBlock().fromCurrentState = on;
}

void View::setAnimationDelegate(AnimationDelegate* delegate) {
    if (animationBlock().depth > 0) animationBlock().delegate = delegate;
}

// The frames jump to their new values here; the duration only delays the delegate's call. A view
// queued twice ends with its last frame, and one freed meanwhile is skipped.
void View::commitAnimations() {
    AnimationBlock& block = animationBlock();
    if (block.depth == 0) return;
    if (--block.depth > 0) return;
    std::vector<PendingFrame> frames;
    frames.swap(block.frames);
    for (auto& f : frames)
        if (auto obj = f.view.lock())
            if (auto* v = dynamic_cast<View*>(obj.get())) v->applyFrame(f.frame);
    AnimationRecord& rec = animationRecord();
    rec.lastDuration = block.duration;
    rec.lastFromCurrentState = block.fromCurrentState;
    ++rec.commits;
    if (AnimationDelegate* delegate = block.delegate) {
        std::string id = block.id;
        const int commit = rec.commits;
        RunLoop::main().performAfterDelay(
            [delegate, id, commit] {
                // A reset between commit and stop means the delegate may be gone.
                if (animationRecord().commits >= commit) delegate->animationDidStop(id, true);
            },
            block.duration);
    }
}

bool View::isInsideAnimationBlock() { return animationBlock().depth > 0; }
double View::lastCommittedAnimationDuration() { return animationRecord().lastDuration; }
bool View::lastCommittedAnimationBeganFromCurrentState() {
    return animationRecord().lastFromCurrentState;
}
int View::committedAnimationCount() { return animationRecord().commits; }

void View::resetAnimations() {
    animationBlock() = AnimationBlock();
    animationRecord() = AnimationRecord();
}

} // namespace host
