// The shared application, life-cycle injection and the process entry.
#include "platform/host/Application.h"
#include "platform/host/Keyboard.h"

#include <algorithm>
#include <cstdio>

#include "base/Log.h"
#include "platform/host/Backend.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Device.h"
#include "platform/host/Locale.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/Pasteboard.h"
#include "platform/host/RunLoop.h"
#include "platform/host/SystemSound.h"
#include "platform/host/MotionManager.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/View.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"
#include "platform/host/share/ShareKit.h"
#include "platform/host/store/Store.h"

namespace host {

// Runs the host process from its command line to its exit code and holds the state its windows
// share. ApplicationMain checks the settings, resets the host layer, opens a window if asked,
// creates the delegate by class name and then stays in the main run loop until that stops. Window
// events and pending layouts are served by an observer that reset puts on the main loop, so reset
// has to run again after the loop is replaced. Life-cycle calls are carried over to the main
// thread before they touch the state or the delegate.
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

Application& Application::shared() {
    static Application app;
    return app;
}

// The first shared() call therefore already hooks into the main loop; when resetHost makes that
// call, its own reset then replaces the observer just added.
Application::Application() { reset(); }

void Application::reset() {
    delegate_.reset();
    windows_.clear();
    keyWindow_.reset();
    const Environment& env = Environment::current();
    statusBarOrientation_ = env.statusBarOrientation;
    statusBarHidden_ = false;
    idleTimerDisabled_ = false;
    networkActivity_ = false;
    terminated_ = false;
    state_ = ApplicationState::Inactive;
    openedURLs_.clear();
    keyHandler_ = nullptr;
    firstResponderHook_ = nullptr;
    // Layout runs at the end of every pass of the (possibly new) main loop.
    RunLoop& loop = RunLoop::main();
    // Without this a second reset on the same loop would leave two observers, each pumping events
    // and laying out in every pass.
    loop.removePassObserver(layoutObserver_);
    layoutObserver_ = loop.addPassObserver([this] {
        // Window events first, so that what they change is laid out in the same pass.
        bool did = false;
        // Looked up in every pass, because ApplicationMain makes the window backend after
        // resetHost has installed this observer.
        if (auto backend = Backend::existing(); backend && backend->hasWindow()) did = backend->pumpEvents();
        std::vector<std::shared_ptr<View>> roots;
        for (auto& w : windows()) roots.push_back(w);
        // The layout call stands left of the || on purpose: with did first, a pass that handled
        // events would skip layout.
        return View::runPendingLayouts(roots) || did;
    });
    if (auto backend = Backend::existing()) loop.setWaitDescriptor(backend->eventDescriptor());
}

// The strong reference ends with this call, so the pointer is good only while something else owns
// the window. Null when no key window is set or it is gone.
Window* Application::keyWindow() const { return keyWindow_.lock().get(); }

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    // Dead entries are dropped here, since windows() only passes over them. A window already
    // listed keeps its place.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [](const std::weak_ptr<Window>& w) { return w.expired(); }),
                   windows_.end());
    for (auto& w : windows_)
        if (w.lock() == window) return;
    windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

bool Application::openURL(const std::string& url) {
    assertMainThread("Application::openURL");
    openedURLs_.push_back(url);
    ge::log("host: openURL %s (recorded, not opened)", url.c_str());
    return Environment::current().openURLAnswer;
}

template <class F>
void Application::onMain(F&& f) {
    // On the main thread the work is done before the call returns. ApplicationMain relies on that
    // when it calls willTerminate and then lets go of the delegate.
    if (isMainThread()) f();
    else RunLoop::main().performOnMainThread(std::forward<F>(f));
}

void Application::resignActive() {
    onMain([this] {
        // The state changes before anyone is told, here and in the other transitions, so the
        // delegate and the observers read the new one.
        state_ = ApplicationState::Inactive;
        if (delegate_) delegate_->willResignActive(*this);
        NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
    });
}

void Application::becomeActive() {
    onMain([this] {
        state_ = ApplicationState::Active;
        if (delegate_) delegate_->didBecomeActive(*this);
        NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
    });
}

void Application::enterBackground() {
    onMain([this] {
        state_ = ApplicationState::Background;
        if (delegate_) delegate_->didEnterBackground(*this);
        NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
    });
}

void Application::enterForeground() {
    onMain([this] {
        // This only leaves Background; becomeActive has to follow before the state is Active.
        state_ = ApplicationState::Inactive;
        if (delegate_) delegate_->willEnterForeground(*this);
        NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification, this);
    });
}

void Application::memoryWarning() {
    onMain([this] {
        if (delegate_) delegate_->didReceiveMemoryWarning(*this);
        // windows() returns a separate list of strong references, so a controller that adds or
        // drops a window here does not disturb the loop.
        for (auto& w : windows())
            if (auto* root = w->rootViewController()) root->didReceiveMemoryWarning();
        NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification, this);
    });
}

void Application::willTerminate() {
    onMain([this] {
        // The signal handler, terminate() and the end of ApplicationMain all come through here.
        // Setting the flag before telling the delegate also stops a call made from inside its own
        // willTerminate; reset clears it for the next run.
        if (terminated_) return;
        terminated_ = true;
        if (delegate_) delegate_->willTerminate(*this);
        NotificationCenter::defaultCenter().post(kApplicationWillTerminateNotification, this);
    });
}

void Application::terminate(int exitCode) {
    willTerminate();
    RunLoop::main().stop(exitCode);
}

