// ge::GLProgramCache: the shader programs by name, which come with the shader subsystem; here its destruction.
// Main thread only.
#pragma once

namespace ge {

class GLProgramCache {
public:
    static void destroyInstance();
};

} // namespace ge
