// ge::Device: the engine's static entry to the device; here the rendering of system-font text
// into bitmaps for string textures (FreeType over a font file or the system's CJK font) and the
// accelerometer switches. The other device services come with the platform layer. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/Data.h"

namespace ge {

struct FontDefinition;

class Device {
public:
    // The motion sensor for the whole process; samples arrive as acceleration events.
    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float seconds);

    // RGBA8888 pixels of width x height, colours premultiplied (the flag is set true); empty
    // data when the text is null or cannot be rendered. The alignment code's high digit is the
    // vertical position (1 top, 3 centre, 2 bottom), its low digit the horizontal one (1 left,
    // 3 centre, 2 right). Sizes arrive in pixels.
    static Data drawTextToBitmap(const char* text, const FontDefinition& definition, int alignmentCode, int& width,
                                 int& height, bool& premultiplied);

    using DrawTextHook = std::function<Data(const char* text, const FontDefinition& definition, int alignmentCode,
                                            int& width, int& height, bool& premultiplied)>;
    // Stands in for the text rendering (tests of the callers); an empty hook restores it.
    static void setDrawTextHook(DrawTextHook hook);

    // The font file used when a font name resolves to no file.
    static void setSystemFontPath(const std::string& path);
    static const std::string& getSystemFontPath();
};

} // namespace ge
