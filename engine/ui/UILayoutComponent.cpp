// ge::ui::LayoutComponent: the percent and reference-corner placements applied. Main thread only.
#include "ui/UILayoutComponent.h"

#include <new>

#include "2d/node/Node.h"

namespace ge {
namespace ui {

// Places and sizes a node relative to its parent's content size, writing the results straight to
// the owner. The setters store their argument first and touch the owner only when activeParent
// finds a parent to measure against, so a value given earlier is kept but not applied. Relative
// and percent position are two forms of one placement: with a parent there, setting either also
// recomputes the other.
const std::string LayoutComponent::COMPONENT_NAME = "__ui_layout";

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (!component) return nullptr;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool LayoutComponent::init() {
    if (!Component::init()) return false;
    setName(COMPONENT_NAME);
    return true;
}

Node* LayoutComponent::activeParent() const {
    if (!active || !owner) return nullptr;
    return owner->getParent();
}

// Mirrors each axis that is measured from the far side: in a 200 by 100 parent, (20, 30) from
// TOP_RIGHT becomes (180, 70).
Vec2 LayoutComponent::convertByReferencePoint(ReferencePoint point, const Vec2& p, float w, float h) {
    switch (point) {
        case ReferencePoint::TOP_LEFT: return Vec2(p.x, h - p.y);
        case ReferencePoint::BOTTOM_RIGHT: return Vec2(w - p.x, p.y);
        case ReferencePoint::TOP_RIGHT: return Vec2(w - p.x, h - p.y);
        default: return p;
    }
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    percentContentSize = percent;
    Node* parent = activeParent();
    if (!parent || !usingPercentContentSize) return;
    const Size& parentSize = parent->getContentSize();
    // Percents are fractions, not hundredths: 0.5 of a parent 200 wide gives 100.
    owner->setContentSize(Size(percent.x * parentSize.width, percent.y * parentSize.height));
}

void LayoutComponent::setPercentPosition(const Vec2& percent) {
    percentPosition = percent;
    Node* parent = activeParent();
    if (!parent) return;
    const Size& parentSize = parent->getContentSize();
    relativePosition = Vec2(percent.x * parentSize.width, percent.y * parentSize.height);
    owner->setPosition(convertByReferencePoint(referencePoint, relativePosition, parentSize.width, parentSize.height));
}

void LayoutComponent::setRelativePosition(const Vec2& position) {
    relativePosition = position;
    Node* parent = activeParent();
    if (!parent) return;
    const Size& parentSize = parent->getContentSize();
    owner->setPosition(convertByReferencePoint(referencePoint, position, parentSize.width, parentSize.height));
    // A parent flat in either axis would mean dividing by zero, so both fractions are cleared
    // together.
    if (parentSize.width == 0.0f || parentSize.height == 0.0f) {
        percentPosition = Vec2::ZERO;
    } else {
        percentPosition = Vec2(position.x / parentSize.width, position.y / parentSize.height);
    }
}

} // namespace ui
} // namespace ge
