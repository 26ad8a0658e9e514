// Reading JSON text into a rapidjson document without recursion, so a file of nested arrays
// cannot exhaust the stack, and refusing documents deeper than a bound, since copying, writing
// or walking one back recurses once per level.
#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace ge {

constexpr size_t kMaxJsonDepth = 256;

// True when `root` and everything in it nest at most `limit` levels (the root is level 1).
bool jsonDepthWithin(const rapidjson::Value& root, size_t limit = kMaxJsonDepth);

// Parses `text` into `document`; on a syntax error or a document past `maxDepth` the document
// is left null and the answer is false.
bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length,
                       size_t maxDepth = kMaxJsonDepth);
inline bool parseJsonDocument(rapidjson::Document& document, const std::string& text,
                              size_t maxDepth = kMaxJsonDepth) {
    return parseJsonDocument(document, text.c_str(), text.size(), maxDepth);
}

} // namespace ge
