// studio::DecorativeDisplay: the three retained parts of a display entry. Main thread only.
#include "studio/armature/DecorativeDisplay.h"

#include "2d/Node.h"
#include "base/Create.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/DisplayData.h"

namespace studio {

namespace {
template <class T>
void replaceRetained(T*& field, T* value) {
    if (value == field) return;
    if (value) value->retain();
    if (field) field->release();
    field = value;
}
} // namespace

DecorativeDisplay* DecorativeDisplay::create() { return ge::createAutoreleased(new (std::nothrow) DecorativeDisplay()); }

DecorativeDisplay::~DecorativeDisplay() {
    if (displayData) displayData->release();
    if (display) display->release();
    if (colliderDetector) colliderDetector->release();
}

void DecorativeDisplay::setDisplay(ge::Node* node) { replaceRetained(display, node); }

void DecorativeDisplay::setDisplayData(DisplayData* data) { replaceRetained(displayData, data); }

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) { replaceRetained(colliderDetector, detector); }

} // namespace studio
