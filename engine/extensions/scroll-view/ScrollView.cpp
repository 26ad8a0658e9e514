// ge::extension::ScrollView: the drag, inertia, zoom and the scissor steps. Main thread only.
// Sections: Geometry; Offset and zoom; Pausing; Children; Touches; Inertia and settling; Drawing.
#include "extensions/scroll-view/ScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "renderer/FrameRecord.h"
#include "renderer/Renderer.h"

namespace ge {
namespace extension {

namespace {
// A fixed-size window is laid over a larger container node, and scrolling means moving that
// container: its position is the content offset. A drag in onTouchMoved moves it through
// setContentOffset, the release schedules deaccelerateScrolling, and relocateContainer then brings
// an overshoot back. A pinch or a tween goes through setZoomScale, which rescales the container
// and shifts it through setContentOffset. Animated moves run as an action on the container, with a
// scheduled step that keeps the delegate informed. For drawing, visit queues a scissor step before
// the children and its undo after them, and both share scissorRestored and parentScissorRect.
constexpr float kScrollViewDefaultSide = 200.0f;
const char* const kScrollViewInertiaKey = "ScrollView::deaccelerate";
const char* const kScrollViewAnimatedKey = "ScrollView::animatedScroll";
// Marks the container's animated scroll, whose end step calls back into the view.
constexpr int32_t kScrollViewAnimationTag = 0x5C7011;
} // namespace

ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create(const Size& size, Node* node) {
    auto* view = new (std::nothrow) ScrollView();
    if (view && view->initWithViewSize(size, node)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::~ScrollView() {
    // A container that outlives the view must not call back into it.
    if (container) container->stopAllActionsByTag(kScrollViewAnimationTag);
}

bool ScrollView::init() { return initWithViewSize(Size(kScrollViewDefaultSide, kScrollViewDefaultSide), nullptr); }

bool ScrollView::initWithViewSize(const Size& size, Node* node) {
    if (!Layer::init()) return false;
    container = node;
    if (!container) {
        container = Layer::create();
        if (!container) return false;
        // With the anchor at the lower left corner and not ignored, the container's position is
        // the place of that corner, which the offset limits count on.
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(Vec2::ZERO);
    }
    setViewSize(size);
    setTouchEnabled(true);
    touches.reserve(kTouchRoom);
    delegate = nullptr;
    bounceable = true;
    clippingToBounds = true;
    direction = Direction::BOTH;
    container->setPosition(Vec2::ZERO);
    touchLength = 0.0f;
    addChild(container);
    minScale = maxScale = 1.0f;
    return true;
}

// [SECTION] Geometry

void ScrollView::setViewSize(const Size& size) {
    viewSize = size;
    // Calls Node directly, because this class's own setContentSize would resize the container
    // instead of the view.
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* node) {
    if (!node) return;
    // The view or one of its ancestors inside itself would make every size change recurse.
    if (isSelfOrAncestor(node)) {
        logWarning("ScrollView: the container cannot be the view itself or one of its ancestors");
        return;
    }
    // The node may be the present container: keep it alive while the children go.
    const RefPtr<Node> keep(node);
    removeAllChildrenWithCleanup(true);
    // Must be replaced before addChild below: with the old container still in the field, the
    // override would take the new one for an ordinary child and put it inside the old one.
    container = node;
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ZERO);
    addChild(container);
    setViewSize(viewSize);
}

void ScrollView::setContentSize(const Size& size) {
    if (!container) return;
    container->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    return container ? container->getContentSize() : Node::getContentSize();
}

void ScrollView::updateInset() {
    if (!container) return;
    const Vec2 maxOffset = maxContainerOffset();
    const Vec2 minOffset = minContainerOffset();
    // Inertia may run a fifth of the view past each limit. With a view 200 wide and content 500
    // wide at scale 1, the limits are -300 and 0, and the insets -340 and 40.
    maxInset = Vec2(maxOffset.x + viewSize.width * kInsetRatio, maxOffset.y + viewSize.height * kInsetRatio);
    minInset = Vec2(minOffset.x - viewSize.width * kInsetRatio, minOffset.y - viewSize.height * kInsetRatio);
}

Vec2 ScrollView::maxContainerOffset() { return Vec2::ZERO; }

Vec2 ScrollView::minContainerOffset() {
    if (!container) return Vec2::ZERO;
    const Size& size = container->getContentSize();
    // The offset at which the far edges of content and view meet: 200 - 500 = -300, or 200 - 1000
    // = -800 at scale 2. Content smaller than the view gives a positive value, above the maximum
    // of zero.
    return Vec2(viewSize.width - size.width * container->getScaleX(),
                viewSize.height - size.height * container->getScaleY());
}

bool ScrollView::isNodeVisible(Node* node) {
    if (!node || !container) return false;
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    if (scale == 0.0f) return false;  // a collapsed container shows nothing
    // The window is turned into container units: an offset of -100 at scale 2 with a view 200 wide
    // shows 50 to 150. The node's bounding box is in its parent's space, so the answer holds for
    // direct children of the container.
    const Rect viewRect(-offset.x / scale, -offset.y / scale, viewSize.width / scale, viewSize.height / scale);
    return viewRect.intersectsRect(node->getBoundingBox());
}

bool ScrollView::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

Rect ScrollView::getViewRect() {
    Vec2 screenPos = convertToWorldSpace(Vec2::ZERO);
    float sx = getScaleX();
    float sy = getScaleY();
    for (Node* p = getParent(); p; p = p->getParent()) {
        sx *= p->getScaleX();
        sy *= p->getScaleY();
    }
    // A mirrored view starts at its far edge.
    if (sx < 0.0f) {
        // For an origin at 300, a width of 200 and a scale of -0.5, the start moves to 200 and the
        // width becomes 100, so the box covers 200 to 300.
        screenPos.x += viewSize.width * sx;
        sx = -sx;
    }
    if (sy < 0.0f) {
        screenPos.y += viewSize.height * sy;
        sy = -sy;
    }
    return Rect(screenPos.x, screenPos.y, viewSize.width * sx, viewSize.height * sy);
}

// [SECTION] Offset and zoom

Vec2 ScrollView::getContentOffset() { return container ? container->getPosition() : Vec2::ZERO; }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container) return;
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    Vec2 target = offset;
    if (!bounceable) {
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        target.x = std::max(minOffset.x, std::min(maxOffset.x, target.x));
        target.y = std::max(minOffset.y, std::min(maxOffset.y, target.y));
    }
    container->setPosition(target);
    if (delegate) delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!container) return;
    auto* move = MoveTo::create(duration, offset);
    auto* expire = CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    if (!move || !expire) return;
    Sequence* animation = Sequence::create(move, expire, nullptr);
    if (!animation) return;
    // The tag lets the destructor find and stop this sequence, whose last step holds a bare
    // pointer to the view.
    animation->setTag(kScrollViewAnimationTag);
    container->runAction(animation);
    // MoveTo sets the container's position without passing through setContentOffset, so this step,
    // run every frame until unscheduled, tells the delegate about the movement.
    schedule([this](float dt) { performedAnimatedScroll(dt); }, 0.0f, kRepeatForever, 0.0f, kScrollViewAnimatedKey);
}

