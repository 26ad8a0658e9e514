// The one list of reader kinds: every reader the engine defines is in it, made by its name, and
// the table it reads is the one the node-file verifier checks for its kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/ObjectFactory.h"
#include "studio/GUIReader.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeReaderProtocol.h"
#include "studio/ReaderKinds.h"
#include "studio/WidgetReaderProtocol.h"

namespace {

TEST(ReaderKinds, everyDefinedReaderIsAKindMadeByNameWhoseTableTheVerifierKnows) {
    studio::registerReaderKinds();
    const std::vector<std::string>& kinds = studio::readerKindNames();
    ASSERT_FALSE(studio::definedReaders().empty());
    for (const std::string& reader : studio::definedReaders()) {
        const bool listed = std::any_of(kinds.begin(), kinds.end(),
                                        [&](const std::string& kind) { return kind + "Reader" == reader; });
        EXPECT_TRUE(listed) << reader << " is defined but not in GE_STUDIO_READER_KINDS: no file can reach it";
    }
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        ge::Ref* made = ge::ObjectFactory::getInstance()->createObject(kind + "Reader");
        ASSERT_NE(made, nullptr) << "no reader made by the name " << kind << "Reader";
        auto* nodeReader = dynamic_cast<studio::NodeReaderProtocol*>(made);
        const char* options = nodeReader ? nodeReader->getOptionsClassName() : nullptr;
        if (!options) {
            // Read from UI files only: a node file cannot name it.
            EXPECT_NE(dynamic_cast<studio::WidgetReaderProtocol*>(made), nullptr);
            EXPECT_FALSE(studio::NodeFileVerifier::knowsClass(kind));
            continue;
        }
        EXPECT_EQ(options, kind) << "the reader reads the table of another kind";
        EXPECT_TRUE(studio::NodeFileVerifier::knowsClass(kind)) << "a node file's " << kind << " would not load";
        EXPECT_TRUE(studio::NodeFileVerifier::readerReadsOptionsOf(options, kind));
    }
}

// A fresh process (the death test's own run of this binary) makes a reader by name before any
// loader registered the kinds.
TEST(ReaderKindsDeathTest, aReaderIsMadeByNameInAProcessThatMadeNoLoaderYet) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(studio::GUIReader::createReaderByName("ButtonReader") ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
