// studio::WidgetCallBackHandlerProtocol: implemented by a node class that supplies the widget
// callbacks a node file names; the node-tree loader asks the first node it builds. Main thread.
#pragma once

#include <string>

#include "ui/UIWidget.h"

namespace studio {

class WidgetCallBackHandlerProtocol {
public:
    virtual ~WidgetCallBackHandlerProtocol() = default;

    // An empty function when the name is not known.
    virtual ge::ui::Widget::WidgetTouchCallback findTouchCallback(const std::string& callBackName) = 0;
    virtual ge::ui::Widget::WidgetClickCallback findClickCallback(const std::string& callBackName) = 0;
    virtual ge::ui::Widget::WidgetEventCallback findEventCallback(const std::string& callBackName) = 0;
};

} // namespace studio
