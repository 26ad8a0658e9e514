// The X11 window backend: Xlib window, EGL window surface, event translation.
#include "platform/host/x11/X11Backend.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/Log.h"
#include "base/Utf8.h"
#include "platform/host/Application.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Pasteboard.h"
#include "platform/host/Screen.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/egl/EglConnection.h"

// After the host's headers: Xlib defines macros (None, Status, Bool) that must not reach them.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {

namespace {

// Mouse button 1 is one finger: began, moved and ended all carry this identity, so the three calls
// describe a single touch.
constexpr uintptr_t kMouseTouchIdentity = 1;

// Maps a keysym to the host's key code, or 0 when the key has none. Named keys go through the
// switch; F-keys are offset from kKeyF1, so XK_F5 gives kKeyF1 + 4; printable ASCII stands for
// itself.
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
    case XK_Page_Up: return kKeyPageUp;
    case XK_Page_Down: return kKeyPageDown;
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
        // Letters fold to lower case so that a key has one code with or without Shift: 'A' (0x41)
        // becomes 'a' (0x61). The case survives in the typed text, which is worked out separately.
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        return c;
    }
    return 0;
}

// Keysyms of text that Latin-1 or the Unicode keysym range name directly (0x01000000 + code
// point): what a key types when no input method turned it into text.
std::string textFromKeysym(KeySym sym) {
    // Zero doubles as "no text". Latin-1 keysyms equal their code point; the others drop the
    // 0x01000000 offset, so 0x010020AC becomes U+20AC.
    uint32_t cp = 0;
    if ((sym >= 0x20 && sym < 0x7F) || (sym >= 0xA0 && sym <= 0xFF)) cp = static_cast<uint32_t>(sym);
    else if (sym >= 0x01000100 && sym <= 0x0110FFFF) cp = static_cast<uint32_t>(sym - 0x01000000);
    // Surrogates are not characters and have no valid UTF-8 form, so they yield no text.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return "";
    std::string out;
    ge::appendUtf8(out, cp);
    return out;
}

// Control characters (Enter, Backspace, Delete, Ctrl+letter) are keys, not text.
bool isTypedText(const std::string& text) {
    if (text.empty()) return false;
    // The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass; as signed chars they
    // would be negative and fail the test against 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Xlib's own answer to a broken connection is exit(); the run is ended by the run loop instead,
// with the usual shutdown. Xlib calls this after its (silenced) error handler.
int quietIOErrorHandler(Display*) { return 0; }

} // namespace

// The state shared by the event pump, the drawing calls and the scripted input. The I/O exit
// handler holds a raw pointer to it, so it must stay at one address for as long as the display is
// open.
struct X11Backend::Impl {
    Display* display = nullptr;
    std::string displayName;
    ::Window window = 0;
    // Both stay null when the X server offers no input method; the key handling then works from
    // keysyms.
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    // Set by the handler installed in open() when Xlib finds the connection broken, and not
    // cleared again. Code that sends X requests checks it first.
    bool lost = false;
    // Keeps pumpEvents() from logging the loss and asking for termination again on each later
    // call.
    bool lossReported = false;
    Atom deleteAtom = 0;
    // Size in pixels as last told by ConfigureNotify. Pointer scaling and the bounds check in
    // readWindowPixel() depend on it.
    int width = 0;
    int height = 0;
    bool mapped = false;
    // Mapped once: before that the window is only opening, not hidden.
    bool everMapped = false;
    // The latest VisibilityNotify answer. It is kept apart from mapped because either one alone
    // can hide the window.
    bool obscured = false;
    // Unmapped or fully covered after it first showed: the application is in the background.
    bool hidden = false;
    // What the window showed is gone (exposed, mapped again, resized): the next frame is drawn.
    bool pictureLost = false;
    uint64_t swaps = 0;
    // True between a touch's began and its ended. It pairs the two and drops motion or releases
    // that have no press before them.
    bool buttonDown = false;
    EglConnection egl;
    // The config the window surface was made with. Contexts are created from the same one so that
    // they can be made current on that surface.
    void* config = nullptr;
    void* surface = nullptr;

