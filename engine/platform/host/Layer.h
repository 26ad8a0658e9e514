// host::Layer and host::EAGLLayer: what a view's backing layer tells the GL context: bounds,
// contents scale, opacity and, for the GL view's layer, its drawable properties. Main thread.
#pragma once

#include <string>

#include "platform/host/Geometry.h"
#include "platform/host/Object.h"

namespace host {

extern const char* const kEAGLColorFormatRGBA8;  // "EAGLColorFormatRGBA8"
extern const char* const kEAGLColorFormat565;    // "EAGLColorFormat565"

class Layer : public Object {
    HOST_DECLARE_CLASS(Layer, Object)
public:
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& r) { bounds_ = r; }
    double contentsScale() const { return contentsScale_; }
    void setContentsScale(double s) { contentsScale_ = s; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }

private:
    Rect bounds_;
    double contentsScale_ = 1.0;
    bool opaque_ = false;
};

struct DrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

class EAGLLayer : public Layer {
    HOST_DECLARE_CLASS(EAGLLayer, Layer)
public:
    const DrawableProperties& drawableProperties() const { return drawable_; }
    void setDrawableProperties(const DrawableProperties& p) { drawable_ = p; }

private:
    DrawableProperties drawable_;
};

} // namespace host
