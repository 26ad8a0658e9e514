// Nothing in a 1.x file is trustworthy: readBinaryBuffer checks every area, every record the root
// reaches and every string they name once, so the accessors below read only checked bytes.
#include "studio/BinaryLoader.h"

#include <cstring>
#include <new>
#include <vector>

#include <zlib.h>

namespace studio {

namespace {

uint32_t u32At(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int16_t i16At(const unsigned char* p) { return int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

constexpr uint32_t kClassSize = 12;
constexpr uint32_t kMemberSize = 8;
constexpr uint32_t kNodeSize = 16;

// "O" and "P" only say "boolean": a leading '0' is false, anything else (nothing too) true.
int boolCode(const char* text) { return text[0] == '0' ? 1 : 2; }

} // namespace

int16_t stExpBinaryNode::classIndex() const { return i16At(bytes); }
int16_t stExpBinaryNode::memberIndex() const { return i16At(bytes + 2); }
uint32_t stExpBinaryNode::valueOffset() const { return u32At(bytes + 8); }
uint32_t stExpBinaryNode::childrenOffset() const { return u32At(bytes + 12); }

int stExpBinaryNode::getType(const BinaryLoader* loader) const {
    int16_t c = classIndex();
    int16_t m = memberIndex();
    int code;
    if (c >= 0 && m >= 0)
        code = loader->memberDescriptor(c, m)[0] - 'N';
    else if (c >= 0)
        return 3;
    else if (m >= 0)
        code = countByte();
    else
        return 4;
    if (code == 1 || code == 2) return boolCode(loader->stringAt(valueOffset()));
    return code;
}

const char* stExpBinaryNode::getValue(const BinaryLoader* loader) const {
    const char* text = loader->stringAt(valueOffset());
    // Stored strings spell JSON null as "null"; answered as "" without touching the image.
    if (std::strcmp(text, "null") == 0 && getType(loader) == 5) return "";
    return text;
}

const char* stExpBinaryNode::getName(const BinaryLoader* loader) const {
    int16_t c = classIndex();
    int16_t m = memberIndex();
    if (c >= 0 && m >= 0) return loader->stringAt(u32At(loader->memberDescriptor(c, m) + 4));
    if (c >= 0) {
        const char* value = loader->stringAt(valueOffset());
        return value[0] ? value : loader->stringAt(u32At(loader->classDescriptor(c) + 4));
    }
    if (m >= 0) return loader->stringAt(childrenOffset());
    return loader->stringAt(valueOffset());
}

int stExpBinaryNode::getChildCount() const { return isLeaf() ? 0 : countByte(); }

const stExpBinaryNode* stExpBinaryNode::getChildren(const BinaryLoader* loader) const {
    return isLeaf() ? nullptr : loader->nodeAt(childrenOffset());
}

BinaryLoader::~BinaryLoader() { delete[] ownedBody; }

bool BinaryLoader::readBinaryBuffer(const char* image, size_t size) {
    if (body) return true;
    if (!image || size < kHeaderSize) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(image);
    uint32_t bodySize = u32At(h + 64);
    uint32_t compressedSize = u32At(h + 68);
    memberArea = u32At(h + 76);
    nodeArea = u32At(h + 80);
    stringPool = u32At(h + 84);
    header = image;
    size_t rest = size - kHeaderSize;
    if (compressedSize == 0) {
        if (rest > kMaxBodySize) return false;
        return bind(image + kHeaderSize, static_cast<uint32_t>(rest));
    }
    if (compressedSize > rest || bodySize == 0 || bodySize > kMaxBodySize) return false;
    ownedBody = new (std::nothrow) char[bodySize];
    if (!ownedBody) return false;
    uLongf produced = bodySize;
    int rc = uncompress(reinterpret_cast<Bytef*>(ownedBody), &produced,
                        reinterpret_cast<const Bytef*>(image + kHeaderSize), compressedSize);
    if (rc != Z_OK || produced != bodySize || !bind(ownedBody, bodySize)) {
        unbind();
        return false;
    }
    return true;
}

bool BinaryLoader::bind(const char* bodyStart, uint32_t length) {
    body = bodyStart;
    bodyLength = length;
    classTable = reinterpret_cast<const unsigned char*>(body);
    bool ok = memberArea <= nodeArea && nodeArea <= stringPool && stringPool < bodyLength &&
              stringPool - nodeArea >= kNodeSize;
    if (ok) {
        classCount = memberArea / kClassSize;
        rootNode = nodeAt(0);
        for (uint32_t i = 0; ok && i < classCount; ++i) ok = checkStrings(u32At(classTable + i * kClassSize + 4));
        ok = ok && checkTree();
    }
    if (!ok) unbind();
    return ok;
}

void BinaryLoader::unbind() {
    delete[] ownedBody;
    ownedBody = nullptr;
    header = nullptr;
    body = nullptr;
    rootNode = nullptr;
    classTable = nullptr;
    bodyLength = classCount = 0;
}

bool BinaryLoader::checkStrings(uint32_t offset) const {
    if (offset >= bodyLength - stringPool) return false;
    const char* start = body + stringPool + offset;
    return std::memchr(start, '\0', bodyLength - stringPool - offset) != nullptr;
}

bool BinaryLoader::checkRecord(const stExpBinaryNode& node) const {
    int16_t c = node.classIndex();
    int16_t m = node.memberIndex();
    if (!checkStrings(node.valueOffset())) return false;
    if (c >= 0) {
        if (uint32_t(c) >= classCount) return false;
        if (m >= 0) {
            // The descriptor must lie in the member area and carry a known type letter.
            uint64_t at = uint64_t(u32At(classTable + c * kClassSize + 8)) + uint64_t(m) * kMemberSize;
            if (at + kMemberSize > nodeArea - memberArea) return false;
            const unsigned char* desc = classTable + memberArea + at;
            if (desc[0] < 'N' || desc[0] > 'T' || !checkStrings(u32At(desc + 4))) return false;
        }
    } else if (m >= 0) {
        return node.countByte() <= 6 && checkStrings(node.childrenOffset());
    }
    uint64_t run = uint64_t(node.childrenOffset()) + uint64_t(node.countByte()) * kNodeSize;
    return node.countByte() == 0 || (node.childrenOffset() % kNodeSize == 0 && run <= stringPool - nodeArea);
}

// Each record the root reaches is checked once; a record reached twice (shared or cyclic
// children) or nesting past kMaxDepth makes the file damaged.
bool BinaryLoader::checkTree() const {
    uint32_t records = (stringPool - nodeArea) / kNodeSize;
    std::vector<bool> seen(records, false);
    std::vector<std::pair<uint32_t, int>> pending{{0, 0}};
    seen[0] = true;
    while (!pending.empty()) {
        auto [index, depth] = pending.back();
        pending.pop_back();
        const stExpBinaryNode& node = *nodeAt(index * kNodeSize);
        if (!checkRecord(node)) return false;
        int count = node.getChildCount();
        if (count > 0 && depth + 1 > kMaxDepth) return false;
        uint32_t first = node.childrenOffset() / kNodeSize;
        for (int i = 0; i < count; ++i) {
            if (seen[first + i]) return false;
            seen[first + i] = true;
            pending.push_back({first + i, depth + 1});
        }
    }
    return true;
}

const char* BinaryLoader::stringAt(uint32_t offset) const {
    // Every offset a checked record names is inside the pool; this only guards misuse.
    if (!body || offset >= bodyLength - stringPool) return "";
    return body + stringPool + offset;
}

const stExpBinaryNode* BinaryLoader::nodeAt(uint32_t offset) const {
    if (!body || offset >= stringPool - nodeArea) return nullptr;
    return reinterpret_cast<const stExpBinaryNode*>(body + nodeArea + offset);
}

const unsigned char* BinaryLoader::classDescriptor(int index) const { return classTable + index * kClassSize; }

const unsigned char* BinaryLoader::memberDescriptor(int classIndex, int memberIndex) const {
    return classTable + memberArea + u32At(classDescriptor(classIndex) + 8) + memberIndex * kMemberSize;
}

} // namespace studio
