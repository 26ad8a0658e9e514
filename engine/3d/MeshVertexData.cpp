// ge::MeshVertexData and ge::MeshIndexData: uploading a mesh record and finding its parts.
// Main thread only.
#include "3d/MeshVertexData.h"

#include "3d/Bundle3D.h"
#include "base/Log.h"
#include "renderer/VertexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

// Turns one mesh record into a vertex buffer, a stream description of it and one index buffer per
// usable part. MeshVertexData::create adds up the attribute sizes, describes the streams, uploads
// the floats, then wraps each part's indices in a MeshIndexData that points back to the vertex
// data, which is how the parts share a single vertex buffer. A skipped part leaves no gap, so a
// position in the finished list can be lower than the part's position in the record.
MeshIndexData* MeshIndexData::create(const std::string& id, MeshVertexData* vertexData, IndexBuffer* indexBuffer,
                                     const AABB& box) {
    auto* data = new MeshIndexData();
    data->indexBuffer = indexBuffer;
    data->vertexData = vertexData;
    data->box = box;
    data->id = id;
    data->autorelease();
    return data;
}

MeshIndexData::~MeshIndexData() = default;

VertexBuffer* MeshIndexData::getSharedVertexBuffer() const {
    return vertexData ? vertexData->getVertexBuffer() : nullptr;
}

MeshVertexData* MeshVertexData::create(const MeshSourceData& record) {
    auto* data = new MeshVertexData();
    int vertexSize = 0;
    for (const MeshAttribute& attribute : record.attributes) vertexSize += attribute.byteSize;
    // Attribute sizes are in bytes while the record stores floats. Attributes of 12, 12 and 8
    // bytes give 32 bytes or 8 floats per vertex, so 80 floats make 10 vertices.
    const int floatsPerVertex = vertexSize / 4;
    // The size test keeps a record without attributes from dividing by zero. Integer division
    // drops trailing floats that do not fill a vertex.
    const int vertexCount =
        vertexSize < 4 ? 0 : static_cast<int>(record.vertices.size() / static_cast<size_t>(floatsPerVertex));

    data->vertexBuffer = VertexBuffer::create(vertexSize, vertexCount);
    data->vertexData = VertexData::create();

    if (data->vertexBuffer) {
        // Each attribute starts where the previous one ended, so the record's attribute order must
        // match the interleaving: sizes 12, 12 and 8 give offsets 0, 12 and 24.
        int offset = 0;
        for (const MeshAttribute& attribute : record.attributes) {
            StreamAttribute stream;
            stream.normalize = false;
            stream.offset = offset;
            stream.semantic = attribute.semantic;
            stream.type = attribute.type;
            stream.size = attribute.componentCount;
            data->vertexData->setStream(data->vertexBuffer, stream);
            offset += attribute.byteSize;
        }
    }
    data->attributes = record.attributes;
    if (data->vertexBuffer) {
        const int bytes = static_cast<int>(record.vertices.size() * sizeof(float));
        data->vertexBuffer->updateVertices(record.vertices.data(), bytes / data->vertexBuffer->getSizePerVertex(), 0);
    }

    // Boxes are matched to parts by position alone, so they are used only when there is exactly
    // one per part. Otherwise each box is computed from the vertices the part names.
    const bool boxPerPart = record.partBoxes.size() == record.partIndices.size();
    for (size_t i = 0; i < record.partIndices.size(); ++i) {
        const std::vector<uint16_t>& indices = record.partIndices[i];
        // There may be fewer ids than parts. The parts beyond them get an empty id.
        const std::string id = i < record.partIds.size() ? record.partIds[i] : std::string();
        if (indices.empty()) {
            logWarning("MeshVertexData: part \"%s\" has no indices and is left out", id.c_str());
            continue;
        }
        AABB box;
        if (boxPerPart) {
            box = record.partBoxes[i];
        } else if (!Bundle3D::computePartBox(record, indices, &box)) {
            logWarning("MeshVertexData: part \"%s\" names a vertex the mesh lacks and is left out", id.c_str());
            continue;
        }
        IndexBuffer* indexBuffer =
            IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, static_cast<int>(indices.size()));
        if (!indexBuffer) {
            logWarning("MeshVertexData: no index buffer for part \"%s\"; it is left out", id.c_str());
            continue;
        }
        indexBuffer->updateIndices(indices.data(), static_cast<int>(indices.size()), 0);
        data->indexDatas.pushBack(MeshIndexData::create(id, data, indexBuffer, box));
    }
    data->autorelease();
    return data;
}

MeshVertexData::~MeshVertexData() = default;

MeshIndexData* MeshVertexData::findIndexData(const std::string& id) const {
    // When parts share an id, the later ones can be reached only by index.
    for (MeshIndexData* indexData : indexDatas) {
        if (indexData->getId() == id) return indexData;
    }
    return nullptr;
}

bool MeshVertexData::hasAttribute(int semantic) const {
    for (const MeshAttribute& attribute : attributes) {
        if (attribute.semantic == semantic) return true;
    }
    return false;
}

MeshIndexData* MeshVertexData::getMeshIndexDataByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= indexDatas.size()) return nullptr;
    return indexDatas.at(static_cast<size_t>(index));
}

} // namespace ge
