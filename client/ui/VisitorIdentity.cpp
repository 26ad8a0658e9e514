// Visitor identity generators.
#include "client/ui/VisitorIdentity.h"

#include <cstdint>
#include <cstdlib>

#include "base/Log.h"
#include "client/base/CommonHelpers.h"

namespace {

const std::string& visitorPasswordAlphabet() {
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    return alphabet;
}

std::string visitorDigits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += std::to_string(GetRandom() % 10);
    }
    return out;
}

// A uniform index below the alphabet size: bytes past the last whole multiple are drawn again.
size_t visitorSecureIndex(size_t bound) {
    const unsigned limit = 256 - 256 % bound;
    for (;;) {
        uint8_t byte = 0;
        FillSecureRandom(&byte, 1);
        if (byte < limit) {
            return byte % bound;
        }
    }
}

} // namespace

std::string MakeVisitorNickname(int digits) {
    std::string name = VisitorSurnames[GetRandom() % kVisitorSurnameCount];
    name += VisitorGivenNames[GetRandom() % kVisitorGivenNameCount];
    srand(GetWallMillis());
    return name + visitorDigits(digits);
}

std::string MakeVisitorAccount(int digits, const std::string& prefix, const std::string& suffix) {
    srand(GetWallMillis());
    return prefix + visitorDigits(digits) + suffix;
}

std::string MakeVisitorPassword(int length, const std::string& prefix, const std::string& suffix) {
    // No other length can pass the password check, so the loop below would never end.
    if (length < 8 || length > 15) {
        ge::logWarning("MakeVisitorPassword: length %d is not 8-15", length);
        return std::string();
    }
    const std::string& alphabet = visitorPasswordAlphabet();
    std::string candidate;
    while (!IsValidPassword(candidate)) {
        candidate.clear();
        for (int i = 0; i < length; ++i) {
            candidate += alphabet[visitorSecureIndex(alphabet.size())];
        }
    }
    return prefix + candidate + suffix;
}