void ScrollView::performedAnimatedScroll(float) {
    if (dragging) {
        unschedule(kScrollViewAnimatedKey);
        return;
    }
    if (delegate) delegate->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll(Node*) {
    unschedule(kScrollViewAnimatedKey);
    if (delegate) delegate->scrollViewDidScroll(this);
}

float ScrollView::getZoomScale() { return container ? container->getScale() : 1.0f; }

void ScrollView::setZoomScale(float scale) {
    if (!container || container->getScale() == scale) return;
    Vec2 center;
    if (touchLength == 0.0f) {
        center = convertToWorldSpace(Vec2(viewSize.width * 0.5f, viewSize.height * 0.5f));
    } else {
        center = touchPoint;
    }
    // The content point under the centre is noted before the scale changes and looked up again
    // afterwards; the difference is the shift that puts it back. With the view and the container
    // both at the origin and a centre at 100, going from scale 1 to 2 moves that point to 200, so
    // the container shifts by -100.
    const Vec2 oldCenter = container->convertToNodeSpace(center);
    container->setScale(std::max(minScale, std::min(maxScale, scale)));
    const Vec2 newCenter = container->convertToWorldSpace(oldCenter);
    const Vec2 shift = center - newCenter;
    if (delegate) delegate->scrollViewDidZoom(this);
    setContentOffset(container->getPosition() + shift);
}

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimationDuration);
    } else {
        setZoomScale(scale);
    }
}

void ScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (!container) return;
    if (duration <= 0.0f) {
        setZoomScale(scale);
        return;
    }
    if (container->getScale() == scale) return;
    // Runs on the view, because the view is the one that receives updateTweenAction. Each step
    // passes through setZoomScale, so the limits hold on the way: from 1 to 2 with a maximum of
    // 1.5, the scale stays at 1.5 once it gets there.
    if (auto* tween = ActionTween::create(duration, "zoomScale", container->getScale(), scale)) runAction(tween);
}

void ScrollView::updateTweenAction(float value, const std::string&) { setZoomScale(value); }

// [SECTION] Pausing

void ScrollView::pause(Ref*) {
    if (!container) return;
    container->pause();
    for (Node* child : container->getChildren()) child->pause();
}

void ScrollView::resume(Ref*) {
    if (!container) return;
    for (Node* child : container->getChildren()) child->resume();
    container->resume();
}

// [SECTION] Children

// Checked against the view as well: a container taken out of the child list has no parent, so
// the view is no ancestor of it, and the view inside it would keep itself alive for ever.
void ScrollView::addChild(Node* child, int32_t zOrder, int32_t childTag) {
    if (!child) return;
    if (container && child != container) {
        if (!canAdoptChild(child)) return;
        container->addChild(child, zOrder, childTag);
    } else {
        Layer::addChild(child, zOrder, childTag);
    }
}

void ScrollView::addChild(Node* child, int32_t zOrder, const std::string& childName) {
    if (!child) return;
    if (container && child != container) {
        if (!canAdoptChild(child)) return;
        container->addChild(child, zOrder, childName);
    } else {
        Layer::addChild(child, zOrder, childName);
    }
}

// [SECTION] Touches

void ScrollView::setTouchEnabled(bool enabled) {
    EventDispatcher* dispatcher = getEventDispatcher();
    // The old listener goes first, so enabling twice leaves a single one registered. If no new one
    // can be made, the field stays null and isTouchEnabled reports false.
    if (scrollTouchListener) {
        if (dispatcher) dispatcher->removeEventListener(scrollTouchListener);
        scrollTouchListener.reset();
    }
    if (enabled) {
        if (!dispatcher) return;
        auto* listener = EventListenerTouchOneByOne::create();
        if (!listener) return;
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        scrollTouchListener = listener;
    } else {
        dragging = false;
        touchMoved = false;
        touches.clear();
    }
}

