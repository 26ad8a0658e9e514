// ge::Scene: the root of a tree that the director runs. Cameras, the projection listener and
// physics come with the scene's own subsystem; here a scene renders by visiting its tree once.
// Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"

namespace ge {

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);

    ~Scene() override;

    std::string getDescription() const override;
    using Node::addChild;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void update(float delta) override;
    // Takes the director's window size as content size.
    bool init() override;

    // Visits the tree and lets the renderer draw what the visit queued.
    virtual void render(Renderer* renderer);

protected:
    Scene();
};

} // namespace ge
