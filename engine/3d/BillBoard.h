// ge::BillBoard: a sprite in a 3D scene that turns its face to the camera being visited; it is
// always drawn as a transparent quad ordered by its depth in view space. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/sprites/Sprite.h"
#include "math/Mat4.h"

namespace ge {

class BillBoard : public Sprite {
public:
    enum class Mode : int32_t {
        FACE_CAMERA_POSITION = 0,  // the quad faces the camera's position
        FACE_CAMERA_PLANE = 1,     // the quad lies parallel to the view plane
    };

    static BillBoard* createWithTexture(Texture2D* texture, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(const std::string& filename, const Rect& rect, Mode mode = Mode::FACE_CAMERA_POSITION);
    static BillBoard* create(Mode mode = Mode::FACE_CAMERA_POSITION);

    ~BillBoard() override;

    // Forces a rebuild of the face transform at the next draw, also for the current mode.
    void setMode(Mode mode);
    Mode getMode() const { return mode; }

    // Draws nothing outside a camera's visit: without a camera there is no face to turn to.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    BillBoard();

    // The rebuilt transform and depth are reused until the camera, the transform or the mode
    // changes.
    void rebuildTransform(const Mat4& camera, const Mat4& transform);

    Mat4 cameraMatrix;
    Mat4 modelViewTransform;
    Mat4 billboardTransform;
    float viewDepth = 0.0f;
    Mode mode = Mode::FACE_CAMERA_POSITION;
    bool modeDirty = false;
};

} // namespace ge
