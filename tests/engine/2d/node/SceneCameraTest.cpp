// Scenes and cameras: the default camera against the director's projection, per-camera
// rendering by flag, unprojection and the cached view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "math/Vec4.h"

using namespace getest;

namespace {

using Stack = ge::Director::MatrixStackType;

// Runs scenes and cameras against a director whose fake view is 960 by 640, so the coordinates the
// tests expect are in those units. The tests build trees from autoreleased scenes, cameras and
// nodes, and those that check camera lists or rendering call onEnter first, because that is when a
// scene's cameras register with it. Nodes that draw append to a trace vector owned by the test,
// which turns the order of camera passes into plain strings to compare. Tests that let an object
// outlive its pool retain it first and release it at the end.
class SceneCameraTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create(960, 640));
    }
    void TearDown() override {
        // The visiting camera is static and so outlives a single test. Clearing it before the base
        // class tears down keeps a pointer set during one test from being read in the next.
        ge::Camera::setVisitingCamera(nullptr);
        DirectorTestBase::TearDown();
    }
};

// Records a label and the visiting camera's flag instead of drawing, so a node labelled "two"
// drawn by a camera with flag 2 adds "two@2". The trace is a borrowed pointer: the vector has to
// outlive the node's last draw.
class SceneDrawingNode : public ge::Node {
public:
    static SceneDrawingNode* create(const std::string& label, std::vector<std::string>* trace) {
        auto* node = new SceneDrawingNode();
        node->label = label;
        node->trace = trace;
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override {
        const ge::Camera* camera = ge::Camera::getVisitingCamera();
        // A flag of 0 in the trace means that no camera was being visited.
        trace->push_back(label + "@" + std::to_string(camera ? camera->getCameraFlag() : 0));
    }
    std::string label;
    std::vector<std::string>* trace = nullptr;
};

// Transforms a point on the z = 0 plane and divides by w, which puts perspective results into the
// -1 to 1 clip range. The matrix must not give the point a w of 0.
ge::Vec4 sceneClipOf(const ge::Mat4& m, float x, float y) {
    ge::Vec4 v(x, y, 0, 1);
    m.transformVector(&v);
    return ge::Vec4(v.x / v.w, v.y / v.w, v.z / v.w, 1);
}

TEST_F(SceneCameraTest, newSceneHoldsOnlyItsDefaultCameraWhichRegistersOnEnter) {
    ge::Scene* scene = ge::Scene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1);
    auto* camera = dynamic_cast<ge::Camera*>(scene->getChildren().at(0));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, scene->getDefaultCamera());
    EXPECT_EQ(camera->getCameraFlag(), 1);
    // The default camera is already a child here, but the scene's camera list stays empty until
    // the scene is entered.
    EXPECT_TRUE(scene->getCameras().empty());
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(scene->getContentSize().width, 960);

    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getCameras()[0], camera);
    EXPECT_EQ(camera->getRegisteredScene(), scene);
    scene->onEnter();  // registering twice keeps one entry
    EXPECT_EQ(scene->getCameras().size(), 1u);
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
    EXPECT_EQ(camera->getRegisteredScene(), nullptr);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
}

TEST_F(SceneCameraTest, defaultCameraIn2DMapsTheWindowOntoTheClipSquare) {
    director()->setProjection(ge::Director::Projection::_2D);
    ge::Scene* scene = ge::Scene::create();
    ge::Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(camera->getPosition3D(), ge::Vec3(0, 0, 0));
    EXPECT_EQ(camera->getRotation3D(), ge::Vec3(0, 0, 0));
    EXPECT_EQ(camera->getType(), static_cast<int32_t>(ge::Camera::Type::ORTHOGRAPHIC));
    struct Case {
        float x, y, clipX, clipY;
    } cases[] = {{0, 0, -1, -1}, {960, 640, 1, 1}, {480, 320, 0, 0}};
    for (const Case& c : cases) {
        const ge::Vec4 clip = sceneClipOf(camera->getViewProjectionMatrix(), c.x, c.y);
        EXPECT_NEAR(clip.x, c.clipX, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(clip.y, c.clipY, 1e-5) << c.x << "," << c.y;
    }
}

TEST_F(SceneCameraTest, defaultCameraIn3DSitsAtZEyeLookingStraightDown) {
    director()->setProjection(ge::Director::Projection::_3D);
    ge::Scene* scene = ge::Scene::create();
    ge::Camera* camera = scene->getDefaultCamera();
    const float zEye = director()->getZEye();
    EXPECT_EQ(camera->getPosition3D(), ge::Vec3(480, 320, zEye));
    const ge::Vec3 rotation = camera->getRotation3D();
    EXPECT_NEAR(rotation.x, 0, 1e-4);
    EXPECT_NEAR(rotation.y, 0, 1e-4);
    EXPECT_NEAR(rotation.z, 0, 1e-4);
    // The camera draws what the director's own 3D projection draws.
    const ge::Mat4& expected = director()->getMatrix(Stack::MATRIX_STACK_PROJECTION);
    const ge::Mat4& got = camera->getViewProjectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-4) << i;
}

