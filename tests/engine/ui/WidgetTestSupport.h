// Test helpers for widgets: a widget that records its look hooks and the child touches it
// intercepts, with an optional fixed renderer size, and a running scene with touches at GL points.
#pragma once

#include <string>
#include <vector>

#include "base/Touch.h"
#include "engine/base/EventTestSupport.h"
#include "ui/UIWidget.h"

namespace getest {

class ProbeWidget : public ge::ui::Widget {
public:
    static ProbeWidget* create(std::vector<std::string>* log = nullptr, const std::string& label = "probe") {
        auto* w = new ProbeWidget();
        w->log = log;
        w->label = label;
        w->init();
        w->autorelease();
        return w;
    }
    // Looks as if it drew a renderer of this size; zero means the base behaviour.
    ge::Size rendererSize;
    int normalHooks = 0;
    int pressedHooks = 0;
    int disabledHooks = 0;

    void updateContentSizeWithTextureSizeForTest(const ge::Size& size) { updateContentSizeWithTextureSize(size); }
    ge::Size getVirtualRendererSize() const override {
        return rendererSize.equals(ge::Size::ZERO) ? Widget::getVirtualRendererSize() : rendererSize;
    }
    void interceptTouchEvent(TouchEventType event, Widget* sender, ge::Touch* touch) override {
        note("intercept" + std::to_string(static_cast<int>(event)) + ":" + sender->getName());
        Widget::interceptTouchEvent(event, sender, touch);
    }

protected:
    ge::ui::Widget* createCloneInstance() override { return create(log, label); }
    void onPressStateChangedToNormal() override { normalHooks++; }
    void onPressStateChangedToPressed() override { pressedHooks++; }
    void onPressStateChangedToDisabled() override { disabledHooks++; }

private:
    void note(const std::string& line) {
        if (log) log->push_back(label + ":" + line);
    }
    std::vector<std::string>* log = nullptr;
    std::string label;
};

class WidgetSceneTestBase : public RunningSceneTestBase {
protected:
    void TearDown() override {
        ge::ui::Widget::enableDpadNavigation(false);
        RunningSceneTestBase::TearDown();
    }
    // A widget of the given rectangle (anchor bottom-left), its size taken as given.
    template <class W>
    W* place(W* w, ge::Node* parent, float x, float y, float width, float height) {
        w->ignoreContentAdaptWithSize(false);
        w->setAnchorPoint(ge::Vec2::ZERO);
        w->setContentSize(ge::Size(width, height));
        w->setPosition(ge::Vec2(x, y));
        parent->addChild(w);
        return w;
    }
    // Moves the one test finger to a GL point and dispatches the phase.
    void finger(ge::EventTouch::EventCode code, float glX, float glY) {
        if (!touch) touch = makeTouch(0);
        ge::Vec2 view = director()->convertToUI(ge::Vec2(glX, glY));
        touch->setTouchInfo(0, view.x, view.y);
        dispatchTouches(code, {touch});
    }
    // Records "<name>:<event>" and "<name>:click" into heard.
    void listen(ge::ui::Widget* w) {
        w->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            heard.push_back(static_cast<ge::ui::Widget*>(sender)->getName() + ":" +
                            std::to_string(static_cast<int>(type)));
        });
        w->addClickEventListener([this](ge::Ref* sender) {
            heard.push_back(static_cast<ge::ui::Widget*>(sender)->getName() + ":click");
        });
    }
    ge::Touch* touch = nullptr;
};

} // namespace getest
