// ge::GLProgramStateCache: the shared states by program. Main thread only.
#include "renderer/GLProgramStateCache.h"

#include "renderer/GLProgramState.h"

namespace ge {

namespace {
GLProgramStateCache* glProgramStateCacheInstance = nullptr;
} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance() {
    if (!glProgramStateCacheInstance) glProgramStateCacheInstance = new GLProgramStateCache();
    return glProgramStateCacheInstance;
}

void GLProgramStateCache::destroyInstance() {
    GLProgramStateCache* cache = glProgramStateCacheInstance;
    glProgramStateCacheInstance = nullptr;
    delete cache;
}

GLProgramStateCache::~GLProgramStateCache() { removeAllStates(); }

GLProgramState* GLProgramStateCache::getStateForProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto it = states_.find(program);
    if (it != states_.end()) return it->second;
    auto state = RefPtr<GLProgramState>::adopt(new GLProgramState());
    state->init(program);
    return states_.emplace(program, std::move(state)).first->second;
}

void GLProgramStateCache::removeAllStates() {
    // Emptied first: a state's release may end a program whose end reaches back here.
    auto states = std::move(states_);
    states_.clear();
    states.clear();
}

} // namespace ge
