// ge::GLProgramCache: the built-in programs' sources by number and the table by key.
// Main thread only.
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <string>

#include "base/Configuration.h"
#include "renderer/GEShaders.h"
#include "renderer/GLProgram.h"

namespace ge {

namespace {
// Builds the built-in GL programs from a fixed table of key, vertex source and fragment source,
// and gives out programs by key. A row's position in the table is the program's number, which
// loading, reloading and the key lookup share. Loading makes a program object for a missing key,
// and reloading resets the stored object; both then go through the same step of compiling, linking
// and finding uniforms. As reloading keeps the objects, pointers to them held elsewhere stay
// valid.
GLProgramCache* glProgramCacheInstance = nullptr;

// Holds bare pointers, so the key and the source texts must outlive the table.
struct GLProgramCacheEntry {
    const char* key;
    const char* vertex;
    const char* fragment;
};

// A function-local static, filled at the first call and not during static initialisation, so it
// does not depend on when the constants of other files are set. The order of the rows carries
// meaning: moving one changes its number and must be matched in the two constants below.
const GLProgramCacheEntry* glProgramCacheEntries() {
    static const GLProgramCacheEntry entries[GLProgramCache::kDefaultProgramCount] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, shaders::positionTextureColorVert,
         shaders::positionTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, shaders::positionTextureColorNoMVPVert,
         shaders::positionTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, shaders::positionTextureColorVert,
         shaders::positionTextureColorAlphaTestFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, shaders::positionTextureColorNoMVPVert,
         shaders::positionTextureColorAlphaTestFrag},
        {GLProgram::SHADER_NAME_POSITION_COLOR, shaders::positionColorVert, shaders::positionColorFrag},
        {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, shaders::positionTextureColorNoMVPVert,
         shaders::positionColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE, shaders::positionTextureVert, shaders::positionTextureFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, shaders::positionTextureVert,
         shaders::positionTextureUColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, shaders::positionTextureColorVert,
         shaders::positionTextureA8ColorFrag},
        {GLProgram::SHADER_NAME_POSITION_U_COLOR, shaders::positionUColorVert, shaders::positionColorFrag},
        {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, shaders::positionLengthTextureColorVert,
         shaders::positionLengthTextureColorFrag},
        {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, shaders::positionTextureColorVert,
         shaders::labelDistanceFieldNormalFrag},
        {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, shaders::positionTextureColorVert,
         shaders::labelDistanceFieldGlowFrag},
        {GLProgram::SHADER_NAME_LABEL_NORMAL, shaders::positionTextureColorVert, shaders::labelNormalFrag},
        {GLProgram::SHADER_NAME_LABEL_OUTLINE, shaders::positionTextureColorVert, shaders::labelOutlineFrag},
        {GLProgram::SHADER_3D_POSITION, shaders::positionTexture3DVert, shaders::colorNormal3DFrag},
        {GLProgram::SHADER_3D_POSITION_TEXTURE, shaders::positionTexture3DVert, shaders::colorNormalTexture3DFrag},
        {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, shaders::skinPositionTexture3DVert,
         shaders::colorNormalTexture3DFrag},
        {GLProgram::SHADER_3D_POSITION_NORMAL, shaders::positionNormalTexture3DVert, shaders::litColor3DFrag},
        {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, shaders::positionNormalTexture3DVert,
         shaders::litTexture3DFrag},
        {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, shaders::skinPositionNormalTexture3DVert,
         shaders::litTexture3DFrag},
    };
    return entries;
}

// Row 9, counted from 0, is SHADER_NAME_POSITION_U_COLOR, which needs an attribute bound by hand.
constexpr int kGLProgramCacheUColorNumber = 9;
// Rows 18 to 20 take the light counts as defines; a new row that needs them must come at or after
// this number.
constexpr int kGLProgramCacheFirstLitNumber = 18;

