// ge::ui::Layout: the container widget. Least form so far: creation, the clipping flag the
// widgets' clipping test reads, and a focus search that keeps the current widget. Main thread only.
#pragma once

#include "ui/UIWidget.h"

namespace ge {
namespace ui {

class Layout : public Widget {
public:
    static Layout* create();
    ~Layout() override = default;

    std::string getDescription() const override;
    bool init() override;

    virtual void setClippingEnabled(bool enabled) { clippingEnabled = enabled; }
    virtual bool isClippingEnabled() const { return clippingEnabled; }

    // The search among the children in a direction comes with the layout's focus rules; until
    // then focus stays where it is.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    Layout() = default;
    Widget* createCloneInstance() override;

    bool clippingEnabled = false;
};

} // namespace ui
} // namespace ge
