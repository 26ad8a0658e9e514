// The skeleton kit's atlas text reader. Main thread only.
#include "spine/kit/Atlas.h"

#include <cerrno>
#include <cstdlib>

#include "base/Log.h"
#include "spine/kit/Memory.h"

// Named, so that these helpers meet no others in a unity file.
namespace spine_atlas_text {
namespace {

// Turns atlas text into pages and regions in one pass over its lines, then loads the page images
// and works out each region's texture coordinates. A blank line closes the page, a line without a
// colon names a page or a region, and a line with one sets a value on whichever was named last.
// Small helpers parse the values and report bad ones by returning false, which ends the parse.
// Images are loaded only once the whole text has been accepted, so a failed parse has no textures
// to give back.
std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(begin, end - begin);
}

// The comma-separated values after a key.
std::vector<std::string> splitValues(const std::string& value) {
    // Never comes back empty: an empty value gives one empty string, so a caller may read the
    // first part unchecked. "a,,b" gives three parts, the middle one empty.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        out.push_back(trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

bool toInt(const std::string& text, int* out) {
    // strtol would stop at once on empty text with its end on the terminator, which the test below
    // would accept as 0.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number, so "12px" fails. The limit of a million either way also
    // keeps later sums such as x plus width far from int overflow.
    if (*end != '\0' || errno == ERANGE || value < -1000000 || value > 1000000) return false;
    *out = static_cast<int>(value);
    return true;
}

bool intPair(const std::string& value, int* a, int* b) {
    const std::vector<std::string> parts = splitValues(value);
    // The first output may already be written when the second number fails; that does no harm
    // here, as a false result makes the parse drop the atlas.
    return parts.size() == 2 && toInt(parts[0], a) && toInt(parts[1], b);
}

// One "key: value" line of a page.
bool readPageValue(spAtlasPage* page, const std::string& key, const std::string& value) {
    if (key == "size") return intPair(value, &page->width, &page->height);
    if (key == "format") {
        page->format = value;
    } else if (key == "filter") {
        const std::vector<std::string> parts = splitValues(value);
        page->minFilter = parts[0];
        // One filter name serves for both directions.
        page->magFilter = parts.size() > 1 ? parts[1] : parts[0];
    } else if (key == "repeat") {
        page->repeat = value;
    }
    return true;  // other page keys carry nothing the kit uses
}

bool readRegionValue(spAtlasRegion* region, const std::string& key, const std::string& value, bool* sized) {
    if (key == "rotate") {
        region->rotate = value == "true";
        return value == "true" || value == "false";
    }
    if (key == "xy") return intPair(value, &region->x, &region->y);
    if (key == "size") {
        *sized = true;
        // A region may be empty but not negative; page sizes have no such check here and are
        // tested in placeRegion instead.
        return intPair(value, &region->width, &region->height) && region->width >= 0 && region->height >= 0;
    }
    if (key == "orig") return intPair(value, &region->originalWidth, &region->originalHeight);
    if (key == "offset") return intPair(value, &region->offsetX, &region->offsetY);
    if (key == "index") return toInt(value, &region->index);
    return true;
}

void placeRegion(spAtlasRegion* region) {
    const spAtlasPage* page = region->page;
    if (page->width <= 0 || page->height <= 0) return;  // no image and no size: nothing to map onto
    const float w = static_cast<float>(page->width), h = static_cast<float>(page->height);
    // Width and height describe the upright image, so a turned one takes up height by width on the
    // page. On a 256 x 128 page, a turned 40 x 20 region at 64, 32 covers 20 x 40 pixels: u 0.25,
    // v 0.25, u2 84/256, v2 72/128.
    const int packedW = region->rotate ? region->height : region->width;
    const int packedH = region->rotate ? region->width : region->height;
    region->u = static_cast<float>(region->x) / w;
    region->v = static_cast<float>(region->y) / h;
    region->u2 = static_cast<float>(region->x + packedW) / w;
    region->v2 = static_cast<float>(region->y + packedH) / h;
}

} // namespace
} // namespace spine_atlas_text

using namespace spine_atlas_text;

