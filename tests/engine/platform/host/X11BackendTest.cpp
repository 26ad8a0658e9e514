// The X11 window backend under private Xvfb servers: frames reach the window where the view
// lies, the mouse becomes touches, keys become key events with their text, a window opened
// after others closed draws too, and a server that goes away ends the run.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "HostFixture.h"
#include "engine/base/StdoutCapture.h"
#include "platform/host/Application.h"
#include "platform/host/GLContext.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Keyboard.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TextField.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/Window.h"
#include "platform/host/Pasteboard.h"
#include "platform/host/x11/X11Backend.h"

// After the host's headers: Xlib's macros must not reach them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>

extern char** environ;

namespace {

// Runs the main run loop's frames until done, waiting for the X server's events; a generous
// bound, so that a loaded machine only makes the test slower.
bool pumpFramesUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        host::RunLoop::main().runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Starts Xvfb on a free display number (it picks one and writes it to a pipe).
class PrivateXServer {
public:
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                              "640x480x24", nullptr};
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return false;
        }
        std::string number;
        struct pollfd p {fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        display_ = ":" + number;
        return !number.empty();
    }
    ~PrivateXServer() { stop(); }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class MouseView : public host::View {
    HOST_DECLARE_CLASS(MouseView, View)
public:
    explicit MouseView(const host::Rect& r) : View(r) {}
    void touchesBegan(const host::TouchSet& t) override { add('b', t); }
    void touchesMoved(const host::TouchSet& t) override { add('m', t); }
    void touchesEnded(const host::TouchSet& t) override { add('e', t); }
    void add(char phase, const host::TouchSet& t) {
        phases += phase;
        last = t.front()->locationInView(this);
    }
    std::string phases;
    host::Point last;
};

class X11BackendTest : public HostFixture {
protected:
    static void startServer(PrivateXServer& server) {
        ASSERT_TRUE(server.start()) << "Xvfb is needed for the window test (package xvfb)";
    }
    // A screen of 200 x 100 points at scale 2.
    static void setScaledScreen() {
        host::Environment::current().screenWidth = 200;
        host::Environment::current().screenHeight = 100;
        host::Environment::current().scale = 2;
    }
    // A mapped window of width x height pixels on the server.
    static void openWindow(const PrivateXServer& server, int width, int height,
                           std::shared_ptr<host::X11Backend>& backend) {
        std::string error;
        backend = host::X11Backend::open(server.display(), width, height, &error);
        ASSERT_NE(backend, nullptr) << error;
        ASSERT_TRUE(backend->waitUntilMapped(5.0));
    }
    // The scaled screen in a 400 x 200 window on a server of its own, as the current backend.
    static void openScaledWindow(PrivateXServer& server, std::shared_ptr<host::X11Backend>& backend) {
        ASSERT_NO_FATAL_FAILURE(startServer(server));
        setScaledScreen();
        ASSERT_NO_FATAL_FAILURE(openWindow(server, 400, 200, backend));
        host::Backend::setCurrent(backend);
    }
};

constexpr std::array<uint8_t, 4> kGreen{0, 255, 0, 255};

constexpr std::array<uint8_t, 4> kBlack{0, 0, 0, 255};

// Clears a context on the current backend's window to green and presents it where shown says
// (screen points; empty: the whole window); the presented frame's pixel (10, 10), or zeros
// when no frame was presented.
std::array<uint8_t, 4> presentGreen(const host::Rect& shown = host::Rect()) {
    auto context = host::GLContext::create(2);
    if (!context || !host::GLContext::setCurrent(context.get())) return {};
    GLuint fbo = 0, color = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    auto layer = std::make_shared<host::EAGLLayer>();
    layer->setBounds(host::Rect(0, 0, 200, 100));
    layer->setContentsScale(2);
    std::array<uint8_t, 4> presented{};
    if (context->renderbufferStorageFromDrawable(layer.get())) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        context->setCaptureEnabled(true);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context->setPresentationRect(shown);
        if (context->presentRenderbuffer()) presented = context->lastFrame().pixel(10, 10);
    }
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fbo);
    host::GLContext::setCurrent(nullptr);
    return presented;
}

