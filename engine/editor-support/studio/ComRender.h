// studio::ComRender: a component holding one render node (sprite, tile map, particle system,
// armature or widget tree) that it adds to its owner while attached; serialize builds the node
// from a scene record. Main thread only.
#pragma once

#include <string>

#include "2d/node/Component.h"
#include "base/RefPtr.h"

namespace ge {
class Node;
}

namespace studio {

struct ComponentRecord;

class ComRender : public ge::Component {
public:
    static ComRender* create();
    // The node is retained when not null.
    static ComRender* create(ge::Node* node, const char* comName);
    // The object factory's creator ("ComRender").
    static ge::Ref* createInstance();

    ~ComRender() override;

    void onEnter() override;
    void onExit() override;
    // Reads a scene record (a ComponentSerializeSource); true when a render node was built.
    bool serialize(void* record) override;

    virtual ge::Node* getNode() { return render; }
    virtual void setNode(ge::Node* node);

protected:
    ComRender();
    ComRender(ge::Node* node, const char* comName);

    ge::Node* buildNode(const ComponentRecord& record);
    ge::Node* buildArmature(const std::string& filePath, const char* actionName);
    ge::Node* buildWidget(const std::string& filePath);

    ge::RefPtr<ge::Node> render;
};

} // namespace studio
