// host::EglConnection: the EGL calls both backends share (display, config, contexts, surfaces).
// Handles are opaque here so that EGL's own headers stay inside the backends. Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The context record of both EGL backends (declared opaque in Backend.h).
struct NativeContext {
    void* context = nullptr;
    void* surface = nullptr;  // pbuffer, window surface, or null on a surfaceless display
};

class EglConnection {
public:
    enum SurfaceKind { kNoSurface = 0, kPbufferSurface = 1, kWindowSurface = 2 };

    ~EglConnection();

    // eglGetPlatformDisplayEXT(platform, nativeDisplay) and eglInitialize.
    bool openPlatform(unsigned platform, void* nativeDisplay, std::string* error);
    // eglGetDisplay(EGL_DEFAULT_DISPLAY) and eglInitialize.
    bool openDefault(std::string* error);
    bool isOpen() const { return display_ != nullptr; }
    // eglTerminate, for a display whose native connection closes next: Mesa keys its displays
    // on the native pointer, and a later connection given the same address would otherwise
    // find this one still initialised on the closed connection.
    void terminate();
    bool hasExtension(const char* name) const;

    // An ES 2 config for the surface kind: RGBA8 with depth 24 / stencil 8 when offered.
    void* chooseConfig(SurfaceKind kind);
    void* createContext(void* config, void* share, int esVersion);
    void destroyContext(void* context);
    void* createPbuffer(void* config, int width, int height);
    void* createWindowSurface(void* config, uintptr_t nativeWindow);
    void destroySurface(void* surface);
    bool makeCurrent(void* draw, void* read, void* context);
    bool releaseCurrent();
    bool swap(void* surface);
    void* procAddress(const char* name) const;
    // "EGL error 0x3001" style text of the last failure.
    std::string lastError() const;

private:
    void* display_ = nullptr;
};

} // namespace host
