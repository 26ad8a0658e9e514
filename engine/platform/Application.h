// ge::Application: the process-wide application object through which the platform's life
// cycle reaches the game. The client's application delegate derives from it; run() starts the
// frame driver once the delegate has launched. Main thread only.
#pragma once

#include <string>

namespace ge {

// Numbers returned by getCurrentLanguage.
enum class LanguageType : int {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
    NORWEGIAN = 13,
    POLISH = 14,
};

class ApplicationProtocol {
public:
    enum class Platform : int {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    // Destroys the installed script engine and the autorelease pools.
    virtual ~ApplicationProtocol();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Seconds between two calls of the director's main loop.
    virtual void setAnimationInterval(double interval) = 0;
    // Sets the GL context attributes; called before any view exists.
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // Null until the derived application object exists; never made on demand.
    static Application* getInstance();

    ~Application() override;

    // Launches; when that succeeds, starts the frame driver. Always 0.
    int run();

    void setAnimationInterval(double interval) override;
    double getAnimationInterval() const { return animationInterval; }
    LanguageType getCurrentLanguage() override;
    // The language code of the first preferred language; the same buffer on every call.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override;
    bool openURL(const std::string& url) override;
    // No packages are installed on this platform.
    virtual bool installPackage(const std::string& path);
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

protected:
    Application();

    double animationInterval = 1.0 / 60.0;
};

} // namespace ge
