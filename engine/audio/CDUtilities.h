// sound::CDUtilities: where the simple audio engine finds a sound file named relative to the
// application's resources, and the singletons' allocation check. Any thread.
#pragma once

#include <string>

namespace sound {

class CDUtilities {
public:
    // "/abs/x.wav" and "" come back unchanged; "sfx/a.wav" becomes the resource root +
    // "sfx/a.wav" when that file exists there, else it comes back unchanged.
    static std::string fullPathFromRelativePath(const std::string& path);
    // The audio singletons' allocation check: a second instance is a programming error, so it
    // aborts with the message in every build.
    static void assertFirstInstance(bool first);
};

} // namespace sound
