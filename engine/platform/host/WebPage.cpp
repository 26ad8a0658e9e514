// host::WebPage on WPE WebKit with the fdo backend's shared-memory export. Main thread.
#include "platform/host/WebPage.h"

#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/RunLoop.h"
#include "platform/host/WebView.h"

namespace host {

namespace {

// The one web context of the process, made with the first page and kept to the end: its web
// and network processes end with the process (they leave when its sockets close, however it
// ends).
WebKitWebContext* webContext() {
    static bool tried = false;
    static WebKitWebContext* context = nullptr;
    if (tried) return context;
    tried = true;
    if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1") || !wpe_fdo_initialize_shm()) {
        ge::logError("host: the web engine cannot start (WPE's fdo backend did not load); pages stay empty");
        return nullptr;
    }
    // Nothing of the pages stays on disk; certificates are checked and a bad one fails the load.
    context = webkit_web_context_new_ephemeral();
    webkit_website_data_manager_set_tls_errors_policy(webkit_web_context_get_website_data_manager(context),
                                                      WEBKIT_TLS_ERRORS_POLICY_FAIL);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

WebNavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebNavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebNavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebNavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebNavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebNavigationType::FormResubmitted;
    default: return WebNavigationType::Other;
    }
}

uint32_t millis() { return static_cast<uint32_t>(g_get_monotonic_time() / 1000); }

// The key symbol of a key as itself (no text of its own, or a control key); 0 for a key a page
// has no use for.
uint32_t keySymbolOf(int keyCode) {
    switch (keyCode) {
    case kKeyBackspace: return WPE_KEY_BackSpace;
    case kKeyTab: return WPE_KEY_Tab;
    case kKeyEnter: return WPE_KEY_Return;
    case kKeyEscape: return WPE_KEY_Escape;
    case kKeyDelete: return WPE_KEY_Delete;
    case kKeyLeft: return WPE_KEY_Left;
    case kKeyUp: return WPE_KEY_Up;
    case kKeyRight: return WPE_KEY_Right;
    case kKeyDown: return WPE_KEY_Down;
    case kKeyHome: return WPE_KEY_Home;
    case kKeyEnd: return WPE_KEY_End;
    case kKeyPageUp: return WPE_KEY_Page_Up;
    case kKeyPageDown: return WPE_KEY_Page_Down;
    case kKeyShift: return WPE_KEY_Shift_L;
    case kKeyControl: return WPE_KEY_Control_L;
    case kKeyAlt: return WPE_KEY_Alt_L;
    default:
        if (keyCode >= kKeyF1 && keyCode < kKeyF1 + 12) return WPE_KEY_F1 + static_cast<uint32_t>(keyCode - kKeyF1);
        if (keyCode > 0x20 && keyCode < 0x7f) return static_cast<uint32_t>(keyCode);
        if (keyCode == kKeySpace) return WPE_KEY_space;
        return 0;
    }
}

uint32_t modifierOf(int keyCode) {
    switch (keyCode) {
    case kKeyShift: return wpe_input_keyboard_modifier_shift;
    case kKeyControl: return wpe_input_keyboard_modifier_control;
    case kKeyAlt: return wpe_input_keyboard_modifier_alt;
    default: return 0;
    }
}

// Text a key types into a page: printable UTF-8 (the text of Enter, Backspace or a key held with
// Control is a control character, which goes as the key itself).
bool typesText(const std::string& text) {
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// A character's key symbol: Latin-1 characters are their own, the rest Unicode's range.
uint32_t keySymbolOfCharacter(gunichar c) { return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff) ? c : 0x01000000 | c; }

// The keys that move a page, as a desktop browser moves it when the page itself did not take the
// key (this engine scrolls for Space alone): the arrows by a line, PageUp and PageDown by a view
// less a little, Home and End to the top and the bottom. Outside the page's own scripts (a world
// of its own); a key in a field, or one the page prevented, stays the page's.
const char* const kPageKeysScript = R"JS((function () {
  var line = 40;
  window.addEventListener('keydown', function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    var t = e.target;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName || ''))) return;
    var h = window.innerHeight, page = Math.max(h * 0.875, h - 40), end = document.documentElement.scrollHeight;
    var moves = {ArrowDown: [0, line], ArrowUp: [0, -line], ArrowRight: [line, 0], ArrowLeft: [-line, 0],
                 PageDown: [0, page], PageUp: [0, -page]};
    var move = moves[e.key];
    if (!move && e.key !== 'Home' && e.key !== 'End') return;
    setTimeout(function () {
      if (e.defaultPrevented) return;
      if (move) window.scrollBy(move[0], move[1]);
      else window.scrollTo(window.scrollX, e.key === 'Home' ? 0 : end);
    }, 0);
  });
})();)JS";

