// host::Backend: the one door between the host layer and the machine's platform: GL contexts
// (EGL), the optional window (X11) and its events. The headless backend (headless/) and the
// X11 backend (x11/) implement it; nothing else in the program sees EGL or X11. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host/Geometry.h"

namespace host {

struct Environment;

// A backend's own context record; opaque to everyone else.
struct NativeContext;

class Backend {
public:
    virtual ~Backend() = default;

    // "headless" or "x11".
    virtual const char* name() const = 0;
    // How the GL display was reached: "surfaceless", "pbuffer", "x11", or "" when it failed.
    virtual std::string displayKind() const = 0;

    // An OpenGL ES context of that major version sharing objects with share; null on failure.
    virtual NativeContext* createContext(int esVersion, NativeContext* share) = 0;
    // The same for a worker thread: drawing into no surface another thread holds (a window's is
    // current on the main thread). The default is createContext.
    virtual NativeContext* createOffscreenContext(int esVersion, NativeContext* share) {
        return createContext(esVersion, share);
    }
    virtual void destroyContext(NativeContext* context) = 0;
    // Binds the context to this thread (null unbinds).
    virtual bool makeCurrent(NativeContext* context) = 0;
    virtual void* procAddress(const char* name) = 0;

    // The window, when there is one.
    virtual bool hasWindow() const { return false; }
    virtual Size windowPixelSize() const { return {}; }
    // Shows the window's back buffer (the context is current on the window).
    virtual bool swapWindow(NativeContext* /*context*/) { return false; }
    // Turns window events into touches, keys and terminate; true when something came.
    virtual bool pumpEvents() { return false; }
    // True once after what the window shows was lost (exposed, mapped again, resized): the next
    // frame must be drawn whatever it holds. Asking forgets it.
    virtual bool takePictureLost() { return false; }
    // Descriptor the run loop waits on for window events, or -1.
    virtual int eventDescriptor() const { return -1; }
    // The window system's clipboard text; none without a window system.
    virtual std::optional<std::string> clipboardText() { return std::nullopt; }

    // The backend in use, made on first use from the environment: the X11 window when
    // window is set and a display opens, else headless (tests; a run refuses a window that
    // cannot open at start-up).
    static std::shared_ptr<Backend> current();
    // The backend in use if one was made, else null.
    static std::shared_ptr<Backend> existing();
    // Replaces the backend in use (tests; null forgets it, the next current() makes one).
    static void setCurrent(std::shared_ptr<Backend> backend);

    // The headless backend: surfaceless display, else a pbuffer on the default display.
    enum class HeadlessMode { Auto, Surfaceless, Pbuffer };
    static std::shared_ptr<Backend> makeHeadless(HeadlessMode mode = HeadlessMode::Auto);
    // The X11 backend with a window of that pixel size; null (and error) when it cannot open.
    static std::shared_ptr<Backend> makeWindowed(const std::string& displayName, int width,
                                                 int height, std::string* error);
    // The window the settings ask for: their display, the main screen's size in pixels.
    static std::shared_ptr<Backend> makeWindowFor(const Environment& env, std::string* error);
};

} // namespace host
