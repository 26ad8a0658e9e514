// How the builder's stored positions, sizes and scales turn into points: a small type number
// says whether a value is absolute, measured from another corner, a per cent of the container
// or scaled by the resolution scale. Shared by the node loaders and the animation manager.
// Main thread only.
#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {
class Node;
}

namespace builder {

// Types 0-3 measure from the bottom-left, top-left, top-right and bottom-right corners, 4 is
// per cent of the container (truncated), 5 multiplies by the resolution scale; any other type
// gives (0, 0). The property name plays no part.
ge::Vec2 computeAbsolutePosition(const ge::Vec2& position, int positionType, const ge::Size& containerSize,
                                 const char* propertyName);

// Types 0 as stored, 1 per cent of both sides, 2 the container less the size, 3 and 4 per cent of
// the width or of the height only, 5 times the resolution scale; any other type logs
// "Unknown GEB type." and keeps the stored size.
ge::Size computeAbsoluteSize(const ge::Size& size, int sizeType, const ge::Size& containerSize);

// Scale type 1 multiplies both factors by the resolution scale; then the node's X scale is set,
// then its Y scale. The property name plays no part.
void applyScale(ge::Node* node, float x, float y, int scaleType, const char* propertyName);

} // namespace builder
