// Device services on the host layer: screen density and its cache, the idle timer, battery,
// reachability, vibration, phone calls through one hidden web view, and the vendor identifier.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/FontDefinition.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/Device.h"
#include "platform/host/Application.h"
#include "platform/host/Device.h"
#include "platform/host/Environment.h"
#include "platform/host/SystemSound.h"
#include "platform/host/ViewController.h"
#include "platform/host/WebView.h"
#include "platform/host/Window.h"

namespace {

// Checks ge::Device by setting fields of the simulated host environment, calling the static
// service, and reading back either its answer or the trace it left in the host, such as played
// sounds, the idle flag or a web view's requests. The fixture clears the cached screen density on
// both sides of a test, because that value outlives the environment it was computed from. Tests of
// phone calls first need showRootView, which builds the window that the hidden web view is
// attached to. Some services keep state between calls, so the order of calls within a test
// matters.
class DeviceServicesTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ge::Device::forgetCachedDPI();
    }
    void TearDown() override {
        ge::Device::forgetCachedDPI();
        // The window is released before the base fixture takes the host layer down.
        window.reset();
        HostFixture::TearDown();
    }
    // A key window whose root view controller's view is the root view.
    host::View* showRootView() {
        // The window is kept in the fixture because the caller gets only a raw view pointer, which
        // owns nothing; the local controller pointer is gone once this returns.
        window = host::Window::create(host::Rect(0, 0, 568, 320));
        auto controller = std::make_shared<host::ViewController>();
        controller->setView(host::View::create(host::Rect(0, 0, 568, 320)));
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        return controller->view().get();
    }
    static std::vector<host::WebView*> webViewsUnder(host::View* root) {
        std::vector<host::WebView*> found;
        for (const auto& child : root->subviews()) {
            // The kind is checked by name first, since static_cast makes no check of its own.
            if (child->isKindOf("WebView")) found.push_back(static_cast<host::WebView*>(child.get()));
        }
        return found;
    }
    std::shared_ptr<host::Window> window;
};

TEST_F(DeviceServicesTest, dpiIsScaleTimesTheIdiomBaseWorkedOutOnce) {
    struct Case {
        host::Idiom idiom;
        double scale;
        int dpi;
    };
    // The base is 163 for a phone and 132 for a pad: 2.0 x 163 = 326 and 2.0 x 132 = 264. An
    // unanswered idiom counts as a phone, so 3.0 x 163 = 489.
    for (const Case c : {Case{host::Idiom::Phone, 2.0, 326}, Case{host::Idiom::Pad, 2.0, 264},
                         Case{host::Idiom::Pad, 1.0, 132}, Case{host::Idiom::Unanswered, 3.0, 489}}) {
        host::Environment::current().idiom = c.idiom;
        host::Environment::current().scale = c.scale;
        // Without this, each later case would get the 326 cached by the first one.
        ge::Device::forgetCachedDPI();
        EXPECT_EQ(ge::Device::getDPI(), c.dpi) << c.scale;
    }
    // The second call answers from the cache even after the screen changed.
    host::Environment::current().scale = 1.0;
    // A fresh calculation at scale 1.0 would give 163, so 489 can only come from the cache.
    EXPECT_EQ(ge::Device::getDPI(), 489);
}

TEST_F(DeviceServicesTest, batteryPercentIsClampedAndUnknownGivesZero) {
    struct Case {
        double level;
        float percent;
    };
    // A level of -1.0 stands for an unknown charge; it must come out as 0, not as -100 percent.
    for (const Case c : {Case{0.55, 55.0f}, Case{-1.0, 0.0f}, Case{1.0, 100.0f}, Case{0.0, 0.0f}}) {
        host::Environment::current().batteryLevel = c.level;
        EXPECT_FLOAT_EQ(ge::Device::getBatteryLevel(), c.percent) << c.level;
    }
    // The test never turns monitoring on itself, so reading the level has to have done it.
    EXPECT_TRUE(host::Device::current().isBatteryMonitoringEnabled());
}

TEST_F(DeviceServicesTest, reachabilityFollowsTheConfiguredFlags) {
    // All four combinations are tried, so that neither answer can depend on the other flag.
    for (bool wifi : {false, true}) {
        for (bool wwan : {false, true}) {
            host::Environment::current().wifiReachable = wifi;
            host::Environment::current().wwanReachable = wwan;
            EXPECT_EQ(ge::Device::isWifiReachable(), wifi);
            EXPECT_EQ(ge::Device::isWwanReachable(), wwan);
        }
    }
}

TEST_F(DeviceServicesTest, vibrationPlaysTheVibrationSoundAndKeepScreenOnSetsTheIdleFlag) {
    EXPECT_TRUE(ge::Device::vibrate());
    EXPECT_TRUE(ge::Device::vibrate());
    EXPECT_EQ(host::SystemSound::playCount(4095), 2);
    ge::Device::setKeepScreenOn(true);
    EXPECT_TRUE(host::Application::shared().isIdleTimerDisabled());
    ge::Device::setKeepScreenOn(false);
    EXPECT_FALSE(host::Application::shared().isIdleTimerDisabled());
}

TEST_F(DeviceServicesTest, phoneCallsLoadTelURLsInOneHiddenFramelessWebView) {
    host::View* root = showRootView();
    EXPECT_TRUE(ge::Device::callPhone("10086"));
    EXPECT_TRUE(ge::Device::callPhone("+86-10,086#;*"));
    const std::vector<host::WebView*> views = webViewsUnder(root);
    ASSERT_EQ(views.size(), 1u);  // reused, not one more per call
    EXPECT_TRUE(views[0]->isHidden());
    EXPECT_EQ(views[0]->frame().size.width, 0);
    EXPECT_EQ(views[0]->frame().size.height, 0);
    // Digits and the hyphen pass unchanged, while the other dial characters are percent-escaped: +
    // becomes %2B, the comma %2C, # %23, ; %3B and * %2A. An unescaped # would start a URL
    // fragment and cut the number short.
    EXPECT_EQ(views[0]->loadedRequests(),
              (std::vector<std::string>{"tel:10086", "tel:%2B86-10%2C086%23%3B%2A"}));
}

