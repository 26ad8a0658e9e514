// The host's font names.
#include "platform/host/Font.h"

#include <set>

namespace host {

namespace {
// Keeps one process-wide set of font names, filled on first use, which registration extends and
// lookups test; names match exactly, case included, and a name outside the set yields no Font.
std::set<std::string>& hostFontNames() {
    static std::set<std::string> names = {Font::kSystemFontName, "Helvetica-Bold", "Arial", "Arial-BoldMT",
                                          "Courier", "Georgia", "Marker Felt", "Thonburi", "Times New Roman"};
    return names;
}
} // namespace

std::optional<Font> Font::fontWithName(const std::string& name, double size) {
    if (!hasFontName(name)) return std::nullopt;
    return Font{name, size};
}

void Font::registerFontName(const std::string& name) { hostFontNames().insert(name); }

bool Font::hasFontName(const std::string& name) { return hostFontNames().count(name) != 0; }

} // namespace host
