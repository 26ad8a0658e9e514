// ge::ui::Helper: the widget searches, the UTF-8 substring and the re-layout. Main thread only.
#include "ui/UIHelper.h"

#include <functional>
#include <vector>

#include "2d/node/Node.h"
#include "base/Log.h"
#include "ui/UILayoutComponent.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

// Offers widget searches that differ only in the predicate given to one recursive walk, a
// substring cut at UTF-8 character starts, and a pass that re-applies layout components from their
// own stored values. Of these, only the re-layout pass heeds the flag below, which starts on.
bool Helper::layoutSystemActive = true;

namespace {
// Tests the root before its children, so the root itself can be the result. The first match ends
// the walk, so of several widgets with the same tag or name only the earliest is found.
Widget* seekWidgetMatching(Widget* root, const std::function<bool(Widget*)>& matches) {
    if (!root) return nullptr;
    if (matches(root)) return root;
    for (Node* child : root->getChildren()) {
        auto* widgetChild = dynamic_cast<Widget*>(child);
        if (!widgetChild) continue;
        if (Widget* found = seekWidgetMatching(widgetChild, matches)) return found;
    }
    return nullptr;
}
} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int32_t tag) {
    // Only logs: a null root still goes on to seekWidgetMatching, which returns null before the
    // predicate can touch it.
    if (!root) logWarning("Helper: seekWidgetByTag(%d) without a root widget (nil)", static_cast<int>(tag));
    return seekWidgetMatching(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name) {
    if (!root) logWarning("Helper: seekWidgetByName(\"%s\") without a root widget (nil)", name.c_str());
    return seekWidgetMatching(root, [&name](Widget* w) { return w->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int32_t tag) {
    if (!root) logWarning("Helper: seekActionWidgetByActionTag(%d) without a root widget (nil)", static_cast<int>(tag));
    return seekWidgetMatching(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

std::string Helper::getSubStringOfUTF8String(const std::string& str, std::string::size_type start,
                                             std::string::size_type length) {
    if (length == 0) return "";
    // Byte offset of every character start; the whole text is checked before anything is cut.
    std::vector<size_t> offsets;
    size_t i = 0;
    const size_t n = str.size();
    while (i < n) {
        // The high bits of the lead byte give the width: 0xC3 & 0xE0 is 0xC0, so two bytes.
        // Continuation bytes are stepped over unread; one found where a lead byte is due, such as
        // 0x80, matches no case and ends in "".
        auto lead = static_cast<unsigned char>(str[i]);
        size_t width;
        if (lead < 0x80) {
            width = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            width = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            width = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            width = 4;
        } else {
            return "";
        }
        offsets.push_back(i);
        i += width;
    }
    const size_t count = offsets.size();
    if (start >= count) return "";
    size_t beginByte = offsets[start];
    size_t endByte = n;
    // start is below count here, so the subtraction cannot wrap, while start + length could. With
    // five characters, start 1 and length 2 end at offsets[3]; a length of 4 or more runs to the
    // end.
    if (length != std::string::npos && length < count - start) endByte = offsets[start + length];
    // A last character cut short by the end of the text stops at the end.
    if (endByte > n) endByte = n;
    return str.substr(beginByte, endByte - beginByte);
}

void Helper::changeLayoutSystemActiveState(bool active) { layoutSystemActive = active; }

bool Helper::isLayoutSystemActive() { return layoutSystemActive; }

void Helper::doLayout(Node* rootNode) {
    if (!layoutSystemActive || !rootNode) return;
    // A copy: re-placing a child may not disturb the walk.
    Vector<Node*> children = rootNode->getChildren();
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::COMPONENT_NAME));
        // The copied list can still hold a child that an earlier step detached; its parent is then
        // null and it is skipped.
        if (!component || !child->getParent()) continue;
        if (component->isUsingPercentPosition()) {
            component->setPercentPosition(component->getPercentPosition());
        } else if (component->getReferencePoint() != LayoutComponent::ReferencePoint::BOTTOM_LEFT) {
            component->setRelativePosition(component->getRelativePosition());
        }
        if (component->isUsingPercentContentSize()) {
            component->setPercentContentSize(component->getPercentContentSize());
        }
    }
}

} // namespace ui
} // namespace ge
