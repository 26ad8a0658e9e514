// ge::BillBoard: creation and the face transform rebuilt from the visited camera's pose.
#include "3d/BillBoard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "2d/node/Camera.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

// Creates billboards and keeps the transform that turns their quad to the camera. The create
// functions share one helper that runs an initialiser and returns an autoreleased object, or null
// on failure. At each draw the matrices of the camera and the node are compared with those of the
// last rebuild, and rebuildTransform runs only when one of them or the mode has changed; the
// stored transform and depth then go into the quad command.
template <typename Init>
BillBoard* makeBillBoard(BillBoard* billboard, Init init) {
    if (!billboard) return nullptr;
    if (!init(billboard)) {
        // Deleted directly, since it has not been given to the autorelease pool yet.
        delete billboard;
        return nullptr;
    }
    billboard->autorelease();
    return billboard;
}

} // namespace

BillBoard::BillBoard() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

BillBoard::~BillBoard() = default;

// The mode is stored without marking it dirty: a first draw rebuilds anyway.
BillBoard* BillBoard::createWithTexture(Texture2D* texture, Mode mode) {
    return makeBillBoard(new (std::nothrow) BillBoard(), [&](BillBoard* b) {
        b->mode = mode;
        return b->initWithTexture(texture);
    });
}

BillBoard* BillBoard::create(const std::string& filename, Mode mode) {
    return makeBillBoard(new (std::nothrow) BillBoard(), [&](BillBoard* b) {
        b->mode = mode;
        return b->initWithFile(filename);
    });
}

BillBoard* BillBoard::create(const std::string& filename, const Rect& rect, Mode mode) {
    return makeBillBoard(new (std::nothrow) BillBoard(), [&](BillBoard* b) {
        b->mode = mode;
        return b->initWithFile(filename, rect);
    });
}

BillBoard* BillBoard::create(Mode mode) {
    return makeBillBoard(new (std::nothrow) BillBoard(), [&](BillBoard* b) {
        b->mode = mode;
        return b->init();
    });
}

void BillBoard::setMode(Mode newMode) {
    mode = newMode;
    modeDirty = true;
}

void BillBoard::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    const Camera* camera = Camera::getVisitingCamera();
    if (!renderer || !camera) return;
    const Mat4 cameraWorld = camera->getNodeToWorldTransform();
    if (std::memcmp(cameraWorld.m, cameraMatrix.m, sizeof(cameraWorld.m)) != 0 || transform != modelViewTransform ||
        modeDirty) {
        rebuildTransform(cameraWorld, transform);
    }
    quadCommand.init(viewDepth, texture ? texture->getName() : 0, getGLProgramState(), blendFunc, &quad, 1,
                     billboardTransform);
    quadCommand.setTransparent(true);
    renderer->addCommand(&quadCommand);
}

void BillBoard::rebuildTransform(const Mat4& camera, const Mat4& transform) {
    const Vec3 anchor(anchorPointInPoints.x, anchorPointInPoints.y, 0);
    Mat4 local = transform;
    local.translate(anchor);
    // Where the anchor lies after the transform; the quad turns around this point.
    const Vec3 position(local.m[12], local.m[13], local.m[14]);

    Vec3 dir;
    switch (mode) {
    case Mode::FACE_CAMERA_POSITION: dir = position - Vec3(camera.m[12], camera.m[13], camera.m[14]); break;
    case Mode::FACE_CAMERA_PLANE: camera.transformVector(Vec3(0, 0, -1), &dir); break;
    default: break;
    }
    modeDirty = false;
    // At the camera's own position there is no direction to it: face along the camera's z axis.
    if (dir.length() < 2e-37f) dir = Vec3(camera.m[8], camera.m[9], camera.m[10]);
    dir.normalize();

    // Only the node's turn about its own z axis survives; turns about x and y are the camera's.
    Quaternion q;
    getNodeToWorldTransform().getRotation(&q);
    // A quarter turn about z, q = (0, 0, 0.707, 0.707), gives atan2(1, 0), which is 90 degrees.
    const float angle = std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    Mat4 spin;
    Mat4::createRotationZ(angle, &spin);
    Vec3 y;
    camera.transformVector(Vec3(spin.m[4], spin.m[5], spin.m[6]), &y);
    Vec3 x;
    // Here dir points away from the camera. For a camera without rotation, dir (0, 0, -1) and y
    // (0, 1, 0) give x (1, 0, 0); the second cross product then makes y perpendicular to both.
    Vec3::cross(dir, y, &x);
    x.normalize();
    Vec3::cross(x, dir, &y);
    y.normalize();

    auto columnLength = [&](int c) {
        return Vec3(local.m[c], local.m[c + 1], local.m[c + 2]).length();
    };
    // The column lengths are the scale of the incoming transform, measured here because the new
    // axes are unit vectors.
    const float sx = columnLength(0), sy = columnLength(4), sz = columnLength(8);
    const Vec3 columns[3] = {x * sx, y * sy, -dir * sz};
    for (int c = 0; c < 3; ++c) {
        billboardTransform.m[c * 4] = columns[c].x;
        billboardTransform.m[c * 4 + 1] = columns[c].y;
        billboardTransform.m[c * 4 + 2] = columns[c].z;
    }
    billboardTransform.m[12] = position.x;
    billboardTransform.m[13] = position.y;
    billboardTransform.m[14] = position.z;
    // Moves the origin back from the anchor to the quad's corner, so that the anchor and not the
    // corner sits at position.
    billboardTransform.translate(-anchor);

    const Mat4 view = camera.getInversed();
    const float* t = billboardTransform.m + 12;
    // The third row of the view matrix gives z in view space, which is negative in front of the
    // camera; the sign change makes the depth grow with distance.
    viewDepth = -(view.m[2] * t[0] + view.m[6] * t[1] + view.m[10] * t[2] + view.m[14]);

    modelViewTransform = transform;
    cameraMatrix = camera;
}

} // namespace ge
