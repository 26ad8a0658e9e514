// ge::GLProgramStateCache: the program states by program, which come with the shader subsystem; here its destruction.
// Main thread only.
#pragma once

namespace ge {

class GLProgramStateCache {
public:
    static void destroyInstance();
};

} // namespace ge
