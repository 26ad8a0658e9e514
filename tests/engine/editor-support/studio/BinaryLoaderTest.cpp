// The studio 1.x binary file: names, types and values read from records in place, the
// compressed form, and damaged files refused instead of read past their end.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor-support/studio/BinaryFileWriter.h"
#include "studio/BinaryLoader.h"

using studio::BinaryLoader;
using studio::stExpBinaryNode;

namespace {

// Builds the document that both file forms are read from, chosen so that each kind of record turns
// up: strings, numbers, booleans, an object as a member, and an array inside an array. The text
// "null" is stored once as a string and once as a number, because the loader treats the two
// differently. The tests look members up by name and expect six of them, so a new member changes
// that count.
binfile::Node sampleDocument() {
    using namespace binfile;
    return object("WidgetData", {
        {"name", str("panel")},
        {"note", str("null")},
        {"width", num("null")},
        {"flags", array({boolean("0"), boolean("1"), boolean(""), boolean("false")})},
        {"options", object("OptionsData", {{"tag", num("7")}})},
        {"list", array({array({})})},
    });
}

// Walks the direct children, which lie side by side as one run of records, and compares names by
// content. The first match wins, and null means that there is no such member.
const stExpBinaryNode* child(const BinaryLoader& loader, const stExpBinaryNode* node, const std::string& name) {
    const stExpBinaryNode* kids = node->getChildren(&loader);
    for (int i = 0; i < node->getChildCount(); ++i)
        if (name == kids[i].getName(&loader)) return &kids[i];
    return nullptr;
}

} // namespace

TEST(BinaryLoader, readsNamesTypesAndValuesOfThePlainAndTheCompressedForm) {
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        binfile::File file = binfile::write(sampleDocument(), compressed);
        // The loader reads this copy, so file.bytes stays as the untouched original for the
        // comparison at the end.
        std::string image = file.bytes;
        {
            // Lives in an inner block, so the comparison of the image also covers what the loader
            // does when it is destroyed.
            BinaryLoader loader;
            ASSERT_TRUE(loader.readBinaryBuffer(image.data(), image.size()));
            const stExpBinaryNode* root = loader.getRootNode();
            EXPECT_EQ(3, root->getType(&loader));
            EXPECT_STREQ("WidgetData", root->getName(&loader));
            ASSERT_EQ(6, root->getChildCount());

            const stExpBinaryNode* name = child(loader, root, "name");
            ASSERT_NE(nullptr, name);
            // Type codes are the distance of the stored letter from 'N': 'S' gives 5 for a string
            // and 'T' gives 6 for a number. Objects are 3 and arrays 4.
            EXPECT_EQ(5, name->getType(&loader));
            EXPECT_STREQ("panel", name->getValue(&loader));

            // A string spelled "null" is empty on every read; a number keeps the text.
            const stExpBinaryNode* note = child(loader, root, "note");
            EXPECT_STREQ("", note->getValue(&loader));
            EXPECT_STREQ("", note->getValue(&loader));
            EXPECT_STREQ("null", child(loader, root, "width")->getValue(&loader));
            EXPECT_EQ(6, child(loader, root, "width")->getType(&loader));

            // Only a leading '0' is false.
            const stExpBinaryNode* flags = child(loader, root, "flags");
            EXPECT_EQ(4, flags->getType(&loader));
            ASSERT_EQ(4, flags->getChildCount());
            // The writer stores code 2 for all four flags. The 1 for the first is worked out by
            // the loader from its text, so the type of a boolean depends on its value.
            const int expected[] = {1, 2, 2, 2};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(expected[i], flags->getChildren(&loader)[i].getType(&loader)) << i;
                // In a scalar element the byte that holds the child count of an object or array
                // holds the type code instead, here 2. Read as a count, it would send a caller
                // into children that do not exist.
                EXPECT_EQ(0, flags->getChildren(&loader)[i].getChildCount()) << "a leaf has no children";
            }

            const stExpBinaryNode* options = child(loader, root, "options");
            EXPECT_EQ(3, options->getType(&loader));
            EXPECT_STREQ("7", child(loader, options, "tag")->getValue(&loader));

            const stExpBinaryNode* list = child(loader, root, "list");
            // The writer gives an array element class index -1 and member index -1, while a scalar
            // element has -1 and 0. That pair is what tells the two apart.
            EXPECT_EQ(4, list->getChildren(&loader)[0].getType(&loader)) << "both indexes negative";
        }
        EXPECT_EQ(file.bytes, image) << "the caller's image is never written";
    }
}

