// Shared EGL calls of the backends.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/host/egl/EglConnection.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// Mesa's software rasteriser allocates each frame's bins and vertex data on the heap and frees
// them when the frame is drawn. With glibc's default thresholds the freed heap top goes back to
// the kernel every frame and returns as page faults in the next, which at 10,000 sprites cost
// most of the frame's main-thread time; so blocks up to 32 MiB stay on the heap and up to 64 MiB
// of free heap top stay mapped.
void keepHeapForFrames() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

#if defined(__SANITIZE_ADDRESS__)
// eglTerminate on an X display unloads Mesa's driver, and LeakSanitizer can then name no module
// for what the driver keeps for the process (tools/lsan-libraries.supp names the driver's).
// Under the sanitizer the loaded drivers stay loaded, so those reports stay the driver's.
void keepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void keepDriversLoaded() {}
#endif

} // namespace

EglConnection::~EglConnection() {
    // The display is left initialised: Mesa shares it per process, and terminating it would
    // pull it from under other connections to the same display.
    if (display_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglConnection::openPlatform(unsigned platform, void* nativeDisplay, std::string* error) {
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExt || !std::strstr(clientExt, "EGL_EXT_platform_base")) {
        if (error) *error = "EGL has no platform displays";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        if (error) *error = "eglGetPlatformDisplayEXT is missing";
        return false;
    }
    EGLDisplay d = getPlatformDisplay(static_cast<EGLenum>(platform), nativeDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
        if (error) *error = "cannot initialise the EGL display (" + lastError() + ")";
        return false;
    }
    display_ = d;
    keepHeapForFrames();
    keepDriversLoaded();
    return true;
}

void EglConnection::terminate() {
    if (!display_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglTerminate(display_);
    display_ = nullptr;
}

bool EglConnection::openDefault(std::string* error) {
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
        if (error) *error = "cannot initialise the default EGL display (" + lastError() + ")";
        return false;
    }
    display_ = d;
    keepHeapForFrames();
    return true;
}

bool EglConnection::hasExtension(const char* name) const {
    if (!display_) return false;
    const char* ext = eglQueryString(display_, EGL_EXTENSIONS);
    if (!ext) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + 1, name))
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

void* EglConnection::chooseConfig(SurfaceKind kind) {
    if (!display_ || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint surfaceBits = kind == kPbufferSurface ? EGL_PBUFFER_BIT
                               : kind == kWindowSurface ? EGL_WINDOW_BIT
                                                        : 0;
    // Best first: full colour with depth and stencil, then whatever ES 2 config there is.
    const EGLint full[] = {EGL_SURFACE_TYPE, surfaceBits, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                           EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    const EGLint minimal[] = {EGL_SURFACE_TYPE, surfaceBits, EGL_RENDERABLE_TYPE,
                              EGL_OPENGL_ES2_BIT, EGL_NONE};
    for (const EGLint* attrs : {full, minimal}) {
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (eglChooseConfig(display_, attrs, &config, 1, &count) && count > 0) return config;
    }
    return nullptr;
}

void* EglConnection::createContext(void* config, void* share, int esVersion) {
    if (!display_ || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint attrs[] = {EGL_CONTEXT_CLIENT_VERSION, esVersion, EGL_NONE};
    EGLContext ctx = eglCreateContext(display_, config ? config : EGL_NO_CONFIG_KHR,
                                      share ? share : EGL_NO_CONTEXT, attrs);
    return ctx == EGL_NO_CONTEXT ? nullptr : ctx;
}

void EglConnection::destroyContext(void* context) {
    if (display_ && context) {
        if (eglGetCurrentContext() == context)
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context);
    }
}

void* EglConnection::createPbuffer(void* config, int width, int height) {
    if (!display_ || !config) return nullptr;
    const EGLint attrs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(display_, config, attrs);
    return s == EGL_NO_SURFACE ? nullptr : s;
}

void* EglConnection::createWindowSurface(void* config, uintptr_t nativeWindow) {
    if (!display_ || !config) return nullptr;
    EGLSurface s = eglCreateWindowSurface(display_, config,
                                          reinterpret_cast<EGLNativeWindowType>(nativeWindow), nullptr);
    return s == EGL_NO_SURFACE ? nullptr : s;
}

void EglConnection::destroySurface(void* surface) {
    if (display_ && surface) eglDestroySurface(display_, surface);
}

bool EglConnection::makeCurrent(void* draw, void* read, void* context) {
    if (!display_) return false;
    return eglMakeCurrent(display_, draw ? draw : EGL_NO_SURFACE, read ? read : EGL_NO_SURFACE,
                          context ? context : EGL_NO_CONTEXT) == EGL_TRUE;
}

bool EglConnection::releaseCurrent() { return makeCurrent(nullptr, nullptr, nullptr); }

bool EglConnection::swap(void* surface) {
    return display_ && surface && eglSwapBuffers(display_, surface) == EGL_TRUE;
}

void* EglConnection::procAddress(const char* name) const {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

std::string EglConnection::lastError() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "EGL error 0x%04X", static_cast<unsigned>(eglGetError()));
    return buf;
}

} // namespace host
