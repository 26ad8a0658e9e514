// ge::DrawPrimitives. Main thread only.
#include "2d/DrawPrimitives.h"

#include "base/StandInTrace.h"

namespace ge {
namespace DrawPrimitives {

void freeSharedState() {
    standin::note("DrawPrimitives::freeSharedState");
}

} // namespace DrawPrimitives
} // namespace ge
