// Receipt signing and checking for the stand-in store. Any thread.
#include "platform/host/store/Receipt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/Hex.h"
#include "base/JsonReading.h"

namespace host {
namespace store {

// Builds signed purchase receipts and checks them with the same HMAC helper. The payload is first
// written to JSON text, and that exact text is both signed and embedded as a string in the outer
// document. Checking therefore runs in the opposite order: it reads the outer document, recomputes
// the HMAC over the embedded text, and parses that text only once the signature matches. An HMAC
// failure shows up as an empty string, which the check treats as a refusal.
std::string hmacSha256Hex(const std::string& key, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length)) {
        return std::string();
    }
    return ge::hexEncode(digest, length);
}

std::string makeReceipt(const ReceiptPayload& payload, const std::string& key) {
    rapidjson::StringBuffer inner;
    {
        rapidjson::Writer<rapidjson::StringBuffer> w(inner);
        w.StartObject();
        w.Key("transactionId");
        w.String(payload.transactionId.c_str());
        w.Key("productId");
        w.String(payload.productId.c_str());
        w.Key("quantity");
        w.Int(payload.quantity);
        w.Key("purchaseTime");
        w.Int64(payload.purchaseTime);
        w.Key("appUserName");
        w.String(payload.appUserName.c_str());
        w.Key("bundleId");
        w.String(payload.bundleId.c_str());
        w.EndObject();
    }
    // The payload travels as a string, not as a nested object, so the checker hashes the same
    // bytes and does not depend on key order or spacing.
    const std::string payloadText = inner.GetString();
    rapidjson::StringBuffer outer;
    rapidjson::Writer<rapidjson::StringBuffer> w(outer);
    w.StartObject();
    w.Key("payload");
    w.String(payloadText.c_str(), static_cast<rapidjson::SizeType>(payloadText.size()));
    w.Key("signature");
    // The temporary hex string lives until the end of this statement, long enough for the writer
    // to copy it.
    w.String(key.empty() ? "" : hmacSha256Hex(key, payloadText).c_str());
    w.EndObject();
    return outer.GetString();
}

bool verifyReceipt(const std::string& receipt, const std::string& key, ReceiptPayload* out) {
    if (key.empty()) return false;
    rapidjson::Document doc;
    if (!ge::parseJsonDocument(doc, receipt) || !doc.IsObject()) return false;
    auto payloadIt = doc.FindMember("payload");
    auto signatureIt = doc.FindMember("signature");
    if (payloadIt == doc.MemberEnd() || signatureIt == doc.MemberEnd() || !payloadIt->value.IsString() ||
        !signatureIt->value.IsString()) {
        return false;
    }
    // Taking the stored length keeps any zero bytes in the text, which would otherwise cut short
    // what is hashed.
    const std::string payloadText(payloadIt->value.GetString(), payloadIt->value.GetStringLength());
    const std::string signature(signatureIt->value.GetString(), signatureIt->value.GetStringLength());
    const std::string expected = hmacSha256Hex(key, payloadText);
    // The empty test matters because a failed HMAC would otherwise equal an empty signature. The
    // sizes must agree before CRYPTO_memcmp, which reads the given length from both buffers and
    // takes the same time wherever they differ.
    if (expected.empty() || signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return false;
    }
    rapidjson::Document inner;
    if (!ge::parseJsonDocument(inner, payloadText) || !inner.IsObject()) return false;
    // Fields are gathered in a local, so the caller's struct is left untouched when a later field
    // turns out missing or of the wrong type.
    ReceiptPayload p;
    auto text = [&](const char* name, std::string* field) {
        auto it = inner.FindMember(name);
        if (it == inner.MemberEnd() || !it->value.IsString()) return false;
        field->assign(it->value.GetString(), it->value.GetStringLength());
        return true;
    };
    auto quantity = inner.FindMember("quantity");
    auto time = inner.FindMember("purchaseTime");
    // Every field must be present with its exact type; a quantity written as "1" in quotes is
    // refused. The values are read only after this test, since rapidjson getters require the
    // matching type.
    if (!text("transactionId", &p.transactionId) || !text("productId", &p.productId) ||
        !text("appUserName", &p.appUserName) || !text("bundleId", &p.bundleId) ||
        quantity == inner.MemberEnd() || !quantity->value.IsInt() || time == inner.MemberEnd() ||
        !time->value.IsInt64()) {
        return false;
    }
    p.quantity = quantity->value.GetInt();
    p.purchaseTime = time->value.GetInt64();
    if (out) *out = p;
    return true;
}

} // namespace store
} // namespace host
