// ge::TextureCache. Main thread only.
#include "renderer/TextureCache.h"

#include "base/Log.h"
#include "base/StandInTrace.h"

namespace ge {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::removeTextureForKey(const std::string&) {}

void TextureCache::removeUnusedTextures() {
    standin::note("TextureCache::removeUnusedTextures");
}

void TextureCache::removeAllTextures() {}

std::string TextureCache::getCachedTextureInfo() const {
    return formatString("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", 0L, 0UL, 0.0);
}

void TextureCache::waitForQuit() {
    // No loader thread runs yet.
    standin::note("TextureCache::waitForQuit");
}

} // namespace ge
