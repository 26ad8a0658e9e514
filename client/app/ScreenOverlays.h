// Overlays a screen puts on itself and finds again by tag. So far the toast. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ge {
class Node;
}

constexpr int kToastLayerTag = 5;
constexpr int kOverlayZOrder = 9999;

// Replaces the node's toast (tag 5) by a new one showing the text.
void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position);
