// ge::ui::Widget geometry: custom and content size, absolute and percent sizes and positions
// against the parent, content adaptation, mirroring, boundaries, layout parameters and
// cloning. Main thread only.
// Sections: Size; Position; Mirroring; Layout parameters; Cloning.
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

namespace {
// A zero or negative dimension never divides: that share becomes 0.
float widgetShareOf(float value, float whole) { return whole > 0.0f ? value / whole : 0.0f; }
} // namespace

Size Widget::getParentContentSize() const {
    const Node* p = getParent();
    return p ? p->getContentSize() : Size::ZERO;
}

// [SECTION] Size

void Widget::setContentSize(const Size& size) {
    // The base call stores the requested size first; the code below may then replace contentSize,
    // while customSize keeps the request. With ignoreSize set, unifySize clear and a 40x20
    // renderer, asking for 100x50 leaves contentSize 40x20 and customSize 100x50.
    ProtectedNode::setContentSize(size);
    customSize = size;
    if (!unifySize && ignoreSize) {
        Size rendererSize = getVirtualRendererSize();
        if (!rendererSize.equals(contentSize)) {
            // The anchor in points follows the size actually kept, or the widget draws offset.
            contentSize = rendererSize;
            anchorPointInPoints = Vec2(contentSize.width * anchorPoint.x, contentSize.height * anchorPoint.y);
            contentSizeDirty = true;
            markTransformDirty();
        }
    }
    // The share is measured from customSize, not from the size kept: a custom size of 100x50 in a
    // 200x100 parent gives (0.5, 0.5). Outside a running tree sizePercent is left alone.
    if (running && getParent()) {
        Size parentSize = getParentContentSize();
        sizePercent = Vec2(widgetShareOf(customSize.width, parentSize.width),
                           widgetShareOf(customSize.height, parentSize.height));
    }
    // Runs even when the size did not change. Each child widget then goes through setContentSize
    // itself, so one call re-lays the widgets below it.
    onSizeChanged();
}

void Widget::setSize(const Size& size) { setContentSize(size); }

Size Widget::getLayoutSize() { return contentSize; }

// While running under a parent, the percent turns into points: (0.5, 0.25) of 200x100 gives
// 100x25. Otherwise the present customSize is used and the percent waits for a later update.
void Widget::setSizePercent(const Vec2& percent) {
    sizePercent = percent;
    Size cSize = customSize;
    if (running && getParent()) {
        Size parentSize = getParentContentSize();
        cSize = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    }
    setContentSize(ignoreSize ? getVirtualRendererSize() : cSize);
    // setContentSize has just overwritten customSize, with the renderer's size if ignoreSize is
    // set, so the computed size is put back.
    customSize = cSize;
}

// Children that are not widgets are skipped, and so is whatever lies beneath them.
void Widget::onSizeChanged() {
    for (Node* child : children) {
        if (auto* widgetChild = dynamic_cast<Widget*>(child)) widgetChild->updateSizeAndPosition(contentSize);
    }
}

void Widget::updateSizeAndPosition() {
    // A detached widget has nothing to measure against.
    if (!getParent()) return;
    updateSizeAndPosition(getParentContentSize());
}

// Settles the size first and the position second, each by its own type: ABSOLUTE keeps the points
// and derives the percent, PERCENT keeps the percent and derives the points. The parent size is
// passed in, so a parent can hand down its new size directly.
void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (sizeType) {
        case SizeType::ABSOLUTE:
            setContentSize(ignoreSize ? getVirtualRendererSize() : customSize);
            // setContentSize refreshes the percent only in a running tree, so it is worked out
            // here for the other case too, against the size passed in.
            sizePercent = Vec2(widgetShareOf(customSize.width, parentSize.width),
                               widgetShareOf(customSize.height, parentSize.height));
            break;
        case SizeType::PERCENT: {
            // Computed before setContentSize, which may rewrite sizePercent.
            Size cSize(parentSize.width * sizePercent.x, parentSize.height * sizePercent.y);
            setContentSize(ignoreSize ? getVirtualRendererSize() : cSize);
            customSize = cSize;
            break;
        }
        default: break;
    }
    Vec2 absolutePosition = getPosition();
    switch (positionType) {
        case PositionType::ABSOLUTE:
            // Either dimension being zero or negative clears both shares, so nothing is divided by
            // zero.
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                positionPercent = Vec2::ZERO;
            } else {
                // A position of (50, 20) in a 200x100 parent becomes (0.25, 0.2).
                positionPercent = Vec2(absolutePosition.x / parentSize.width, absolutePosition.y / parentSize.height);
            }
            break;
        case PositionType::PERCENT:
            // With a percent of (0.25, 0.2), a parent growing from 200x100 to 400x100 moves the
            // widget from (50, 20) to (100, 20).
            absolutePosition = Vec2(parentSize.width * positionPercent.x, parentSize.height * positionPercent.y);
            break;
        default: break;
    }
    setPosition(absolutePosition);
}

