// A writer of the builder's binary document form for the tests: bit-coded integers, the short
// float forms, string references into a table collected while writing, and the header. Records
// are written field by field in document order by the test itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gebtest {

class GebiWriter {
public:
    explicit GebiWriter(bool scriptControlled = false) : scriptControlled(scriptControlled) {}

    // Bit-coded: n zero bits, a one, then the n low bits of v = value + 1, most significant first;
    // bits fill each byte from its lowest bit, and the integer ends on a byte boundary.
    GebiWriter& u(uint64_t value) {
        writeCode(value + 1);
        return *this;
    }
    GebiWriter& s(int64_t value) {
        writeCode(value >= 0 ? static_cast<uint64_t>(value) * 2 + 1 : static_cast<uint64_t>(-value) * 2);
        return *this;
    }
    // 0, 1, -1 and 0.5 take their one-byte forms; whole numbers of small size the integer form
    // when asked; anything else the four little-endian bytes.
    GebiWriter& f(float value, bool integerForm = false) {
        if (value == 0.0f) return byte(0);
        if (value == 1.0f) return byte(1);
        if (value == -1.0f) return byte(2);
        if (value == 0.5f) return byte(3);
        if (integerForm) return byte(4).s(static_cast<int64_t>(value));
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        byte(5);
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(word >> (8 * i)));
        return *this;
    }
    GebiWriter& b(bool value) { return byte(value ? 1 : 0); }
    GebiWriter& byte(uint8_t value) {
        body.push_back(static_cast<char>(value));
        return *this;
    }
    // A reference to the text in the string table, which gains it when new.
    GebiWriter& ref(const std::string& text) {
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i] == text) return u(i);
        }
        table.push_back(text);
        return u(table.size() - 1);
    }

    // A sequence table without sequences and without auto-play.
    GebiWriter& noSequences() { return u(0).s(-1); }
    // The head of a node record: class, controller (script-controlled documents), member target
    // and name.
    GebiWriter& nodeHead(const std::string& className, int memberTarget = 0, const std::string& memberName = "",
                         const std::string& controller = "") {
        ref(className);
        if (scriptControlled) ref(controller);
        u(memberTarget);
        if (memberTarget != 0) ref(memberName);
        return *this;
    }
    // The head of a property record; its value follows.
    GebiWriter& prop(int type, const std::string& name, uint8_t platform = 0) { return u(type).ref(name).byte(platform); }
    // A node record without channels, properties or children.
    GebiWriter& plainNode(const std::string& className) { return nodeHead(className).u(0).u(0).u(0).u(0); }

    // The whole document: magic, version, flag, string table, then everything written.
    std::string document(uint64_t version = 5) const {
        GebiWriter head(scriptControlled);
        head.body = "ibeg";
        head.u(version).b(scriptControlled).u(table.size());
        for (const std::string& text : table) {
            head.byte(static_cast<uint8_t>(text.size() >> 8)).byte(static_cast<uint8_t>(text.size()));
            head.body += text;
        }
        return head.body + body;
    }

    bool scriptControlled;
    std::vector<std::string> table;
    std::string body;

private:
    void writeCode(uint64_t v) {
        int n = 63;
        while (n > 0 && !(v >> n)) --n;
        std::vector<bool> bits(static_cast<size_t>(n), false);
        for (int i = n; i >= 0; --i) bits.push_back((v >> i) & 1);
        for (size_t i = 0; i < bits.size(); i += 8) {
            uint8_t value = 0;
            for (size_t j = 0; j < 8 && i + j < bits.size(); ++j) {
                if (bits[i + j]) value |= static_cast<uint8_t>(1 << j);
            }
            byte(value);
        }
    }
};

} // namespace gebtest
