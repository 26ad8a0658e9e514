// ge::ui::LayoutComponent: percent size and position, or a position from a reference corner,
// that a node carries under "__ui_layout" and Helper::doLayout re-applies. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Component.h"
#include "math/Vec2.h"

namespace ge {
namespace ui {

class LayoutComponent : public Component {
public:
    enum class ReferencePoint : int32_t { BOTTOM_LEFT = 0, TOP_LEFT = 1, BOTTOM_RIGHT = 2, TOP_RIGHT = 3 };

    static const std::string COMPONENT_NAME;

    // Named "__ui_layout", active, bottom-left, nothing in percent.
    static LayoutComponent* create();
    bool init() override;

    // Each acts on the owner only while active and the owner has a parent.
    void setPercentContentSize(const Vec2& percent);
    const Vec2& getPercentContentSize() const { return percentContentSize; }
    void setPercentPosition(const Vec2& percent);
    const Vec2& getPercentPosition() const { return percentPosition; }
    void setRelativePosition(const Vec2& position);
    const Vec2& getRelativePosition() const { return relativePosition; }

    void setReferencePoint(ReferencePoint point) { referencePoint = point; }
    ReferencePoint getReferencePoint() const { return referencePoint; }
    void setUsingPercentContentSize(bool use) { usingPercentContentSize = use; }
    bool isUsingPercentContentSize() const { return usingPercentContentSize; }
    void setUsingPercentPosition(bool use) { usingPercentPosition = use; }
    bool isUsingPercentPosition() const { return usingPercentPosition; }
    void setActiveEnabled(bool enable) { active = enable; }
    bool isActiveEnabled() const { return active; }

    // (x, y) from the reference corner of a parent of the given size, as bottom-left points.
    static Vec2 convertByReferencePoint(ReferencePoint point, const Vec2& p, float parentWidth, float parentHeight);

protected:
    LayoutComponent() = default;

private:
    // The owner's parent, when the component may act at all.
    Node* activeParent() const;

    Vec2 percentContentSize;
    bool usingPercentContentSize = false;
    ReferencePoint referencePoint = ReferencePoint::BOTTOM_LEFT;
    Vec2 relativePosition;
    Vec2 percentPosition;
    bool usingPercentPosition = false;
    bool active = true;
};

} // namespace ui
} // namespace ge
