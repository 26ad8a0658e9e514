// The skeleton kit's texture atlas: pages (one image each) and the named regions packed on
// them, read from the atlas text file (format in ../README.md). Each page's image comes through
// the glue's loadAtlasPageTexture; disposing the atlas hands every page to
// releaseAtlasPageTexture. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct spAtlas;

struct spAtlasPage {
    std::string name;  // the image file name as the atlas gives it
    std::string format, minFilter, magFilter, repeat;
    // Pixel size: the "size:" line's until the glue sets the image's own.
    int width = 0;
    int height = 0;
    void* rendererObject = nullptr;  // the glue's texture; null when the image did not load
    spAtlas* atlas = nullptr;
};

struct spAtlasRegion {
    std::string name;
    spAtlasPage* page = nullptr;
    int x = 0, y = 0;              // top-left corner on the page, pixels from the top
    int width = 0, height = 0;     // the image's size before rotation, whitespace stripped
    int originalWidth = 0, originalHeight = 0;  // size before whitespace was stripped
    int offsetX = 0, offsetY = 0;  // of the stripped image within the original, from bottom-left
    int index = -1;
    bool rotate = false;           // packed turned 90 degrees clockwise
    // Texture coordinates of the packed rectangle's top-left and bottom-right corners.
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

struct spAtlas {
    std::vector<std::unique_ptr<spAtlasPage>> pages;
    std::vector<std::unique_ptr<spAtlasRegion>> regions;
    void* rendererObject = nullptr;
};

// Parses atlas text; the page images are looked for in dir (empty or ending with '/'). Null
// with *error set when the text is not an atlas.
spAtlas* spAtlas_create(const char* text, int length, const std::string& dir, void* rendererObject,
                        std::string* error);
// Reads the file through readSpineFile; null, with a log line, when it is missing or bad.
spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject);
void spAtlas_dispose(spAtlas* atlas);
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const std::string& name);
