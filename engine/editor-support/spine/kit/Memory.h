// The skeleton kit's allocation routines and the file and texture glue it calls back. Every
// buffer the kit hands out for the skeleton node (file bytes, the node's scratch and batch
// arrays) comes from spAlloc and goes back through spFree, so a host or a test can route or
// count them. Main thread only.
#pragma once

#include <cstddef>

struct spAtlasPage;

using spAllocFunction = void* (*)(size_t size, const char* file, int line);
using spFreeFunction = void (*)(void* ptr);

// Replaces the routines; a null function brings back malloc or free.
void spSetAllocationFunctions(spAllocFunction allocFunction, spFreeFunction freeFunction);
void* spAlloc(size_t size, const char* file, int line);
void spFree(void* ptr);

// The glue, defined by the skeleton node beside the kit (spine/spine-ge.cpp).
// Loads the page image (path relative to the running directory or the search paths) and sets
// the page's renderer object, width and height; leaves the renderer object null when the image
// cannot be loaded.
void loadAtlasPageTexture(spAtlasPage* page, const char* path);
// Lets go of what loadAtlasPageTexture took for the page.
void releaseAtlasPageTexture(spAtlasPage* page);
// The whole file in a buffer from spAlloc (freed with spFree), *length its byte count; null and
// *length 0 when the file cannot be read.
char* readSpineFile(const char* path, int* length);
