// ge::BundleReader: read cursor over a binary model file held by someone else. Copies fixed-size
// little-endian elements, length-prefixed strings and matrices, and seeks. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace ge {

class BundleReader : public Ref {
public:
    BundleReader() = default;

    // The buffer is not owned; it must outlive the reads. Position 0.
    void attach(const unsigned char* buffer, int64_t length);
    // Copies up to count elements of size bytes; returns the number of whole elements copied.
    int64_t readElements(void* destination, size_t size, int64_t count);
    // Origin 0 start, 1 current position, 2 end.
    bool moveTo(int64_t offset, int origin);
    // A 32-bit byte count and that many bytes; empty when it cannot be read whole.
    std::string readText();
    // 16 floats, column-major.
    bool readMat4(float* destination);

    int64_t tell() const { return position; }
    int64_t getLength() const { return length; }

private:
    int64_t position = 0;
    int64_t length = 0;
    const unsigned char* buffer = nullptr;
};

} // namespace ge
