// The X11 window backend: Xlib window, EGL window surface, event translation.
#include "platform/host/x11/X11Backend.h"

#include <chrono>
#include <thread>

#include "base/Log.h"
#include "platform/host/Application.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Screen.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/egl/EglConnection.h"

// After the host's headers: Xlib defines macros (None, Status, Bool) that must not reach them.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {

namespace {

constexpr uintptr_t kMouseTouchIdentity = 1;

int hostKeyFromKeysym(KeySym sym) {
    switch (sym) {
    case XK_BackSpace: return kKeyBackspace;
    case XK_Tab: return kKeyTab;
    case XK_Return:
    case XK_KP_Enter: return kKeyEnter;
    case XK_Escape: return kKeyEscape;
    case XK_Delete: return kKeyDelete;
    case XK_Left: return kKeyLeft;
    case XK_Up: return kKeyUp;
    case XK_Right: return kKeyRight;
    case XK_Down: return kKeyDown;
    case XK_Home: return kKeyHome;
    case XK_End: return kKeyEnd;
    case XK_Shift_L:
    case XK_Shift_R: return kKeyShift;
    case XK_Control_L:
    case XK_Control_R: return kKeyControl;
    case XK_Alt_L:
    case XK_Alt_R: return kKeyAlt;
    default: break;
    }
    if (sym >= XK_F1 && sym <= XK_F12) return kKeyF1 + static_cast<int>(sym - XK_F1);
    if (sym >= 0x20 && sym < 0x7F) {
        int c = static_cast<int>(sym);
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        return c;
    }
    return 0;
}

} // namespace

struct X11Backend::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    Atom deleteAtom = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
    bool buttonDown = false;
    EglConnection egl;
    void* config = nullptr;
    void* surface = nullptr;

    Point toPoints(int x, int y) const {
        Rect b = Screen::main().bounds();
        double sx = width > 0 ? b.size.width / width : 1.0;
        double sy = height > 0 ? b.size.height / height : 1.0;
        return {x * sx, y * sy};
    }
};

std::shared_ptr<Backend> Backend::makeWindowed(const std::string& displayName, int width, int height,
                                               std::string* error) {
    return X11Backend::open(displayName, width, height, error);
}

X11Backend::X11Backend() : impl_(std::make_unique<Impl>()) {}

X11Backend::~X11Backend() {
    if (!impl_) return;
    impl_->egl.releaseCurrent();
    impl_->egl.destroySurface(impl_->surface);
    // The EGL display lives on the X connection, so it goes before the connection closes.
    impl_->egl.terminate();
    if (impl_->display) {
        if (impl_->window) XDestroyWindow(impl_->display, impl_->window);
        XCloseDisplay(impl_->display);
    }
}

std::shared_ptr<X11Backend> X11Backend::open(const std::string& displayName, int width, int height,
                                             std::string* error) {
    auto backend = std::make_shared<X11Backend>();
    Impl& x = *backend->impl_;
    x.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!x.display) {
        if (error) *error = "cannot open X display \"" + displayName + "\"";
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        if (error) *error = "window size must be positive";
        return nullptr;
    }
    x.width = width;
    x.height = height;
    const int screen = DefaultScreen(x.display);
    x.window = XCreateSimpleWindow(x.display, RootWindow(x.display, screen), 0, 0,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   BlackPixel(x.display, screen), BlackPixel(x.display, screen));
    XSelectInput(x.display, x.window,
                 ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                     Button1MotionMask | KeyPressMask | KeyReleaseMask);
    x.deleteAtom = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x.display, x.window, &x.deleteAtom, 1);
    XStoreName(x.display, x.window, "plaza");
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(x.display, x.window, &hints);
    XMapWindow(x.display, x.window);
    XFlush(x.display);

    std::string why;
    if (!x.egl.openPlatform(EGL_PLATFORM_X11_KHR, x.display, &why)) {
        if (error) *error = "no EGL on the X display: " + why;
        return nullptr;
    }
    x.config = x.egl.chooseConfig(EglConnection::kWindowSurface);
    x.surface = x.config ? x.egl.createWindowSurface(x.config, x.window) : nullptr;
    if (!x.surface) {
        if (error) *error = "cannot create an EGL window surface (" + x.egl.lastError() + ")";
        return nullptr;
    }
    return backend;
}

NativeContext* X11Backend::createContext(int esVersion, NativeContext* share) {
    void* ctx = impl_->egl.createContext(impl_->config, share ? share->context : nullptr, esVersion);
    if (!ctx) {
        ge::log("host: cannot create an OpenGL ES %d context on the window (%s)", esVersion,
                impl_->egl.lastError().c_str());
        return nullptr;
    }
    return new NativeContext{ctx, impl_->surface};
}

