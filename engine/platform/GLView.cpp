// ge::GLView: the resolution policies, visible rect, scissor and touches of the view. Main thread.
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <map>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/RefPtr.h"
#include "base/Touch.h"

namespace ge {

namespace {
// Converts between surface pixels and design units, and turns platform touch arrays into engine
// events. The frame size has to be set first, then the design size with its policy;
// applyResolutionPolicy derives the scales and a centred viewport from them, and the viewport,
// scissor and touch methods all convert with those values. A touch call looks up its ids in one
// process-wide table, updates the touches and dispatches at most one event. The context attributes
// are process-wide too and are copied in and out.
constexpr GLContextAttrs kGLViewStartAttrs = {5, 6, 5, 0, 16, 0};
GLContextAttrs g_glViewContextAttrs = kGLViewStartAttrs;

// One touch table for the whole process, shared by every view.
struct GLViewTouchTable {
    // Slots, mask and id map change together: a live touch has its slot filled, its bit set and
    // its platform id mapped to the slot number.
    RefPtr<Touch> slots[EventTouch::MAX_TOUCHES];
    uint32_t usedMask = 0;  // bit i: slot i holds a touch
    std::map<intptr_t, int> slotById;

    // Returns the lowest free slot, or -1 when none is left. With usedMask binary 1011, bit 2 is
    // the first one clear, so the result is 2 and the mask becomes 1111. The caller must fill the
    // slot, as it is already marked used.
    int takeFreeSlot() {
        for (int i = 0; i < EventTouch::MAX_TOUCHES; ++i) {
            const uint32_t bit = 1u << i;
            if (!(usedMask & bit)) {
                usedMask |= bit;
                return i;
            }
        }
        return -1;
    }
};

GLViewTouchTable& glViewTouchTable() {
    // Never destroyed: touches still down at exit are not freed during static destruction,
    // when the script host they may have been handed to can be gone.
    static GLViewTouchTable& table = *new GLViewTouchTable();
    return table;
}

// Without a director or dispatcher the event is dropped, but the touch table has been updated all
// the same. The event lives on the caller's stack, so it is valid only during the dispatch.
void glViewDispatchTouches(EventTouch& event) {
    Director* director = Director::getInstance();
    if (EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr) {
        dispatcher->dispatchEvent(&event);
    }
}

bool glViewTouchArgsUsable(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    return num > 0 && ids && xs && ys;
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setGLContextAttrs(GLContextAttrs& attrs) {
    g_glViewContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return g_glViewContextAttrs;
}

void GLView::resetGLContextAttrs() {
    g_glViewContextAttrs = kGLViewStartAttrs;
}

// Overwrites the design size, so it belongs before setDesignResolutionSize. Until that runs, the
// scales and viewport still match the earlier frame.
void GLView::setFrameSize(float width, float height) {
    frameSize = Size(width, height);
    designResolutionSize = frameSize;
}

Size GLView::getVisibleSize() const {
    if (resolutionPolicy == static_cast<int>(ResolutionPolicy::NO_BORDER)) {
        return Size(frameSize.width / scaleX, frameSize.height / scaleY);
    }
    return designResolutionSize;
}

// Centres the visible part in the design area. A 960x640 frame with a 480x360 design has scale 2,
// so 480x320 is visible and the origin is (0, (360 - 320) / 2) = (0, 20).
Vec2 GLView::getVisibleOrigin() const {
    if (resolutionPolicy == static_cast<int>(ResolutionPolicy::NO_BORDER)) {
        return Vec2((designResolutionSize.width - frameSize.width / scaleX) / 2,
                    (designResolutionSize.height - frameSize.height / scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

void GLView::setDesignResolutionSize(float width, float height, int policy) {
    if (width == 0.0f || height == 0.0f) return;
    designResolutionSize = Size(width, height);
    resolutionPolicy = policy;
    applyResolutionPolicy();
}

void GLView::applyResolutionPolicy() {
    // Negative sizes and a frame not known yet leave everything as it was.
    if (!(frameSize.width > 0) || !(frameSize.height > 0) || !(designResolutionSize.width > 0) ||
        !(designResolutionSize.height > 0)) {
        return;
    }
    // Separate scales per axis, which stretch the design over the whole frame. EXACT_FIT and
    // unlisted policies take the default branch and keep them.
    scaleX = frameSize.width / designResolutionSize.width;
    scaleY = frameSize.height / designResolutionSize.height;
    switch (static_cast<ResolutionPolicy>(resolutionPolicy)) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale covers the frame and lets the design overflow: 960x640 over 480x360
        // gives max(2, 1.78) = 2 and a 960x720 viewport at y = -40.
        scaleX = scaleY = std::max(scaleX, scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale fits the whole design and leaves bars: the same sizes give 1.78 and a
        // viewport about 853 wide, starting near x = 53.
        scaleX = scaleY = std::min(scaleX, scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        scaleX = scaleY;
        // The height is kept and the width recomputed. A 1135x640 frame with a design height of
        // 320 has scale 2, and 567.5 is rounded up to 568, so the design is not narrower than the
        // frame.
        designResolutionSize.width = std::ceil(frameSize.width / scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        scaleY = scaleX;
        // The same with the axes exchanged: a 640x1136 frame with a design width of 320 gives
        // scale 2 and height 568.
        designResolutionSize.height = std::ceil(frameSize.height / scaleY);
        break;
    default:
        break;
    }
    const float viewPortW = designResolutionSize.width * scaleX;
    const float viewPortH = designResolutionSize.height * scaleY;
    // Centred in the frame, so the origin turns negative on an axis where the design overflows.
    viewPortRect = Rect((frameSize.width - viewPortW) / 2, (frameSize.height - viewPortH) / 2, viewPortW, viewPortH);

    Director* director = Director::getInstance();
    // A view the director does not hold must not change the director's window size.
    if (director && director->getOpenGLView() == this) director->updateDesignResolutionSize();
}

void GLView::setViewPortInPoints(float x, float y, float width, float height) {
    // The origin gets the viewport offset, the size only the scale. With scale 2 and a viewport y
    // of -40, y = 30 becomes 30 * 2 - 40 = 20.
    glViewport(static_cast<GLint>(x * scaleX + viewPortRect.origin.x), static_cast<GLint>(y * scaleY + viewPortRect.origin.y),
               static_cast<GLsizei>(width * scaleX), static_cast<GLsizei>(height * scaleY));
}

void GLView::setScissorInPoints(float x, float y, float width, float height) {
    glScissor(static_cast<GLint>(x * scaleX + viewPortRect.origin.x), static_cast<GLint>(y * scaleY + viewPortRect.origin.y),
              static_cast<GLsizei>(width * scaleX), static_cast<GLsizei>(height * scaleY));
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

Rect GLView::getScissorRect() {
    GLfloat box[4] = {0, 0, 0, 0};
    // Reads the box back from GL, so the fractions setScissorInPoints cut off are not recovered.
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - viewPortRect.origin.x) / scaleX, (box[1] - viewPortRect.origin.y) / scaleY, box[2] / scaleX,
                box[3] / scaleY);
}

// [SECTION] Touches

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (!glViewTouchArgsUsable(num, ids, xs, ys)) return;
    GLViewTouchTable& table = glViewTouchTable();
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        // The map is filled inside the loop, so an id repeated within one call is ignored as well.
        if (table.slotById.count(ids[i])) continue;
        const int slot = table.takeFreeSlot();
        if (slot < 0) continue;  // all 15 in use: this finger gets no id and no events
        table.slots[slot] = RefPtr<Touch>::adopt(new Touch());
        Touch* touch = table.slots[slot];
        // With scale 2 and a viewport y of -40, a finger at pixel y = 100 lands on design y = (100
        // + 40) / 2 = 70.
        touch->setTouchInfo(slot, (xs[i] - viewPortRect.origin.x) / scaleX, (ys[i] - viewPortRect.origin.y) / scaleY);
        table.slotById[ids[i]] = slot;
        event.touchList().push_back(touch);
    }
    if (event.getTouches().empty()) return;
    event.setEventCode(EventTouch::EventCode::kBegan);
    glViewDispatchTouches(event);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (!glViewTouchArgsUsable(num, ids, xs, ys)) return;
    GLViewTouchTable& table = glViewTouchTable();
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        auto found = table.slotById.find(ids[i]);
        if (found == table.slotById.end()) continue;
        Touch* touch = table.slots[found->second];
        // A mapped id with an empty slot means the table disagrees with itself, so the whole event
        // is abandoned.
        if (!touch) return;
        touch->setTouchInfo(found->second, (xs[i] - viewPortRect.origin.x) / scaleX,
                            (ys[i] - viewPortRect.origin.y) / scaleY);
        event.touchList().push_back(touch);
    }
    if (event.getTouches().empty()) return;
    event.setEventCode(EventTouch::EventCode::kMoved);
    glViewDispatchTouches(event);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::kEnded), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::kCancelled), num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[],
                                        const float ys[]) {
    if (!glViewTouchArgsUsable(num, ids, xs, ys)) return;
    GLViewTouchTable& table = glViewTouchTable();
    EventTouch event;
    // The table's counts, taken out with the touches: they go after the dispatch (a listener
    // that retained a touch keeps it alive), or at once on a broken table.
    std::vector<RefPtr<Touch>> ending;
    for (int i = 0; i < num; ++i) {
        auto found = table.slotById.find(ids[i]);
        if (found == table.slotById.end()) continue;
        const int slot = found->second;
        Touch* touch = table.slots[slot];
        if (!touch) return;
        touch->setTouchInfo(slot, (xs[i] - viewPortRect.origin.x) / scaleX, (ys[i] - viewPortRect.origin.y) / scaleY);
        event.touchList().push_back(touch);
        // Ownership moves out of the table, so getAllTouches no longer lists the touch during the
        // dispatch, while the local list keeps it alive until the method returns.
        ending.push_back(std::move(table.slots[slot]));
        // The slot is free before the dispatch, so a touch that begins from within a listener can
        // already take it.
        if (slot >= 0 && slot < EventTouch::MAX_TOUCHES) table.usedMask &= ~(1u << slot);
        table.slotById.erase(found);
    }
    if (event.getTouches().empty()) return;
    event.setEventCode(static_cast<EventTouch::EventCode>(eventCode));
    glViewDispatchTouches(event);
}

std::vector<Touch*> GLView::getAllTouches() const {
    std::vector<Touch*> touches;
    // Empty slots are skipped, so an index in the result is not a slot number.
    for (Touch* touch : glViewTouchTable().slots) {
        if (touch) touches.push_back(touch);
    }
    return touches;
}

} // namespace ge
