// builder::ParticleSystemQuadLoader: the loader of "GEParticleSystemQuad" records; each variance
// property sets its value, then its variance. Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

// Extends NodeLoader for particle systems: newNode supplies the node, and the apply overrides take
// the properties that are particular to it. Each override hands what it does not recognise to
// NodeLoader, so the base keeps handling the common properties. An override added here should do
// the same, or those properties would be lost.
class ParticleSystemQuadLoader : public NodeLoader {
public:
    static ParticleSystemQuadLoader* create();

protected:
    // Protected, so that outside code gets its loaders from create(), which also puts them in the
    // autorelease pool.
    ParticleSystemQuadLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader) override;
    void applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                    GEBReader* reader) override;
    void applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value, GEBReader* reader) override;
    void applyInteger(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader) override;
    // Element 0 of the pair is the value, element 1 the variance.
    void applyFloatVariance(ge::Node* node, ge::Node* parent, const char* name, const FloatPair& value,
                            GEBReader* reader) override;
    void applyColor4Variance(ge::Node* node, ge::Node* parent, const char* name, const Color4FPair& value,
                             GEBReader* reader) override;
    void applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name, const ge::BlendFunc& value,
                        GEBReader* reader) override;
    void applyTexture(ge::Node* node, ge::Node* parent, const char* name, ge::Texture2D* value,
                      GEBReader* reader) override;
};

} // namespace builder