TEST_F(SceneCameraTest, projectionChangeTurnsTheDefaultCameraOrthographicAtOnce) {
    director()->setProjection(ge::Director::Projection::_3D);
    ge::Scene* scene = ge::Scene::create();
    ge::Camera* camera = scene->getDefaultCamera();
    // Shows that the 3D camera starts away from the origin, so the zero position below can only
    // come from the projection change.
    ASSERT_NE(camera->getPosition3D(), ge::Vec3(0, 0, 0));
    director()->setProjection(ge::Director::Projection::_2D);
    EXPECT_EQ(camera->getPosition3D(), ge::Vec3(0, 0, 0));
    ge::Mat4 ortho;
    ge::Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &ortho);
    EXPECT_EQ(camera->getProjectionMatrix(), ortho);
}

TEST_F(SceneCameraTest, defaultCameraFreedWithTheOtherChildrenIsNoLongerReached) {
    ge::Scene* scene = nullptr;
    {
        ge::AutoreleasePool scope("scene of the test");
        scene = ge::Scene::create();
        // Without this count the scene would be destroyed together with the pool at the end of the
        // block.
        scene->retain();
    }  // the tree now holds the default camera's only count
    ASSERT_NE(scene->getDefaultCamera(), nullptr);
    scene->removeAllChildren();
    EXPECT_EQ(scene->getDefaultCamera(), nullptr);
    // The projection change the scene hears reached the freed camera.
    director()->setProjection(ge::Director::Projection::_3D);
    EXPECT_EQ(scene->getDefaultCamera(), nullptr);
    scene->release();
}

TEST_F(SceneCameraTest, lookAtTurnsTheCameraWithoutMovingIt) {
    ge::Camera* camera = ge::Camera::createPerspective(60, 1.5f, 1, 100);
    camera->setPosition3D(ge::Vec3(0, 0, 0));
    // An unrotated camera looks along -z, and the target lies equally far along +x and -z. A
    // positive turn about y swings the view towards -x, so facing this target takes -45 degrees.
    camera->lookAt(ge::Vec3(1, 0, -1), ge::Vec3(0, 1, 0));
    EXPECT_EQ(camera->getPosition3D(), ge::Vec3(0, 0, 0));
    const ge::Vec3 rotation = camera->getRotation3D();
    EXPECT_NEAR(rotation.x, 0, 1e-3);
    EXPECT_NEAR(rotation.y, -45, 1e-3);
    EXPECT_NEAR(rotation.z, 0, 1e-3);
}

TEST_F(SceneCameraTest, extraCameraDrawsItsMaskFirstAndTheDefaultCameraLast) {
    director()->setProjection(ge::Director::Projection::_2D);
    std::vector<std::string> trace;
    ge::Scene* scene = ge::Scene::create();
    SceneDrawingNode* one = SceneDrawingNode::create("one", &trace);
    SceneDrawingNode* two = SceneDrawingNode::create("two", &trace);
    two->setCameraMask(2);
    SceneDrawingNode* both = SceneDrawingNode::create("both", &trace);
    // Mask 3 is 1 | 2, so this node is drawn once in each camera's pass.
    both->setCameraMask(3);
    scene->addChild(one);
    scene->addChild(two);
    scene->addChild(both);
    ge::Camera* extra = ge::Camera::createOrthographic(960, 640, -1024, 1024);
    extra->setCameraFlag(2);
    scene->addChild(extra);
    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 2u);

    scene->render(director()->getRenderer());
    // Each camera finishes its pass over the tree before the next begins, and within a pass the
    // nodes keep the order in which they were added.
    EXPECT_EQ(trace, (std::vector<std::string>{"two@2", "both@2", "one@1", "both@1"}));
    EXPECT_EQ(ge::Camera::getVisitingCamera(), nullptr);
    scene->onExit();
}

