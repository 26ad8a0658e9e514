// ge::GLProgramStateCache: one shared program state per program, so drawables that only need
// a built-in program allocate no state of their own. Main thread only.
#pragma once

#include <unordered_map>

#include "base/RefPtr.h"

namespace ge {

class GLProgram;
class GLProgramState;

class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    // Releases every state and deletes the singleton.
    static void destroyInstance();

    // The stored state of the program, else a new one that the cache keeps.
    GLProgramState* getStateForProgram(GLProgram* program);
    void removeAllStates();

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    // The cache holds one reference on each state, and each state one on its program, so no
    // key can be freed and its address reused while it is here.
    std::unordered_map<GLProgram*, RefPtr<GLProgramState>> states_;
};

} // namespace ge
