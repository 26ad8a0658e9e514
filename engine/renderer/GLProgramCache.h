// ge::GLProgramCache: the shader programs by key. The singleton builds the 21 built-in programs
// on first use; other code may add programs of its own. Main thread only, with the GL context
// current.
#pragma once

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class GLProgram;

class GLProgramCache : public Ref {
public:
    // Number of built-in programs (numbers 0-20 of loadDefaultGLProgram).
    static constexpr int kDefaultProgramCount = 21;

    // The first call builds the singleton with the built-in programs.
    static GLProgramCache* getInstance();
    // Releases the singleton and, with it, every program it holds.
    static void destroyInstance();

    // An empty cache; only the singleton loads the built-in programs.
    GLProgramCache();
    ~GLProgramCache() override;

    // Builds each built-in program whose key has no program yet.
    void loadDefaultGLPrograms();
    // Rebuilds the built-in programs in place: each keeps its identity and gets new GL objects.
    void reloadDefaultGLPrograms();
    // Null when nothing is stored under the key.
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores and retains the program, releasing one stored before under the key; a null
    // program removes the entry.
    void addGLProgram(GLProgram* program, const std::string& key);
    // The key of a built-in program number; null outside 0-20.
    static const char* getDefaultProgramKey(int number);
    // The step shared by loading and reloading; numbers outside 0-20 do nothing.
    void loadDefaultGLProgram(GLProgram* program, int number);

private:
    std::unordered_map<std::string, RefPtr<GLProgram>> programs_;
};

} // namespace ge