void X11Backend::destroyContext(NativeContext* context) {
    if (!context) return;
    impl_->egl.destroyContext(context->context);
    delete context;
}

bool X11Backend::makeCurrent(NativeContext* context) {
    if (!context) return impl_->egl.releaseCurrent();
    return impl_->egl.makeCurrent(context->surface, context->surface, context->context);
}

void* X11Backend::procAddress(const char* name) { return impl_->egl.procAddress(name); }

Size X11Backend::windowPixelSize() const {
    return {static_cast<double>(impl_->width), static_cast<double>(impl_->height)};
}

bool X11Backend::swapWindow(NativeContext* context) {
    return context && impl_->egl.swap(context->surface);
}

int X11Backend::eventDescriptor() const {
    return impl_->display ? ConnectionNumber(impl_->display) : -1;
}

bool X11Backend::pumpEvents() {
    Impl& x = *impl_;
    bool any = false;
    while (x.display && XPending(x.display) > 0) {
        XEvent ev;
        XNextEvent(x.display, &ev);
        any = true;
        switch (ev.type) {
        case MapNotify: x.mapped = true; break;
        case UnmapNotify: x.mapped = false; break;
        case ConfigureNotify:
            x.width = ev.xconfigure.width;
            x.height = ev.xconfigure.height;
            break;
        case ButtonPress:
            if (ev.xbutton.button == Button1 && !x.buttonDown) {
                x.buttonDown = true;
                TouchInjector::began({{kMouseTouchIdentity, x.toPoints(ev.xbutton.x, ev.xbutton.y)}});
            }
            break;
        case MotionNotify:
            if (x.buttonDown)
                TouchInjector::moved({{kMouseTouchIdentity, x.toPoints(ev.xmotion.x, ev.xmotion.y)}});
            break;
        case ButtonRelease:
            if (ev.xbutton.button == Button1 && x.buttonDown) {
                x.buttonDown = false;
                TouchInjector::ended({{kMouseTouchIdentity, x.toPoints(ev.xbutton.x, ev.xbutton.y)}});
            }
            break;
        case KeyPress:
        case KeyRelease: {
            char text[32] = {};
            KeySym sym = 0;
            int n = XLookupString(&ev.xkey, text, sizeof text - 1, &sym, nullptr);
            int code = hostKeyFromKeysym(sym);
            if (code == 0) break;
            if (ev.type == KeyPress) {
                std::string typed = n > 0 && static_cast<unsigned char>(text[0]) >= 0x20 ? std::string(text, n) : "";
                KeyInjector::keyDown(code, typed);
            } else {
                KeyInjector::keyUp(code);
            }
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(ev.xclient.data.l[0]) == x.deleteAtom) Application::shared().terminate(0);
            break;
        default: break;
        }
    }
    return any;
}

bool X11Backend::sendPointer(int kind, int px, int py) {
    Impl& x = *impl_;
    if (!x.display) return false;
    XEvent ev{};
    long mask = 0;
    if (kind == 1) {
        ev.type = MotionNotify;
        XMotionEvent& m = ev.xmotion;
        m.display = x.display;
        m.window = x.window;
        m.root = DefaultRootWindow(x.display);
        m.x = px;
        m.y = py;
        m.state = Button1Mask;
        m.same_screen = True;
        mask = Button1MotionMask;
    } else {
        ev.type = kind == 0 ? ButtonPress : ButtonRelease;
        XButtonEvent& b = ev.xbutton;
        b.display = x.display;
        b.window = x.window;
        b.root = DefaultRootWindow(x.display);
        b.x = px;
        b.y = py;
        b.button = Button1;
        b.same_screen = True;
        mask = kind == 0 ? ButtonPressMask : ButtonReleaseMask;
    }
    Status ok = XSendEvent(x.display, x.window, True, mask, &ev);
    XFlush(x.display);
    return ok != 0;
}

std::array<uint8_t, 4> X11Backend::readWindowPixel(int px, int py) {
    Impl& x = *impl_;
    std::array<uint8_t, 4> out{0, 0, 0, 0};
    if (!x.display || px < 0 || py < 0 || px >= x.width || py >= x.height) return out;
    XSync(x.display, False);
    XImage* image = XGetImage(x.display, x.window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image) return out;
    unsigned long p = XGetPixel(image, 0, 0);
    auto channel = [p](unsigned long mask) -> uint8_t {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long v = (p & mask) >> shift;
        unsigned long max = mask >> shift;
        return static_cast<uint8_t>(max ? v * 255 / max : 0);
    };
    out = {channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask), 255};
    XDestroyImage(image);
    return out;
}

bool X11Backend::waitUntilMapped(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!impl_->mapped && std::chrono::steady_clock::now() < until) {
        if (!pumpEvents()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return impl_->mapped;
}

} // namespace host
