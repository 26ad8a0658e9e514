// JSON parsed iteratively, then checked for depth before anyone walks it recursively.
#include "base/JsonReading.h"

#include <utility>
#include <vector>

namespace ge {

bool jsonDepthWithin(const rapidjson::Value& root, size_t limit) {
    std::vector<std::pair<const rapidjson::Value*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > limit) return false;
        if (value->IsObject()) {
            for (const auto& member : value->GetObject()) pending.emplace_back(&member.value, depth + 1);
        } else if (value->IsArray()) {
            for (const auto& element : value->GetArray()) pending.emplace_back(&element, depth + 1);
        }
    }
    return true;
}

bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length, size_t maxDepth) {
    document.Parse<rapidjson::kParseIterativeFlag>(text, length);
    if (document.HasParseError() || !jsonDepthWithin(document, maxDepth)) {
        // A fresh document: one that failed keeps its error code, which callers must not see
        // as a parse of nothing.
        rapidjson::Document().Swap(document);
        return false;
    }
    return true;
}

} // namespace ge
