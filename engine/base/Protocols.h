// ge::BlendProtocol, ge::TextureProtocol and ge::LabelProtocol: what nodes that draw with a blend
// function, with one texture, or show a string offer to actions and scripts. Main thread only.
#pragma once

#include <string>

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

// The text interface of every label kind and of the text input label.
class LabelProtocol {
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& label) = 0;
    virtual const std::string& getString() const = 0;
};

} // namespace ge
