// ge::ui::Helper: searches of a widget tree, a UTF-8 substring by characters, and the re-layout
// of nodes carrying a layout component. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ge {

class Node;

namespace ui {

class Widget;

class Helper {
public:
    // Depth-first, pre-order through widget children only: a plain node hides its subtree,
    // and protected renderers are never searched. Null when nothing matches.
    static Widget* seekWidgetByTag(Widget* root, int32_t tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int32_t tag);

    // Start and length count characters; std::string::npos as length takes the rest. A start
    // past the end, or any malformed lead byte anywhere in the text, gives "".
    static std::string getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                                std::string::size_type length);

    // Process-wide; doLayout does nothing while it is off.
    static void changeLayoutSystemActiveState(bool active);
    static bool isLayoutSystemActive();
    // Re-applies the layout components of root's direct children.
    static void doLayout(Node* rootNode);

private:
    static bool layoutSystemActive;
};

} // namespace ui
} // namespace ge
