// studio::NodeFileVerifier: checks a node file buffer before anything reads it: the generic
// tree with its required fields, then each node's options table as the type its class name
// gives. Also holds the class names of the format (legacy names included). Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace studio {

class NodeFileVerifier {
public:
    // Nesting of tables. Every node level costs one (its record; the options below it one to
    // three more), so editor trees of a few hundred levels pass, where the usual 64 would not.
    static constexpr int kMaxDepth = 512;
    static constexpr int kMaxTables = 1000000;

    // Whether the buffer can be read as a node file: false for a truncated or garbled buffer, a
    // missing required field, or a known class whose options table does not check out. Nodes of
    // a class the format does not know are left unverified: readers must not read them.
    static bool verify(const uint8_t* data, size_t size);

    // Whether nodes of this class carry an options table the verifier checks.
    static bool knowsClass(const std::string& className);

    // Whether a reader that reads the options table of readerOptionsClass (its
    // getOptionsClassName) may read the table a node of className carries: only when both are
    // checked classes with the same kind of table. A reader of another table, or of a table no
    // checked class has (null), would read the verified table as another one.
    static bool readerReadsOptionsOf(const char* readerOptionsClass, const std::string& className);

    // The class name of today's editor for an older one ("Panel" is "Layout"); others unchanged.
    static std::string widgetClassNameFor(const std::string& className);
};

} // namespace studio
