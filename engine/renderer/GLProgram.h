// ge::GLProgram: one GL program object built from a vertex and a fragment source, with the
// engine's built-in uniforms and fixed attribute locations, its active attributes and uniforms
// by name, and a per-location copy of the last uniform value sent. Main thread only, with the
// GL context current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Mat4;

struct Uniform {
    int32_t location = -1;
    int32_t size = 0;  // array length as GL reports it
    uint32_t type = 0;
    std::string name;
};

struct VertexAttrib {
    uint32_t index = 0;  // the GL location
    int32_t size = 0;
    uint32_t type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    // The engine's attribute numbers; 0-6 are also the GL locations bound before linking.
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_MAX,
    };

    // Indices of the built-in uniform locations.
    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Keys of the built-in programs in the program cache, in load order.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;

    // Built-in uniform names, in the order of the location indices.
    static const char* const UNIFORM_NAME_AMBIENT_COLOR;
    static const char* const UNIFORM_NAME_P_MATRIX;
    static const char* const UNIFORM_NAME_MV_MATRIX;
    static const char* const UNIFORM_NAME_MVP_MATRIX;
    static const char* const UNIFORM_NAME_NORMAL_MATRIX;
    static const char* const UNIFORM_NAME_TIME;
    static const char* const UNIFORM_NAME_SIN_TIME;
    static const char* const UNIFORM_NAME_COS_TIME;
    static const char* const UNIFORM_NAME_RANDOM01;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_SAMPLER1;
    static const char* const UNIFORM_NAME_SAMPLER2;
    static const char* const UNIFORM_NAME_SAMPLER3;
    // The alpha threshold of the alpha-test programs.
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;

    // Text placed before every shader source, after the precision line.
    static const char* const SHADER_UNIFORMS;

    // Built, linked and with its uniforms read, autoreleased; null when a shader fails to
    // compile (a null source leaves that stage out).
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);

    GLProgram();
    ~GLProgram() override;

    // Creates the program and compiles and attaches the given stages; false as soon as one
    // fails to compile (its shader stays, for its log).
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    // An unreadable file gives an empty text.
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    // Binds the fixed attribute locations, links, reads the active attributes and uniforms and
    // deletes the shaders. The link status is not examined; always true.
    bool link();
    // Finds the built-in uniforms and gives the samplers their units; uses the program.
    void updateUniforms();
    // Forgets the GL names (without deleting them), the built-in locations and the value cache.
    void reset();

    void use();
    uint32_t getProgram() const { return program_; }
    // Built from the engine's texture-times-colour fragment stage: a fragment is opaque where
    // the texel and the vertex colour are (so such draws need no blending).
    bool drawsTextureTimesColour() const { return textureTimesColour_; }

    // User uniforms (names not beginning "GE_"; arrays under their bare name) and attributes;
    // the records stay valid until the next link or the program's end.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return userUniforms_; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return vertexAttribs_; }
    // Counts the links, so that holders of the records can tell they were rebuilt.
    uint32_t getLinkGeneration() const { return linkGeneration_; }
    // Its built-in time or random uniforms give every frame new values.
    bool changesByItself() const { return flags_.usesTime || flags_.usesRandom; }
    // Location of the built-in uniform with the index (UNIFORM_*): 0 before updateUniforms,
    // -1 when the program does not use it.
    int32_t getBuiltInUniformLocation(int index) const;

    int32_t getUniformLocation(const std::string& name) const;
    int32_t getUniformLocation(const char* name) const;
    int32_t getAttribLocation(const std::string& name) const;
    // Takes effect at the next link.
    void bindAttribLocation(const std::string& name, uint32_t index);

    // The GL logs of the shaders; empty once link has deleted them.
    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    // The GL log of the program object (empty before a link).
    std::string getProgramLog() const;

    // Each sends its value to the location of the current program unless it is the value the
    // location had last; a location of -1 sends nothing.
    void setUniformLocationWith1i(int32_t location, int32_t i1);
    void setUniformLocationI32(int32_t location, int32_t i1) { setUniformLocationWith1i(location, i1); }
    void setUniformLocationWith2iv(int32_t location, const int32_t* ints, unsigned int count);
    void setUniformLocationWith3iv(int32_t location, const int32_t* ints, unsigned int count);
    void setUniformLocationWith4iv(int32_t location, const int32_t* ints, unsigned int count);
    void setUniformLocationWith1f(int32_t location, float f1);
    void setUniformLocationWith2f(int32_t location, float f1, float f2);
    void setUniformLocationWith3f(int32_t location, float f1, float f2, float f3);
    void setUniformLocationWith4f(int32_t location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith1fv(int32_t location, const float* floats, unsigned int count);
    void setUniformLocationWith3fv(int32_t location, const float* floats, unsigned int count);
    void setUniformLocationWith4fv(int32_t location, const float* floats, unsigned int count);
    void setUniformLocationWithMatrix2fv(int32_t location, const float* matrices, unsigned int count);
    void setUniformLocationWithMatrix3fv(int32_t location, const float* matrices, unsigned int count);
    void setUniformLocationWithMatrix4fv(int32_t location, const float* matrices, unsigned int count);

    // The built-ins the program uses, from the director's matrices, clock and a random source;
    // the program must be current. Without argument the model-view top is used.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    virtual std::string getDescription() const;

protected:
    bool compileShader(uint32_t* shader, uint32_t type, const char* source);
    void bindBuiltinAttribLocations();
    void readActiveAttribs();
    void readActiveUniforms();
    // True when the value must be sent: the location is valid and its bytes changed.
    bool cacheUniformValue(int32_t location, const void* data, size_t length);
    void clearUniformValueCache();
    static std::string readShaderInfoLog(uint32_t shader);

    uint32_t program_ = 0;
    uint32_t vertShader_ = 0;
    uint32_t fragShader_ = 0;
    bool textureTimesColour_ = false;
    int32_t builtInUniforms_[UNIFORM_MAX] = {};
    struct Flags {
        bool usesP = false;
        bool usesMV = false;
        bool usesMVP = false;
        bool usesNormal = false;
        bool usesTime = false;
        bool usesRandom = false;
    } flags_;
    std::unordered_map<std::string, Uniform> userUniforms_;
    std::unordered_map<std::string, VertexAttrib> vertexAttribs_;
    // Each block keeps the length it holds, so a later, longer value grows it.
    std::unordered_map<int32_t, std::vector<unsigned char>> uniformValueCache_;
    uint32_t linkGeneration_ = 0;
};

} // namespace ge
