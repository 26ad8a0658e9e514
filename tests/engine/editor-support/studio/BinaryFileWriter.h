// Test-only writer of the studio 1.x binary file (the system reads the format, never writes it):
// a small document tree flattened into class table, member descriptors, node records and string
// pool, plain or zlib-compressed, with the area offsets given back so tests can damage a file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace binfile {

struct Node {
    enum class Kind { Object, Array, Scalar };
    Kind kind = Kind::Scalar;
    std::string className;  // objects: the class descriptor's name
    std::string value;      // objects and scalars: the value text
    char letter = 'S';      // scalars: the member type letter, 'N' + JSON type code
    std::vector<std::pair<std::string, Node>> members;
    std::vector<Node> elements;
};

inline Node object(std::string className, std::vector<std::pair<std::string, Node>> members,
                   std::string value = "") {
    Node n;
    n.kind = Node::Kind::Object;
    n.className = std::move(className);
    n.members = std::move(members);
    n.value = std::move(value);
    return n;
}

inline Node array(std::vector<Node> elements) {
    Node n;
    n.kind = Node::Kind::Array;
    n.elements = std::move(elements);
    return n;
}

inline Node scalar(char letter, std::string text) {
    Node n;
    n.letter = letter;
    n.value = std::move(text);
    return n;
}
inline Node str(std::string text) { return scalar('S', std::move(text)); }
inline Node num(std::string text) { return scalar('T', std::move(text)); }
inline Node boolean(std::string text) { return scalar('P', std::move(text)); }

struct File {
    std::string bytes;
    // Offsets from the start of the body (file offset 88), as the header gives them.
    uint32_t memberArea = 0;
    uint32_t nodeArea = 0;
    uint32_t stringPool = 0;
    uint32_t bodySize = 0;
};

namespace detail {

inline void putU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xff);
}
inline void putI16(std::string& s, size_t at, int16_t v) {
    s[at] = char(uint16_t(v) & 0xff);
    s[at + 1] = char(uint16_t(v) >> 8);
}

class Writer {
public:
    File write(const Node& root, bool compress) {
        nodes.assign(16, '\0');
        fillElement(0, root);
        File f;
        std::string bodyBytes = classes + members + nodes + pool;
        f.memberArea = uint32_t(classes.size());
        f.nodeArea = uint32_t(classes.size() + members.size());
        f.stringPool = uint32_t(f.nodeArea + nodes.size());
        f.bodySize = uint32_t(bodyBytes.size());
        std::string header(88, '\0');
        putU32(header, 64, f.bodySize);
        putU32(header, 76, f.memberArea);
        putU32(header, 80, f.nodeArea);
        putU32(header, 84, f.stringPool);
        if (compress) {
            uLongf length = compressBound(bodyBytes.size());
            std::string packed(length, '\0');
            compress2(reinterpret_cast<Bytef*>(&packed[0]), &length,
                      reinterpret_cast<const Bytef*>(bodyBytes.data()), bodyBytes.size(), 9);
            packed.resize(length);
            putU32(header, 68, uint32_t(length));
            bodyBytes = packed;
        }
        f.bytes = header + bodyBytes;
        return f;
    }

private:
    uint32_t intern(const std::string& s) {
        uint32_t at = uint32_t(pool.size());
        pool += s;
        pool += '\0';
        return at;
    }

    static int code(const Node& n) {
        if (n.kind == Node::Kind::Object) return 3;
        if (n.kind == Node::Kind::Array) return 4;
        return n.letter - 'N';
    }

    // A run of empty records for the node's children; returns the first one's index.
    uint32_t reserve(size_t count) {
        uint32_t first = uint32_t(nodes.size() / 16);
        nodes.append(count * 16, '\0');
        return first;
    }

    void setRecord(uint32_t slot, int16_t cls, int16_t member, uint8_t countOrType, uint32_t value,
                   uint32_t childrenOrName) {
        size_t at = slot * 16;
        putI16(nodes, at, cls);
        putI16(nodes, at + 2, member);
        nodes[at + 4] = char(countOrType);
        putU32(nodes, at + 8, value);
        putU32(nodes, at + 12, childrenOrName);
    }

    // The object's class with one member descriptor per member; its members fill a run.
    std::pair<int16_t, uint32_t> fillMembers(const Node& n) {
        int16_t cls = int16_t(classes.size() / 12);
        std::string desc(12, '\0');
        putU32(desc, 4, intern(n.className));
        putU32(desc, 8, uint32_t(members.size()));
        classes += desc;
        for (const auto& [name, value] : n.members) {
            std::string m(8, '\0');
            m[0] = char('N' + code(value));
            putU32(m, 4, intern(name));
            members += m;
        }
        uint32_t first = reserve(n.members.size());
        for (size_t i = 0; i < n.members.size(); ++i) fillMember(first + uint32_t(i), cls, int16_t(i), n.members[i].second);
        return {cls, first * 16};
    }

    uint32_t fillElements(const Node& n) {
        uint32_t first = reserve(n.elements.size());
        for (size_t i = 0; i < n.elements.size(); ++i) fillElement(first + uint32_t(i), n.elements[i]);
        return first * 16;
    }

    void fillMember(uint32_t slot, int16_t cls, int16_t index, const Node& n) {
        uint32_t value = intern(n.value);
        if (n.kind == Node::Kind::Object) {
            uint32_t children = fillMembers(n).second;
            setRecord(slot, cls, index, uint8_t(n.members.size()), value, children);
        } else if (n.kind == Node::Kind::Array) {
            setRecord(slot, cls, index, uint8_t(n.elements.size()), value, fillElements(n));
        } else {
            setRecord(slot, cls, index, 0, value, 0);
        }
    }

    void fillElement(uint32_t slot, const Node& n) {
        uint32_t value = intern(n.value);
        if (n.kind == Node::Kind::Object) {
            auto [cls, children] = fillMembers(n);
            setRecord(slot, cls, -1, uint8_t(n.members.size()), value, children);
        } else if (n.kind == Node::Kind::Array) {
            setRecord(slot, -1, -1, uint8_t(n.elements.size()), value, fillElements(n));
        } else {
            setRecord(slot, -1, 0, uint8_t(code(n)), value, intern(""));
        }
    }

    std::string classes, members, nodes, pool;
};

} // namespace detail

inline File write(const Node& root, bool compress = false) { return detail::Writer().write(root, compress); }

// Overwrites four bytes at a file offset, little-endian.
inline void patchU32(File& f, size_t at, uint32_t v) { detail::putU32(f.bytes, at, v); }

} // namespace binfile
