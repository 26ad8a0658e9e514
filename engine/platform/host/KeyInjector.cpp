// Key injection.
#include "platform/host/KeyInjector.h"

#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"

namespace host {

// Turns key presses into events given directly to the shared application's key dispatch, on the
// main thread. A press is a down followed at once by an up, and the up carries no text.
void KeyInjector::keyDown(int keyCode, const std::string& text, bool control) {
    assertMainThread("KeyInjector::keyDown");
    Application::shared().dispatchKey({keyCode, true, text, control});
}

void KeyInjector::keyUp(int keyCode) {
    assertMainThread("KeyInjector::keyUp");
    Application::shared().dispatchKey({keyCode, false, ""});
}

void KeyInjector::press(int keyCode, const std::string& text) {
    keyDown(keyCode, text);
    keyUp(keyCode);
}

} // namespace host
