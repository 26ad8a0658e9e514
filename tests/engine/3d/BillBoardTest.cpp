// BillBoard on a real Mesa context: the face transform against the visited camera (orbit, view
// plane, zero direction, scale and rotation), the cached rebuild, the transparent depth-ordered
// command, drawn pixels, and nothing drawn outside a camera's visit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "2d/node/Camera.h"
#include "2d/sprites/Sprite.h"
#include "3d/BillBoard.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

// Named, so the helpers meet no other test file's in a unity batch.
namespace billboard_test {

using ge::BillBoard;
using ge::Mat4;
using ge::Vec3;
using Mode = ge::BillBoard::Mode;

// Shows the command the billboard queued.
class ProbeBillBoard : public BillBoard {
public:
    // The new object is handed to the autorelease pool, so tests hold it without releasing it.
    static ProbeBillBoard* create(ge::Texture2D* texture, Mode mode) {
        auto* b = new ProbeBillBoard();
        b->initWithTexture(texture);
        b->setMode(mode);
        b->autorelease();
        return b;
    }
    const ge::QuadCommand& command() const { return quadCommand; }
    // A reference to the live command: the next draw that rebuilds it changes what it shows, so
    // copy the matrix to compare two draws.
    const Mat4& drawn() const { return quadCommand.getModelView(); }
};

// Matrices are stored by column: columns 0 to 2 are the turned and scaled axes and column 3 the
// translation. Column 2, the direction the quad faces, is m[8], m[9] and m[10].
Vec3 column(const Mat4& m, int c) { return Vec3(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]); }

Vec3 unit(Vec3 v) {
    v.normalize();
    return v;
}

void expectNear(const Vec3& a, const Vec3& b, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Draws single nodes through a perspective camera without building a scene. The camera is retained
// by the fixture because the factory's reference belongs to the pool.
class BillBoardTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the renderer is set up on a context that may not exist.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        camera = ge::Camera::createPerspective(60, 1, 1, 100);
        camera->retain();
    }
    // The visiting camera is static state and would outlast the test, so it is cleared before the
    // camera is released. The textures go while the base class still has its GL context. The
    // camera is null when SetUp stopped early.
    void TearDown() override {
        ge::Camera::setVisitingCamera(nullptr);
        if (camera) camera->release();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // The position has to be set first, as lookAt works out the turn from where the camera stands.
    void placeCamera(const Vec3& eye, const Vec3& target) {
        camera->setPosition3D(eye);
        camera->lookAt(target, Vec3(0, 1, 0));
    }

    // A 2 x 2 point billboard (or sprite) at a position, drawn through the camera.
    ProbeBillBoard* billboardAt(const Vec3& position, Mode mode, ge::Color3B colour = ge::Color3B(255, 0, 0)) {
        ProbeBillBoard* b = ProbeBillBoard::create(solidTexture(2, 2, colour.r, colour.g, colour.b), mode);
        b->setPosition3D(position);
        return b;
    }
    // Stands in for a scene visit: it names the visiting camera and hands the node its own world
    // transform. This only queues a command; nothing reaches the framebuffer until the renderer
    // runs.
    void drawThroughCamera(ge::Node* node) {
        ge::Camera::setVisitingCamera(camera);
        node->draw(renderer, node->getNodeToWorldTransform(), 0);
    }
    // The draws above hand over world transforms, so the camera's combined view and projection has
    // to be on the projection stack before the queue is rendered.
    void renderThroughCamera() {
        ge::Director::getInstance()->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION,
                                                camera->getViewProjectionMatrix());
        renderer->render();
    }

    ge::Renderer* renderer = nullptr;
    ge::Camera* camera = nullptr;
};

