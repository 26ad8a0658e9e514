// A builder timeline channel.
#include "builder/GEBSequenceProperty.h"

namespace builder {

GEBSequenceProperty::GEBSequenceProperty() {
    init();
}

} // namespace builder
