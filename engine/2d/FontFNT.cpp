// ge::FontFNT. Main thread only.
#include "2d/FontFNT.h"

#include "base/StandInTrace.h"

namespace ge {

void FontFNT::purgeCachedData() {
    standin::note("FontFNT::purgeCachedData");
}

} // namespace ge
