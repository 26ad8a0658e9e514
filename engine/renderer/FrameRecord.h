// ge::FrameRecord: the bytes a frame's picture depends on (the state the frame starts from and
// each queued command's kind, order, material, vertices and transform), so that a frame that
// cannot look different from the one before is known before anything is drawn. What it cannot
// describe (a script's own drawing, a render texture, a time-driven shader) makes the record
// uncomparable: such a frame is always drawn. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ge {

class GLProgram;
class GLProgramState;
class Mat4;

class FrameRecord {
public:
    void reset();
    void add(const void* data, size_t size);
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable<T>::value, "recorded as bytes");
        add(&value, sizeof value);
    }
    void addMatrix(const Mat4& matrix);
    // The program and whether its built-in uniforms change by themselves (time, random).
    void addProgram(const GLProgram* program);
    // The program and every uniform value the state sets; values from callbacks cannot be known.
    void addProgramState(const GLProgramState* state);

    void markUncomparable() { comparable = false; }
    bool isComparable() const { return comparable; }
    // Both comparable and byte for byte the same.
    bool sameAs(const FrameRecord& other) const;

private:
    std::vector<unsigned char> bytes;
    bool comparable = true;
};

} // namespace ge