// A page wider than the view is zoomed out at most this far, so a huge page stays readable.
constexpr double kSmallestFitZoom = 0.1;

} // namespace

// Where the backend hands each frame. It lives as long as the web view, which may outlive its
// page while the engine finishes a call it holds the view for (a script's result).
struct WebPageFrameSink {
    WebPage::Impl* page = nullptr;  // not held: cleared by the page as it goes
    wpe_view_backend_exportable_fdo* exportable = nullptr;
};

struct WebPage::Impl {
    WebPageClient* client = nullptr;  // not held: the view that owns this page
    WebPageFrameSink* sink = nullptr;  // not held: freed with the web view
    wpe_view_backend_exportable_fdo* exportable = nullptr;
    WebKitWebView* view = nullptr;
    double scale = 1;
    int width = 1;  // points
    bool scalesToFit = false;
    unsigned fitGeneration = 0;  // a newer fit makes an older measurement stale
    uint32_t modifiers = 0;
    std::vector<int> typedKeys;  // keys whose press typed text, released with it
    std::string approved;  // a navigation the view allowed before it reached the engine
    bool loading = false;
    bool failed = false;
    double loadStarted = 0;
    bool pressed = false;
    bool swiping = false;        // the touch moved past the slop: it scrolls
    double startX = 0, startY = 0, lastX = 0, lastY = 0;  // the touch, in points
    RunLoop* loop = nullptr;  // not held: the loop the pass observer is on, while it lives
    int observer = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    wpe_view_backend* backend() const { return wpe_view_backend_exportable_fdo_get_view_backend(exportable); }
    void startLoad() {
        loading = true;
        failed = false;
        loadStarted = RunLoop::main().now();
    }
    void checkTime() {
        if (!loading || RunLoop::main().now() - loadStarted < kLoadTimeLimit) return;
        loading = false;
        failed = true;
        const std::string url = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
        ge::logWarning("host: a page at %s did not load within %.0f s", WebView::addressForLog(url).c_str(), kLoadTimeLimit);
        webkit_web_view_stop_loading(view);
        client->pageDidFail(url, kErrorTimedOut);
    }

    // Back to one point a CSS pixel; then, when scaling to fit, the page's width is measured and
    // the page zoomed out to the view's.
    void fit();
    struct FitMeasure {
        Impl* impl;  // not held: checked through alive before use
        std::weak_ptr<bool> alive;
        unsigned generation;
    };
    static void measured(GObject* source, GAsyncResult* result, gpointer data);
    void dispatchButton(int x, int y, bool down);
    void dispatchScroll(int x, int y, double dxPixels, double dyPixels);
    void dispatchKey(uint32_t symbol, bool pressed) {
        wpe_input_keyboard_event event = {millis(), symbol, 0, pressed, modifiers};
        wpe_view_backend_dispatch_keyboard_event(backend(), &event);
    }

    static void exportShm(void* data, wpe_fdo_shm_exported_buffer* buffer);
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data);
    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data);
    static void processEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data);
};

void WebPage::Impl::fit() {
    ++fitGeneration;
    webkit_web_view_set_zoom_level(view, scale);
    if (!scalesToFit) return;
    auto* measure = new FitMeasure{this, alive, fitGeneration};
    webkit_web_view_run_javascript(
        view, "Math.max(document.documentElement.scrollWidth, document.body ? document.body.scrollWidth : 0)",
        nullptr, measured, measure);
}

void WebPage::Impl::measured(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<FitMeasure> measure(static_cast<FitMeasure*>(data));
    GError* error = nullptr;
    WebKitJavascriptResult* js = webkit_web_view_run_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!js) {
        // A page gone or replaced before it answered: nothing to fit.
        g_clear_error(&error);
        return;
    }
    JSCValue* value = webkit_javascript_result_get_js_value(js);
    const double contentWidth = jsc_value_is_number(value) ? jsc_value_to_double(value) : 0;
    webkit_javascript_result_unref(js);
    if (measure->alive.expired()) return;
    Impl* impl = measure->impl;
    if (measure->generation != impl->fitGeneration || !impl->scalesToFit) return;
    if (!(contentWidth > impl->width)) return;
    const double zoom = std::max(kSmallestFitZoom, impl->width / contentWidth);
    webkit_web_view_set_zoom_level(impl->view, impl->scale * zoom);
}

