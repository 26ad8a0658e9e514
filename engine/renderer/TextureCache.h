// ge::TextureCache: the textures loaded so far, by key. Loading and the loader thread come
// with the texture subsystem; until then the cache stays empty. Owned by the director.
// Main thread only.
#pragma once

#include <string>

#include "base/Ref.h"

namespace ge {

class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    void removeTextureForKey(const std::string& key);
    void removeUnusedTextures();
    void removeAllTextures();
    // One line per cached texture, then the total line.
    std::string getCachedTextureInfo() const;
    // Tells the loader thread to quit and joins it.
    void waitForQuit();
};

} // namespace ge
