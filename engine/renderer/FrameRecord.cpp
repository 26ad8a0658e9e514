// ge::FrameRecord: the bytes of what a frame draws, added as the renderer holds its queues, and
// their comparison with the last frame's. Main thread only.
#include "renderer/FrameRecord.h"

#include <cstring>

#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"

namespace ge {

void FrameRecord::reset() {
    bytes.clear();
    comparable = true;
}

void FrameRecord::add(const void* data, size_t size) {
    if (size == 0) return;
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

void FrameRecord::addMatrix(const Mat4& matrix) { add(matrix.m, sizeof matrix.m); }

void FrameRecord::addProgram(const GLProgram* program) {
    add(program);
    if (!program) return;
    add(program->getProgram());
    add(program->getLinkGeneration());
    if (program->changesByItself()) markUncomparable();
}

void FrameRecord::addProgramState(const GLProgramState* state) {
    add(state);
    if (!state) return;
    addProgram(state->getGLProgram());
    if (!state->describeValues(*this)) markUncomparable();
}

bool FrameRecord::sameAs(const FrameRecord& other) const {
    return comparable && other.comparable && bytes.size() == other.bytes.size() &&
           std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) == 0;
}

} // namespace ge