TEST_F(DeviceServicesTest, phoneNumbersOutsideTheDialCharactersAreRefused) {
    host::View* root = showRootView();
    const std::string longest(32, '1');
    // The refused inputs cover an empty string, a trailing space, URL syntax, letters, a percent
    // escape, full-width digits and a null pointer.
    const char* refused[] = {"", "10086 ", "10086&x=1", "javascript:alert(1)", "1%0A2", "１２３", nullptr};
    for (const char* number : refused) {
        EXPECT_FALSE(ge::Device::callPhone(number)) << (number ? number : "(null)");
    }
    // The limit is 32 characters: this number has 33 and is refused, while the 32-character one
    // below is accepted.
    EXPECT_FALSE(ge::Device::callPhone((longest + "1").c_str()));
    // This has to come before the accepted call, which creates the web view.
    EXPECT_TRUE(webViewsUnder(root).empty());  // nothing built for a refused number
    EXPECT_TRUE(ge::Device::callPhone(longest.c_str()));
    ASSERT_EQ(webViewsUnder(root).size(), 1u);
    EXPECT_EQ(webViewsUnder(root)[0]->loadedRequests(), std::vector<std::string>{"tel:" + longest});
}

TEST_F(DeviceServicesTest, phoneCallWithoutARootViewFails) {
    // Both output streams are captured and joined, so the check holds whichever one the message is
    // written to. showRootView is deliberately not called in this test.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ge::Device::callPhone("10086"));
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Could not find a root view."), std::string::npos) << said;
}

TEST_F(DeviceServicesTest, vendorIdentifierSurvivesARestartAndItsStorageStays) {
    // The process id in the folder name keeps test runs that overlap from sharing a stored
    // identifier.
    const std::string documents = testing::TempDir() + "ge_vendor_id_" + std::to_string(getpid());
    host::Environment::current().documentsDirectory = documents;
    host::Device::current().reset();
    const char* first = ge::Device::getVendorIdentifier();
    // Copied by value, so the later comparisons do not rely on the storage behind first, which is
    // itself under test.
    const std::string kept = first;
    // 36 is the length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(kept.size(), 36u);
    EXPECT_EQ(ge::Device::getVendorIdentifier(), first);
    // A new process with the same documents folder reads the same identifier.
    host::Device::current().reset();
    EXPECT_EQ(std::string(ge::Device::getVendorIdentifier()), kept);
    // The pointer handed out before the reset must still read the same text, so callers may keep
    // it.
    EXPECT_EQ(std::string(first), kept);
    std::system(("rm -rf '" + documents + "'").c_str());
}

TEST_F(DeviceServicesTest, textBitmapsTooLargeForTheirFieldsOrTheLimitAreRefused) {
    ge::FontDefinition definition;
    definition.fontName = "no-such-font";  // falls back to the system font
    definition.fontSize = 16;
    int width = 0, height = 0;
    bool premultiplied = false;
    // No dimensions are set, so width and height come back as the measured size of the text, which
    // the byte limit below is built from. ASSERT stops the test here, as those figures mean
    // nothing without a bitmap.
    ASSERT_FALSE(ge::Device::drawTextToBitmap("ab", definition, 0x11, width, height, premultiplied).isNull());
    const int measuredWidth = width;
    const int measuredHeight = height;

    struct Case {
        float dimWidth;
        float dimHeight;
        bool stroke;
        float strokeSize;
    };
    // 32768 is one more than a signed 16-bit field can hold, and 1e30 does not fit an int either.
    // The last case leaves the dimensions at 0, so there the excess comes from the stroke alone.
    for (const Case c : {Case{40000, 10, false, 0}, Case{10, 32768, false, 0}, Case{1e30f, 1e30f, false, 0},
                         Case{0, 0, true, 1e20f}}) {
        ge::FontDefinition big = definition;
        big.dimensions = ge::Size(c.dimWidth, c.dimHeight);
        big.stroke.strokeEnabled = c.stroke;
        big.stroke.strokeSize = c.strokeSize;
        width = height = -1;
        EXPECT_TRUE(ge::Device::drawTextToBitmap("ab", big, 0x11, width, height, premultiplied).isNull())
            << c.dimWidth << " x " << c.dimHeight;
    }
    // The byte limit: exactly the bitmap passes, one byte less refuses it.
    const size_t saved = ge::Device::getTextBitmapByteLimit();
    // Four bytes per pixel. The limit is inclusive: a bitmap of exactly this size still passes.
    const size_t bytes = static_cast<size_t>(measuredWidth) * measuredHeight * 4;
    ge::Device::setTextBitmapByteLimit(bytes);
    EXPECT_FALSE(ge::Device::drawTextToBitmap("ab", definition, 0x11, width, height, premultiplied).isNull());
    ge::Device::setTextBitmapByteLimit(bytes - 1);
    EXPECT_TRUE(ge::Device::drawTextToBitmap("ab", definition, 0x11, width, height, premultiplied).isNull());
    // The limit belongs to ge::Device and not to the fixture, so it must be put back for later
    // tests. The checks above use EXPECT, which does not return early, so a failure still reaches
    // this line.
    ge::Device::setTextBitmapByteLimit(saved);
}

} // namespace
