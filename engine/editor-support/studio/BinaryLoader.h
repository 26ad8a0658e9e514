// studio::BinaryLoader and studio::stExpBinaryNode: the studio 1.x binary file, a JSON document
// flattened into a class table, member descriptors, 16-byte node records and a string pool,
// stored plain or zlib-compressed, and read in place. Main thread or a loader thread; a loader
// and its image belong to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace studio {

class BinaryLoader;

// One node record, read in place (any alignment). Every operation takes the loader that read it.
struct stExpBinaryNode {
    // Type codes as in JSON: 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number.
    int getType(const BinaryLoader* loader) const;
    // The value text; a string whose text is "null" reads as "".
    const char* getValue(const BinaryLoader* loader) const;
    // The member key, an object's value text or class name, or a leaf's own name.
    const char* getName(const BinaryLoader* loader) const;
    // The records after getChildren; 0 for a leaf (its count byte holds its type code).
    int getChildCount() const;
    const stExpBinaryNode* getChildren(const BinaryLoader* loader) const;

    int16_t classIndex() const;
    int16_t memberIndex() const;
    uint8_t countByte() const { return bytes[4]; }
    uint32_t valueOffset() const;
    uint32_t childrenOffset() const;
    bool isLeaf() const { return classIndex() < 0 && memberIndex() >= 0; }

    unsigned char bytes[16];
};
static_assert(sizeof(stExpBinaryNode) == 16, "node records are 16 bytes");

class BinaryLoader {
public:
    static constexpr size_t kHeaderSize = 88;
    // Inflated bodies above this are taken for damage, not allocated.
    static constexpr uint32_t kMaxBodySize = 64u * 1024 * 1024;
    // Documents nest no deeper than this, so walkers that recurse stay bounded.
    static constexpr int kMaxDepth = 256;

    BinaryLoader() = default;
    ~BinaryLoader();
    BinaryLoader(const BinaryLoader&) = delete;
    BinaryLoader& operator=(const BinaryLoader&) = delete;

    // Binds the file image (size bytes, kept alive and unmoved by the caller while the loader
    // is used). False for a damaged file: a short header, areas or records outside the body,
    // an inflate that fails or falls short, a string without its NUL, a record reached twice
    // or nested too deep; the loader then stays unbound. Once a document is bound, later
    // calls keep it and return true.
    bool readBinaryBuffer(const char* image, size_t size);
    const stExpBinaryNode* getRootNode() const { return rootNode; }

    // For stExpBinaryNode: the pieces of the bound body, all checked by readBinaryBuffer.
    const char* stringAt(uint32_t offset) const;
    const stExpBinaryNode* nodeAt(uint32_t offset) const;
    const unsigned char* classDescriptor(int index) const;
    const unsigned char* memberDescriptor(int classIndex, int memberIndex) const;

private:
    bool bind(const char* bodyStart, uint32_t length);
    bool checkStrings(uint32_t offset) const;
    bool checkRecord(const stExpBinaryNode& node) const;
    bool checkTree() const;
    void unbind();

    const char* header = nullptr;
    const stExpBinaryNode* rootNode = nullptr;
    const unsigned char* classTable = nullptr;
    const char* body = nullptr;
    char* ownedBody = nullptr;
    uint32_t bodyLength = 0;
    uint32_t memberArea = 0;
    uint32_t nodeArea = 0;
    uint32_t stringPool = 0;
    uint32_t classCount = 0;
};

} // namespace studio