    // Scales window pixels to the main screen's points. With a 1280 pixel wide window and bounds
    // 640 points wide, x = 320 gives 160. A zero dimension falls back to a scale of 1 rather than
    // dividing by zero.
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

// Also runs when open() gives up halfway, so the window, the input method and the display may each
// still be null here.
X11Backend::~X11Backend() {
    if (!impl_) return;
    // EGL puts off destroying a surface that is still current, so the context is let go first.
    impl_->egl.releaseCurrent();
    impl_->egl.destroySurface(impl_->surface);
    // The EGL display lives on the X connection, so it goes before the connection closes.
    impl_->egl.terminate();
    // On a lost connection only the local part goes: requests would have no server to reach.
    if (!impl_->lost) {
        // The input context belongs to the input method and names the window as its client, so it
        // goes first, then the method, then the window.
        if (impl_->inputContext) XDestroyIC(impl_->inputContext);
        if (impl_->inputMethod) XCloseIM(impl_->inputMethod);
        if (impl_->display && impl_->window) XDestroyWindow(impl_->display, impl_->window);
    }
    if (impl_->display) XCloseDisplay(impl_->display);
}

// Asks without blocking. XPending() reads the socket but leaves events queued for pumpEvents(); if
// the read fails, the exit handler sets lost before the return below. A display that was not
// opened counts as lost.
bool X11Backend::connectionLost() {
    Impl& x = *impl_;
    if (!x.display || x.lost) return true;
    // Reading what is waiting (or the end of the stream) is what tells Xlib the server went.
    struct pollfd p {ConnectionNumber(x.display), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) XPending(x.display);
    return x.lost;
}

// Builds the backend step by step: display, loss handlers, window, input method, EGL. On any
// failure the local shared pointer is dropped, and the destructor takes down whatever exists by
// then.
std::shared_ptr<X11Backend> X11Backend::open(const std::string& displayName, int width, int height,
                                             std::string* error) {
    auto backend = std::make_shared<X11Backend>();
    Impl& x = *backend->impl_;
    // A null name makes Xlib take the display from the DISPLAY environment variable.
    x.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!x.display) {
        if (error) *error = "cannot open X display \"" + displayName + "\"";
        return nullptr;
    }
    // Copied now, with the default already resolved, so that the message about a lost display can
    // name it.
    x.displayName = DisplayString(x.display);
    // This handler holds for the whole process, while the exit handler below belongs to this one
    // display. Both are needed: returning from the first alone would still end in exit().
    XSetIOErrorHandler(quietIOErrorHandler);
    XSetIOErrorExitHandler(
        x.display, [](Display*, void* impl) { static_cast<Impl*>(impl)->lost = true; }, &x);
    // The X protocol refuses a window with a zero side, and a negative value would turn into a
    // huge one in the casts to unsigned below.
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
    // Selected before the window is mapped, so that the first MapNotify and Expose are not missed.
    // Button1MotionMask asks for motion only while button 1 is held, which is all that a touch
    // needs.
    XSelectInput(x.display, x.window,
                 ExposureMask | StructureNotifyMask | VisibilityChangeMask | ButtonPressMask | ButtonReleaseMask |
                     Button1MotionMask | KeyPressMask | KeyReleaseMask);
    x.deleteAtom = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
    // With this protocol registered, the window manager's close button arrives as a ClientMessage
    // instead of cutting the connection.
    XSetWMProtocols(x.display, x.window, &x.deleteAtom, 1);
    XStoreName(x.display, x.window, "plaza");
    // The process behind the window, as desktop tools look it up (two clients side by side).
    const long pid = static_cast<long>(getpid());
    // For format 32 Xlib reads an array of long, even where long has 64 bits; that is why pid is a
    // long and not a 32-bit integer.
    XChangeProperty(x.display, x.window, XInternAtom(x.display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSizeHints hints{};
    // Equal minimum and maximum ask the window manager to keep the size fixed. It is only a hint,
    // so ConfigureNotify is still obeyed when another size comes.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(x.display, x.window, &hints);
    // Typed text through the X input method (compose keys, non-Latin layouts); without one,
    // from the keysym alone.
    x.inputMethod = XOpenIM(x.display, nullptr, nullptr, nullptr);
    if (x.inputMethod) {
        // This style lets the input method compose without the window drawing any preedit or
        // status text for it.
        x.inputContext = XCreateIC(x.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                   XNClientWindow, x.window, XNFocusWindow, x.window, nullptr);
        if (x.inputContext) XSetICFocus(x.inputContext);
    }
    XMapWindow(x.display, x.window);
    // Xlib buffers requests; this sends the window and its mapping to the server now.
    XFlush(x.display);

    std::string why;
    if (!x.egl.openPlatform(EGL_PLATFORM_X11_KHR, x.display, &why)) {
        if (error) *error = "no EGL on the X display: " + why;
        return nullptr;
    }
    x.config = x.egl.chooseConfig(EglConnection::kWindowSurface);
    // Without a config no surface is tried, so the check below covers both failures.
    x.surface = x.config ? x.egl.createWindowSurface(x.config, x.window) : nullptr;
    if (!x.surface) {
        if (error) *error = "cannot create an EGL window surface (" + x.egl.lastError() + ")";
        return nullptr;
    }
    return backend;
}

// A null share gives a context that shares no objects. The caller owns the result and hands it
// back through destroyContext().
NativeContext* X11Backend::createContext(int esVersion, NativeContext* share) {
    void* ctx = impl_->egl.createContext(impl_->config, share ? share->context : nullptr, esVersion);
    if (!ctx) {
        ge::logError("host: cannot create an OpenGL ES %d context on the window (%s)", esVersion,
                impl_->egl.lastError().c_str());
        return nullptr;
    }
    // The surface is borrowed: each window context points to the same one, and it lives until the
    // backend is destroyed.
    return new NativeContext{ctx, impl_->surface};
}

NativeContext* X11Backend::createOffscreenContext(int esVersion, NativeContext* share) {
    if (!impl_->egl.hasExtension("EGL_KHR_surfaceless_context")) return nullptr;
    void* ctx = impl_->egl.createContext(impl_->config, share ? share->context : nullptr, esVersion);
    if (!ctx) return nullptr;
    // The null surface is what makeCurrent() later passes on, binding the context with nothing to
    // draw to but its own framebuffers.
    return new NativeContext{ctx, nullptr};
}

void X11Backend::destroyContext(NativeContext* context) {
    if (!context) return;
    // Only the EGL context and its wrapper go; the window surface stays for other contexts.
    impl_->egl.destroyContext(context->context);
    delete context;
}

bool X11Backend::makeCurrent(NativeContext* context) {
    // A null context means that none is to be current afterwards.
    if (!context) return impl_->egl.releaseCurrent();
    return impl_->egl.makeCurrent(context->surface, context->surface, context->context);
}

void* X11Backend::procAddress(const char* name) { return impl_->egl.procAddress(name); }

Size X11Backend::windowPixelSize() const {
    return {static_cast<double>(impl_->width), static_cast<double>(impl_->height)};
}

bool X11Backend::swapWindow(NativeContext* context) {
    // EGL on a connection whose server went away does not come back: nothing is shown then.
    if (!context || connectionLost()) return false;
    // Only frames that EGL accepted are counted, so the total in the visibility log leaves failed
    // swaps out.
    if (!impl_->egl.swap(context->surface)) return false;
    ++impl_->swaps;
    return true;
}

// Reading clears the flag, so one loss is reported to one caller once, however many events caused
// it.
bool X11Backend::takePictureLost() {
    const bool lost = impl_->pictureLost;
    impl_->pictureLost = false;
    return lost;
}

// A window nobody can see is the desktop's form of an application in the background: it gets
// the same events, and they come back when the window shows again.
void X11Backend::noteVisibility() {
    Impl& x = *impl_;
    // Before the first MapNotify this is false although the window is unmapped. Later, being
    // unmapped or fully covered is enough: mapped but obscured gives true, mapped and partly
    // visible gives false.
    const bool hidden = x.everMapped && (!x.mapped || x.obscured);
    // Map and visibility events often come in pairs; only a real change goes on, so the
    // application gets each transition once.
    if (hidden == x.hidden) return;
    x.hidden = hidden;
    Application& app = Application::shared();
    if (hidden) {
        ge::log("host: the window is hidden; the application goes to the background (%llu frames presented)",
                static_cast<unsigned long long>(x.swaps));
        // The application stops being active before it enters the background; the way back below
        // runs in the mirrored order.
        app.resignActive();
        app.enterBackground();
    } else {
        ge::log("host: the window shows again; the application comes to the foreground (%llu frames presented)",
                static_cast<unsigned long long>(x.swaps));
        x.pictureLost = true;
        app.enterForeground();
        app.becomeActive();
    }
}

// Lets a run loop sleep until the server sends something. Without a display it is -1, which poll()
// ignores.
int X11Backend::eventDescriptor() const {
    return impl_->display ? ConnectionNumber(impl_->display) : -1;
}

// Drains the events that are waiting and returns whether there was anything to handle. XPending()
// may itself discover a broken connection, so lost is tested again on each turn and reported after
// the loop.
bool X11Backend::pumpEvents() {
    Impl& x = *impl_;
    bool any = false;
    while (!x.lost && x.display && XPending(x.display) > 0) {
        XEvent ev;
        XNextEvent(x.display, &ev);
        // Set before filtering, so a key swallowed by the input method still counts as activity.
        any = true;
        // The input method takes the keys it composes and hands back their text later.
        if (x.inputContext && XFilterEvent(&ev, x.window)) continue;
        switch (ev.type) {
        case MapNotify:
            x.mapped = x.everMapped = true;
            x.pictureLost = true;
            noteVisibility();
            break;
        case Expose: x.pictureLost = true; break;
        case VisibilityNotify:
            x.obscured = ev.xvisibility.state == VisibilityFullyObscured;
            noteVisibility();
            break;
        // A changed keyboard map (another layout, a key given a new character) holds for the
        // keys that follow.
        case MappingNotify: XRefreshKeyboardMapping(&ev.xmapping); break;
        case UnmapNotify:
            x.mapped = false;
            noteVisibility();
            break;
        case ConfigureNotify:
            // ConfigureNotify also comes when the window only moves; the picture needs redrawing
            // only when the size differs. The comparison has to come before the new size is
            // stored.
            if (ev.xconfigure.width != x.width || ev.xconfigure.height != x.height) x.pictureLost = true;
            x.width = ev.xconfigure.width;
            x.height = ev.xconfigure.height;
            break;
        case ButtonPress:
            // Only the first press begins a touch; a second one while the button is held would
            // begin the same identity twice.
            if (ev.xbutton.button == Button1 && !x.buttonDown) {
                x.buttonDown = true;
                TouchInjector::began({{kMouseTouchIdentity, x.toPoints(ev.xbutton.x, ev.xbutton.y)}});
            } else if (ev.xbutton.button >= 4 && ev.xbutton.button <= 7) {
                // The wheel's notches: 4 up, 5 down, 6 left, 7 right.
                const unsigned b = ev.xbutton.button;
                // Button 4 gives (0, -1) and button 7 gives (1, 0). X reports a notch as a press
                // and a release; only the press is used, so a notch counts once.
                const double dx = b == 6 ? -1 : b == 7 ? 1 : 0, dy = b == 4 ? -1 : b == 5 ? 1 : 0;
                TouchInjector::wheel(x.toPoints(ev.xbutton.x, ev.xbutton.y), dx, dy);
            }
            break;
        case MotionNotify:
            if (x.buttonDown)
                TouchInjector::moved({{kMouseTouchIdentity, x.toPoints(ev.xmotion.x, ev.xmotion.y)}});
            break;
        case ButtonRelease:
            // A release without a known press is ignored, so each ended has its began.
            if (ev.xbutton.button == Button1 && x.buttonDown) {
                x.buttonDown = false;
                TouchInjector::ended({{kMouseTouchIdentity, x.toPoints(ev.xbutton.x, ev.xbutton.y)}});
            }
            break;
        // Works out two things on their own: the key code and the typed text. Shift+A gives code
        // 'a' with text "A"; a key for U+00E9 gives code 0 with the text alone.
        case KeyPress: {
            KeySym sym = 0;
            std::string typed;
            if (x.inputContext) {
                char text[64];
                Status status = 0;
                int n = Xutf8LookupString(x.inputContext, &ev.xkey, text, sizeof text, &sym, &status);
                // The status says which outputs were filled in. The text, which has no terminating
                // zero, is taken only when it reports characters, and the keysym is kept only when
                // it reports one.
                if (status == XLookupChars || status == XLookupBoth) typed.assign(text, static_cast<size_t>(n));
                if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
            } else {
                char text[32];
                // Called for the keysym alone. The text it writes is Latin-1 rather than UTF-8, so
                // textFromKeysym() makes the text instead.
                XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
            }
            if (typed.empty() && sym != NoSymbol) typed = textFromKeysym(sym);
            // Ctrl+A, for example, comes through as the byte 0x01; it is dropped as text but still
            // goes on as a key.
            if (!isTypedText(typed)) typed.clear();
            const bool control = (ev.xkey.state & ControlMask) != 0;
            // Control with a letter names the letter, whatever it would type.
            if (control && sym == NoSymbol) sym = XLookupKeysym(&ev.xkey, 0);
            const int code = hostKeyFromKeysym(sym);
            // A key with neither a code nor text has nothing to tell the application.
            if (code != 0 || !typed.empty()) KeyInjector::keyDown(code, typed, control);
            break;
        }
        case KeyRelease: {
            const int code = hostKeyFromKeysym(XLookupKeysym(&ev.xkey, 0));
            // A release types nothing, so keys that gave only text have no keyUp.
            if (code != 0) KeyInjector::keyUp(code);
            break;
        }
        case ClientMessage:
            // The first data word of a window manager protocol message holds the protocol's atom.
            // Closing the window is a normal end, hence exit code 0.
            if (static_cast<Atom>(ev.xclient.data.l[0]) == x.deleteAtom) Application::shared().terminate(0);
            break;
        default: break;
        }
    }
    // Comes after the loop because the loss may have been noticed by the very call that ended it.
    if (x.lost && !x.lossReported) {
        x.lossReported = true;
        ge::logError("host: the X display \"%s\" went away; stopping", x.displayName.c_str());
        Application::shared().terminate(kExitFailed);
        any = true;
    }
    return any;
}

// Returns nullopt only when the connection is gone; an unowned, refused, late or oversized
// selection gives an empty string. The call blocks its thread while it waits for the owner.
std::optional<std::string> X11Backend::clipboardText() {
    Impl& x = *impl_;
    if (!x.display || x.lost) return std::nullopt;
    const Atom clipboard = XInternAtom(x.display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(x.display, "UTF8_STRING", False);
    const Atom into = XInternAtom(x.display, "PLAZA_PASTE", False);
    if (XGetSelectionOwner(x.display, clipboard) == 0) return std::string();
    // Clears an earlier answer, so that what is read below can only come from this request.
    XDeleteProperty(x.display, x.window, into);
    // The server passes the request to the owner, which writes the text into the named property of
    // this window and then sends SelectionNotify.
    XConvertSelection(x.display, clipboard, utf8, into, x.window, CurrentTime);
    XFlush(x.display);
    // Only the answer is taken off the queue; the window's other events wait for the pump.
    XEvent ev{};
    bool answered = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!x.lost && std::chrono::steady_clock::now() < until) {
        if (XCheckTypedWindowEvent(x.display, x.window, SelectionNotify, &ev)) {
            answered = true;
            break;
        }
        pollfd fd{ConnectionNumber(x.display), POLLIN, 0};
        // Sleeps until data arrives or 10 ms pass, so the deadline and the loss flag are checked
        // regularly without spinning.
        poll(&fd, 1, 10);
    }
    // A zero property is the owner's way of saying it cannot give the text in this form.
    if (!answered || ev.xselection.property == 0) return std::string();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    // The length is counted in 4-byte units. A limit of 1000 bytes asks for 251 units, or 1004
    // bytes, so slightly too much text is caught by its item count and anything longer by the
    // bytes left over.
    const long words = static_cast<long>(Pasteboard::kMaxPasteBytes / 4 + 1);
    const int got = XGetWindowProperty(x.display, x.window, into, 0, words, True, AnyPropertyType, &type,
                                       &format, &items, &left, &data);
    std::string text;
    // An answer in pieces (INCR) or with more than a paste takes is refused whole.
    if (got == Success && data && format == 8 && type == utf8 && left == 0 &&
        items <= Pasteboard::kMaxPasteBytes) {
        text = std::string(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    // The read deletes the property only when it took everything; this removes what a refused
    // answer leaves behind.
    XDeleteProperty(x.display, x.window, into);
    return text;
}

// The event travels through the server and returns through pumpEvents(), so it takes the same path
// as a real mouse. True means that it was sent, not that it was handled.
bool X11Backend::sendPointer(int kind, int px, int py) {
    Impl& x = *impl_;
    if (!x.display || x.lost) return false;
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
        // The server delivers a sent event to clients that selected this mask, so it must match
        // one chosen in open().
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

bool X11Backend::sendWheel(int button, int px, int py) {
    Impl& x = *impl_;
    if (!x.display || x.lost) return false;
    bool ok = true;
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent ev{};
        XButtonEvent& b = ev.xbutton;
        b.type = type;
        b.display = x.display;
        b.window = x.window;
        b.root = DefaultRootWindow(x.display);
        b.x = px;
        b.y = py;
        b.button = static_cast<unsigned>(button);
        b.same_screen = True;
        // The send stands before "&& ok" so that the release goes out even when the press failed.
        ok = XSendEvent(x.display, x.window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev) != 0 &&
             ok;
    }
    XFlush(x.display);
    return ok;
}

bool X11Backend::sendKey(const std::string& keysymName, bool control) {
    Impl& x = *impl_;
    if (!x.display || x.lost) return false;
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    // Keycode 0 is not a valid key; it covers both an unknown name and a keysym missing from the
    // current keyboard map.
    const ::KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(x.display, sym);
    if (keycode == 0) return false;
    bool ok = true;
    for (int type : {KeyPress, KeyRelease}) {
        XEvent ev{};
        XKeyEvent& k = ev.xkey;
        k.type = type;
        k.display = x.display;
        k.window = x.window;
        k.root = DefaultRootWindow(x.display);
        k.keycode = keycode;
        k.state = control ? ControlMask : 0;
        k.same_screen = True;
        ok = XSendEvent(x.display, x.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev) != 0 && ok;
    }
    XFlush(x.display);
    return ok;
}

std::array<uint8_t, 4> X11Backend::readWindowPixel(int px, int py) {
    Impl& x = *impl_;
    std::array<uint8_t, 4> out{0, 0, 0, 0};
    // XGetImage() raises a protocol error for a pixel outside the window. The result with alpha 0
    // marks a failed read, since a real one has alpha 255.
    if (!x.display || x.lost || px < 0 || py < 0 || px >= x.width || py >= x.height) return out;
    // Waits until the server has carried out the requests sent so far, so the pixel reflects them.
    XSync(x.display, False);
    XImage* image = XGetImage(x.display, x.window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image) return out;
    unsigned long p = XGetPixel(image, 0, 0);
    // Moves the masked bits down and stretches them to 0..255. With mask 0xF800 the shift is 11
    // and the maximum 31, so a value of 16 gives 16 * 255 / 31 = 131. An empty mask returns early,
    // as the search for its lowest bit would not end.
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

// Pumps events itself, because mapped changes only when MapNotify is handled; other waiting events
// are therefore dispatched too. With zero seconds it just reports the present state.
bool X11Backend::waitUntilMapped(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!impl_->mapped && std::chrono::steady_clock::now() < until) {
        if (!pumpEvents()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return impl_->mapped;
}

} // namespace host