// With unifySize set, the argument is not stored; the custom size is simply applied again.
void Widget::ignoreContentAdaptWithSize(bool ignore) {
    if (unifySize) {
        setContentSize(customSize);
        return;
    }
    if (ignoreSize == ignore) return;
    ignoreSize = ignore;
    setContentSize(ignoreSize ? getVirtualRendererSize() : customSize);
}

void Widget::adaptIgnoreSizeToScale9(bool scale9) {
    if (scale9) {
        // Read before the next call clears it, so that leaving scale9 can restore it: a widget
        // that ignored its size stops doing so under scale9 and resumes afterwards.
        const bool ignoreBefore = ignoreSize;
        ignoreContentAdaptWithSize(false);
        prevIgnoreSize = ignoreBefore;
    } else {
        ignoreContentAdaptWithSize(prevIgnoreSize);
    }
}

Node* Widget::getVirtualRenderer() { return this; }

// Here the renderer is the widget itself, so the size correction in setContentSize finds no
// difference and does nothing.
Size Widget::getVirtualRendererSize() const { return contentSize; }

void Widget::updateContentSizeWithTextureSize(const Size& size) {
    // Without either flag the custom size is applied again, so a new texture does not resize the
    // widget.
    setContentSize((unifySize || ignoreSize) ? size : customSize);
}

// Stretches the renderer over the widget and centres it: a 50x20 renderer in a 100x30 widget gets
// scales 2 and 1.5 and position (50, 15). With ignoreSize it stays unscaled.
void Widget::scaleRendererToContentSize(Node* renderer) {
    if (!renderer) return;
    if (ignoreSize) {
        renderer->setScale(1.0f);
    } else {
        const Size rendererSize = renderer->getContentSize();
        // An empty renderer cannot be divided by; it gets scale 1 and keeps its old position.
        if (rendererSize.width <= 0.0f || rendererSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            return;
        }
        renderer->setScaleX(contentSize.width / rendererSize.width);
        renderer->setScaleY(contentSize.height / rendererSize.height);
    }
    renderer->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
}

void Widget::updateChildrenDisplayedRGBA() {
    setColor(getColor());
    setOpacity(getOpacity());
}

// [SECTION] Position

void Widget::setPosition(const Vec2& pos) {
    if (running) {
        // Only a widget parent refreshes the percent; under any other node, or outside a running
        // tree, it stays as it was.
        if (Widget* widgetParent = getWidgetParent()) {
            const Size& parentSize = widgetParent->getContentSize();
            if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
                positionPercent = Vec2::ZERO;
            } else {
                positionPercent = Vec2(pos.x / parentSize.width, pos.y / parentSize.height);
            }
        }
    }
    ProtectedNode::setPosition(pos.x, pos.y);
}

void Widget::setPosition(float x, float y) { setPosition(Vec2(x, y)); }

// Outside a running tree only the percent is stored, and the position changes when
// updateSizeAndPosition runs with a PERCENT type.
void Widget::setPositionPercent(const Vec2& percent) {
    positionPercent = percent;
    if (running) {
        if (Widget* widgetParent = getWidgetParent()) {
            const Size& parentSize = widgetParent->getContentSize();
            setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
        }
    }
}

float Widget::getLeftBoundary() const { return position.x - anchorPoint.x * contentSize.width; }
float Widget::getBottomBoundary() const { return position.y - anchorPoint.y * contentSize.height; }
float Widget::getRightBoundary() const { return getLeftBoundary() + contentSize.width; }
float Widget::getTopBoundary() const { return getBottomBoundary() + contentSize.height; }

