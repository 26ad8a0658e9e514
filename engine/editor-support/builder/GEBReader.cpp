// The builder document reader.
#include "builder/GEBReader.h"

namespace builder {

namespace {
float resolutionScale = 1.0f;
}

void GEBReader::setResolutionScale(float scale) {
    resolutionScale = scale;
}

float GEBReader::getResolutionScale() {
    return resolutionScale;
}

} // namespace builder
