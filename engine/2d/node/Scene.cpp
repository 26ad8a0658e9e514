// ge::Scene: per-camera rendering, the default camera and the projection listener. The physics
// world's glue is in physics/ScenePhysics.cpp. Main thread only.
#include "2d/node/Scene.h"

#include <new>

#include "2d/node/Camera.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace ge {

// Sets up a tree's root with a default camera and a listener that reinitialises that camera when
// the projection changes. Rendering visits the tree through one camera at a time and flushes the
// renderer before the next, so each pass draws with its own projection. Adding a child also offers
// its bodies to the physics world, which is stepped after the node's own update.
int Scene::s_physicsSceneCount = 0;

Scene::Scene() {
    // Position then places the corner while the anchor stays the pivot: 800 wide at x 0, scale 1
    // gives 0 + 400 - 400 = 0, and scale 2 gives 400 - 800 = -400, growing about the centre.
    ignoreAnchorPointForPosition_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    defaultCamera = Camera::create();
    if (defaultCamera) Node::addChild(defaultCamera);
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (dispatcher) {
        projectionListener = dispatcher->addCustomEventListener(
            "director_projection_changed", [this](EventCustom* event) { onProjectionChanged(event); });
    }
}

Scene::~Scene() {
    destroyPhysicsWorld();
    // The listener's lambda holds a bare this, so it must be gone before the scene is.
    if (projectionListener) {
        Director* director = Director::getInstance();
        if (director && director->getEventDispatcher())
            director->getEventDispatcher()->removeEventListener(projectionListener);
        projectionListener.reset();
    }
    // Cameras still in the tree outlive this part of the scene; they must not reach back.
    for (Camera* camera : cameras) camera->scene = nullptr;
    cameras.clear();
    defaultCamera = nullptr;
}

Scene* Scene::create() {
    return createAutoreleased(new (std::nothrow) Scene());
}

Scene* Scene::createWithSize(const Size& size) {
    Scene* scene = new (std::nothrow) Scene();
    if (!scene) return nullptr;
    // init() is not called here, as it would replace the given size with the window's.
    scene->setContentSize(size);
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    if (Director* director = Director::getInstance()) setContentSize(director->getWinSize());
    return true;
}

std::string Scene::getDescription() const {
    return formatString("<Scene | tag = %d>", tag);
}

void Scene::addChild(Node* child, int32_t z, int32_t childTag) {
    Node::addChild(child, z, childTag);
    addChildToPhysicsWorld(child);
}

void Scene::addChild(Node* child, int32_t z, const std::string& childName) {
    Node::addChild(child, z, childName);
    addChildToPhysicsWorld(child);
}

void Scene::update(float delta) {
    Node::update(delta);
    stepPhysicsWorld(delta);
}

void Scene::onProjectionChanged(EventCustom*) {
    if (defaultCamera) defaultCamera->initDefault();
}

void Scene::render(Renderer* renderer) {
    Director* director = Director::getInstance();
    const Mat4 transform = getNodeToParentTransform();
    auto drawThrough = [&](Camera* camera) {
        Camera::setVisitingCamera(camera);
        if (director) {
            director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
            director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION,
                                 camera->getViewProjectionMatrix());
        }
        // No dirty bits are passed down: a node recomputes its matrix for its own changes or an
        // ancestor's, and later cameras reuse the result.
        visit(renderer, transform, 0);
        if (renderer) renderer->render();
        if (director) director->popMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    };
    Camera* defaultFlagCamera = nullptr;
    // A camera may leave the list while the tree is visited: walk a copy.
    const std::vector<Camera*> list = cameras;
    for (Camera* camera : list) {
        // Flags 1, 2, 4 are drawn as 2, 4, 1.
        if (camera->getCameraFlag() == 1) {
            defaultFlagCamera = camera;
            continue;
        }
        drawThrough(camera);
    }
    if (defaultFlagCamera) drawThrough(defaultFlagCamera);
    // With no visiting camera, the camera mask test accepts every node.
    Camera::setVisitingCamera(nullptr);
}

} // namespace ge
