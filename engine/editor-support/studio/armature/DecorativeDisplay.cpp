// studio::DecorativeDisplay: the three held parts of a display entry. Main thread only.
#include "studio/armature/DecorativeDisplay.h"

#include "2d/node/Node.h"
#include "base/Create.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/DisplayData.h"

namespace studio {

DecorativeDisplay* DecorativeDisplay::create() { return ge::createAutoreleased(new (std::nothrow) DecorativeDisplay()); }

DecorativeDisplay::~DecorativeDisplay() = default;

void DecorativeDisplay::setDisplay(ge::Node* node) { display = node; }

void DecorativeDisplay::setDisplayData(DisplayData* data) { displayData = data; }

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) { colliderDetector = detector; }

} // namespace studio