TEST_F(BillBoardTest, facesTheCameraPositionAsTheCameraOrbits) {
    const Vec3 centre(1, 2, -3);
    ProbeBillBoard* b = billboardAt(centre, Mode::FACE_CAMERA_POSITION);
    // Not a quarter turn with the camera raised: the camera's look-at loses its pose there.
    for (float degrees : {0.0f, 45.0f, 120.0f, 180.0f, 250.0f}) {
        const float a = degrees * 3.14159265f / 180;
        // The eye circles at radius 10 and 4 units above the centre, so the billboard has to tilt
        // as well as turn.
        const Vec3 eye = centre + Vec3(10 * std::sin(a), 4, 10 * std::cos(a));
        placeCamera(eye, centre);
        drawThroughCamera(b);
        const std::string what = "orbit at " + std::to_string(degrees);
        expectNear(unit(column(b->drawn(), 2)), unit(eye - centre), what);
        Vec3 middle;
        b->drawn().transformPoint(Vec3(1, 1, 0), &middle);  // the anchor in points
        expectNear(middle, centre, what);
        // The camera looks straight at the centre and the quad is square to that line, so every
        // point of the quad has the same view depth: the distance from eye to centre, about 10.77.
        EXPECT_NEAR(b->command().getGlobalOrder(), (eye - centre).length(), 1e-3f) << what;
        // Empties the queue before the same billboard, with its single command, is drawn again.
        renderer->render();
    }
}

TEST_F(BillBoardTest, facingTheViewPlaneKeepsEveryBillboardParallelToIt) {
    placeCamera(Vec3(3, 2, 10), Vec3(0, 0, 0));
    // A camera looks along its negative z axis, so its z column points back towards the viewer,
    // the way a quad parallel to the view plane must face.
    const Vec3 backwards = unit(column(camera->getNodeToWorldTransform(), 2));
    const Vec3 positions[] = {{-4, 0, 0}, {4, 1, -2}, {0, -3, 5}};
    for (const Vec3& p : positions) {
        ProbeBillBoard* plane = billboardAt(p, Mode::FACE_CAMERA_PLANE);
        ProbeBillBoard* toward = billboardAt(p, Mode::FACE_CAMERA_POSITION);
        drawThroughCamera(plane);
        drawThroughCamera(toward);
        const std::string what = "at " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        expectNear(unit(column(plane->drawn(), 2)), backwards, what);
        // The other mode turns off-axis billboards away from the plane.
        EXPECT_LT(Vec3::dot(unit(column(toward->drawn(), 2)), backwards), 0.999f) << what;
        renderer->render();
    }
}

// The direction from billboard to eye has zero length here and can't be normalised. The billboard
// then falls back to the camera's axis, facing the way the camera looks, and the matrix must hold
// no NaN.
TEST_F(BillBoardTest, atTheCameraPositionItFacesAlongTheCameraZAxis) {
    const Vec3 eye(2, 3, 4);
    placeCamera(eye, Vec3(-5, 0, 1));
    ProbeBillBoard* b = billboardAt(eye, Mode::FACE_CAMERA_POSITION);
    b->setAnchorPoint(ge::Vec2(0, 0));  // the quad's origin, not its centre, sits on the eye
    drawThroughCamera(b);
    const Vec3 cameraZ = unit(column(camera->getNodeToWorldTransform(), 2));
    expectNear(unit(column(b->drawn(), 2)), -cameraZ, "z column");
    for (float value : b->drawn().m) EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(b->command().getGlobalOrder(), 0, 1e-4f);
    renderer->render();
}

TEST_F(BillBoardTest, keepsTheNodeScaleAndOnlyItsTurnAboutZ) {
    placeCamera(Vec3(0, 0, 10), Vec3(0, 0, 0));
    ProbeBillBoard* scaled = billboardAt(Vec3(0, 0, 0), Mode::FACE_CAMERA_POSITION);
    scaled->setScaleX(2);
    scaled->setScaleY(3);
    scaled->setScaleZ(4);
    drawThroughCamera(scaled);
    const float lengths[] = {2, 3, 4};
    // The face transform replaces the node's rotation but keeps its scale, which is read back as
    // the length of each axis column.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(column(scaled->drawn(), c).length(), lengths[c], 1e-4f) << c;
    // A copy serves as the reference for the cases below. Its scale of 2 along x doesn't matter,
    // since both sides are normalised before they are compared.
    const Mat4 unturned = scaled->drawn();
    renderer->render();

    struct Case {
        Vec3 rotation;
        bool turnsInThePlane;
    } cases[] = {{{40, 0, 0}, false}, {{0, 25, 0}, false}, {{0, 0, 30}, true}, {{0, 0, -75}, true}};
    // Turns about x or y are dropped, so the quad's x axis stays that of the unturned billboard.
    // Turns about z are kept, and the x axis follows the node's own.
    for (const Case& c : cases) {
        ProbeBillBoard* b = billboardAt(Vec3(0, 0, 0), Mode::FACE_CAMERA_POSITION);
        b->setRotation3D(c.rotation);
        drawThroughCamera(b);
        const std::string what = "rotation " + std::to_string(c.rotation.x) + "," + std::to_string(c.rotation.y) +
                                 "," + std::to_string(c.rotation.z);
        expectNear(unit(column(b->drawn(), 2)), Vec3(0, 0, 1), what);
        const Vec3 expectedX =
            c.turnsInThePlane ? unit(column(b->getNodeToWorldTransform(), 0)) : unit(column(unturned, 0));
        expectNear(unit(column(b->drawn(), 0)), expectedX, what);
        if (c.turnsInThePlane) {
            // Shows that the quad really turned: x is cos 30 = 0.866 in one case and cos 75 =
            // 0.259 in the other, against 1 without a turn.
            EXPECT_LT(unit(column(b->drawn(), 0)).x, 0.9f) << what;
        }
        renderer->render();
    }
}

