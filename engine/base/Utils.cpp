// ge::utils node search and the script-facing matrix-stack functions. Main thread only.
#include "base/Utils.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "math/Mat4.h"

namespace ge {
namespace utils {

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* n) {
        found.push_back(n);
        return false;  // never stop early
    });
    return found;
}

} // namespace utils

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
