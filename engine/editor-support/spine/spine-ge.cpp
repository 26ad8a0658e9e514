// The glue the skeleton kit calls: atlas page textures from the director's texture cache and
// whole files from the file utilities, in kit-allocated buffers. Main thread only.
#include "spine/spine-ge.h"

#include <cstring>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

void loadAtlasPageTexture(spAtlasPage* page, const char* path) {
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture) {
        // The page's regions then draw nothing; the atlas itself stays usable.
        ge::logWarning("Spine: atlas page image not loaded: %s", path);
        return;
    }
    texture->retain();
    page->rendererObject = texture;
    page->width = texture->getPixelsWide();
    page->height = texture->getPixelsHigh();
}

void releaseAtlasPageTexture(spAtlasPage* page) {
    if (auto* texture = static_cast<ge::Texture2D*>(page->rendererObject)) texture->release();
    page->rendererObject = nullptr;
}

char* readSpineFile(const char* path, int* length) {
    *length = 0;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const ge::Data data = files->getDataFromFile(files->fullPathForFilename(path ? path : ""));
    // Lengths are ints in the kit; a file past that is not one of its files.
    if (data.isNull() || data.getSize() > 0x7fffffff) return nullptr;
    const size_t size = static_cast<size_t>(data.getSize());
    auto* bytes = static_cast<char*>(spAlloc(size, __FILE__, __LINE__));
    if (!bytes) return nullptr;
    std::memcpy(bytes, data.getBytes(), size);
    *length = static_cast<int>(data.getSize());
    return bytes;
}
