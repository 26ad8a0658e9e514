// ge::Image: a decoded image. For now the process-wide flag telling whether PVR version 2
// files hold premultiplied colours, set by the director at start-up; main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class Image : public Ref {
public:
    // False until set: PVR version 2 files hold straight colours.
    static void setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    Image() = default;
    ~Image() override = default;
};

} // namespace ge