void Application::dispatchKey(const KeyEvent& event) {
    if (Window* window = keyWindow()) {
        if (auto first = window->firstResponder(); first && first->handleKey(event.keyCode, event.pressed, event.text))
            return;
    }
    if (keyHandler_) {
        // Called through a copy, since the handler may replace or clear itself with setKeyHandler
        // while it runs. The first-responder hook below is treated the same way.
        KeyHandler handler = keyHandler_;
        handler(event);
    }
}

void Application::firstResponderChanged(Window* window) {
    Keyboard::shared().firstResponderChanged(window);
    if (firstResponderHook_) {
        FirstResponderHook hook = firstResponderHook_;
        hook(window);
    }
}

void resetHost(ClockMode mode) {
    Environment::current().clock = mode;
    // Must come before the application's reset, which attaches its layout observer to whatever
    // main loop exists at that moment.
    RunLoop::resetMain(mode);
    NotificationCenter::defaultCenter().reset();
    TouchInjector::reset();
    MotionManager::shared().reset();
    Keyboard::shared().reset();
    Pasteboard::general().reset();
    View::resetAnimations();
    UserDefaults::standard().reset();
    Device::current().reset();
    SystemSound::reset();
    Application::shared().reset();
    // The stand-in store and sharing kit start over as in a new process (persisted
    // transactions come back on the queue's next use).
    store::PaymentQueue::resetProcess();
    store::StoreConfig::current().reset();
    share::ShareKit::reset();
}

int ApplicationMain(int argc, char** argv, const DelegateChooser& chooseDelegate, const LaunchOptions& options) {
    Environment& env = Environment::current();
    std::string variablesError, argumentsError;
    const bool variablesRead = env.loadVariables(&variablesError);
    const bool argumentsRead = env.loadArguments(argc, argv, &argumentsError);
    const std::string program = argc > 0 && argv[0] ? argv[0] : "plaza";
    // Answered before the setting errors are looked at, so a bad variable does not keep the help
    // from showing. Help wins when both are asked for.
    if (env.helpRequested || env.versionRequested) {
        // For the version the program path is cut to its last part: bin/game gives game. Without a
        // slash, npos + 1 wraps to 0 and the whole name stays.
        const std::string text = env.helpRequested ? Environment::helpText(program, options.variables)
                                                   : program.substr(program.rfind('/') + 1) + " " +
                                                         (options.version.empty() ? "(unknown)" : options.version) + "\n";
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return kExitFinished;
    }
    // One error is reported: variables come before arguments, and validate runs only when both
    // were read.
    std::string error = !variablesRead ? variablesError : !argumentsRead ? argumentsError : env.validate();
    if (!error.empty()) {
        ge::logError("%s", error.c_str());
        return kExitBadSettings;
    }
    ge::setLogLevel(env.logLevel);
    const std::string delegateClassName = chooseDelegate(env);
    // Checked a second time because the chooser may have changed the settings; the limit test also
    // waits for it, as the chooser may supply the limit. Each later check runs only while error is
    // empty, so no folder is made for settings already refused.
    error = env.validate();
    if (error.empty() && !env.window && env.runFrames == 0 && env.runSeconds == 0)
        error = "host: a run without a window needs a limit (--run-frames N or --run-seconds S)";
    // Screenshots must have somewhere to go before the first one is taken.
    if (error.empty() && !env.outDirectory.empty() && !makeDirectories(env.outDirectory))
        error = "host: cannot create the --out folder " + env.outDirectory;
    if (error.empty() && options.check) error = options.check(env);
    if (!error.empty()) {
        ge::logError("%s", error.c_str());
        return kExitBadSettings;
    }
    resetHost(env.clock);
    // Has to follow resetHost, which resets the store configuration and would discard a catalogue
    // loaded earlier.
    if (!env.storeCatalogueFile.empty()) store::StoreConfig::current().loadCatalogueFile(env.storeCatalogueFile);
    Application& app = Application::shared();

    // The window opens before launching so that the first context lands on it; asked for and
    // not possible, the run stops here rather than carrying on headless with no end.
    if (env.window) {
        std::string why;
        auto backend = Backend::makeWindowFor(env, &why);
        if (!backend) {
            ge::logError("host: --window: %s", why.c_str());
            return kExitBadSettings;
        }
        Backend::setCurrent(backend);
        ge::logInfo("host: the window is open; close it (or press Ctrl+C here) to quit");
    }

    auto object = ClassRegistry::create(delegateClassName);
    // A registered class that is not an application delegate gives null here and is refused like
    // an unknown name.
    auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object);
    if (!delegate) {
        ge::logError("host: application delegate class %s is not registered", delegateClassName.c_str());
        return kExitFailed;
    }
    app.setDelegate(delegate);

    RunLoop& loop = RunLoop::main();
    // In place before launching, so that a signal during the delegate's start is handled too.
    loop.installSignalHandlers();
    loop.setSignalHandler([&app] { app.willTerminate(); });

    // A false answer is only logged; the run goes on.
    if (!delegate->didFinishLaunching(app)) ge::logWarning("host: the application delegate did not finish launching");
    app.becomeActive();

    loop.setLimits(env.runFrames, env.runSeconds);
    int code = loop.run();
    // Does nothing if terminate() or a signal has already told the delegate; after a frame or time
    // limit, this is where it hears of the end.
    app.willTerminate();
    // Views and contexts go before the backend they sit on.
    app.setDelegate(nullptr);
    app.reset();
    return code;
}

int ApplicationMain(int argc, char** argv, const std::string& delegateClassName) {
    // Capturing by reference is enough, as the chooser is not used after this call returns. With
    // default launch options the version prints as (unknown) and no program check runs.
    return ApplicationMain(argc, argv, [&delegateClassName](Environment&) { return delegateClassName; });
}

} // namespace host
