// The glyph strip of the director's statistics labels: a PNG of 12 x 32 pixel cells for the
// characters "." to "~", made at build time by tools/gen_stats_glyphs.py. Read-only data.
#pragma once

#include <cstddef>

namespace ge {

extern const unsigned char kStatsGlyphPng[];
extern const size_t kStatsGlyphPngSize;

} // namespace ge
