// The main screen, read from the environment each time so tests may change it.
#include "platform/host/Screen.h"

#include "platform/host/Environment.h"

namespace host {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    const Environment& env = Environment::current();
    return Rect(0, 0, env.screenWidth, env.screenHeight);
}

double Screen::scale() const { return Environment::current().scale; }

} // namespace host
