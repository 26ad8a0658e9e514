// Locale-independent decimal numbers from text, as files write them: the one parser behind
// the text forms and utils::atof. Pure function; any thread.
#pragma once

namespace ge {

// The number at the start of at most the first 255 characters of text (leading blanks
// skipped), keeping at most 7 digits after the first '.'; 0 for null or no number. Reads the
// same whatever the process locale is.
double decimalFromText(const char* text);

} // namespace ge
