// The skeleton kit's JSON reader: skeleton data (bones, slots, skins and their attachments,
// events, animations) from the skeleton JSON file (format in ../README.md), with attachment
// regions looked up in an atlas and every length multiplied by the reader's scale.
// Main thread only.
#pragma once

#include <string>

struct spAtlas;
struct spSkeletonData;

struct spSkeletonJson {
    float scale = 1;
    spAtlas* atlas = nullptr;  // not owned
    std::string error;         // why the last read failed
};

spSkeletonJson* spSkeletonJson_create(spAtlas* atlas);
void spSkeletonJson_dispose(spSkeletonJson* self);
// Null, with self->error set, when the text is not skeleton JSON. Keys the kit does not read are
// skipped, named in one log line per read.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* self, const char* json, int length);
// Reads the file through readSpineFile.
spSkeletonData* spSkeletonJson_readSkeletonDataFile(spSkeletonJson* self, const char* path);
