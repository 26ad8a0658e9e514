// sound::CDUtilities: where the simple audio engine finds a sound file named relative to the
// application's resources. Any thread.
#pragma once

#include <string>

namespace sound {

class CDUtilities {
public:
    // "/abs/x.wav" and "" come back unchanged; "sfx/a.wav" becomes the resource root +
    // "sfx/a.wav" when that file exists there, else it comes back unchanged.
    static std::string fullPathFromRelativePath(const std::string& path);
};

} // namespace sound