// Windows on X servers one after another, two at a time, closed in either order: a later
// connection may take the address of a closed one.
TEST_F(X11BackendTest, aWindowOpenedAfterOthersClosedPresentsToo) {
    setScaledScreen();
    for (bool firstClosesFirst : {true, false, true, false}) {
        PrivateXServer server;
        ASSERT_NO_FATAL_FAILURE(startServer(server));
        std::shared_ptr<host::X11Backend> backends[2];
        for (auto& backend : backends) {
            ASSERT_NO_FATAL_FAILURE(openWindow(server, 400, 200, backend));
            host::Backend::setCurrent(backend);
            EXPECT_EQ(presentGreen(), kGreen);
            EXPECT_EQ(backend->readWindowPixel(10, 10), kGreen);
            host::Backend::setCurrent(nullptr);
        }
        backends[firstClosesFirst ? 0 : 1].reset();
        backends[firstClosesFirst ? 1 : 0].reset();
    }
}

TEST_F(X11BackendTest, windowShowsPresentedFramesAndTheMouseBecomesTouches) {
    PrivateXServer server;
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openScaledWindow(server, backend));
    EXPECT_EQ(backend->windowPixelSize(), (host::Size{400, 200}));

    EXPECT_EQ(presentGreen(), kGreen);
    EXPECT_EQ(backend->readWindowPixel(10, 10), kGreen);
    EXPECT_EQ(backend->readWindowPixel(390, 190), kGreen);

    auto window = host::Window::create(host::Rect(0, 0, 200, 100));
    auto view = std::make_shared<MouseView>(host::Rect(0, 0, 200, 100));
    window->addSubview(view);
    window->makeKeyAndVisible();
    auto pumpUntil = [&](size_t n) { pumpFramesUntil([&] { return view->phases.size() >= n; }); };
    ASSERT_TRUE(backend->sendPointer(0, 100, 50));
    pumpUntil(1);
    ASSERT_TRUE(backend->sendPointer(1, 120, 60));
    pumpUntil(2);
    ASSERT_TRUE(backend->sendPointer(2, 140, 80));
    pumpUntil(3);
    EXPECT_EQ(view->phases, "bme");
    EXPECT_EQ(view->last, (host::Point{70, 40}));  // window pixels over the scale
    EXPECT_EQ(host::TouchInjector::activeTouchCount(), 0u);

    window.reset();
    host::Backend::setCurrent(nullptr);

    // The window setting picks this backend when the display opens.
    host::Environment::current().window = true;
    host::Environment::current().display = server.display();
    EXPECT_STREQ(host::Backend::current()->name(), "x11");
    host::Backend::setCurrent(nullptr);
}

// A view slid in its window takes its picture along: what it uncovers is black.
TEST_F(X11BackendTest, thePictureLiesWhereTheViewLies) {
    PrivateXServer server;
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openScaledWindow(server, backend));
    EXPECT_EQ(presentGreen(host::Rect(0, -30, 200, 100)), kGreen);
    EXPECT_EQ(backend->readWindowPixel(200, 10), kGreen);
    EXPECT_EQ(backend->readWindowPixel(200, 130), kGreen);
    EXPECT_EQ(backend->readWindowPixel(200, 150), kBlack);
    EXPECT_EQ(backend->readWindowPixel(10, 190), kBlack);
    EXPECT_EQ(presentGreen(host::Rect(50, 25, 100, 50)), kGreen);
    EXPECT_EQ(backend->readWindowPixel(10, 10), kBlack);
    EXPECT_EQ(backend->readWindowPixel(110, 60), kGreen);
    EXPECT_EQ(backend->readWindowPixel(290, 140), kGreen);
    EXPECT_EQ(backend->readWindowPixel(310, 160), kBlack);
    host::Backend::setCurrent(nullptr);
}

