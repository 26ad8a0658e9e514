// ge::GLExtensions: the OES entry points of OpenGL ES 2 that the GL library does not export
// (vertex array objects, buffer mapping), looked up once through the current context. Without
// a current context a call does nothing (and makes nothing). Main thread only.
#pragma once

#include <cstdint>

namespace ge {

class GLExtensions {
public:
    static void bindVertexArrayOES(uint32_t vertexArray);
    // Fills names with 0 when the entry point is missing.
    static void genVertexArraysOES(int count, uint32_t* vertexArrays);
    static void deleteVertexArraysOES(int count, const uint32_t* vertexArrays);
    // Null when the entry point is missing or GL refuses.
    static void* mapBufferOES(uint32_t target, uint32_t access);
    static bool unmapBufferOES(uint32_t target);
};

} // namespace ge
