// ge::Primitive. Main thread only.
#include "renderer/Primitive.h"

#include <new>

namespace ge {

Primitive* Primitive::create(uint32_t type) {
    auto* primitive = new (std::nothrow) Primitive();
    if (!primitive) return nullptr;
    primitive->primitiveType = type;
    primitive->autorelease();
    return primitive;
}

bool Primitive::draw() { return false; }

} // namespace ge
