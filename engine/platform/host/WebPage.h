// host::WebPage: one page of the web engine (WPE WebKit on its shared-memory backend) behind a
// host::WebView: loads, scripts, reload and stop, pointer and key input, scaling to fit, and each
// rendered frame as a picture. One web context serves the process; its web processes start with the first page and
// end with the process. The engine's main-context work runs on each pass of the main run loop.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/host/Image.h"
#include "platform/host/TouchInjector.h"

namespace host {

enum class WebNavigationType : int;
class RunLoop;

// What a page tells its view.
class WebPageClient {
public:
    virtual ~WebPageClient() = default;
    // A navigation the page itself starts (a link, a form, a script, a redirect): false stops it.
    virtual bool pageShouldNavigate(const std::string& url, WebNavigationType type) = 0;
    virtual void pageDidFinish(const std::string& url) = 0;
    virtual void pageDidFail(const std::string& url, int code) = 0;
    virtual void pageDrew(Image picture) = 0;
};

class WebPage {
public:
    // Seconds a page may take to load, as the HTTP client's read time limit.
    static constexpr double kLoadTimeLimit = 60;
    // Error codes given to pageDidFail beside the engine's own.
    static constexpr int kErrorTimedOut = -1001;
    static constexpr int kErrorProcessEnded = -1005;

    // A page of that size in points drawn at scale pixels per point; null when the web engine
    // cannot start (logged once).
    static std::unique_ptr<WebPage> create(WebPageClient& client, int width, int height, double scale);
    // Starts the web engine ahead of the first page, which otherwise starts it in the frame
    // that shows it (tens of milliseconds). False when it cannot start (logged once).
    static bool startEngine();
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // A navigation the view already allowed.
    void load(const std::string& url);
    void loadHTML(const std::string& html, const std::string& baseURL);
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void reload();
    void stop();
    // Runs the script in the page; the result is dropped.
    void runScript(const std::string& script);
    void resize(int width, int height, double scale);
    // A touch at a point of the page (points from its top left). As a finger on a phone: a touch
    // that moves past a few points scrolls the page with it and clicks nothing; one that does
    // not is a click where it lifts.
    void pointer(TouchPhase phase, double x, double y);
    // The mouse wheel at a point of the page, in notches (see Responder::scrollWheel).
    void wheel(double x, double y, double dx, double dy);
    // A key (KeyInjector's codes) and the UTF-8 text it types, to the page's focused element.
    void key(int keyCode, bool pressed, const std::string& text);
    // On: a page wider than the view is zoomed out to the view's width once it has loaded (and
    // again after a resize); off: pages are laid out at the view's width, one point a CSS pixel.
    void setScalesToFit(bool on);

    // Ends the page's web process as a crash would (tests).
    void endProcessForTesting();

    // Runs the web engine's pending work (the pages' pass observers call it; tests too).
    static void pump();

    struct Impl;

private:
    WebPage() = default;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