// Keys through the X server: each press carries the text it types, control keys none, and
// each release follows with the same code. The keyboard of a desktop covers nothing.
TEST_F(X11BackendTest, keysCarryTheirTextAndTheKeyboardCoversNothing) {
    PrivateXServer server;
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openScaledWindow(server, backend));

    std::vector<host::Application::KeyEvent> got;
    host::Application::shared().setKeyHandler([&](const host::Application::KeyEvent& e) { got.push_back(e); });
    const struct {
        const char* keysym;
        int code;
        const char* text;
    } keys[] = {
        {"a", 'a', "a"}, {"7", '7', "7"}, {"space", host::kKeySpace, " "}, {"BackSpace", host::kKeyBackspace, ""},
        {"Delete", host::kKeyDelete, ""}, {"Return", host::kKeyEnter, ""}, {"Escape", host::kKeyEscape, ""},
        {"F2", host::kKeyF1 + 1, ""}, {"Shift_L", host::kKeyShift, ""},
    };
    for (const auto& k : keys) ASSERT_TRUE(backend->sendKey(k.keysym)) << k.keysym;
    const size_t n = 2 * (sizeof keys / sizeof keys[0]);
    pumpFramesUntil([&] { return got.size() >= n; });
    ASSERT_EQ(got.size(), n);
    for (size_t i = 0; i < n; ++i) {
        const auto& k = keys[i / 2];
        const bool down = i % 2 == 0;
        EXPECT_EQ(got[i].keyCode, k.code) << k.keysym;
        EXPECT_EQ(got[i].pressed, down) << k.keysym;
        EXPECT_EQ(got[i].text, down ? k.text : "") << k.keysym;
    }

    auto window = host::Window::create(host::Rect(0, 0, 200, 100));
    auto field = std::make_shared<host::TextField>(host::Rect(10, 80, 100, 20));
    window->addSubview(field);
    window->makeKeyAndVisible();
    std::vector<host::Rect> ends;
    int token = 0;
    host::NotificationCenter::defaultCenter().addObserver(
        &token, host::kKeyboardWillShowNotification, nullptr, [&](const host::Notification& note) {
            if (const auto* end = note.get<host::Rect>(host::kKeyboardFrameEndUserInfoKey)) ends.push_back(*end);
        });
    ASSERT_TRUE(field->becomeFirstResponder());
    host::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(host::Keyboard::shared().isVisible());
    EXPECT_EQ(host::Keyboard::shared().frame(), host::Rect(0, 100, 200, 0));
    EXPECT_EQ(ends, (std::vector<host::Rect>{host::Rect(0, 100, 200, 0)}));
    EXPECT_TRUE(host::Keyboard::shared().pressKey('a', "a"));
    EXPECT_TRUE(host::Keyboard::shared().pressKey(0, "\xE5\xA5\xBD"));
    EXPECT_TRUE(host::Keyboard::shared().pressKey(host::kKeyBackspace, ""));
    EXPECT_FALSE(host::Keyboard::shared().pressKey(host::kKeyEscape, ""));
    EXPECT_EQ(field->text(), "a");
    host::NotificationCenter::defaultCenter().removeObserver(&token);
    window.reset();
    host::Backend::setCurrent(nullptr);
}

// A server that goes away ends the run with an error line through the usual terminate, and
// the backend neither draws nor talks to the dead connection again.
TEST_F(X11BackendTest, aLostDisplayEndsTheRunWithAnError) {
    auto server = std::make_unique<PrivateXServer>();
    ASSERT_NO_FATAL_FAILURE(startServer(*server));
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openWindow(*server, 200, 100, backend));
    host::Backend::setCurrent(backend);
    auto context = host::GLContext::create(2);
    ASSERT_NE(context, nullptr);
    int terminations = 0;
    int token = 0;
    host::NotificationCenter::defaultCenter().addObserver(&token, host::kApplicationWillTerminateNotification, nullptr,
                                                          [&](const host::Notification&) { ++terminations; });
    EXPECT_FALSE(backend->connectionLost());

    server->stop();
    const std::string err = getest::captureStderr([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!backend->connectionLost() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        backend->pumpEvents();
        backend->pumpEvents();
    });
    EXPECT_TRUE(backend->connectionLost());
    EXPECT_NE(err.find("error: host: the X display"), std::string::npos) << err;
    EXPECT_EQ(err.find("went away", err.find("went away") + 1), std::string::npos) << "said once: " << err;
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(host::RunLoop::main().stopRequested());
    EXPECT_FALSE(backend->sendPointer(0, 10, 10));
    EXPECT_FALSE(backend->sendKey("a"));
    EXPECT_EQ(backend->readWindowPixel(10, 10), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    host::NotificationCenter::defaultCenter().removeObserver(&token);
    context.reset();
    host::Backend::setCurrent(nullptr);
    backend.reset();
}

