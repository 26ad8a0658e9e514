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

    // Whether the reader of a node's custom class may read the options table its class name
    // gave: true for a custom class the format does not know (its reader is the application's),
    // and for a known class whose options are of the same kind; false for any other known class,
    // whose reader would read the verified table as another one.
    static bool customClassReadsOptionsOf(const std::string& customClassName, const std::string& className);

    // The class name of today's editor for an older one ("Panel" is "Layout"); others unchanged.
    static std::string widgetClassNameFor(const std::string& className);
};

} // namespace studio
