// ge::Scene. Main thread only.
#include "2d/Scene.h"

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace ge {

// Provides the root node of a tree, sized to the director's window by create or to a given size by
// createWithSize. Each render visits the whole tree first and then runs the renderer on what the
// visit queued.
Scene::Scene() {
    ignoreAnchorPointForPosition_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene::~Scene() = default;

Scene* Scene::create() {
    Scene* scene = new (std::nothrow) Scene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size) {
    Scene* scene = new (std::nothrow) Scene();
    if (!scene) return nullptr;
    // init is not called here, as it would replace the given size with the window's.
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
    // Bodies of the new subtree join the scene's physics world here once physics exists.
}

void Scene::addChild(Node* child, int32_t z, const std::string& childName) {
    Node::addChild(child, z, childName);
}

void Scene::update(float delta) {
    Node::update(delta);
}

void Scene::render(Renderer* renderer) {
    // A root has no parent, so it starts from the identity transform with no flags. The tree is
    // visited even when the renderer is null.
    visit(renderer, Mat4::IDENTITY, 0);
    if (renderer) renderer->render();
}

} // namespace ge
