// ge::BlendProtocol and ge::TextureProtocol: what nodes that draw with a blend function, or with
// one texture, offer to actions and scripts. Main thread only.
#pragma once

#include "math/BlendFunc.h"

namespace ge {

class Texture2D;

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

class TextureProtocol : public BlendProtocol {
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace ge