Vec2 Widget::getWorldPosition() const {
    return convertToWorldSpace(Vec2(anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height));
}

// [SECTION] Mirroring

void Widget::setScaleX(float sx) { ProtectedNode::setScaleX(flippedX ? -sx : sx); }

// Undoes the sign that setScaleX adds, so callers never see the mirroring: setting 2 on a flipped
// widget stores -2 in the node and reads back as 2.
float Widget::getScaleX() const {
    float nodeScale = ProtectedNode::getScaleX();
    return flippedX ? -nodeScale : nodeScale;
}

void Widget::setScaleY(float sy) { ProtectedNode::setScaleY(flippedY ? -sy : sy); }

float Widget::getScaleY() const {
    float nodeScale = ProtectedNode::getScaleY();
    return flippedY ? -nodeScale : nodeScale;
}

void Widget::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
    // Depth has no flip flag, so the value goes straight to the node.
    ProtectedNode::setScaleZ(s);
}

// Reports the horizontal scale alone: after setScale(2, 3) it returns 2.
float Widget::getScale() const { return getScaleX(); }

void Widget::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}

void Widget::setFlippedX(bool flip) {
    // Must be read before the flag changes. From scale 2, flipping then stores -2; read afterwards
    // it would come back as -2, be negated again, and the widget would not mirror.
    float visibleScale = getScaleX();
    flippedX = flip;
    setScaleX(visibleScale);
}

void Widget::setFlippedY(bool flip) {
    float visibleScale = getScaleY();
    flippedY = flip;
    setScaleY(visibleScale);
}

// [SECTION] Layout parameters

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (!parameter) return;
    // The map retains the new entry before it lets go of the old one, so re-setting is safe.
    layoutParameterDictionary.insert(static_cast<int32_t>(parameter->getLayoutType()), parameter);
    // The type set last becomes the current one, which getLayoutParameter without an argument
    // looks up; entries of other types stay in the map.
    layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const { return getLayoutParameter(layoutParameterType); }

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    return layoutParameterDictionary.at(static_cast<int32_t>(type));
}

// [SECTION] Cloning

Widget* Widget::clone() {
    Widget* copy = createCloneInstance();
    if (!copy) return nullptr;
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

// Makes the empty object that clone fills, so a derived type has to supply its own instance here
// to be cloned as that type.
Widget* Widget::createCloneInstance() { return create(); }

void Widget::copySpecialProperties(Widget*) {}

// Recurses through clone, so whole widget subtrees are copied; children that are not widgets are
// left out.
void Widget::copyClonedWidgetChildren(Widget* model) {
    if (!model) return;
    for (Node* child : model->getChildren()) {
        auto* widgetChild = dynamic_cast<Widget*>(child);
        if (!widgetChild) continue;
        if (Widget* childCopy = widgetChild->clone()) addChild(childCopy);
    }
}

void Widget::copyProperties(Widget* model) {
    if (!model) return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Set directly and ahead of setContentSize, which reads it to decide which size to keep.
    ignoreSize = model->ignoreSize;
    setContentSize(model->contentSize);
    // setContentSize has just set customSize to the model's content size, so the real custom size
    // is copied after it.
    customSize = model->customSize;
    sizeType = model->sizeType;
    sizePercent = model->sizePercent;
    positionType = model->positionType;
    positionPercent = model->positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // The getters return scales without the mirroring sign, and setFlippedX and setFlippedY below
    // keep that value, so the flip is applied once.
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    touchEventCallback = model->touchEventCallback;
    clickEventCallback = model->clickEventCallback;
    // Flags only: a clone does not take the focus away from its model.
    focused = model->focused;
    focusEnabled = model->focusEnabled;
    propagateTouchEvents = model->propagateTouchEvents;
    // Runs after the common properties are in place, so an override can build on them, but before
    // the layout parameters are copied.
    copySpecialProperties(model);
    for (auto& entry : model->layoutParameterDictionary) {
        // Each parameter is cloned, so the copy and its model do not share one object.
        if (LayoutParameter* parameterCopy = entry.second->clone()) setLayoutParameter(parameterCopy);
    }
}

} // namespace ui
} // namespace ge