TEST(BinaryLoader, namesAnObjectElementByItsValueTextOrElseByItsClass) {
    using namespace binfile;
    // The second object has both a class name, "Named", and a value text, "given", so the name it
    // reports shows which of them comes first.
    File file = write(array({object("Plain", {}), object("Named", {}, "given")}));
    BinaryLoader loader;
    ASSERT_TRUE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
    const stExpBinaryNode* items = loader.getRootNode()->getChildren(&loader);
    EXPECT_EQ(3, items[0].getType(&loader));
    EXPECT_STREQ("Plain", items[0].getName(&loader));
    EXPECT_STREQ("given", items[1].getName(&loader));
}

TEST(BinaryLoader, keepsTheFirstDocumentOnASecondRead) {
    binfile::File first = binfile::write(binfile::object("First", {}));
    binfile::File second = binfile::write(binfile::object("Second", {}));
    BinaryLoader loader;
    ASSERT_TRUE(loader.readBinaryBuffer(first.bytes.data(), first.bytes.size()));
    // The second read reports success without replacing anything. A caller that wants another
    // document needs a new loader.
    EXPECT_TRUE(loader.readBinaryBuffer(second.bytes.data(), second.bytes.size()));
    EXPECT_STREQ("First", loader.getRootNode()->getName(&loader));
}

TEST(BinaryLoader, refusesDamagedFilesAndStaysUnbound) {
    struct Case {
        const char* what;
        bool compressed;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*damage)(binfile::File&);
    };
    // The patched offsets follow the writer's layout: in the 88-byte header the body size is at
    // 64, the compressed size at 68, and the member, node and string areas at 76, 80 and 84. A
    // node record has 16 bytes, with its value offset at +8 and its children offset at +12. The
    // root is record 0 and "inner" record 1, hence the + 16 + 12. Patches inside the body need the
    // plain form, where these offsets can be found directly.
    const Case cases[] = {
        {"shorter than the header", false, [](binfile::File& f) { f.bytes.resize(87); }},
        {"compressed size past the end", true,
         [](binfile::File& f) { binfile::patchU32(f, 68, uint32_t(f.bytes.size())); }},
        {"inflate yields fewer bytes than the body size", true,
         [](binfile::File& f) { binfile::patchU32(f, 64, f.bodySize + 1); }},
        {"garbled zlib stream", true, [](binfile::File& f) { f.bytes[90] ^= 0x55; }},
        {"body size beyond the cap", true,
         [](binfile::File& f) { binfile::patchU32(f, 64, BinaryLoader::kMaxBodySize + 1); }},
        {"areas out of order", false, [](binfile::File& f) { binfile::patchU32(f, 80, f.memberArea - 1); }},
        {"string pool past the body", false,
         [](binfile::File& f) { binfile::patchU32(f, 84, uint32_t(f.bytes.size())); }},
        {"root value offset outside the pool", false,
         [](binfile::File& f) { binfile::patchU32(f, 88 + f.nodeArea + 8, 1u << 30); }},
        {"class index past the class table", false,
         [](binfile::File& f) { f.bytes[88 + f.nodeArea] = 100; }},
        {"child run past the node area", false,
         [](binfile::File& f) { binfile::patchU32(f, 88 + f.nodeArea + 12, f.stringPool - f.nodeArea); }},
        {"children pointing back at the root", false,
         [](binfile::File& f) { binfile::patchU32(f, 88 + f.nodeArea + 16 + 12, 0); }},
        {"unterminated last string", false, [](binfile::File& f) { f.bytes.back() = 'x'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        using namespace binfile;
        // Root object with an object member "inner" holding one string member.
        File file = write(object("Root", {{"inner", object("Inner", {{"k", str("v")}})}}), c.compressed);
        // The same file must load before it is damaged, so that the refusal below is due to the
        // damage and not to a badly built sample.
        BinaryLoader sound;
        ASSERT_TRUE(sound.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
        c.damage(file);
        // A fresh loader is needed, since one that has already read a file would keep that
        // document and report success.
        BinaryLoader loader;
        EXPECT_FALSE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
        EXPECT_EQ(nullptr, loader.getRootNode());
    }
}

TEST(BinaryLoader, refusesDocumentsNestedPastTheDepthLimit) {
    binfile::Node deep = binfile::array({});
    // Wraps the empty array kMaxDepth + 1 times, so the innermost one lies at depth kMaxDepth + 1
    // with the root counted as 0: one level too many.
    for (int i = 0; i <= BinaryLoader::kMaxDepth; ++i) deep = binfile::array({deep});
    binfile::File file = binfile::write(deep);
    BinaryLoader loader;
    EXPECT_FALSE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));

    binfile::Node fits = binfile::array({});
    // One wrap fewer puts the innermost array exactly at kMaxDepth, which is still accepted.
    // Together the two loops pin the limit from both sides.
    for (int i = 0; i < BinaryLoader::kMaxDepth; ++i) fits = binfile::array({fits});
    binfile::File ok = binfile::write(fits);
    BinaryLoader second;
    EXPECT_TRUE(second.readBinaryBuffer(ok.bytes.data(), ok.bytes.size()));
}
