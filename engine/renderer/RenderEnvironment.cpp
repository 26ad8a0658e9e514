// The installed render environment.
#include "renderer/RenderEnvironment.h"

namespace ge {

namespace {

RenderEnvironment* g_renderEnvironment = nullptr;

} // namespace

RenderEnvironment* RenderEnvironment::getCurrent() {
    return g_renderEnvironment;
}

void RenderEnvironment::setCurrent(RenderEnvironment* environment) {
    g_renderEnvironment = environment;
}

} // namespace ge
