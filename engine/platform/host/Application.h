// host::Application: the shared application (windows, key window, status bar and idle flags,
// openURL), its delegate and life-cycle injection; host::ApplicationMain, the process entry of
// the host layer. Main thread; life-cycle injection may come from any thread and is then
// delivered on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Environment.h"
#include "platform/host/Object.h"

namespace host {

class Application;
class Window;

// Life-cycle notifications posted after the delegate has been told.
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationWillTerminateNotification;

// The application delegate (registered by class name; the client registers "AppController").
class ApplicationDelegate : public Object {
    HOST_DECLARE_CLASS(ApplicationDelegate, Object)
public:
    virtual bool didFinishLaunching(Application& /*app*/) { return true; }
    virtual void willResignActive(Application& /*app*/) {}
    virtual void didBecomeActive(Application& /*app*/) {}
    virtual void didEnterBackground(Application& /*app*/) {}
    virtual void willEnterForeground(Application& /*app*/) {}
    virtual void didReceiveMemoryWarning(Application& /*app*/) {}
    virtual void willTerminate(Application& /*app*/) {}
};

enum class ApplicationState { Active, Inactive, Background };

class Application {
public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    Window* keyWindow() const;
    // Live windows in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;
    void addWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window);

    int statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(int o) { statusBarOrientation_ = o; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool h) { statusBarHidden_ = h; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }

    // Records the URL and returns the configured answer. Nothing is opened: no shell, no opener.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    ApplicationState applicationState() const { return state_; }

    // Life-cycle injection: each tells the delegate, then posts the matching notification.
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void memoryWarning();
    // Tells the delegate once per run.
    void willTerminate();
    // willTerminate, then stops the run loop with the exit code.
    void terminate(int exitCode = 0);

    // Key events from the window or from tests go to the key window's first responder when it
    // takes keys (a web page), else to this handler (the engine's GL view).
    struct KeyEvent {
        int keyCode = 0;      // see KeyInjector.h
        bool pressed = true;
        std::string text;     // UTF-8 the key types, if any
        bool control = false; // held with Control
    };
    using KeyHandler = std::function<void(const KeyEvent&)>;
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
    void dispatchKey(const KeyEvent& event);

    // Called by Responder when a window's first responder changed (the keyboard model hooks in).
    using FirstResponderHook = std::function<void(Window*)>;
    void setFirstResponderHook(FirstResponderHook hook) { firstResponderHook_ = std::move(hook); }
    void firstResponderChanged(Window* window);

    // Back to a new process: no windows, no delegate, flags from the environment.
    void reset();

private:
    Application();
    template <class F>
    void onMain(F&& f);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    int statusBarOrientation_ = 3;
    bool statusBarHidden_ = false;
    bool idleTimerDisabled_ = false;
    bool networkActivity_ = false;
    bool terminated_ = false;
    ApplicationState state_ = ApplicationState::Inactive;
    std::vector<std::string> openedURLs_;
    KeyHandler keyHandler_;
    FirstResponderHook firstResponderHook_;
    int layoutObserver_ = 0;
};

// Exit codes of a run: finished; a step failed (or the delegate class is unknown); bad settings
// or options; a stop by a signal gives 128 + its number (see RunLoop).
constexpr int kExitFinished = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadSettings = 2;

// Names the delegate class once the settings are read and checked; may change them (a run that
// plays a road sets its own time limit).
using DelegateChooser = std::function<std::string(Environment& env)>;

// What the program adds to the host's start: its version (--version), the environment
// variables --help lists, and a check of its own configuration run once the delegate is chosen
// ("" to go on, else the error that stops the start with exit code 2).
struct LaunchOptions {
    std::string version;
    std::vector<Environment::Variable> variables;
    std::function<std::string(const Environment& env)> check;
};

// Starts the host layer for the process: reads the settings (GE_HOST_* variables, then the
// command line); --help prints every option and setting and --version the version, and both
// return 0. Invalid settings, unknown options, a headless run without a frame or time limit, an
// --out folder that cannot be made, a failed program check and a window that cannot open are
// refused with a message on standard error naming them (exit code 2). Then makes the shared
// application with a delegate of the chosen class (exit code 1 when unknown), calls its
// didFinishLaunching and runs the main loop until terminate(), SIGINT/SIGTERM/SIGHUP or the
// --run-frames / --run-seconds limit. Returns the exit code.
int ApplicationMain(int argc, char** argv, const DelegateChooser& chooseDelegate,
                    const LaunchOptions& options = LaunchOptions());
int ApplicationMain(int argc, char** argv, const std::string& delegateClassName);

// A fresh host layer on the calling thread (tests): run loop with the given clock, no windows,
// observers, touches or animations; the environment is left as it is.
void resetHost(ClockMode mode);

} // namespace host
