// ge::FontFreeType: the outline-font engine, which comes with the labels subsystem; here its shutdown.
// Main thread only.
#pragma once

namespace ge {

class FontFreeType {
public:
    // Releases the font library handle when it was initialised.
    static void shutdownFreeType();
};

} // namespace ge