TEST_F(SceneCameraTest, onlyTheLastCameraWithFlagOneDraws) {
    std::vector<std::string> trace;
    ge::Scene* scene = ge::Scene::create();
    scene->addChild(SceneDrawingNode::create("node", &trace));
    scene->addChild(ge::Camera::create());
    scene->onEnter();
    ASSERT_EQ(scene->getCameras().size(), 2u);
    scene->render(director()->getRenderer());
    // Two cameras are registered, yet the node is drawn once, not once per camera.
    EXPECT_EQ(trace, (std::vector<std::string>{"node@1"}));
    scene->onExit();
}

TEST_F(SceneCameraTest, unprojectTurnsViewportPointsIntoWorldPoints) {
    director()->setProjection(ge::Director::Projection::_2D);
    ge::Scene* scene = ge::Scene::create();
    ge::Camera* camera = scene->getDefaultCamera();
    struct Case {
        float x, y, wantX, wantY;
    } cases[] = {{480, 320, 480, 320}, {0, 0, 0, 640}, {960, 640, 960, 0}};
    for (const Case& c : cases) {
        const ge::Vec3 src(c.x, c.y, 0.5f);
        ge::Vec3 dst;
        camera->unproject(ge::Size(960, 640), &src, &dst);
        EXPECT_NEAR(dst.x, c.wantX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(dst.y, c.wantY, 1e-3) << c.x << "," << c.y;
    }
}

TEST_F(SceneCameraTest, movedCameraChangesItsViewAtTheNextRead) {
    ge::Camera* camera = ge::Camera::createOrthographic(960, 640, -1024, 1024);
    // This read also comes before the move, so the later reads show that a view already computed
    // is not kept once the position changes.
    EXPECT_EQ(camera->getViewMatrix(), ge::Mat4::IDENTITY);
    camera->setPosition3D(ge::Vec3(100, 50, 0));
    // Taken by value on purpose: the getter returns a reference to the cached matrix, and holding
    // that reference would make the later comparison check the matrix against itself.
    const ge::Mat4 view = camera->getViewMatrix();
    ge::Vec3 origin;
    view.transformPoint(ge::Vec3(100, 50, 0), &origin);
    EXPECT_NEAR(origin.x, 0, 1e-5);
    EXPECT_NEAR(origin.y, 0, 1e-5);
    // Unmoved: the same cached matrix.
    EXPECT_EQ(&camera->getViewMatrix(), &camera->getViewMatrix());
    EXPECT_EQ(camera->getViewMatrix(), view);
    // The view-projection follows the move too.
    const ge::Vec4 clip = sceneClipOf(camera->getViewProjectionMatrix(), 100, 50);
    // The moved camera's position becomes the lower left corner of what it shows, so the point
    // (100, 50) lands on -1, -1.
    EXPECT_NEAR(clip.x, -1, 1e-5);
    EXPECT_NEAR(clip.y, -1, 1e-5);
}

TEST_F(SceneCameraTest, sceneOutlivedByItsCameraLeavesNoDanglingLink) {
    ge::Camera* camera = ge::Camera::create();
    // Keeps the camera alive when the pool is cleared, so its link to the scene can still be read
    // afterwards.
    camera->retain();
    {
        ge::Scene* scene = ge::Scene::create();
        scene->addChild(camera);
        scene->onEnter();
        EXPECT_EQ(camera->getRegisteredScene(), scene);
        // No onExit comes first, so the link has to be cleared by the scene's destruction itself.
        clearPool();  // destroys the scene, still running
    }
    EXPECT_EQ(camera->getRegisteredScene(), nullptr);
    camera->release();
}

} // namespace
