// ge::Application. Main thread only.
#include "platform/Application.h"

namespace ge {

namespace {
Application* g_sharedApplication = nullptr;
}

Application::Application() {
    g_sharedApplication = this;
}

Application::~Application() {
    if (g_sharedApplication == this) g_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return g_sharedApplication;
}

void Application::setAnimationInterval(double interval) {
    animationInterval = interval;
}

} // namespace ge
