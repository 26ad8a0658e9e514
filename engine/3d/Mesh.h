// ge::Mesh: one drawable part of a 3D sprite: the index data of a sub-mesh with its texture,
// program state, blend function, optional skin, visibility, box and the draw command the sprite
// fills each frame. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "3d/AABB.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/BlendFunc.h"
#include "renderer/MeshCommand.h"

namespace ge {

class GLProgramState;
class MeshIndexData;
class MeshSkin;
class Texture2D;

class Mesh : public Ref {
public:
    // The index data and the skin may be null.
    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin);

    // Each setter does nothing when handed the value it holds.
    void setIndexData(MeshIndexData* indexData);
    void assignSkin(MeshSkin* skin);
    void setTexture(Texture2D* texture);
    // Through the director's texture cache; a file that makes no texture gives none.
    void setTexture(const std::string& path);
    void setProgramState(GLProgramState* programState);
    void setBlendFunc(const BlendFunc& blendFunc);
    const BlendFunc& getBlendFunc() const { return blend; }
    // A change calls the visibility callback.
    void setVisible(bool visible);
    bool isVisible() const { return visible; }
    void setVisibilityCallback(const std::function<void()>& callback) { visibilityCallback = callback; }

    Texture2D* getTexture() const { return texture; }
    const std::string& getName() const { return name; }
    MeshSkin* getSkin() const { return skin; }
    MeshIndexData* getMeshIndexData() const { return indexData; }
    GLProgramState* getGLProgramState() const { return programState; }
    const AABB& getAABB() const { return box; }
    bool isTransparent() const { return transparent; }
    void setTransparent(bool on) { transparent = on; }
    MeshCommand& getMeshCommand() { return meshCommand; }

    // What the sprite hands the draw command; 0 where a buffer is missing.
    uint32_t vertexBufferId() const;
    uint32_t indexBufferId() const;
    uint32_t primitiveType() const;
    int64_t indexCount() const;
    uint32_t indexFormat() const;

protected:
    Mesh() = default;
    ~Mesh() override;

    // With program state, index data and texture all present: a fresh material id, and face
    // culling and the depth test on. Otherwise the command keeps what it had.
    void refreshMeshCommand();
    // The part's box; for a skinned mesh moved by the pose of the top-most skin bone above its
    // first one, as it stands now (not followed as the skeleton animates).
    void computeAABB();

    RefPtr<Texture2D> texture;
    RefPtr<MeshSkin> skin;
    bool visible = true;
    bool transparent = false;  // the material has a transparency texture
    std::string name;          // the id of the node record the mesh was made for
    RefPtr<MeshIndexData> indexData;
    RefPtr<GLProgramState> programState;
    MeshCommand meshCommand;
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    AABB box;
    std::function<void()> visibilityCallback;
};

} // namespace ge
