// ge::Data: the owned byte buffer.
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

namespace ge {

// Holds one malloc block and its size. Copying goes through copy, which leaves the buffer empty
// when allocation fails, while moves and adoptBytes take over the pointer without copying bytes.
// The destructor and every replacement release the old block through clear.
const Data Data::Empty;

Data::Data(const Data& other) { copy(other.bytes_, other.size_); }

Data::Data(Data&& other) noexcept : bytes_(other.bytes_), size_(other.size_) {
    // Without this both objects would free the same block.
    other.bytes_ = nullptr;
    other.size_ = 0;
}

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other.bytes_, other.size_);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        bytes_ = other.bytes_;
        size_ = other.size_;
        other.bytes_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // Copy before freeing: the source may be this buffer's own bytes.
    unsigned char* block = nullptr;
    if (bytes && size > 0) {
        block = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (block) memcpy(block, bytes, static_cast<size_t>(size));
    }
    clear();
    if (block) {
        bytes_ = block;
        size_ = size;
    }
}

void Data::adoptBytes(unsigned char* bytes, ssize_t size) {
    // When handed the block it already holds, only the size changes; clearing first would free
    // those bytes.
    if (bytes != bytes_) {
        clear();
        bytes_ = bytes;
    }
    // A non-null block with size -1 is still owned, but its size reads 0.
    size_ = bytes && size > 0 ? size : 0;
}

void Data::clear() {
    free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
}

} // namespace ge
