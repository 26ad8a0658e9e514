// ge::TextureCache: the textures loaded so far, by key; the cache holds one reference on each.
// File loading and the loader thread come with the texture subsystem. Owned by the director.
// Main thread only.
#pragma once

#include <string>

#include "base/Map.h"
#include "base/Ref.h"

namespace ge {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    // The texture cached under the key, or one made from the image and cached under it;
    // null when the image makes no texture.
    Texture2D* addImage(Image* image, const std::string& key);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Drops every texture only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // One line per cached texture, then the total line.
    std::string getCachedTextureInfo() const;
    // Tells the loader thread to quit and joins it.
    void waitForQuit();

private:
    Map<std::string, Texture2D*> textures;
};

} // namespace ge