spAtlas* spAtlas_create(const char* text, int length, const std::string& dir, void* rendererObject,
                        std::string* error) {
    auto atlas = std::make_unique<spAtlas>();
    atlas->rendererObject = rendererObject;
    spAtlasPage* page = nullptr;
    spAtlasRegion* region = nullptr;
    bool regionSized = false;
    bool expectPage = true;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return nullptr;
    };
    // Closes the open region, if there is one, and clears the flag for the next; false means it
    // never had a size line. An original size left at 0 x 0 becomes the region's own, as if no
    // whitespace had been stripped.
    auto endRegion = [&]() {
        if (region && !regionSized) return false;
        if (region && region->originalWidth == 0 && region->originalHeight == 0) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
        regionSized = false;
        return true;
    };
    // Null text or a length of 0 or less becomes an empty string, which ends below as "no pages".
    const std::string all(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    size_t start = 0;
    // The bound is inclusive so that text ending in a newline yields one last empty line; without
    // a final newline, start ends up past the size and the loop stops.
    while (start <= all.size()) {
        size_t newline = all.find('\n', start);
        if (newline == std::string::npos) newline = all.size();
        const std::string line = trim(all.substr(start, newline - start));
        start = newline + 1;
        ++lineNumber;
        if (line.empty()) {
            if (!endRegion()) return fail("region without a size");
            expectPage = true;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (!endRegion()) return fail("region without a size");
            if (expectPage) {
                atlas->pages.push_back(std::make_unique<spAtlasPage>());
                // Pages and regions are held by unique_ptr, so these raw pointers, and the
                // region's pointer to its page, stay valid while the vectors grow.
                page = atlas->pages.back().get();
                page->name = line;
                page->atlas = atlas.get();
                expectPage = false;
            } else {
                atlas->regions.push_back(std::make_unique<spAtlasRegion>());
                region = atlas->regions.back().get();
                region->name = line;
                region->page = page;
            }
            continue;
        }
        // After a blank line the old page is closed, so a value there is refused rather than
        // applied to it.
        if (!page || expectPage) return fail("a value before any page");
        const std::string key = trim(line.substr(0, colon)), value = trim(line.substr(colon + 1));
        const bool ok = region ? readRegionValue(region, key, value, &regionSized) : readPageValue(page, key, value);
        if (!ok) return fail("bad " + key + " value \"" + value + "\"");
    }
    if (!endRegion()) return fail("region without a size");
    if (atlas->pages.empty()) {
        *error = "no pages";
        return nullptr;
    }
    // Must come before placeRegion, which divides by the page size that loading may replace with
    // the image's own.
    for (auto& p : atlas->pages) loadAtlasPageTexture(p.get(), (dir + p->name).c_str());
    for (auto& r : atlas->regions) placeRegion(r.get());
    return atlas.release();
}

spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject) {
    int length = 0;
    char* bytes = readSpineFile(path, &length);
    if (!bytes || length <= 0) {
        spFree(bytes);
        ge::logWarning("Spine: atlas file missing or empty: %s", path);
        return nullptr;
    }
    const std::string file(path);
    const size_t slash = file.find_last_of('/');
    // Keeps the slash, since the page name is appended directly: "hero/a.atlas" gives "hero/", and
    // a bare file name gives an empty dir.
    const std::string dir = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string error;
    spAtlas* atlas = spAtlas_create(bytes, length, dir, rendererObject, &error);
    spFree(bytes);
    if (!atlas) ge::logWarning("Spine: bad atlas %s: %s", path, error.c_str());
    return atlas;
}

void spAtlas_dispose(spAtlas* atlas) {
    if (!atlas) return;
    // The pages have to be handed back while they still exist; the delete then frees them and the
    // regions.
    for (auto& page : atlas->pages) releaseAtlasPageTexture(page.get());
    delete atlas;
}

spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const std::string& name) {
    if (!atlas) return nullptr;
    // Linear search for an exact name. Where several regions share a name, the first in the file
    // wins, whatever their index.
    for (const auto& region : atlas->regions) {
        if (region->name == name) return region.get();
    }
    return nullptr;
}