void WebPage::Impl::exportShm(void* data, wpe_fdo_shm_exported_buffer* buffer) {
    auto* sink = static_cast<WebPageFrameSink*>(data);
    Impl* impl = sink->page;
    wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
    Image picture;
    if (shm && impl) {
        wl_shm_buffer_begin_access(shm);
        const int w = wl_shm_buffer_get_width(shm), h = wl_shm_buffer_get_height(shm);
        const int stride = wl_shm_buffer_get_stride(shm);
        const uint32_t format = wl_shm_buffer_get_format(shm);
        const auto* pixels = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
        if (pixels && w > 0 && h > 0 && stride >= w * 4 &&
            (format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888)) {
            picture.width = w;
            picture.height = h;
            picture.rgba.resize(static_cast<size_t>(w) * h * 4);
            // The buffer's words are ARGB, so its bytes run B, G, R, A.
            for (int y = 0; y < h; ++y) {
                const uint8_t* in = pixels + static_cast<size_t>(y) * stride;
                uint8_t* out = picture.rgba.data() + static_cast<size_t>(y) * w * 4;
                for (int x = 0; x < w; ++x, in += 4, out += 4) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                    out[3] = format == WL_SHM_FORMAT_XRGB8888 ? 255 : in[3];
                }
            }
        }
        wl_shm_buffer_end_access(shm);
    }
    wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(sink->exportable, buffer);
    wpe_view_backend_exportable_fdo_dispatch_frame_complete(sink->exportable);
    if (impl && !picture.empty()) impl->client->pageDrew(std::move(picture));
}

gboolean WebPage::Impl::decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const std::string url = uri ? uri : "";
    if (!impl->approved.empty() && url == impl->approved) {
        impl->approved.clear();
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    g_object_ref(decision);
    std::weak_ptr<bool> alive = impl->alive;
    // The view's delegate may let the view (and this page) go.
    const bool allowed = impl->client->pageShouldNavigate(url, navigationType(webkit_navigation_action_get_navigation_type(action)));
    if (!alive.expired() && allowed && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // A page has no second window here: what it opens loads in its own view.
        impl->approved = url;
        webkit_web_view_load_uri(impl->view, url.c_str());
        webkit_policy_decision_ignore(decision);
    } else if (!alive.expired() && allowed) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
    return TRUE;
}

void WebPage::Impl::loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        impl->startLoad();
    } else if (event == WEBKIT_LOAD_FINISHED) {
        const bool report = impl->loading && !impl->failed;
        impl->loading = false;
        if (impl->scalesToFit) impl->fit();
        if (report) impl->client->pageDidFinish(webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "");
    }
}

gboolean WebPage::Impl::loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    // A load that a newer one, a stop or a refusal interrupted names no URL, so no one hears of
    // it; and it may come after the newer load began, which it must leave alone.
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (cancelled) return TRUE;
    impl->failed = true;
    impl->loading = false;
    ge::logWarning("host: a page at %s failed: %s", WebView::addressForLog(uri ? uri : "").c_str(),
            error ? error->message : "");
    impl->client->pageDidFail(uri ? uri : "", error ? error->code : -1);
    return TRUE;
}

void WebPage::Impl::processEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    ge::logWarning("host: the web process of a page at %s ended (%s); the next load starts a new one",
            WebView::addressForLog(uri ? uri : "").c_str(),
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "crashed");
    impl->loading = false;
    impl->failed = true;
    impl->client->pageDidFail(uri ? uri : "", kErrorProcessEnded);
}

bool WebPage::startEngine() { return webContext() != nullptr; }

