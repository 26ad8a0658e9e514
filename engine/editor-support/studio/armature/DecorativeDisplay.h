// studio::DecorativeDisplay: one alternative a bone can show: the node built for it, the display
// data it was built from and, for a sprite with contours, its collider detector. Main thread.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {
class Node;
}

namespace studio {

class ColliderDetector;
class DisplayData;

class DecorativeDisplay : public ge::Ref {
public:
    static DecorativeDisplay* create();

    DecorativeDisplay() = default;
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    // Each setter retains the new object and releases the old one.
    virtual void setDisplay(ge::Node* node);
    virtual ge::Node* getDisplay() const { return display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return colliderDetector; }

private:
    ge::RefPtr<ge::Node> display;  // null when building failed
    ge::RefPtr<DisplayData> displayData;
    ge::RefPtr<ColliderDetector> colliderDetector;
};

} // namespace studio
