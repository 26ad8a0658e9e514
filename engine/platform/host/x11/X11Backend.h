// host::X11Backend: a real window on an X display (Xlib) with an EGL window surface; mouse
// button 1 becomes one touch, keys become key events with the text they type (through the X
// input method when there is one), closing the window or losing the display terminates, and a
// window unmapped or fully covered sends the application to the background.
// Only made when a window is asked for. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/Backend.h"

namespace host {

class EglConnection;

class X11Backend : public Backend {
public:
    // Opens the display (empty name: $DISPLAY) and a mapped window of that pixel size.
    static std::shared_ptr<X11Backend> open(const std::string& displayName, int width, int height,
                                            std::string* error);
    ~X11Backend() override;

    const char* name() const override { return "x11"; }
    std::string displayKind() const override { return "x11"; }
    NativeContext* createContext(int esVersion, NativeContext* share) override;
    // Surfaceless (EGL_KHR_surfaceless_context); null without the extension.
    NativeContext* createOffscreenContext(int esVersion, NativeContext* share) override;
    void destroyContext(NativeContext* context) override;
    bool makeCurrent(NativeContext* context) override;
    void* procAddress(const char* name) override;

    bool hasWindow() const override { return true; }
    Size windowPixelSize() const override;
    bool swapWindow(NativeContext* context) override;
    bool pumpEvents() override;
    bool takePictureLost() override;
    int eventDescriptor() const override;
    // The CLIPBOARD selection as UTF-8 text, asked of its owner and waited for up to two seconds;
    // empty when nobody owns it, the owner has no text or does not answer, or it is larger
    // than a paste takes (the window's clipboard is the pasteboard: nothing stored stands in).
    std::optional<std::string> clipboardText() override;

    // Sends a pointer event to the window through the X server (scripted input and tests):
    // kind 0 press, 1 motion with the button held, 2 release; x, y in window pixels.
    bool sendPointer(int kind, int x, int y);
    // Sends a press and a release of a wheel button (4 up, 5 down, 6 left, 7 right) at x, y.
    bool sendWheel(int button, int x, int y);
    // Sends a press and a release of the key with that keysym name ("a", "Return") to the
    // window through the X server, with Control held when control; false when the keyboard
    // map has no such key.
    bool sendKey(const std::string& keysymName, bool control = false);
    // Reads a pixel of the window as the X server holds it: {r, g, b, 255}.
    std::array<uint8_t, 4> readWindowPixel(int x, int y);
    // Waits up to seconds for the window to be mapped.
    bool waitUntilMapped(double seconds);
    // True once the connection to the X server broke (the server went away).
    bool connectionLost();

    X11Backend();

private:
    // Sends the application to the background or brings it back as the window hides or shows.
    void noteVisibility();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