// A window nobody can see is the desktop's background: covered whole or unmapped (as another
// client does it), the application leaves the foreground, and comes back when it shows again.
TEST_F(X11BackendTest, aHiddenWindowSendsTheApplicationToTheBackgroundAndBack) {
    PrivateXServer server;
    ASSERT_NO_FATAL_FAILURE(startServer(server));
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openWindow(server, 200, 100, backend));
    host::Backend::setCurrent(backend);
    std::vector<std::string> events;
    int token = 0;
    for (const char* name :
         {host::kApplicationWillResignActiveNotification, host::kApplicationDidEnterBackgroundNotification,
          host::kApplicationWillEnterForegroundNotification, host::kApplicationDidBecomeActiveNotification}) {
        host::NotificationCenter::defaultCenter().addObserver(
            &token, name, nullptr, [&events, name](const host::Notification&) { events.push_back(name); });
    }
    const std::vector<std::string> away = {host::kApplicationWillResignActiveNotification,
                                           host::kApplicationDidEnterBackgroundNotification};
    const std::vector<std::string> back = {host::kApplicationWillEnterForegroundNotification,
                                           host::kApplicationDidBecomeActiveNotification};
    auto pumpUntil = [&](size_t n) {
        return pumpFramesUntil([&] {
            backend->pumpEvents();
            return events.size() >= n;
        });
    };
    backend->takePictureLost();

    Display* other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    const ::Window root = DefaultRootWindow(other);
    ::Window ours = 0;
    {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(other, root, &rootReturn, &parent, &children, &count));
        ASSERT_EQ(count, 1u);
        ours = children[0];
        XFree(children);
    }
    // Covered whole by another client's window, then uncovered.
    const ::Window cover = XCreateSimpleWindow(other, root, 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(other, cover);
    XFlush(other);
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_EQ(events, away);
    XUnmapWindow(other, cover);
    XFlush(other);
    ASSERT_TRUE(pumpUntil(4));
    EXPECT_EQ(std::vector<std::string>(events.begin() + 2, events.end()), back);
    EXPECT_TRUE(backend->takePictureLost()) << "what the cover hid is drawn anew";

    // Unmapped (minimised), then mapped again.
    events.clear();
    XUnmapWindow(other, ours);
    XFlush(other);
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_EQ(events, away);
    XMapWindow(other, ours);
    XFlush(other);
    ASSERT_TRUE(pumpUntil(4));
    EXPECT_EQ(std::vector<std::string>(events.begin() + 2, events.end()), back);
    EXPECT_TRUE(backend->takePictureLost());
    EXPECT_FALSE(backend->takePictureLost()) << "asking forgets it";

    XDestroyWindow(other, cover);
    XCloseDisplay(other);
    host::NotificationCenter::defaultCenter().removeObserver(&token);
    host::Backend::setCurrent(nullptr);
    backend.reset();
}

TEST_F(X11BackendTest, noDisplayGivesAClearErrorAndARunRefusesToStart) {
    std::string error;
    EXPECT_EQ(host::X11Backend::open(":987", 100, 100, &error), nullptr);
    EXPECT_NE(error.find(":987"), std::string::npos) << error;
    // A run asked for a window that cannot open stops at start-up, saying why.
    host::Backend::setCurrent(nullptr);
    const char* argv[] = {"plaza", "--window", "--display", ":987"};
    const std::string err = getest::captureStderr([&] {
        EXPECT_EQ(host::ApplicationMain(4, const_cast<char**>(argv), "NoSuchDelegate"), host::kExitBadSettings);
    });
    EXPECT_NE(err.find("error: host: --window"), std::string::npos) << err;
    EXPECT_NE(err.find(":987"), std::string::npos) << err;
    EXPECT_EQ(host::Backend::existing(), nullptr);
}

