// Stand-in trace. Main thread only.
#include "base/StandInTrace.h"

namespace ge {
namespace standin {

namespace {
// Collects call names in one function-local list, which note appends to and takeNotes swaps out
// whole.
constexpr size_t kStandInTraceLimit = 256;
std::vector<std::string>& standInTraceEntries() {
    static std::vector<std::string> entries;
    return entries;
}
}

void note(const char* what) {
    auto& entries = standInTraceEntries();
    // Drops the oldest entry when full: the 257th note leaves notes 2 to 257.
    if (entries.size() >= kStandInTraceLimit) entries.erase(entries.begin());
    entries.emplace_back(what);
}

std::vector<std::string> takeNotes() {
    std::vector<std::string> out;
    out.swap(standInTraceEntries());
    return out;
}

} // namespace standin
} // namespace ge
