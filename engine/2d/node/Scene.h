// ge::Scene: the root of a tree that the director runs. It renders once per registered camera,
// owns a default camera that follows the director's projection, and may own a physics world
// (its glue, declared here with PhysicsWorld forward-declared, is defined in engine/physics).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/RefPtr.h"

namespace ge {

class Camera;
class EventCustom;
class EventListenerCustom;
class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    // Null when there is no director or no world can be made.
    static Scene* createWithPhysics();

    ~Scene() override;

    std::string getDescription() const override;
    using Node::addChild;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void update(float delta) override;
    // Takes the director's window size as content size.
    bool init() override;
    bool initWithPhysics();

    // Draws the tree once through every camera: other flags first, the flag-1 camera last.
    virtual void render(Renderer* renderer);

    // Cameras of this tree that have entered, in the order they entered (not retained).
    const std::vector<Camera*>& getCameras() const { return cameras; }
    Camera* getDefaultCamera() const { return defaultCamera; }
    // Maintained by the light nodes of the 3D subsystem.
    std::vector<Node*>& getLights() { return lights; }

    PhysicsWorld* getPhysicsWorld() const { return physicsWorld; }
    // Hands the bodies of the node's subtree to the world, parent before children.
    void addChildToPhysicsWorld(Node* node);
    void onProjectionChanged(EventCustom* event);

    // Scenes that own a physics world, process-wide.
    static int getPhysicsSceneCount() { return s_physicsSceneCount; }

protected:
    friend class Camera;
    Scene();

    std::vector<Camera*> cameras;
    WeakRef<Camera> defaultCamera;  // a child, which removing every child frees
    RefPtr<EventListenerCustom> projectionListener;
    std::vector<Node*> lights;
    PhysicsWorld* physicsWorld = nullptr;  // owned

    // Physics glue, defined with the physics: the destructor's and the update's part.
    void destroyPhysicsWorld();
    void stepPhysicsWorld(float delta);

    static int s_physicsSceneCount;
};

} // namespace ge
