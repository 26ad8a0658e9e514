// The headless EGL backend.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/host/headless/HeadlessBackend.h"

#include "base/Log.h"
#include "platform/host/egl/EglConnection.h"

namespace host {

// Gives GL contexts without a visible window. The constructor settles on a surfaceless display or
// on one with a pbuffer config, and keeps the choice in egl_, config_ and kind_. createContext()
// follows kind_ and adds a pbuffer to each context only in the second case. If no display is
// usable, egl_ stays null, error_ says why, and context creation returns null.
std::shared_ptr<Backend> Backend::makeHeadless(HeadlessMode mode) {
    return std::make_shared<HeadlessBackend>(mode);
}

HeadlessBackend::HeadlessBackend(HeadlessMode mode) {
    std::string why;
    if (mode != HeadlessMode::Pbuffer) {
        auto egl = std::make_unique<EglConnection>();
        if (egl->openPlatform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, &why) &&
            egl->hasExtension("EGL_KHR_surfaceless_context")) {
            egl_ = std::move(egl);
            kind_ = "surfaceless";
            // A null config is no failure here: EglConnection::createContext() then passes
            // EGL_NO_CONFIG_KHR.
            config_ = egl_->chooseConfig(EglConnection::kNoSurface);
            return;
        }
        if (mode == HeadlessMode::Surfaceless) {
            error_ = "no surfaceless EGL display: " + why;
            ge::logWarning("host: %s", error_.c_str());
            return;
        }
    }
    // Pbuffers: on the default display (an X server when there is one), else on the
    // surfaceless display, which serves pbuffers too.
    std::string why2;
    // A connection is kept only once it has a pbuffer config; otherwise it is dropped at the end
    // of its pass and its reason joins why2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto egl = std::make_unique<EglConnection>();
        std::string err;
        bool open = attempt == 0 ? egl->openDefault(&err)
                                 : egl->openPlatform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, &err);
        if (open) {
            config_ = egl->chooseConfig(EglConnection::kPbufferSurface);
            if (config_) {
                egl_ = std::move(egl);
                kind_ = "pbuffer";
                return;
            }
            err = "no pbuffer config";
        }
        why2 += (why2.empty() ? "" : "; ") + err;
    }
    // why is empty when the surfaceless attempt was skipped or its display opened without the
    // extension; then only the pbuffer reasons are given.
    error_ = "no GL display: " + (why.empty() ? why2 : why + "; " + why2);
    ge::logWarning("host: %s", error_.c_str());
}

HeadlessBackend::~HeadlessBackend() = default;

NativeContext* HeadlessBackend::createContext(int esVersion, NativeContext* share) {
    if (!egl_) return nullptr;
    void* ctx = egl_->createContext(config_, share ? share->context : nullptr, esVersion);
    if (!ctx) {
        ge::logError("host: cannot create an OpenGL ES %d context (%s)", esVersion, egl_->lastError().c_str());
        return nullptr;
    }
    auto* native = new NativeContext{ctx, nullptr};
    if (kind_ == "pbuffer") {
        // The pbuffer exists only so that the context has a surface to be made current with, so
        // 1x1 is enough.
        native->surface = egl_->createPbuffer(config_, 1, 1);
        if (!native->surface) {
            ge::logError("host: cannot create a pbuffer (%s)", egl_->lastError().c_str());
            // The record isn't handed out yet, so the context and the record are both released
            // here.
            egl_->destroyContext(ctx);
            delete native;
            return nullptr;
        }
    }
    return native;
}

void HeadlessBackend::destroyContext(NativeContext* context) {
    if (!context) return;
    if (egl_) {
        // The context goes first: EglConnection releases it if it is current, so the surface is no
        // longer bound in this thread when it is destroyed.
        egl_->destroyContext(context->context);
        egl_->destroySurface(context->surface);
    }
    delete context;
}

bool HeadlessBackend::makeCurrent(NativeContext* context) {
    if (!egl_) return false;
    if (!context) return egl_->releaseCurrent();
    // On a surfaceless display the surface is null, which EglConnection turns into EGL_NO_SURFACE;
    // this is why the constructor requires EGL_KHR_surfaceless_context.
    return egl_->makeCurrent(context->surface, context->surface, context->context);
}

void* HeadlessBackend::procAddress(const char* name) { return egl_ ? egl_->procAddress(name) : nullptr; }

} // namespace host