float ScrollView::convertDistanceFromPointToInch(float pointDistance) const {
    GLView* view = Director::getInstance()->getOpenGLView();
    const float factor = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    int dpi = Device::getDPI();
    if (dpi <= 0) dpi = 160;  // no answer from the device: never divide by zero
    // Points are scaled to pixels by the mean view scale before the division by the density. Seven
    // points at factor 2 and 320 dots per inch give 14 / 320 = 7/160 inch, exactly the drag
    // threshold.
    return pointDistance * factor / static_cast<float>(dpi);
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!touch || !isVisible() || !hasVisibleParents()) return false;
    const Rect frame = getViewRect();
    // A drag that has passed the threshold takes no further finger, so a scroll does not turn into
    // a zoom midway.
    if (touches.size() > 2 || touchMoved || !frame.containsPoint(touch->getLocation())) return false;
    if (!touches.contains(touch)) touches.pushBack(touch);

    if (touches.size() == 1) {
        touchPoint = convertTouchToNodeSpace(touch);
        touchMoved = false;
        // Also stops inertia still running from an earlier drag: deaccelerateScrolling unschedules
        // itself when it finds this set.
        dragging = true;
        scrollDistance = Vec2::ZERO;
        touchLength = 0.0f;
    } else if (touches.size() == 2) {
        const Vec2 a = convertTouchToNodeSpace(touches.at(0));
        const Vec2 b = convertTouchToNodeSpace(touches.at(1));
        touchPoint = Vec2((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
        touchLength = container->convertTouchToNodeSpace(touches.at(0))
                          .distance(container->convertTouchToNodeSpace(touches.at(1)));
        // The drag gives way to the pinch. When one finger lifts, this stays false, so the finger
        // left behind scrolls nothing until all are up and a new touch begins.
        dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible() || !touches.contains(touch)) return;

    if (touches.size() == 1 && dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(touches.at(0));
        Vec2 moveDistance = newPoint - touchPoint;
        const Vec2 minOffset = minContainerOffset();
        const Vec2 maxOffset = maxContainerOffset();
        const Vec2 pos = container->getPosition();
        // Tested on the position before this step, so the step that crosses a limit still moves in
        // full and the next one is damped: past the edge, 10 points of finger travel move the
        // content 3.5.
        const bool outsideX = !(minOffset.x <= pos.x && pos.x <= maxOffset.x);
        const bool outsideY = !(minOffset.y <= pos.y && pos.y <= maxOffset.y);
        float dis = 0.0f;
        switch (direction) {
            case Direction::VERTICAL:
                dis = moveDistance.y;
                if (outsideY) moveDistance.y *= kOverLimitDragFactor;
                break;
            case Direction::HORIZONTAL:
                dis = moveDistance.x;
                if (outsideX) moveDistance.x *= kOverLimitDragFactor;
                break;
            default:
                dis = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
                if (outsideY) moveDistance.y *= kOverLimitDragFactor;
                if (outsideX) moveDistance.x *= kOverLimitDragFactor;
                break;
        }
        // touchPoint is left alone on this return, so small moves add up from the first contact:
        // two steps of 4 points count as 8.
        if (!touchMoved && std::fabs(convertDistanceFromPointToInch(dis)) < kMoveInches) return;
        // The step that crosses the threshold only starts the drag, so the content does not jump.
        if (!touchMoved) moveDistance = Vec2::ZERO;
        touchPoint = newPoint;
        touchMoved = true;
        if (dragging) {
            switch (direction) {
                case Direction::VERTICAL: moveDistance = Vec2(0.0f, moveDistance.y); break;
                case Direction::HORIZONTAL: moveDistance = Vec2(moveDistance.x, 0.0f); break;
                default: break;
            }
            scrollDistance = moveDistance;
            setContentOffset(container->getPosition() + moveDistance);
        }
    } else if (touches.size() == 2 && !dragging) {
        const float len = container->convertTouchToNodeSpace(touches.at(0))
                              .distance(container->convertTouchToNodeSpace(touches.at(1)));
        // touchLength is not renewed during a pinch, because distances in container units shrink
        // as the scale grows. Fingers 100 apart at scale 1 and then 150 apart give 1 * 150 / 100 =
        // 1.5; the next event with the same fingers measures 100 in the container and gives 1.5 *
        // 100 / 100, so the scale holds still.
        if (touchLength != 0.0f) setZoomScale(getZoomScale() * len / touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!isVisible()) return;
    if (touches.contains(touch)) {
        // Tested before the touch is erased, as the count must still include it. A tap does not
        // set touchMoved and so starts no inertia.
        if (touches.size() == 1 && touchMoved) {
            schedule([this](float dt) { deaccelerateScrolling(dt); }, 0.0f, kRepeatForever, 0.0f,
                     kScrollViewInertiaKey);
        }
        touches.eraseObject(touch);
    }
    if (touches.empty()) {
        dragging = false;
        touchMoved = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    if (!isVisible()) return;
    // Unlike a normal end, a cancelled touch starts no inertia. The flags are cleared once no
    // finger is left, since touchMoved would otherwise make onTouchBegan refuse every new touch.
    touches.eraseObject(touch);
    if (touches.empty()) {
        dragging = false;
        touchMoved = false;
    }
}

// [SECTION] Inertia and settling

void ScrollView::deaccelerateScrolling(float) {
    if (dragging || !container) {
        unschedule(kScrollViewInertiaKey);
        return;
    }
    container->setPosition(container->getPosition() + scrollDistance);
    Vec2 maxLimit;
    Vec2 minLimit;
    if (bounceable) {
        maxLimit = maxInset;
        minLimit = minInset;
    } else {
        maxLimit = maxContainerOffset();
        minLimit = minContainerOffset();
    }
    const float newX = container->getPositionX();
    const float newY = container->getPositionY();
    scrollDistance = scrollDistance * kDecelerationFactor;
    // The container already stands there; this call adds the clamp for a view without bounce and
    // the notice to the delegate. newX and newY keep the unclamped values, so reaching an edge
    // still ends the run below.
    setContentOffset(Vec2(newX, newY));
    // Each frame keeps 95 percent of the speed. A last drag step of 20 falls to 1 or less after 59
    // frames, when 20 * 0.95^59 is about 0.97. Both axes must be slow, but one axis at its limit
    // is enough to stop.
    if ((std::fabs(scrollDistance.x) <= kStopDistance && std::fabs(scrollDistance.y) <= kStopDistance) ||
        newY >= maxLimit.y || newY <= minLimit.y || newX >= maxLimit.x || newX <= minLimit.x) {
        unschedule(kScrollViewInertiaKey);
        relocateContainer(true);
    }
}

void ScrollView::relocateContainer(bool animated) {
    if (!container) return;
    const Vec2 minOffset = minContainerOffset();
    const Vec2 maxOffset = maxContainerOffset();
    const Vec2 oldPoint = container->getPosition();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    if (direction == Direction::BOTH || direction == Direction::HORIZONTAL) {
        // The order of the two clamps matters when the content is smaller than the view and the
        // minimum lies above the maximum. With a minimum of 100 and a maximum of 0, x ends at 0,
        // the left edge, while y below ends at 100, which puts the content at the top.
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    }
    if (direction == Direction::BOTH || direction == Direction::VERTICAL) {
        newY = std::max(std::min(newY, maxOffset.y), minOffset.y);
    }
    if (newY != oldPoint.y || newX != oldPoint.x) setContentOffset(Vec2(newX, newY), animated);
}

// [SECTION] Drawing

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible() || !isVisitableByVisitingCamera()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    // This only queues the scissor step; it takes effect when the renderer runs its queue, so the
    // two steps must surround the children's commands here.
    if (renderer) beforeDraw(renderer);
    const bool visibleByCamera = isVisitableByVisitingCamera();
    walkInDrawingOrder(
        children, [&](Node* child, size_t) { child->visit(renderer, modelViewTransform, flags); },
        [&] {
            if (visibleByCamera) draw(renderer, modelViewTransform, flags);
        });
    if (renderer) afterDraw(renderer);

    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void ScrollView::beforeDraw(Renderer* renderer) {
    beforeDrawCommand.init(globalZOrder);
    beforeDrawCommand.func = [this] { onBeforeDraw(); };
    beforeDrawCommand.describe = [this](FrameRecord& record) {
        record.add(clippingToBounds);
        if (clippingToBounds) record.add(getViewRect());
    };
    // The queue is given the address of a member, so the view must live until the queue has been
    // executed.
    renderer->addCommand(&beforeDrawCommand);
}

void ScrollView::afterDraw(Renderer* renderer) {
    afterDrawCommand.init(globalZOrder);
    afterDrawCommand.func = [this] { onAfterDraw(); };
    afterDrawCommand.describe = [this](FrameRecord& record) { record.add(clippingToBounds); };
    renderer->addCommand(&afterDrawCommand);
}

void ScrollView::onBeforeDraw() {
    if (!clippingToBounds) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    scissorRestored = false;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        // Tells onAfterDraw to put the outer rectangle back rather than switch the test off, which
        // keeps an outer scroll view clipped after an inner one has drawn.
        scissorRestored = true;
        parentScissorRect = view->getScissorRect();
        // Only the part inside the scissor already in force may be drawn.
        if (frame.intersectsRect(parentScissorRect)) {
            const float x = std::max(frame.getMinX(), parentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), parentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), parentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), parentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw() {
    if (!clippingToBounds) return;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    if (scissorRestored) {
        view->setScissorInPoints(parentScissorRect.origin.x, parentScissorRect.origin.y,
                                 parentScissorRect.size.width, parentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace extension
} // namespace ge