TEST_F(BillBoardTest, rebuildsOnlyWhenCameraTransformOrModeChangeAndSetModeAlwaysForcesIt) {
    placeCamera(Vec3(0, 0, 10), Vec3(0, 0, 0));
    ProbeBillBoard* b = billboardAt(Vec3(0, 0, 0), Mode::FACE_CAMERA_POSITION);
    const Mat4 transform = b->getNodeToWorldTransform();
    // The transform is a parameter so that it can stay the same while the node turns, which is
    // what tells a cached matrix from a rebuilt one. The result is returned as a copy, because
    // later draws overwrite the command.
    auto drawWith = [&](const Mat4& t) {
        ge::Camera::setVisitingCamera(camera);
        b->draw(renderer, t, 0);
        const Mat4 drawn = b->drawn();
        renderer->render();
        return drawn;
    };
    const Mat4 first = drawWith(transform);
    // The turn is read from the node, not from the transform handed in: unseen until a rebuild.
    b->setRotation3D(Vec3(0, 0, 90));
    EXPECT_EQ(drawWith(transform), first);
    // Setting the mode it already has still discards the cached matrix, which makes this the way
    // to have a changed rotation noticed.
    b->setMode(Mode::FACE_CAMERA_POSITION);
    const Mat4 rebuilt = drawWith(transform);
    EXPECT_NE(rebuilt, first);
    expectNear(unit(column(rebuilt, 0)), unit(column(b->getNodeToWorldTransform(), 0)), "turned");

    b->setRotation3D(Vec3(0, 0, 0));
    placeCamera(Vec3(0, 0, 12), Vec3(0, 0, 0));  // a moved camera rebuilds
    // The node was turned back to 0 just before, so a rebuild shows the first x axis again; a
    // stale matrix would still show the 90 degree turn.
    EXPECT_EQ(unit(column(drawWith(transform), 0)), unit(column(first, 0)));
    b->setRotation3D(Vec3(0, 0, 90));
    Mat4 moved = transform;
    // Element 12 is the x translation.
    moved.m[12] += 0.5f;  // so does a changed transform
    expectNear(unit(column(drawWith(moved), 0)), unit(column(b->getNodeToWorldTransform(), 0)), "moved");
}

TEST_F(BillBoardTest, isAlwaysATransparentCommandOrderedByViewDepth) {
    placeCamera(Vec3(0, 0, 10), Vec3(0, 0, 0));
    struct Case {
        Vec3 position;
        float depth;
    } cases[] = {{{0, 0, 5}, 5}, {{0, 0, 0}, 10}, {{3, -2, -20}, 30}};
    // The depth is the quad origin's; off the axis it lies a little beside the centre's.
    for (const Case& c : cases) {
        for (Mode mode : {Mode::FACE_CAMERA_POSITION, Mode::FACE_CAMERA_PLANE}) {
            ProbeBillBoard* b = billboardAt(c.position, mode);
            // Full opacity and an opaque texture, yet the command still has to be transparent,
            // since that is the queue sorted by depth.
            b->setOpacity(255);
            drawThroughCamera(b);
            EXPECT_TRUE(b->command().isTransparent());
            // The camera stands at z = 10 and looks down the z axis, so the depth is 10 - z: a
            // billboard at z = -20 has depth 30, however far it lies to the side.
            EXPECT_NEAR(b->command().getGlobalOrder(), c.depth, 0.05f) << c.depth;
        }
    }
    renderer->render();
}

