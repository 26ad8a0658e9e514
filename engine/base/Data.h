// ge::Data: an owned byte buffer (a malloc block and its size), as whole-file reads return it.
// Plain data: one thread at a time.
#pragma once

#include <sys/types.h>

namespace ge {

class Data {
public:
    static const Data Empty;

    constexpr Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return bytes_; }
    ssize_t getSize() const { return size_; }

    // Frees what is held, then copies size bytes; a size of 0 or less leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Frees what is held and takes ownership of the caller's malloc block.
    void adoptBytes(unsigned char* bytes, ssize_t size);
    // Frees the bytes; the buffer becomes empty.
    void clear();
    bool isNull() const { return bytes_ == nullptr || size_ == 0; }

private:
    unsigned char* bytes_ = nullptr;
    ssize_t size_ = 0;
};

} // namespace ge
