// CMD5Checksum on OpenSSL's EVP digest interface, with the hexadecimal rendering of base/Hex.
#include "base/CMD5Checksum.h"

#include <openssl/evp.h>

#include "base/Hex.h"
#include "base/Log.h"

// Lets the context_ pointer free its OpenSSL context.
void CMD5Checksum::FreeContext::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

// The allocation may fail and leave context_ null; Restart tests for that and leaves ready_ false.
CMD5Checksum::CMD5Checksum() : context_(EVP_MD_CTX_new()) { Restart(); }

CMD5Checksum::~CMD5Checksum() = default;

bool CMD5Checksum::Restart() {
    ready_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
    if (!ready_) ge::logError("CMD5Checksum: MD5 is not available from OpenSSL");
    return ready_;
}

std::string CMD5Checksum::DigestToHex(const void* data, int32_t length) {
    CMD5Checksum md5;
    // With nothing added, Final returns the digest of the empty message.
    if (data && length > 0) md5.Update(data, static_cast<uint32_t>(length));
    return md5.Final();
}

void CMD5Checksum::Update(const void* data, uint32_t length) {
    if (!ready_ || !data || length == 0) return;
    // After a failed update the message is incomplete, so clearing ready_ makes Final return ""
    // and not a digest of part of the data.
    if (EVP_DigestUpdate(context_.get(), data, length) != 1) ready_ = false;
}

void CMD5Checksum::Transform(const uint8_t block[64]) { Update(block, 64); }

std::string CMD5Checksum::Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool done = ready_ && EVP_DigestFinal_ex(context_.get(), digest, &size) == 1 && size == 16;
    // A finished context must be initialised again before reuse. The result is already held in
    // done and digest, since Restart overwrites ready_.
    Restart();
    if (!done) {
        ge::logError("CMD5Checksum: the digest could not be computed");
        return std::string();
    }
    return ge::hexEncode(digest, size);
}
