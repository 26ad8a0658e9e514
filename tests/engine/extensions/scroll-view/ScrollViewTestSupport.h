// Test helpers for the extension scroll and table views: a running scene on a phone screen of
// scale 2 (326 dots per inch, so a drag starts past 14.2625 points at GL scale 1), fingers
// moved by GL point, frames run by count or for a while, and a delegate that notes its calls.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/base/EventTestSupport.h"
#include "extensions/scroll-view/ScrollView.h"
#include "platform/Device.h"
#include "platform/host/Environment.h"

namespace scrolltest {

class ScrollSceneTest : public getest::RunningSceneTestBase {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::Environment::current().scale = 2.0;
        host::Environment::current().idiom = host::Idiom::Phone;
        ge::Device::forgetCachedDPI();
        getest::RunningSceneTestBase::SetUp();
    }
    void TearDown() override {
        getest::RunningSceneTestBase::TearDown();
        ge::Device::forgetCachedDPI();
        host::Environment::reset();
    }
    // Finger id to a GL point, then the phase dispatched for it alone.
    void finger(ge::EventTouch::EventCode code, float glX, float glY, int id = 0) {
        if (fingers.size() <= static_cast<size_t>(id)) fingers.resize(static_cast<size_t>(id) + 1, nullptr);
        if (!fingers[static_cast<size_t>(id)]) fingers[static_cast<size_t>(id)] = makeTouch(id);
        ge::Touch* touch = fingers[static_cast<size_t>(id)];
        const ge::Vec2 view = getest::director()->convertToUI(ge::Vec2(glX, glY));
        touch->setTouchInfo(id, view.x, view.y);
        dispatchTouches(code, {touch});
    }
    static void runFrames(int count) {
        for (int i = 0; i < count; ++i) getest::runFrame();
    }
    // Frames for at least the given wall time (animations run on real deltas).
    static void runFor(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            getest::runFrame();
        }
    }
    std::vector<ge::Touch*> fingers;
};

// Notes "scroll" and "zoom" with the offset and scale at the time.
class NotingScrollDelegate : public ge::extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ge::extension::ScrollView* view) override {
        heard.push_back("scroll");
        offsets.push_back(view->getContentOffset());
    }
    void scrollViewDidZoom(ge::extension::ScrollView* view) override {
        heard.push_back("zoom");
        scales.push_back(view->getZoomScale());
    }
    std::vector<std::string> heard;
    std::vector<ge::Vec2> offsets;
    std::vector<float> scales;
};

} // namespace scrolltest
