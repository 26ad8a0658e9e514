// ge::GLExtensions: entry points resolved lazily through the host context. The pointers the
// driver hands out dispatch on whichever context is current, so one lookup serves them all.
// Main thread only.
#include "renderer/GLExtensions.h"

#include "platform/host/GLContext.h"

namespace ge {

namespace {
using GLExtBindVertexArrayFn = void (*)(uint32_t);
using GLExtGenVertexArraysFn = void (*)(int, uint32_t*);
using GLExtDeleteVertexArraysFn = void (*)(int, const uint32_t*);
using GLExtMapBufferFn = void* (*)(uint32_t, uint32_t);
using GLExtUnmapBufferFn = unsigned char (*)(uint32_t);

// Returns the entry point kept in slot, asking the current context for it on first use. The slot
// is a reference to one of the pointers below, so a successful lookup is stored for later calls. A
// failed one leaves it null and is tried again at the next call, which lets a call made before any
// context exists succeed later on.
template <class Fn>
Fn glExtResolve(Fn& slot, const char* name) {
    if (!slot) {
        if (host::GLContext* context = host::GLContext::current()) {
            slot = reinterpret_cast<Fn>(context->procAddress(name));
        }
    }
    return slot;
}

GLExtBindVertexArrayFn glExtBindVertexArray = nullptr;
GLExtGenVertexArraysFn glExtGenVertexArrays = nullptr;
GLExtDeleteVertexArraysFn glExtDeleteVertexArrays = nullptr;
GLExtMapBufferFn glExtMapBuffer = nullptr;
GLExtUnmapBufferFn glExtUnmapBuffer = nullptr;
} // namespace

void GLExtensions::bindVertexArrayOES(uint32_t vertexArray) {
    if (auto fn = glExtResolve(glExtBindVertexArray, "glBindVertexArrayOES")) fn(vertexArray);
}

void GLExtensions::genVertexArraysOES(int count, uint32_t* vertexArrays) {
    if (auto fn = glExtResolve(glExtGenVertexArrays, "glGenVertexArraysOES")) {
        fn(count, vertexArrays);
        return;
    }
    // Name 0 is GL's "no vertex array object", so a caller can test for it, and the output is
    // never left uninitialised.
    for (int i = 0; i < count; i++) vertexArrays[i] = 0;
}

void GLExtensions::deleteVertexArraysOES(int count, const uint32_t* vertexArrays) {
    if (auto fn = glExtResolve(glExtDeleteVertexArrays, "glDeleteVertexArraysOES")) fn(count, vertexArrays);
}

void* GLExtensions::mapBufferOES(uint32_t target, uint32_t access) {
    if (auto fn = glExtResolve(glExtMapBuffer, "glMapBufferOES")) return fn(target, access);
    return nullptr;
}

bool GLExtensions::unmapBufferOES(uint32_t target) {
    // False has two sources: the entry point could not be resolved, or GL returned GL_FALSE,
    // meaning the buffer's contents were lost while mapped and must be written again.
    if (auto fn = glExtResolve(glExtUnmapBuffer, "glUnmapBufferOES")) return fn(target) != 0;
    return false;
}

} // namespace ge
