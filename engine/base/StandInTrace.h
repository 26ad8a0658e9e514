// Stand-in trace: services whose real subsystem is not built yet note each call here, so the
// callers' order (the director's purge, for one) can be seen. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace ge {
namespace standin {

// Appends one entry; the trace keeps the most recent 256.
void note(const char* what);
// Answers the entries noted so far and empties the trace.
std::vector<std::string> takeNotes();

} // namespace standin
} // namespace ge
