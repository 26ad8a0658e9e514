// studio::BatchNode: a node meant to hold armatures. Each run of consecutive armature children
// is drawn inside one render group, so their skins reach the renderer as one block of commands
// under one global Z order; other children draw between the runs. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "2d/node/Node.h"

namespace ge {
class GroupCommand;
}

namespace studio {

class BatchNode : public ge::Node {
public:
    static BatchNode* create();

    ~BatchNode() override;

    bool init() override;
    using ge::Node::addChild;
    void addChild(ge::Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(ge::Node* child, int32_t zOrder, const std::string& name) override;
    void removeChild(ge::Node* child, bool cleanup) override;
    void visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;

    const ge::GroupCommand* getGroupCommand() const { return groupCommand.get(); }

protected:
    BatchNode();

private:
    void adopt(ge::Node* child);

    // Made with the first armature child; every run of a frame queues this same command.
    std::unique_ptr<ge::GroupCommand> groupCommand;
};

} // namespace studio
