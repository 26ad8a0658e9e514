// ge::Application: the process-wide application object through which the platform's life
// cycle reaches the game. The client's application delegate derives from it. This holds the
// singleton and the animation interval the director asks for; the frame driver that runs the
// main loop at that interval comes with the application subsystem. Main thread only.
#pragma once

namespace ge {

class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Seconds between two calls of the director's main loop.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void initGLContextAttrs() {}
};

class Application : public ApplicationProtocol {
public:
    // Null until the derived application object exists; never made on demand.
    static Application* getInstance();

    ~Application() override;

    void setAnimationInterval(double interval) override;
    double getAnimationInterval() const { return animationInterval; }

protected:
    Application();

    double animationInterval = 1.0 / 60.0;
};

} // namespace ge
