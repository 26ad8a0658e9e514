// The engine's application object: languages, platform, URL and package answers, and run.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/host/HostFixture.h"
#include "platform/Application.h"
#include "platform/GEDirectorCaller.h"
#include "platform/host/Application.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/Environment.h"
#include "platform/host/Locale.h"

namespace {

// Runs ge::Application against a simulated host: a test sets host state such as preferred
// languages, device idiom or the URL answer, calls the engine application, and checks its answer
// or the display links left active. TestApplication supplies the launch result and counts
// launches, so run can be tried with both outcomes. The application is built on the stack inside
// each test because its lifetime decides what getInstance returns. Host state is reset around
// every test, since it is shared by the whole process.
class TestApplication : public ge::Application {
public:
    explicit TestApplication(bool launches) : launches(launches) {}
    bool applicationDidFinishLaunching() override {
        ++launchCalls;
        return launches;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    bool launches;
    int launchCalls = 0;
};

class EngineApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        // The shared director caller can still hold a display link, as it does after a successful
        // run. Left alive, it would carry that link into the next test, where the link counts are
        // expected to start from none.
        GEDirectorCaller::destroy();
        hosttest::resetHostAsANewProcessHasIt();
    }
    void prefer(const std::string& language) {
        host::UserDefaults::standard().setStringArray("AppleLanguages", {language, "en"});
    }
};

TEST_F(EngineApplicationTest, instanceIsTheLiveApplicationOnly) {
    EXPECT_EQ(ge::Application::getInstance(), nullptr);
    {
        TestApplication app(true);
        EXPECT_EQ(ge::Application::getInstance(), &app);
    }
    EXPECT_EQ(ge::Application::getInstance(), nullptr);
}

TEST_F(EngineApplicationTest, currentLanguageFollowsTheTableOrder) {
    TestApplication app(true);
    const std::pair<const char*, ge::LanguageType> cases[] = {
        {"zh-Hans", ge::LanguageType::CHINESE}, {"pt-BR", ge::LanguageType::PORTUGUESE},
        {"sv", ge::LanguageType::ENGLISH},      {"en-GB", ge::LanguageType::ENGLISH},
        {"fr-CA", ge::LanguageType::FRENCH},    {"ja", ge::LanguageType::JAPANESE},
        {"nb-NO", ge::LanguageType::NORWEGIAN}, {"pl", ge::LanguageType::POLISH},
        {"ar", ge::LanguageType::ARABIC},       {"hu", ge::LanguageType::HUNGARIAN},
    };
    for (const auto& [language, expected] : cases) {
        // The preference changes while one application lives, so getCurrentLanguage has to read
        // the list again on each call. Region and script suffixes do not alter the result: pt-BR
        // gives PORTUGUESE and zh-Hans gives CHINESE.
        prefer(language);
        EXPECT_EQ(app.getCurrentLanguage(), expected) << language;
    }
}

TEST_F(EngineApplicationTest, languageCodeIsOneBufferAndKeepsThreeLetterCodes) {
    TestApplication app(true);
    prefer("en-GB");
    const char* first = app.getCurrentLanguageCode();
    // Compared before the next call, because that call writes into the same buffer; afterwards
    // first reads "fil" too.
    EXPECT_STREQ(first, "en");
    prefer("fil-PH");
    const char* second = app.getCurrentLanguageCode();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "fil");
}

TEST_F(EngineApplicationTest, targetPlatformIsPadOnlyWhenTheDeviceSaysSo) {
    TestApplication app(true);
    const std::pair<host::Idiom, ge::ApplicationProtocol::Platform> cases[] = {
        {host::Idiom::Pad, ge::ApplicationProtocol::Platform::OS_IPAD},
        {host::Idiom::Phone, ge::ApplicationProtocol::Platform::OS_IPHONE},
        {host::Idiom::Unanswered, ge::ApplicationProtocol::Platform::OS_IPHONE},
    };
    for (const auto& [idiom, platform] : cases) {
        host::Environment::current().idiom = idiom;
        EXPECT_EQ(app.getTargetPlatform(), platform);
    }
}

TEST_F(EngineApplicationTest, openURLGivesThePlatformAnswerAndPackagesNeverInstall) {
    TestApplication app(true);
    host::Environment::current().openURLAnswer = false;
    EXPECT_FALSE(app.openURL("https://example.invalid/a"));
    host::Environment::current().openURLAnswer = true;
    EXPECT_TRUE(app.openURL("tel:123"));
    // Two entries are expected, so the URL the platform refused is recorded as well as the
    // accepted one.
    ASSERT_EQ(host::Application::shared().openedURLs().size(), 2u);
    EXPECT_EQ(host::Application::shared().openedURLs().back(), "tel:123");
    EXPECT_FALSE(app.installPackage("/tmp/update.pkg"));
    EXPECT_FALSE(app.installPackage(""));
    app.applicationScreenSizeChanged(1136, 640);  // does nothing
}

TEST_F(EngineApplicationTest, runStartsTheFrameDriverOnlyAfterASuccessfulLaunch) {
    {
        // The scope ends this application before the next one is built, so only one is alive at a
        // time.
        TestApplication refusing(false);
        EXPECT_EQ(refusing.run(), 0);
        EXPECT_EQ(refusing.launchCalls, 1);
        EXPECT_EQ(GEDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
        EXPECT_EQ(host::DisplayLink::activeCount(), 0);
    }
    TestApplication launching(true);
    // The result is 0 here as it was for the refused launch, so only the display link tells the
    // two outcomes apart.
    EXPECT_EQ(launching.run(), 0);
    EXPECT_EQ(host::DisplayLink::activeCount(), 1);
    EXPECT_NE(GEDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
}

TEST_F(EngineApplicationTest, animationIntervalReplacesTheOneLink) {
    TestApplication app(true);
    // The interval counts 60 Hz frames and is at least 1: 0.25 s x 60 = 15 and 1/30 s gives 2,
    // while 1/120 s would be half a frame and -1.0 is negative, so both are held at 1.
    const std::pair<double, int> cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 120, 1}, {0.25, 15}, {-1.0, 1}};
    for (const auto& [seconds, interval] : cases) {
        app.setAnimationInterval(seconds);
        EXPECT_EQ(host::DisplayLink::activeCount(), 1) << seconds;
        EXPECT_EQ(GEDirectorCaller::sharedDirectorCaller()->displayLink()->frameInterval(), interval) << seconds;
    }
}

} // namespace
