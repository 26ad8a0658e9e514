// ge::ui::LayoutManager and the three managers that place a layout's widget children: a column
// from the top, a row from the left, and relative placement against the layout or a named
// sibling. A manager only moves children, never resizes anything. Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/Vector.h"

namespace ge {
namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;
class Widget;

class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;
};

class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearVerticalLayoutManager() = default;
};

class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearHorizontalLayoutManager() = default;
};

class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    RelativeLayoutManager() = default;

private:
    // Lists the widget children, clears their placed flags and counts the passes.
    void collectWidgets(LayoutProtocol* layout);
    // The sibling named by the parameter's relative-to name, or null.
    Widget* getRelativeWidget(Widget* widget);
    // False while the sibling it is placed against is still unplaced.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    int64_t passesLeft = 0;
    Vector<Widget*> pendingWidgets;
    Widget* widgetInHand = nullptr;  // not held: set and cleared within one doLayout
    float placeX = 0.0f;
    float placeY = 0.0f;
    RelativeLayoutParameter* anchorParameter = nullptr;  // not held: set and cleared within one doLayout
};

} // namespace ui
} // namespace ge