// Read when the program is built, so a changed configuration reaches the next (re)load.
std::string glProgramCacheLightDefines() {
    Configuration* configuration = Configuration::getInstance();
    const int directional = configuration ? configuration->getMaxDirectionalLightsInShader() : 1;
    const int point = configuration ? configuration->getMaxPointLightsInShader() : 1;
    const int spot = configuration ? configuration->getMaxSpotLightsInShader() : 1;
    // The fixed text has 98 characters and an int prints as at most 11, so the longest result is
    // 131 characters and fits.
    char defines[255];
    std::snprintf(defines, sizeof(defines),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return defines;
}
} // namespace

GLProgramCache* GLProgramCache::getInstance() {
    if (!glProgramCacheInstance) {
        glProgramCacheInstance = new GLProgramCache();
        // The pointer is set before the load starts, so a getInstance call made during it finds
        // this object and does not begin a second one.
        glProgramCacheInstance->loadDefaultGLPrograms();
    }
    return glProgramCacheInstance;
}

void GLProgramCache::destroyInstance() {
    GLProgramCache* cache = glProgramCacheInstance;
    // Cleared before the release, so nothing that runs during destruction can fetch the dying
    // cache; a second destroyInstance finds null and does nothing.
    glProgramCacheInstance = nullptr;
    if (cache) cache->release();
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache() = default;

const char* GLProgramCache::getDefaultProgramKey(int number) {
    if (number < 0 || number >= kDefaultProgramCount) return nullptr;
    return glProgramCacheEntries()[number].key;
}

void GLProgramCache::loadDefaultGLPrograms() {
    for (int number = 0; number < kDefaultProgramCount; number++) {
        const char* key = glProgramCacheEntries()[number].key;
        // A stored program stays; building a second one only to drop it would waste a link.
        if (programs_.count(key)) continue;
        auto program = RefPtr<GLProgram>::adopt(new GLProgram());
        loadDefaultGLProgram(program, number);
        programs_.emplace(key, std::move(program));
    }
}

void GLProgramCache::reloadDefaultGLPrograms() {
    for (int number = 0; number < kDefaultProgramCount; number++) {
        // Works on whatever program the key holds now; a key that was removed is skipped and not
        // filled again.
        GLProgram* program = getGLProgram(glProgramCacheEntries()[number].key);
        if (!program) continue;
        // Must come before the new build: it forgets the old GL names without deleting them, and
        // the following link raises the generation by which program states notice the change.
        program->reset();
        loadDefaultGLProgram(program, number);
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = programs_.find(key);
    // Storing the same program under its key again leaves the entry alone.
    if (it != programs_.end() && it->second == program) return;
    // Held before the old program goes, which may be the new one's only holder.
    RefPtr<GLProgram> held(program);
    if (it != programs_.end()) {
        // Moved out first, so the old program is released at the end of this block, when the table
        // no longer lists it.
        RefPtr<GLProgram> old = std::move(it->second);
        programs_.erase(it);
    }
    if (held) programs_.emplace(key, std::move(held));
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int number) {
    if (!program || number < 0 || number >= kDefaultProgramCount) return;
    const GLProgramCacheEntry& entry = glProgramCacheEntries()[number];
    // A shader that fails to compile is linked all the same and ends with empty tables.
    if (number >= kGLProgramCacheFirstLitNumber) {
        // The defines go in front of both stages, so the two shaders agree on the light counts.
        const std::string defines = glProgramCacheLightDefines();
        const std::string vertex = defines + entry.vertex;
        const std::string fragment = defines + entry.fragment;
        program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithByteArrays(entry.vertex, entry.fragment);
        // A binding takes effect at the next link, so this has to stand between the compile and
        // the link.
        if (number == kGLProgramCacheUColorNumber) program->bindAttribLocation("aVertex", 0);
    }
    program->link();
    // Uniform locations exist only after linking; this call also leaves the program in use.
    program->updateUniforms();
}

} // namespace ge