TEST_F(BillBoardTest, drawsItsFaceWhereAFlatSpriteSeenEdgeOnShowsNothing) {
    for (float degrees : {0.0f, 90.0f, 150.0f, 240.0f}) {
        const float a = degrees * 3.14159265f / 180;
        placeCamera(Vec3(10 * std::sin(a), 0, 10 * std::cos(a)), Vec3(0, 0, 0));
        ProbeBillBoard* b = billboardAt(Vec3(0, 0, 0), Mode::FACE_CAMERA_POSITION);
        // Makes the quad 8 units wide. At distance 10 the 60 degree view is about 11.5 units high,
        // so the quad covers the centre pixel with room to spare.
        b->setScale(4);
        // Without the clear, red left by the previous angle could satisfy the check.
        glClear(GL_COLOR_BUFFER_BIT);
        drawThroughCamera(b);
        renderThroughCamera();
        EXPECT_EQ(pixel(kSize / 2, kSize / 2), (std::array<int, 4>{255, 0, 0, 255})) << degrees;
    }
    // The same quad as a plain sprite, seen edge-on from the side.
    ge::Sprite* flat = ge::Sprite::createWithTexture(solidTexture(2, 2, 255, 0, 0));
    flat->setScale(4);
    // The sprite stays in the plane z = 0 and the eye now lies in that plane, so the quad projects
    // to a line and the cleared pixel remains.
    placeCamera(Vec3(10, 0, 0), Vec3(0, 0, 0));
    glClear(GL_COLOR_BUFFER_BIT);
    drawThroughCamera(flat);
    renderThroughCamera();
    EXPECT_EQ(pixel(kSize / 2, kSize / 2), (std::array<int, 4>{0, 0, 0, 0}));
}

// Without a visiting camera there is nothing to face, so draw has to return before it touches the
// command or the queue. The command is still not transparent, whereas every draw through a camera
// makes it so.
TEST_F(BillBoardTest, drawsNothingOutsideACameraVisit) {
    ProbeBillBoard* b = billboardAt(Vec3(0, 0, 0), Mode::FACE_CAMERA_POSITION);
    ge::Camera::setVisitingCamera(nullptr);
    // Starts the count from zero, so that only the render below can add to it.
    renderer->resetDrawCounters();
    b->draw(renderer, b->getNodeToWorldTransform(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
    EXPECT_FALSE(b->command().isTransparent());
}

// Checks that the mode argument is stored and that leaving it out means facing the camera
// position, with or without a texture. Both image factories return null when the file can't be
// loaded, so callers must check the result.
TEST_F(BillBoardTest, factoriesStoreTheModeCentreTheAnchorAndFailLikeTheSprite) {
    ge::Texture2D* texture = solidTexture(4, 2, 0, 255, 0);
    struct Case {
        BillBoard* billboard;
        Mode mode;
    } cases[] = {{BillBoard::createWithTexture(texture), Mode::FACE_CAMERA_POSITION},
                 {BillBoard::createWithTexture(texture, Mode::FACE_CAMERA_PLANE), Mode::FACE_CAMERA_PLANE},
                 {BillBoard::create(Mode::FACE_CAMERA_PLANE), Mode::FACE_CAMERA_PLANE},
                 {BillBoard::create(), Mode::FACE_CAMERA_POSITION}};
    for (const Case& c : cases) {
        ASSERT_NE(c.billboard, nullptr);
        EXPECT_EQ(c.billboard->getMode(), c.mode);
        EXPECT_EQ(c.billboard->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    }
    // The size comes from the texture, here 4 by 2.
    EXPECT_EQ(cases[0].billboard->getContentSize(), ge::Size(4, 2));
    EXPECT_EQ(BillBoard::create("no/such/image.png"), nullptr);
    EXPECT_EQ(BillBoard::create("no/such/image.png", ge::Rect(0, 0, 1, 1), Mode::FACE_CAMERA_PLANE), nullptr);
}

} // namespace billboard_test
