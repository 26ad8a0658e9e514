// ge::MeshVertexData and ge::MeshIndexData: one mesh record of a model turned into GL objects,
// a vertex buffer described as one stream per attribute and one 16-bit index buffer per part.
// Main thread only (creating them issues GL calls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "3d/AABB.h"
#include "3d/ModelDataRecords.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace ge {

class IndexBuffer;
class MeshVertexData;
class VertexBuffer;
class VertexData;

class MeshIndexData : public Ref {
public:
    // Retains the index buffer and the vertex data.
    static MeshIndexData* create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                 const AABB& box);

    // The vertex buffer of its vertex data; null when that has none.
    VertexBuffer* getSharedVertexBuffer() const;

    IndexBuffer* getIndexBuffer() const { return indexBuffer; }
    MeshVertexData* getMeshVertexData() const { return vertexData; }
    const AABB& getAABB() const { return box; }
    const std::string& getId() const { return id; }
    uint32_t getPrimitiveType() const { return primitiveType; }

protected:
    MeshIndexData() = default;
    ~MeshIndexData() override;

    RefPtr<IndexBuffer> indexBuffer;
    RefPtr<MeshVertexData> vertexData;
    AABB box;
    std::string id;
    uint32_t primitiveType = 4;  // GL_TRIANGLES
};

class MeshVertexData : public Ref {
public:
    // Parts without indices, or whose indices name no vertex, are left out with a log line:
    // they could not be drawn.
    static MeshVertexData* create(const MeshSourceData& record);

    // The first index data of that id, or null.
    MeshIndexData* findIndexData(const std::string& id) const;
    bool hasAttribute(int semantic) const;

    VertexData* getVertexData() const { return vertexData; }
    VertexBuffer* getVertexBuffer() const { return vertexBuffer; }
    const std::vector<MeshAttribute>& getAttributes() const { return attributes; }
    size_t getMeshIndexDataCount() const { return indexDatas.size(); }
    // Null outside 0 to count - 1.
    MeshIndexData* getMeshIndexDataByIndex(int index) const;

    // The index datas and this vertex data keep each other alive; dropping the index datas
    // breaks that cycle, so a model that is let go of is freed.
    void releaseIndexDatas() { indexDatas.clear(); }

protected:
    MeshVertexData() = default;
    ~MeshVertexData() override;

    RefPtr<VertexData> vertexData;
    RefPtr<VertexBuffer> vertexBuffer;
    Vector<MeshIndexData*> indexDatas;
    std::vector<MeshAttribute> attributes;
};

} // namespace ge
