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
    auto* state = new GLProgramState();
    state->init(program);
    states_.emplace(program, state);
    return state;
}

void GLProgramStateCache::removeAllStates() {
    // Emptied first: a state's release may end a program whose end reaches back here.
    auto states = std::move(states_);
    states_.clear();
    for (auto& entry : states) entry.second->release();
}

} // namespace ge
