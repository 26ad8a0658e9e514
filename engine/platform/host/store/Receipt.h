// host::store receipts: the signed document the stand-in store gives a purchased transaction.
// It is a contract with the web service's receipt check, which verifies it:
//   {"payload": "<payload JSON text>", "signature": "<HMAC-SHA256 of the payload text, hex>"}
// with the payload {"transactionId", "productId", "quantity", "purchaseTime" (ms since 1970),
// "appUserName", "bundleId"}. The key is the store_receipt_key setting. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {
namespace store {

struct ReceiptPayload {
    std::string transactionId;
    std::string productId;
    int quantity = 1;
    int64_t purchaseTime = 0;
    std::string appUserName;
    std::string bundleId;
};

// Lower-case hex of HMAC-SHA256(key, data).
std::string hmacSha256Hex(const std::string& key, const std::string& data);
// The signed document; with an empty key the signature is empty (no check will accept it).
std::string makeReceipt(const ReceiptPayload& payload, const std::string& key);
// True when the document parses, its signature matches under key and the payload is whole.
bool verifyReceipt(const std::string& receipt, const std::string& key, ReceiptPayload* out = nullptr);

} // namespace store
} // namespace host
