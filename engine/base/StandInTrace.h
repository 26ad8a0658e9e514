// Stand-in trace: a record, in call order, of the names of the calls made to stand-in
// services (the drawing primitives' release of their shared state, for one), so that tests can
// check the order their callers keep (the director's purge). Main thread only.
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
