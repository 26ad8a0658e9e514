// CMD5Checksum: MD5 digest (RFC 1321) rendered as 32 lower-case hexadecimal characters.
// Passwords never travel themselves: packets carry this digest. Computed by OpenSSL's digest
// interface. Any thread, one object each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

class CMD5Checksum {
public:
    CMD5Checksum();
    virtual ~CMD5Checksum();
    CMD5Checksum(const CMD5Checksum&) = delete;
    CMD5Checksum& operator=(const CMD5Checksum&) = delete;

    // Digest of length bytes (0 gives the digest of the empty message).
    static std::string DigestToHex(const void* data, int32_t length);

    void Update(const void* data, uint32_t length);
    // Pads, finishes and returns the digest; the object then starts a new message. "" (with an
    // error in the log) when the digest cannot be computed.
    std::string Final();

protected:
    // Adds one complete 64-byte block to the message.
    void Transform(const uint8_t block[64]);

private:
    struct FreeContext {
        void operator()(evp_md_ctx_st* context) const;
    };
    // Starts the digest over; false when OpenSSL refuses MD5.
    bool Restart();

    std::unique_ptr<evp_md_ctx_st, FreeContext> context_;
    bool ready_ = false;  // the context holds a started digest
};
