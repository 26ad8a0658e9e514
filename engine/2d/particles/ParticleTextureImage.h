// The built-in particle texture: a 32 x 32 PNG of a white soft round spot, made at build time by
// tools/gen_particle_texture.py. Read-only data.
#pragma once

#include <cstddef>

namespace ge {

extern const unsigned char kParticleTexturePng[];
extern const size_t kParticleTexturePngSize;

} // namespace ge
