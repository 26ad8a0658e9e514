// ge::BundleReader: the cursor's element, text and matrix reads and its seeks. Main thread only.
#include "3d/BundleReader.h"

#include <cstring>

namespace ge {

void BundleReader::attach(const unsigned char* data, int64_t size) {
    buffer = data;
    length = size < 0 ? 0 : size;
    position = 0;
}

int64_t BundleReader::readElements(void* destination, size_t size, int64_t count) {
    // A position before the start counts as outside the buffer, like one past the end.
    if (!buffer || size == 0 || count <= 0 || position < 0 || position >= length) return 0;
    const int64_t remaining = length - position;
    const int64_t elementSize = static_cast<int64_t>(size);
    // A trailing partial element is left unread: a truncated file must not look complete.
    int64_t whole = remaining / elementSize;
    if (whole > count) whole = count;
    if (whole == 0) return 0;
    std::memcpy(destination, buffer + position, static_cast<size_t>(whole * elementSize));
    position += whole * elementSize;
    return whole;
}

bool BundleReader::moveTo(int64_t offset, int origin) {
    if (!buffer) return false;
    switch (origin) {
    case 0: position = offset; return true;
    case 1: position += offset; return true;
    case 2: position = length + offset; return true;
    default: return false;
    }
}

std::string BundleReader::readText() {
    uint32_t size = 0;
    if (readElements(&size, 4, 1) != 1) return std::string();
    if (size == 0 || static_cast<int64_t>(size) > length - position) return std::string();
    std::string text(size, '\0');
    if (readElements(&text[0], 1, size) != static_cast<int64_t>(size)) return std::string();
    return text;
}

bool BundleReader::readMat4(float* destination) {
    return readElements(destination, 4, 16) == 16;
}

} // namespace ge
