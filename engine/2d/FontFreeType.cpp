// ge::FontFreeType. Main thread only.
#include "2d/FontFreeType.h"

#include "base/StandInTrace.h"

namespace ge {

void FontFreeType::shutdownFreeType() {
    standin::note("FontFreeType::shutdownFreeType");
}

} // namespace ge
