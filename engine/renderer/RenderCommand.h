// ge::RenderCommand: the base of the records nodes fill in their draw step and queue on the
// renderer: kind, global order and the transparent flag. Main thread only.
#pragma once

#include <cstdint>

namespace ge {

class RenderCommand {
public:
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
    };

    RenderCommand() = default;
    virtual ~RenderCommand();

    Type getType() const { return type; }
    float getGlobalOrder() const { return globalOrder; }
    void setGlobalOrder(float order) { globalOrder = order; }
    bool isTransparent() const { return transparent; }
    void setTransparent(bool on) { transparent = on; }

protected:
    Type type = Type::UNKNOWN_COMMAND;
    float globalOrder = 0;
    bool transparent = false;
};

} // namespace ge
