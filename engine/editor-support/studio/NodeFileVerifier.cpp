// studio::NodeFileVerifier: the checks a node file buffer passes before it is read.
#include "studio/NodeFileVerifier.h"

#include <type_traits>
#include <unordered_map>

#include <flatbuffers/flatbuffers.h>

#include "studio/NodeFile_generated.h"
#include "studio/ReaderKinds.h"

namespace studio {

namespace {

using OptionsCheck = bool (*)(flatbuffers::Verifier&, const flatbuffers::Table*);

template <class T>
bool checkOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* table) {
    return verifier.VerifyTable(reinterpret_cast<const T*>(table));
}

// A kind read from UI files only has no table in a node file.
template <class T>
void addCheck(std::unordered_map<std::string, OptionsCheck>& checks, const char* name) {
    if constexpr (!std::is_void_v<T>) checks.emplace(name, &checkOptions<T>);
}

const std::unordered_map<std::string, OptionsCheck>& optionsChecks() {
    static const std::unordered_map<std::string, OptionsCheck> checks = [] {
        std::unordered_map<std::string, OptionsCheck> made;
#define GE_STUDIO_ADD_CHECK(Name, Options) addCheck<Options>(made, #Name);
        GE_STUDIO_READER_KINDS(GE_STUDIO_ADD_CHECK)
        GE_STUDIO_BUILT_IN_KINDS(GE_STUDIO_ADD_CHECK)
#undef GE_STUDIO_ADD_CHECK
        return made;
    }();
    return checks;
}

OptionsCheck optionsCheckFor(const std::string& className) {
    const auto& checks = optionsChecks();
    auto it = checks.find(NodeFileVerifier::widgetClassNameFor(className));
    return it == checks.end() ? nullptr : it->second;
}

// The generic pass has bounded the depth already, so this walk recurses at most that deep.
bool verifyNode(flatbuffers::Verifier& verifier, const NodeTreeRecord* node) {
    if (OptionsCheck check = optionsCheckFor(node->classname()->str())) {
        if (!check(verifier, reinterpret_cast<const flatbuffers::Table*>(node->options()->data()))) return false;
    }
    for (const NodeTreeRecord* child : *node->children())
        if (!verifyNode(verifier, child)) return false;
    return true;
}

} // namespace

bool NodeFileVerifier::verify(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    flatbuffers::Verifier verifier(data, size, kMaxDepth, kMaxTables);
    if (!VerifyNodeFileRootBuffer(verifier)) return false;
    return verifyNode(verifier, GetNodeFileRoot(data)->nodeTree());
}

bool NodeFileVerifier::knowsClass(const std::string& className) { return optionsCheckFor(className) != nullptr; }

bool NodeFileVerifier::readerReadsOptionsOf(const char* readerOptionsClass, const std::string& className) {
    if (!readerOptionsClass) return false;
    // One check per table type, so equal checks mean the same kind of table.
    OptionsCheck reads = optionsCheckFor(readerOptionsClass);
    return reads && reads == optionsCheckFor(className);
}

std::string NodeFileVerifier::widgetClassNameFor(const std::string& className) {
    static const std::unordered_map<std::string, std::string> legacy = {
        {"Panel", "Layout"},       {"TextArea", "Text"},           {"TextButton", "Button"},
        {"Label", "Text"},         {"LabelAtlas", "TextAtlas"},    {"LabelBMFont", "TextBMFont"},
    };
    auto it = legacy.find(className);
    return it == legacy.end() ? className : it->second;
}

} // namespace studio
