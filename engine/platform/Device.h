// ge::Device: the engine's static entry to the device: the rendering of system-font text into
// bitmaps for string textures (FreeType over a font file or the system's CJK font), the
// accelerometer, screen density, battery, reachability, vibration, phone calls and the vendor
// identifier, on the host layer. Main thread only.
#pragma once

#include <cstddef>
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

    // Dots per inch of the main screen (scale x 132 on a pad, 163 on a phone), worked out once.
    static int getDPI();
    // Forgets the worked-out density (the screen changed).
    static void forgetCachedDPI();
    static void setKeepScreenOn(bool on);

    // 0..100; an unknown level gives 0.
    static float getBatteryLevel();
    static bool isWifiReachable();
    static bool isWwanReachable();
    // Plays the vibration sound; true.
    static bool vibrate();
    // Offers a call to the number through a hidden web view under the root view. Only digits
    // and + * # , ; - (at most 32) are taken; anything else, or no root view, gives false.
    static bool callPhone(const char* number);
    // The device's identifier for this vendor, upper-case UUID text; the storage stays valid.
    static const char* getVendorIdentifier();

    // Text bitmaps above this many bytes are refused (empty data).
    static void setTextBitmapByteLimit(size_t bytes);
    static size_t getTextBitmapByteLimit();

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