// Another client on the display that owns the CLIPBOARD selection and answers UTF8_STRING
// requests with its text, from a thread of its own, as a desktop's copy does.
class ClipboardOwner {
public:
    ClipboardOwner(const std::string& display, std::string text) : text_(std::move(text)) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        serving_ = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        stop_ = true;
        if (serving_.joinable()) serving_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool owns() const { return display_ && window_; }

private:
    void serve() {
        while (!stop_) {
            while (XPending(display_)) {
                XEvent ev;
                XNextEvent(display_, &ev);
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                XEvent answer{};
                answer.xselection.type = SelectionNotify;
                answer.xselection.requestor = req.requestor;
                answer.xselection.selection = req.selection;
                answer.xselection.target = req.target;
                answer.xselection.time = req.time;
                answer.xselection.property = 0;
                if (req.target == utf8_) {
                    XChangeProperty(display_, req.requestor, req.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
                    answer.xselection.property = req.property;
                }
                XSendEvent(display_, req.requestor, False, 0, &answer);
                XFlush(display_);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string text_;
    Display* display_ = nullptr;
    ::Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

// Control+V in a focused field pastes what another client copied; with nobody owning the
// clipboard it pastes nothing, not what was stored off screen.
TEST_F(X11BackendTest, controlVPastesTheDisplaysClipboardIntoTheField) {
    PrivateXServer server;
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openScaledWindow(server, backend));
    host::Application::shared().setKeyHandler([](const host::Application::KeyEvent& e) {
        if (e.pressed) host::Keyboard::shared().pressKey(e.keyCode, e.text, e.control);
    });
    auto window = host::Window::create(host::Rect(0, 0, 200, 100));
    auto field = std::make_shared<host::TextField>(host::Rect(10, 80, 100, 20));
    window->addSubview(field);
    window->makeKeyAndVisible();
    ASSERT_TRUE(field->becomeFirstResponder());
    host::RunLoop::main().runUntilIdle();

    host::Pasteboard::general().setString("stored");
    ASSERT_TRUE(backend->sendKey("v", true));
    ASSERT_TRUE(backend->sendKey("a"));
    pumpFramesUntil([&] { return !field->text().empty(); });
    EXPECT_EQ(field->text(), "a");  // the paste with no owner typed nothing, nor did Control+V type "v"

    {
        ClipboardOwner owner(server.display(), "copied \xE4\xBD\xA0\nline");
        ASSERT_TRUE(owner.owns());
        ASSERT_TRUE(backend->sendKey("v", true));
        pumpFramesUntil([&] { return field->text() != "a"; });
        EXPECT_EQ(field->text(), "acopied \xE4\xBD\xA0 line");
    }
    window.reset();
    host::Backend::setCurrent(nullptr);
}

// The wheel's buttons reach the view under the pointer as notches, in the window's points.
TEST_F(X11BackendTest, theWheelTurnsReachTheViewUnderThePointer) {
    PrivateXServer server;
    std::shared_ptr<host::X11Backend> backend;
    ASSERT_NO_FATAL_FAILURE(openScaledWindow(server, backend));
    struct WheelView : host::View {
        using host::View::View;
        bool scrollWheel(const host::Point& at, double dx, double dy) override {
            turns.push_back({at.x, at.y, dx, dy});
            return true;
        }
        std::vector<std::array<double, 4>> turns;
    };
    auto window = host::Window::create(host::Rect(0, 0, 200, 100));
    auto view = std::make_shared<WheelView>(host::Rect(0, 0, 100, 100));
    window->addSubview(view);
    window->makeKeyAndVisible();
    // Window pixels at scale 2: (100, 50) is the point (50, 25), over the view; (300, 50) is not.
    for (int button : {4, 5, 6, 7}) ASSERT_TRUE(backend->sendWheel(button, 100, 50));
    ASSERT_TRUE(backend->sendWheel(5, 300, 50));
    ASSERT_TRUE(backend->sendKey("a"));  // the last event, so all before it came
    bool keyCame = false;
    host::Application::shared().setKeyHandler([&](const host::Application::KeyEvent&) { keyCame = true; });
    pumpFramesUntil([&] { return keyCame; });
    const std::vector<std::array<double, 4>> expected = {
        {50, 25, 0, -1}, {50, 25, 0, 1}, {50, 25, -1, 0}, {50, 25, 1, 0}};
    EXPECT_EQ(view->turns, expected);
    window.reset();
    host::Backend::setCurrent(nullptr);
}

} // namespace
