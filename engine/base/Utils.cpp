// The script-facing matrix-stack functions of base/Utils.h. The node search is defined in
// 2d/node/UtilsFindChildren.cpp, the screen capture in core/UtilsCapture.cpp. Main thread only.
#include "base/Utils.h"

#include "base/Director.h"
#include "math/Mat4.h"

namespace ge {
namespace {

// The matrix mode of the script functions: no operation changes it.
constexpr Director::MatrixStackType kUtilsMatrixMode = Director::MatrixStackType::MATRIX_STACK_MODELVIEW;

} // namespace

void kmGLPushMatrix() {
    Director::getInstance()->pushMatrix(kUtilsMatrixMode);
}

void kmGLPopMatrix() {
    Director::getInstance()->popMatrix(kUtilsMatrixMode);
}

void kmGLLoadMatrix(const Mat4& matrix) {
    Director::getInstance()->loadMatrix(kUtilsMatrixMode, matrix);
}

void kmGLTranslatef(float x, float y, float z) {
    Mat4 translation;
    Mat4::createTranslation(x, y, z, &translation);
    Director::getInstance()->multiplyMatrix(kUtilsMatrixMode, translation);
}

} // namespace ge