std::unique_ptr<WebPage> WebPage::create(WebPageClient& client, int width, int height, double scale) {
    WebKitWebContext* context = webContext();
    if (!context) return nullptr;
    std::unique_ptr<WebPage> page(new WebPage());
    page->impl_ = std::make_unique<Impl>();
    Impl* impl = page->impl_.get();
    impl->client = &client;
    impl->scale = scale > 0 ? scale : 1;
    impl->width = std::max(1, width);
    static const wpe_view_backend_exportable_fdo_client exportClient = {nullptr, nullptr, Impl::exportShm, nullptr,
                                                                      nullptr};
    const int w = std::max(1, static_cast<int>(std::lround(width * impl->scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * impl->scale)));
    auto sink = std::make_unique<WebPageFrameSink>();
    sink->page = impl;
    impl->exportable = wpe_view_backend_exportable_fdo_create(&exportClient, sink.get(), w, h);
    if (!impl->exportable) {
        ge::logWarning("host: the web engine cannot make a page");
        return nullptr;
    }
    sink->exportable = impl->exportable;
    impl->sink = sink.release();
    // The web view's backend owns the exportable and its sink and frees them with the view.
    WebKitWebViewBackend* backend = webkit_web_view_backend_new(
        impl->backend(), [](gpointer data) {
            auto* sink = static_cast<WebPageFrameSink*>(data);
            wpe_view_backend_exportable_fdo_destroy(sink->exportable);
            delete sink;
        },
        impl->sink);
    impl->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", context, nullptr));
    // Shown and focused, so the page runs its timers and takes pointer input.
    wpe_view_backend_add_activity_state(impl->backend(), wpe_view_activity_state_visible |
                                                             wpe_view_activity_state_focused |
                                                             wpe_view_activity_state_in_window);
    // Pages are laid out in points, drawn in pixels.
    webkit_web_view_set_zoom_level(impl->view, impl->scale);
    if (WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(impl->view)) {
        WebKitUserScript* keys = webkit_user_script_new_for_world(
            kPageKeysScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
            "plaza-page-keys", nullptr, nullptr);
        webkit_user_content_manager_add_script(content, keys);
        webkit_user_script_unref(keys);
    }
    g_signal_connect(impl->view, "decide-policy", G_CALLBACK(Impl::decidePolicy), impl);
    g_signal_connect(impl->view, "load-changed", G_CALLBACK(Impl::loadChanged), impl);
    g_signal_connect(impl->view, "load-failed", G_CALLBACK(Impl::loadFailed), impl);
    g_signal_connect(impl->view, "web-process-terminated", G_CALLBACK(Impl::processEnded), impl);
    impl->loop = &RunLoop::main();
    std::weak_ptr<bool> alive = impl->alive;
    impl->observer = impl->loop->addPassObserver([impl, alive] {
        pump();
        if (!alive.expired()) impl->checkTime();
        return false;
    });
    return page;
}

WebPage::~WebPage() {
    if (!impl_) return;
    impl_->alive.reset();
    if (impl_->sink) impl_->sink->page = nullptr;
    if (impl_->observer && impl_->loop == &RunLoop::main()) impl_->loop->removePassObserver(impl_->observer);
    if (impl_->view) {
        g_signal_handlers_disconnect_by_data(impl_->view, impl_.get());
        webkit_web_view_stop_loading(impl_->view);
        g_object_unref(impl_->view);
    }
}

