// builder::GEBReader: the reader of the builder editor's documents. Holds the process-wide
// resolution scale that the position, size and scale types refer to. Main thread only.
#pragma once

#include "base/Ref.h"

namespace builder {

class GEBReader : public ge::Ref {
public:
    // 1.0 until an application sets it, before loading.
    static void setResolutionScale(float scale);
    static float getResolutionScale();
};

} // namespace builder
