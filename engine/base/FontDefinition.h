// ge::FontDefinition: how a system-font text is drawn (name, size, alignment, box, fill, shadow
// and stroke). Plain value; any thread.
#pragma once

#include <string>

#include "base/TextAlignment.h"
#include "math/Color.h"
#include "math/Size.h"

namespace ge {

struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    float strokeSize = 0.0f;
};

struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;  // 0 means unconstrained
    Color3B fontFillColor = Color3B(255, 255, 255);
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace ge