void WebPage::pump() {
    // Bounded, so a page that keeps the engine busy cannot hold the main thread.
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WebPage::load(const std::string& url) {
    impl_->approved = url;
    impl_->startLoad();
    webkit_web_view_load_uri(impl_->view, url.c_str());
}

void WebPage::loadHTML(const std::string& html, const std::string& baseURL) {
    impl_->approved = baseURL.empty() ? "about:blank" : baseURL;
    impl_->startLoad();
    webkit_web_view_load_html(impl_->view, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void WebPage::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                       const std::string& baseURL) {
    impl_->approved = baseURL.empty() ? "about:blank" : baseURL;
    impl_->startLoad();
    GBytes* bytes = g_bytes_new(data.data(), data.size());
    webkit_web_view_load_bytes(impl_->view, bytes, mimeType.empty() ? nullptr : mimeType.c_str(),
                               encoding.empty() ? nullptr : encoding.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
    g_bytes_unref(bytes);
}

void WebPage::reload() {
    if (const char* uri = webkit_web_view_get_uri(impl_->view)) impl_->approved = uri;
    impl_->startLoad();
    webkit_web_view_reload(impl_->view);
}

void WebPage::stop() {
    webkit_web_view_stop_loading(impl_->view);
    impl_->loading = false;
}

void WebPage::runScript(const std::string& script) {
    webkit_web_view_run_javascript(impl_->view, script.c_str(), nullptr, nullptr, nullptr);
}

void WebPage::resize(int width, int height, double scale) {
    impl_->scale = scale > 0 ? scale : 1;
    impl_->width = std::max(1, width);
    wpe_view_backend_dispatch_set_size(impl_->backend(), std::max(1, static_cast<int>(std::lround(width * impl_->scale))),
                                       std::max(1, static_cast<int>(std::lround(height * impl_->scale))));
    impl_->fit();
}

void WebPage::setScalesToFit(bool on) {
    if (on == impl_->scalesToFit) return;
    impl_->scalesToFit = on;
    impl_->fit();
}

void WebPage::key(int keyCode, bool pressed, const std::string& text) {
    Impl& impl = *impl_;
    if (const uint32_t modifier = modifierOf(keyCode)) {
        if (pressed) impl.modifiers |= modifier;
        else impl.modifiers &= ~modifier;
    }
    auto typed = std::find(impl.typedKeys.begin(), impl.typedKeys.end(), keyCode);
    if (pressed && typesText(text)) {
        // Each character as a key of its own, so text an input method composed types whole.
        for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
            impl.dispatchKey(keySymbolOfCharacter(g_utf8_get_char(p)), true);
            impl.dispatchKey(keySymbolOfCharacter(g_utf8_get_char(p)), false);
        }
        if (keyCode != 0 && typed == impl.typedKeys.end()) impl.typedKeys.push_back(keyCode);
        return;
    }
    if (!pressed && typed != impl.typedKeys.end()) {
        impl.typedKeys.erase(typed);
        return;
    }
    if (const uint32_t symbol = keySymbolOf(keyCode)) impl.dispatchKey(symbol, pressed);
}

void WebPage::endProcessForTesting() { webkit_web_view_terminate_web_process(impl_->view); }

namespace {

// How far a touch moves before it is a swipe, in points.
constexpr double kSwipeSlop = 8;
// Pixels one notch of the wheel scrolls.
constexpr double kWheelStep = 48;

} // namespace

void WebPage::Impl::dispatchButton(int x, int y, bool down) {
    wpe_input_pointer_event event = {};
    event.time = millis();
    event.x = x;
    event.y = y;
    event.button = 1;
    event.type = wpe_input_pointer_event_type_button;
    event.state = down ? 1 : 0;
    event.modifiers = down ? wpe_input_pointer_modifier_button1 : 0;
    wpe_view_backend_dispatch_pointer_event(backend(), &event);
}

void WebPage::Impl::dispatchScroll(int x, int y, double dxPixels, double dyPixels) {
    // Positive deltas move the content towards the bottom right (the page scrolls up and left).
    wpe_input_axis_2d_event event = {};
    event.base.type = static_cast<wpe_input_axis_event_type>(wpe_input_axis_event_type_mask_2d |
                                                             wpe_input_axis_event_type_motion_smooth);
    event.base.time = millis();
    event.base.x = x;
    event.base.y = y;
    event.x_axis = dxPixels;
    event.y_axis = dyPixels;
    wpe_view_backend_dispatch_axis_event(backend(), &event.base);
}

void WebPage::pointer(TouchPhase phase, double x, double y) {
    Impl& impl = *impl_;
    const int px = static_cast<int>(std::lround(x * impl.scale));
    const int py = static_cast<int>(std::lround(y * impl.scale));
    wpe_input_pointer_event motion = {};
    motion.time = millis();
    motion.x = px;
    motion.y = py;
    motion.type = wpe_input_pointer_event_type_motion;
    switch (phase) {
    case TouchPhase::Began:
        wpe_view_backend_dispatch_pointer_event(impl.backend(), &motion);
        impl.pressed = true;
        impl.swiping = false;
        impl.startX = impl.lastX = x;
        impl.startY = impl.lastY = y;
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (!impl.pressed) return;
        if (!impl.swiping && std::hypot(x - impl.startX, y - impl.startY) > kSwipeSlop) impl.swiping = true;
        if (impl.swiping) {
            // The content follows the finger.
            impl.dispatchScroll(px, py, (x - impl.lastX) * impl.scale, (y - impl.lastY) * impl.scale);
        }
        impl.lastX = x;
        impl.lastY = y;
        break;
    case TouchPhase::Ended:
        if (!impl.pressed) return;
        impl.pressed = false;
        if (impl.swiping) return;
        wpe_view_backend_dispatch_pointer_event(impl.backend(), &motion);
        impl.dispatchButton(px, py, true);
        impl.dispatchButton(px, py, false);
        break;
    case TouchPhase::Cancelled:
        impl.pressed = false;
        impl.swiping = false;
        break;
    }
}

void WebPage::wheel(double x, double y, double dx, double dy) {
    Impl& impl = *impl_;
    const int px = static_cast<int>(std::lround(x * impl.scale));
    const int py = static_cast<int>(std::lround(y * impl.scale));
    // A notch towards the user moves the content up, as the finger does drawn upwards.
    impl.dispatchScroll(px, py, -dx * kWheelStep * impl.scale, -dy * kWheelStep * impl.scale);
}

} // namespace host
