// CMD5Checksum: MD5 digest (RFC 1321) rendered as 32 lower-case hexadecimal characters.
// Passwords never travel themselves: packets carry this digest. Any thread, one object each.
#pragma once

#include <cstdint>
#include <string>

class CMD5Checksum {
public:
    CMD5Checksum();
    virtual ~CMD5Checksum() = default;

    // Digest of length bytes (0 gives the digest of the empty message).
    static std::string DigestToHex(const void* data, int32_t length);

    void Update(const void* data, uint32_t length);
    // Pads, finishes and returns the digest; the object must be reset before reuse.
    std::string Final();

protected:
    void Transform(const uint8_t block[64]);

private:
    uint8_t buffer_[64];
    uint32_t count_[2];   // bits processed, low word first
    uint32_t state_[4];
};
