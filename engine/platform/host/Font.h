// host::Font: a font by name and point size. The host knows a fixed set of family names (the
// system font among them, and any a test or the application registers); an unknown name gives
// no font, as on the device. Main thread.
#pragma once

#include <optional>
#include <string>

namespace host {

struct Font {
    std::string name;
    double pointSize = 0;

    static constexpr const char* kSystemFontName = "Helvetica";
    static constexpr double kSmallSystemFontSize = 12.0;

    static Font systemFontOfSize(double size) { return Font{kSystemFontName, size}; }
    static std::optional<Font> fontWithName(const std::string& name, double size);
    static void registerFontName(const std::string& name);
    static bool hasFontName(const std::string& name);
};

} // namespace host
