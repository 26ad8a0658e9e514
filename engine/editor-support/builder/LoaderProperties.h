// Colour, opacity and blending properties that several node loaders share: each helper applies
// its property when the name is its own and says whether it did. Main thread only.
#pragma once

#include <cstring>
#include <initializer_list>

#include "2d/node/Node.h"
#include "math/BlendFunc.h"
#include "math/Color.h"

namespace builder {

inline bool applyColorProperty(ge::Node* node, const char* name, const ge::Color3B& value) {
    if (std::strcmp(name, "color") != 0) return false;
    node->setColor(value);
    return true;
}

inline bool applyOpacityProperty(ge::Node* node, const char* name, unsigned char value) {
    if (std::strcmp(name, "opacity") != 0) return false;
    node->setOpacity(value);
    return true;
}

template <class Blended>
bool applyBlendFuncProperty(Blended* node, const char* name, const ge::BlendFunc& value) {
    if (std::strcmp(name, "blendFunc") != 0) return false;
    if (node) node->setBlendFunc(value);
    return true;
}

// Whether the name is one of the given ones.
inline bool isOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* candidate : names) {
        if (std::strcmp(name, candidate) == 0) return true;
    }
    return false;
}

} // namespace builder

namespace builder {

class GEBReader;

// A loader whose nodes take "color", "opacity" and "blendFunc" (the blending of a Blended node);
// other names of those types go on to Base.
template <class Base, class Blended>
class ColoredNodeLoader : public Base {
protected:
    void applyColor3(ge::Node* node, ge::Node* parent, const char* name, const ge::Color3B& value,
                     GEBReader* reader) override {
        if (!applyColorProperty(node, name, value)) Base::applyColor3(node, parent, name, value, reader);
    }
    void applyByte(ge::Node* node, ge::Node* parent, const char* name, unsigned char value,
                   GEBReader* reader) override {
        if (!applyOpacityProperty(node, name, value)) Base::applyByte(node, parent, name, value, reader);
    }
    void applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name, const ge::BlendFunc& value,
                        GEBReader* reader) override {
        if (!applyBlendFuncProperty(dynamic_cast<Blended*>(node), name, value)) {
            Base::applyBlendFunc(node, parent, name, value, reader);
        }
    }
};

} // namespace builder
