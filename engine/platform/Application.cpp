// ge::Application over the host layer. Main thread only.
#include "platform/Application.h"

#include <cstring>

#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "platform/GEDirectorCaller.h"
#include "platform/host/Application.h"
#include "platform/host/Device.h"
#include "platform/host/Locale.h"

namespace ge {

namespace {

// Keeps the one registered application object, starts the director's main loop after a successful
// launch and answers questions about language, device and URLs from the host layer. Both language
// queries read the user's preferred languages anew on each call through one helper, so a changed
// preference shows at the next call. The pointer and the language code buffer are process-wide
// state without locking.
Application* g_sharedApplication = nullptr;

// Room for codes longer than two letters ("fil"); the pointer never changes.
char g_applicationLanguageCode[8] = {0};

// With no preferred language the result is empty, which getCurrentLanguage turns into ENGLISH and
// getCurrentLanguageCode into an empty string.
std::string applicationLanguageComponent() {
    const auto languages = host::UserDefaults::standard().stringArrayForKey("AppleLanguages");
    if (languages.empty()) return std::string();
    return host::Locale::languageCode(languages.front());
}

} // namespace

// Runs after the derived destructors, so an object that was the registered one is no longer found
// through getInstance while the script engine and then the pools are destroyed.
ApplicationProtocol::~ApplicationProtocol() {
    ScriptEngineManager::destroyInstance();
    PoolManager::destroyInstance();
}

Application::Application() {
    // The object constructed last wins; there is no check for an earlier one.
    g_sharedApplication = this;
}

Application::~Application() {
    // Clears the pointer only if it is still this object's, so destroying an older application
    // leaves a newer one registered.
    if (g_sharedApplication == this) g_sharedApplication = nullptr;
}

Application* Application::getInstance() {
    return g_sharedApplication;
}

int Application::run() {
    if (applicationDidFinishLaunching()) GEDirectorCaller::sharedDirectorCaller()->startMainLoop();
    return 0;
}

void Application::setAnimationInterval(double interval) {
    // The field only serves getAnimationInterval; the director caller must be told separately, and
    // the constructor does not pass it the initial value.
    animationInterval = interval;
    GEDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

LanguageType Application::getCurrentLanguage() {
    static const struct {
        const char* code;
        LanguageType type;
    } kApplicationLanguages[] = {
        {"zh", LanguageType::CHINESE},   {"en", LanguageType::ENGLISH},    {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},     {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},    {"ko", LanguageType::KOREAN},
        {"ja", LanguageType::JAPANESE},  {"hu", LanguageType::HUNGARIAN},  {"pt", LanguageType::PORTUGUESE},
        {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},
    };
    const std::string code = applicationLanguageComponent();
    for (const auto& entry : kApplicationLanguages) {
        // The match is exact and case-sensitive: "fr" gives FRENCH, while a code outside the
        // table, such as "sv", falls through to ENGLISH.
        if (code == entry.code) return entry.type;
    }
    return LanguageType::ENGLISH;
}

const char* Application::getCurrentLanguageCode() {
    const std::string code = applicationLanguageComponent();
    size_t n = 0;
    for (char c : code) {
        // Keeps one byte for the terminator, so at most seven characters are copied: "abcdefghi"
        // would become "abcdefg". The next call overwrites the text an earlier caller still points
        // to.
        if (n + 1 >= sizeof g_applicationLanguageCode) break;
        // ASCII only, as the platform's conversion gives it.
        g_applicationLanguageCode[n++] = (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    }
    g_applicationLanguageCode[n] = '\0';
    return g_applicationLanguageCode;
}

ApplicationProtocol::Platform Application::getTargetPlatform() {
    host::Device& device = host::Device::current();
    // The idiom is read only from a device that says it can answer; one that cannot counts as an
    // iPhone.
    if (device.answersIdiomQuery() && device.userInterfaceIdiom() == host::Idiom::Pad) return Platform::OS_IPAD;
    return Platform::OS_IPHONE;
}

bool Application::openURL(const std::string& url) {
    return host::Application::shared().openURL(url);
}

bool Application::installPackage(const std::string& /*path*/) {
    return false;
}

void Application::applicationScreenSizeChanged(int /*newWidth*/, int /*newHeight*/) {}

} // namespace ge
