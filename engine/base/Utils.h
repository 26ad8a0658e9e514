// ge::utils: small helpers shared across the engine; pure functions, any thread.
#pragma once

namespace ge {
namespace utils {

// Decimal text to double, the text first cut 7 digits behind its point; null gives 0.
double atof(const char* text);

} // namespace utils
} // namespace ge
