// ge::TextureCache. Main thread only.
#include "renderer/TextureCache.h"

#include <cstdio>
#include <new>

#include "base/Log.h"
#include "base/StandInTrace.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

namespace ge {

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (Texture2D* cached = textures.at(key)) return cached;
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithImage(image)) {
        log("TextureCache: cannot make a texture for \"%s\"", key.c_str());
        delete texture;
        return nullptr;
    }
    textures.insert(key, texture);
    texture->release();  // the cache's reference is the one left
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    return textures.at(key);
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures.erase(key)) return;
    if (FileUtils* files = FileUtils::getInstance()) textures.erase(files->fullPathForFilename(key));
}

void TextureCache::removeUnusedTextures() {
    standin::note("TextureCache::removeUnusedTextures");
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    textures.clear();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    unsigned long totalKB = 0;
    char line[4096];
    for (const auto& entry : textures) {
        const Texture2D* t = entry.second;
        const unsigned long bpp = t->getBitsPerPixel();
        const unsigned long kb = static_cast<unsigned long>(t->getPixelsWide()) * t->getPixelsHigh() * bpp / 8192;
        totalKB += kb;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(t->getReferenceCount()), static_cast<unsigned long>(t->getName()),
                      static_cast<unsigned long>(t->getPixelsWide()), static_cast<unsigned long>(t->getPixelsHigh()),
                      static_cast<long>(bpp), kb);
        info += line;
    }
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(textures.size()), totalKB, totalKB / 1024.0);
    info += line;
    return info;
}

void TextureCache::waitForQuit() {
    // No loader thread runs yet.
    standin::note("TextureCache::waitForQuit");
}

} // namespace ge
