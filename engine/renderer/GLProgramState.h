// ge::GLProgramState: a program with the values a drawable sends before it draws: uniform
// values or callbacks, vertex attribute pointers, and texture units for samplers. Shared states
// of built-in programs come from ge::GLProgramStateCache. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class FrameRecord;
class GLProgram;
class Mat4;
class Texture2D;
class Vec2;
class Vec3;
class Vec4;
struct Uniform;
struct VertexAttrib;

class UniformValue {
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* program);

    // Each stores a plain value (dropping a callback); the uniform's GL type alone decides how
    // the value area is read when applied.
    void setFloat(float value);
    void setInt(int value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setTexture(uint32_t textureName, uint32_t textureUnit);
    void setCallback(const Callback& callback);

    void apply();

    Uniform* getUniform() const { return uniform_; }
    bool usesCallback() const { return useCallback_; }
    uint32_t getTextureUnit() const { return value_.tex.textureUnit; }

private:
    friend class GLProgramState;

    Uniform* uniform_ = nullptr;   // the program's record
    GLProgram* program_ = nullptr;  // not held: the program of the state holding this value, dropped with it
    bool useCallback_ = false;
    union Area {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            uint32_t textureId;
            uint32_t textureUnit;
        } tex;
    } value_;
    static_assert(sizeof(Area) == 64, "the value area holds a 4x4 matrix");
    Callback callback_;
};

class VertexAttribValue {
public:
    VertexAttribValue();
    explicit VertexAttribValue(VertexAttrib* attrib);

    // The caller keeps the data alive while the value uses it.
    void setPointer(int size, uint32_t type, bool normalized, int stride, const void* pointer);
    // Scripts' forms: values copied and kept here until the pointer is set again, or a byte
    // offset into the array buffer object, which apply binds around its GL call.
    void setValues(int size, uint32_t type, bool normalized, int stride, std::vector<float> values);
    void setBufferOffset(int size, uint32_t type, bool normalized, int stride, uint32_t buffer, uintptr_t offset);
    void apply();

    VertexAttrib* getVertexAttrib() const { return attrib_; }
    bool isEnabled() const { return enabled_; }

private:
    friend class GLProgramState;

    enum class Source { kPointer, kValues, kBuffer };
    void setLayout(int size, uint32_t type, bool normalized, int stride, Source source);

    VertexAttrib* attrib_ = nullptr;  // the program's record
    bool enabled_ = false;
    Source source_ = Source::kPointer;
    struct {
        int32_t size = 0;
        uint32_t type = 0;
        bool normalized = false;
        int32_t stride = 0;
        const void* pointer = nullptr;
    } pointer_;
    std::vector<float> values_;  // Source::kValues
    uint32_t buffer_ = 0;        // Source::kBuffer, with the offset in pointer_.pointer
};

class GLProgramState : public Ref {
public:
    // A state of the caller's own (autoreleased); null without a program.
    static GLProgramState* create(GLProgram* program);
    // The shared state of the program, from the program state cache.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    // The shared state of the cached program under the key; null when there is none.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);

    GLProgramState();
    ~GLProgramState() override;

    // Retains the program and builds a value for each of its attributes and user uniforms.
    bool init(GLProgram* program);
    // The held program: nothing; another: every value, callback and texture unit is dropped.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return program_; }

    void apply(const Mat4& modelView);
    // Uses the program and sets its built-in uniforms.
    void applyGLProgram(const Mat4& modelView);
    // Enables the attributes of the mask (when asked) and sets their pointers; a mask of 0
    // leaves GL's attributes as they are.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    size_t getUniformCount() const { return uniforms_.size(); }
    // Adds every uniform and attribute value the state sets to a frame's record; false when one
    // comes from a callback or a pointer, whose value cannot be known before it is drawn.
    bool describeValues(FrameRecord& record) const;
    size_t getVertexAttribCount() const { return attributes_.size(); }
    uint32_t getVertexAttribsFlags() const { return vertexAttribsFlags_; }

    // A name the program lacks does nothing.
    void setVertexAttribPointer(const std::string& name, int size, uint32_t type, bool normalized, int stride,
                                const void* pointer);
    // The same with the values kept by the state, or with a byte offset into an array buffer.
    void setVertexAttribValues(const std::string& name, int size, uint32_t type, bool normalized, int stride,
                               std::vector<float> values);
    void setVertexAttribBufferOffset(const std::string& name, int size, uint32_t type, bool normalized, int stride,
                                     uint32_t buffer, uintptr_t offset);

    // By name or location; a name the program lacks (or a "GE_" name) or a location without a
    // value does nothing.
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformCallback(const std::string& name, const UniformValue::Callback& callback);
    // The sampler keeps the unit given to its name the first time; new names get the next unit
    // from 1 (unit 0 is left to GE_Texture0).
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(const std::string& name, uint32_t textureName);

    void setUniformInt(int32_t location, int value);
    void setUniformFloat(int32_t location, float value);
    void setUniformVec2(int32_t location, const Vec2& value);
    void setUniformVec3(int32_t location, const Vec3& value);
    void setUniformVec4(int32_t location, const Vec4& value);
    void setUniformMat4(int32_t location, const Mat4& value);
    void setUniformCallback(int32_t location, const UniformValue::Callback& callback);
    void setUniformTexture(int32_t location, Texture2D* texture);
    void setUniformTexture(int32_t location, uint32_t textureName);

    // The stored value under the name or location, or null (for checks and the mesh command).
    UniformValue* getUniformValue(const std::string& name);
    UniformValue* getUniformValue(int32_t location);
    VertexAttribValue* getVertexAttribValue(const std::string& name);

protected:
    void dropGLProgram();
    // Points the values at the program's current records: after construction and whenever the
    // program was linked again since (its records are then new objects).
    void resolveIfStale();
    void resolve();

    bool needsResolve_ = true;
    uint32_t resolvedGeneration_ = 0;
    std::unordered_map<std::string, int32_t> uniformsByName_;
    std::unordered_map<int32_t, UniformValue> uniforms_;
    std::unordered_map<std::string, VertexAttribValue> attributes_;
    std::unordered_map<std::string, int32_t> boundTextureUnits_;
    int32_t textureUnitIndex_ = 1;
    uint32_t vertexAttribsFlags_ = 0;
    RefPtr<GLProgram> program_;
};

} // namespace ge
