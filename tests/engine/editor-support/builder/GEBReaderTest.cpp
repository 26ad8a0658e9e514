// The builder document reader: value encodings, the header, documents and their nodes, members,
// callbacks, custom properties, sub-documents, and documents cut short or out of line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <typeinfo>

#include "engine/base/StdoutCapture.h"
#include "2d/node/Node.h"
#include "base/Array.h"
#include "base/AutoreleasePool.h"
#include "base/LoadBudget.h"
#include "base/RefPtr.h"
#include "base/String.h"
#include "builder/GEBFile.h"
#include "builder/GEBSequence.h"
#include "platform/Image.h"
#include "engine/editor-support/builder/ReaderTestSupport.h"

using namespace builder;
using gebtest::GebiWriter;

namespace {

class GEBReaderTest : public gebtest::ReaderTest {
protected:
    // The node limit is static, so one set by a test would outlive it. It is reset here rather
    // than at the end of the test because gtest runs TearDown even after an ASSERT has left the
    // test body early.
    void TearDown() override {
        GEBReader::setMaxLoadNodes(0);
        gebtest::ReaderTest::TearDown();
    }
    // A reader positioned at the start of the bytes.
    GEBReader* over(const std::string& bytes) {
        // setData hands over raw bytes without a header being read, so the string table is empty
        // and the value readers start at byte 0. The reader is the fixture's own and is replaced
        // by the next newReader(), so callers do not release it.
        GEBReader* r = newReader();
        r->setData(std::make_shared<ge::Data>(dataOf(bytes)));
        return r;
    }
};

// Bits are taken from the lowest of each byte upwards: n zero bits, a one bit, then n low bits,
// highest first. That makes a number c = 2^n + low bits. Unsigned reads give c - 1. Signed reads
// give c / 2 for an odd c and -c / 2 for an even one. 0x14 gives the bits 0,0,1,0,1, so n = 2 and
// c = 5: unsigned 4, signed 2. The bits left in the last byte are skipped. The three-byte case
// uses 8 + 1 + 8 = 17 bits.
TEST_F(GEBReaderTest, bitCodedIntegersTakeWholeBytes) {
    struct Case {
        std::string bytes;
        int asUnsigned, asSigned, consumed;
    } cases[] = {
        {"\x01", 0, 0, 1},
        {"\x02", 1, -1, 1},
        {"\x06", 2, 1, 1},
        {"\x04", 3, -2, 1},
        {"\x14", 4, 2, 1},
        {std::string("\x00\x01\x00", 3), 255, -128, 3},
    };
    for (const Case& c : cases) {
        for (bool isSigned : {false, true}) {
            // The 0xff after each case is there to be left alone: a reader that took one bit too
            // many would meet a one bit and show it in the value or the position, not as a failure
            // for lack of data.
            GEBReader* r = over(c.bytes + "\xff");
            EXPECT_EQ(r->readInteger(isSigned), isSigned ? c.asSigned : c.asUnsigned) << int(c.bytes[0]);
            EXPECT_EQ(r->getCurrentByte(), c.consumed) << int(c.bytes[0]);
            EXPECT_FALSE(r->hasFailed());
        }
    }
    // The writer of the tests encodes the same way.
    for (int64_t v : {0, 1, 2, 3, 4, 255, 256, 70000, 2147483647}) {
        GebiWriter w;
        // One value goes through as unsigned, negative and positive in a single run, so a wrong
        // length in one read also spoils the next. For 70000 the unsigned form codes 70001, with
        // 16 low bits: 33 bits, hence five bytes. The largest value checks that nothing overflows
        // on the way to int.
        w.u(static_cast<uint64_t>(v)).s(-v).s(v);
        GEBReader* r = over(w.body);
        EXPECT_EQ(r->readInteger(false), static_cast<int>(v));
        EXPECT_EQ(r->readInteger(true), static_cast<int>(-v));
        EXPECT_EQ(r->readInteger(true), static_cast<int>(v));
        EXPECT_EQ(r->getCurrentByte(), static_cast<int>(w.body.size()));
    }
}

TEST_F(GEBReaderTest, floatsAndStrings) {
    // The first byte selects the form: 0, 1, 2 and 3 stand for 0, 1, -1 and 0.5 with no further
    // bytes, 4 is followed by a signed bit-coded integer and 5 by four bytes, lowest first. Here
    // 00 00 20 41 is 0x41200000, which is 10.0, and 04 02 is the integer -1. The length is passed
    // because the text holds zero bytes.
    GEBReader* r = over(std::string("\x03\x05\x00\x00\x20\x41\x04\x02\x00\x01\x02", 11));
    EXPECT_EQ(r->readFloatValue(), 0.5f);
    EXPECT_EQ(r->getCurrentByte(), 1);
    EXPECT_EQ(r->readFloatValue(), 10.0f);
    EXPECT_EQ(r->getCurrentByte(), 6);
    EXPECT_EQ(r->readFloatValue(), -1.0f);
    EXPECT_EQ(r->readFloatValue(), 0.0f);
    EXPECT_EQ(r->readFloatValue(), 1.0f);
    EXPECT_EQ(r->readFloatValue(), -1.0f);
    EXPECT_FALSE(r->hasFailed());

    // A string is a two-byte length, high byte first, then that many bytes. The literals are split
    // because "\x03abc" would be read as one long hex escape. The second string keeps its full
    // length of 4 for the position even though its text stops after two characters, so the reader
    // ends at 5 + 6 = 11.
    r = over(std::string("\x00\x03" "abc" "\x00\x04" "ab\0c", 11));
    EXPECT_EQ(r->readUTF8(), "abc");
    EXPECT_EQ(r->readUTF8(), "ab");  // a zero byte ends the text
    EXPECT_EQ(r->getCurrentByte(), 11);
}

// A read that runs out of data sets a failure flag and returns an empty or zero value, so callers
// can go on and check hasFailed() later. The last case is about plausibility: 0x14 is the count 4,
// but only one byte follows, so the count is refused before anything is sized by it.
TEST_F(GEBReaderTest, readsPastTheDataFailAndGiveNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(GEBReader*)> read;
    } cases[] = {
        {"integer without its one bit", std::string(3, '\0'), [](GEBReader* r) { EXPECT_EQ(r->readInteger(false), 0); }},
        {"integer without its low bits", std::string("\x00\x01", 2), [](GEBReader* r) { r->readInteger(false); }},
        {"float without its four bytes", "\x05\x01\x02", [](GEBReader* r) { EXPECT_EQ(r->readFloatValue(), 0.0f); }},
        {"string longer than the data", std::string("\x00\x09" "abc", 5), [](GEBReader* r) { EXPECT_EQ(r->readUTF8(), ""); }},
        {"string without its length", "\x00", [](GEBReader* r) { r->readUTF8(); }},
        {"byte at the end", "", [](GEBReader* r) { r->readUnsignedByte(); }},
        {"string index past the table", "\x02", [](GEBReader* r) { EXPECT_EQ(r->readStringReference(), ""); }},
        {"count beyond the bytes left", "\x14\x01", [](GEBReader* r) { EXPECT_EQ(r->readCount(), 0u); }},
    };
    for (const Case& c : cases) {
        GEBReader* r = over(c.bytes);
        c.read(r);
        EXPECT_TRUE(r->hasFailed()) << c.what;
    }
}

TEST_F(GEBReaderTest, theSmallestDocumentIsOnePlainNode) {
    // Byte by byte: the magic, version 5 as 0x0c, the script flag 0, a table of one string with
    // its length and text, no sequences, auto-play -1 as 0x02, then the node. The node is class
    // index 0, member target 0, and zero animated sequences, regular properties, extra properties
    // and children. This fixes the order that the hand-written records in the other tests follow.
    const std::string minimal("ibeg\x0c\x00\x02\x00\x06" "GENode" "\x01\x02\x01\x01\x01\x01\x01\x01", 23);
    GebiWriter w;
    w.noSequences().plainNode("GENode");
    EXPECT_EQ(w.document(), minimal);

    ge::Node* root = load(minimal);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(typeid(*root), typeid(ge::Node));
    EXPECT_TRUE(root->getChildren().empty());
    // The root carries its animation manager as its user object, which is how later tests reach
    // the manager after a load.
    auto* manager = dynamic_cast<GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getRootNode(), root);
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
    EXPECT_EQ(manager->getAutoPlaySequenceId(), -1);
    EXPECT_EQ(reader->getActionManager(), manager);

    auto* replacement = new GEBAnimationManager();
    reader->setActionManager(replacement);
    // The test gives up its own reference straight away, so the count of 1 below shows that the
    // reader holds exactly one.
    replacement->release();
    EXPECT_EQ(reader->getAnimationManager(), replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 1u);
}

TEST_F(GEBReaderTest, loadAddsTheExtensionOnlyWhenMissing) {
    GebiWriter w;
    w.noSequences().plainNode("GENode");
    put("main.gebi", w.document());
    EXPECT_NE(newReader()->load(dir / "main"), nullptr);
    EXPECT_NE(newReader()->load(dir / "main.gebi"), nullptr);
    // A name that already ends in the extension is taken as it stands, so this looks for a file
    // that does not exist instead of falling back to main.gebi.
    EXPECT_EQ(newReader()->load(dir / "main.gebi.gebi"), nullptr);
    EXPECT_EQ(newReader()->load(""), nullptr);
    EXPECT_EQ(newReader()->load(dir / "absent"), nullptr);
}

TEST_F(GEBReaderTest, headerFailures) {
    GebiWriter w;
    w.noSequences().plainNode("GENode");
    std::string wrongMagic = w.document();
    // Data without the magic is rejected silently, as the empty stderr shows, whereas a wrong
    // version or an unknown class is reported with a warning.
    wrongMagic[0] = 'x';
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(wrongMagic), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    // The argument to document() replaces the version in the header. Everything else is valid, so
    // the version alone causes the refusal.
    EXPECT_EQ(newReader()->loadFromData(std::make_shared<ge::Data>(dataOf(w.document(4))), nullptr, {1, 1}), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: WARNING! Incompatible gebi file version (file: 4 reader: 5)\n");

    GebiWriter unknown;
    unknown.noSequences().plainNode("GEThing");
    testing::internal::CaptureStderr();
    EXPECT_EQ(newReader()->loadFromData(std::make_shared<ge::Data>(dataOf(unknown.document())), nullptr, {1, 1}),
              nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: no corresponding node loader for GEThing\n");

    // A reader built without a loader library has no loader for any class, so even a valid
    // document gives null.
    GEBReader noLibrary;
    EXPECT_EQ(noLibrary.loadFromData(std::make_shared<ge::Data>(dataOf(w.document())), nullptr, {1, 1}), nullptr);
}

// A document of a root with one child of each given class, the child tagged by its index.
std::string rootWithChildren(std::initializer_list<const char*> classes) {
    GebiWriter w;
    w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(classes.size());
    int tag = 1;
    for (const char* cls : classes) {
        w.nodeHead(cls).u(0).u(1).u(0).prop(6, "tag").s(tag++).u(0);
    }
    return w.document();
}

// A record carries no length of its own, so the reader cannot step over a class it does not know.
// The middle child therefore costs the whole document, not just itself. The second load swaps in a
// known class to show that the layout was otherwise good.
TEST_F(GEBReaderTest, aChildWithoutLoaderEndsTheWholeLoad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(rootWithChildren({"GENode", "GEThing", "GENode"})), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("warning: no corresponding node loader for GEThing"),
              std::string::npos);
    newReader();
    ge::Node* root = load(rootWithChildren({"GENode", "GETestNode", "GENode"}));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 3u);
    EXPECT_EQ(root->getChildren().at(1)->getTag(), 2);
}

// The document uses as many parts of the format as it can, so that the cuts fall inside each kind
// of field. The full document must load first; otherwise a null for a cut would prove nothing.
TEST_F(GEBReaderTest, everyCutOfADocumentAndEveryBadIndexGivesNull) {
    GebiWriter w;
    w.u(1).f(2.5f).ref("intro").u(0).s(-1);  // one sequence
    w.u(1).f(0.25f).ref("onEnd").u(1);       // a callback keyframe
    w.u(1).f(0.5f).ref("boom.wav").f(1).f(0).f(1);  // a sound keyframe
    w.s(0);                                  // auto-play the sequence
    w.nodeHead("GENode", 1, "root");
    // After the node's head come the number of animated sequences, a sequence id, the number of
    // animated properties, and for each one its name, type and keyframe count. A keyframe is a
    // time, an easing, sometimes a parameter, then the value: easing 2 below carries the float 2
    // while easing 1 carries none.
    w.u(1).u(0).u(1).ref("opacity").u(12).u(2);  // one channel with two keyframes
    w.f(0).u(1).byte(0).f(1).u(2).f(2).byte(255);
    w.u(2).u(1);
    w.prop(12, "opacity").byte(10).prop(0, "position").f(3).f(4).u(0);
    w.prop(7, "alpha").f(0.75f);
    w.u(1).plainNode("GESprite");
    const std::string document = w.document();
    ASSERT_NE(load(document), nullptr);

    testing::internal::CaptureStderr();  // the cut documents' messages
    // Dropping even the final byte must fail, because that byte is the child count of the last
    // node.
    for (size_t length = 0; length < document.size(); ++length) {
        newReader();
        EXPECT_EQ(load(document.substr(0, length)), nullptr) << "cut at " << length;
    }
    // A class name past the string table.
    GebiWriter pastTable;
    // Index 5 is used while the table holds a single string, added by the ref below. The five
    // zeros complete the record, so only the class index is at fault.
    pastTable.noSequences().u(5).u(0).u(0).u(0).u(0).u(0);
    pastTable.ref("GENode");
    newReader();
    EXPECT_EQ(load(pastTable.document()), nullptr);
    // Each one-byte integer in turn made to point far away.
    for (size_t i = 0; i < document.size(); ++i) {
        // The first nine bytes are the magic, version, script flag, string count and the first
        // string's length, which are not references. A 0x01 further on may also be some other
        // integer zero or a plain byte, so the result of each load is not asserted.
        if (document[i] != '\x01' || i < 9) continue;  // candidates: references to string 0
        std::string bad = document;
        // Six zero bits before the one bit mean six low bits: one from the top of this byte, five
        // from the next. The index therefore comes out between 63 and 94 depending on what
        // follows, and the reading position moves by two bytes instead of one.
        bad[i] = '\x40';  // 63, past the table
        newReader();
        load(bad);  // must neither crash nor read past the data
    }
    testing::internal::GetCapturedStderr();
}

// A node's member target says who receives it: 0 nobody, 1 the document's root, 2 the owner given
// to the load. The recorded "button=7" includes the tag, so the member is handed over only after
// the child's own properties were applied.
TEST_F(GEBReaderTest, membersGoToTheirTargetOrTheReadersLists) {
    // Target 2 without an owner: nothing happens, nothing is logged.
    GebiWriter w;
    w.noSequences().nodeHead("GETestNode").u(0).u(0).u(0).u(1);
    w.nodeHead("GENode", 2, "button").u(0).u(1).u(0).prop(6, "tag").s(7).u(0);
    testing::internal::CaptureStderr();
    ge::Node* root = load(w.document());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(static_cast<gebtest::RecordingNode*>(root)->members.empty());

    // Target 1: the root takes the member.
    GebiWriter w1;
    w1.noSequences().nodeHead("GETestNode").u(0).u(0).u(0).u(1);
    w1.nodeHead("GENode", 1, "button").u(0).u(1).u(0).prop(6, "tag").s(7).u(0);
    newReader();
    root = load(w1.document());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<gebtest::RecordingNode*>(root)->members, std::vector<std::string>{"button=7"});

    // Script-controlled documents list the members instead.
    GebiWriter ws(true);
    ws.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(2);
    ws.nodeHead("GENode", 1, "title").u(0).u(0).u(0).u(0);
    ws.nodeHead("GENode", 2, "ok").u(0).u(0).u(0).u(0);
    newReader();
    root = load(ws.document());
    ASSERT_NE(root, nullptr);
    auto* manager = dynamic_cast<GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->getDocumentOutletNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentOutletNames()[0].asString(), "title");
    EXPECT_EQ(manager->getDocumentOutletNodes().at(0), root->getChildren().at(0));
    ASSERT_EQ(reader->getOwnerOutletNames().size(), 1u);
    EXPECT_EQ(reader->getOwnerOutletNames()[0].asString(), "ok");
    EXPECT_EQ(reader->getOwnerOutletNodes().at(0), root->getChildren().at(1));
    EXPECT_EQ(reader->getNodesWithAnimationManagers().at(0), root);
    EXPECT_EQ(reader->getAnimationManagersForNodes().at(0), manager);
}

TEST_F(GEBReaderTest, customPropertiesReachOnlyNodesThatTakeThem) {
    // The reader's own assigner is asked only after a node that takes custom values declined.
    gebtest::RecordingNode* readerAssigner = gebtest::RecordingNode::create();
    // The assigner is given at construction, so the fixture's reader is released and replaced by
    // hand instead of through newReader().
    if (reader) reader->release();
    reader = new GEBReader(library(), readerAssigner);
    GebiWriter w;
    w.noSequences().nodeHead("GETestNode").u(0).u(1).u(1);
    w.prop(7, "alpha").f(0.5f);          // regular, unknown: custom
    // The value must still be consumed: if its byte were left, it would be taken for the child
    // count that follows.
    w.prop(9, "shiny", 2).b(true);        // read, not applied
    w.u(1);
    // A plain node takes no custom values. Its "alpha" is dropped and does not reach the reader's
    // assigner either, which the last check confirms.
    w.nodeHead("GENode").u(0).u(0).u(1).prop(7, "alpha").f(1).u(0);
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    auto* node = static_cast<gebtest::RecordingNode*>(root);
    // The expected text is built with Value so that the test does not depend on how a float is
    // formatted.
    EXPECT_EQ(node->custom, std::vector<std::string>{"alpha=" + ge::Value(0.5f).asString()});
    EXPECT_EQ(node->loaded, 1);
    EXPECT_TRUE(readerAssigner->custom.empty());
}

// The frame is 2 by 3, so a sprite of height 3 has found it and one of height 0 has not. That lets
// the content size tell whether the sheet was in the cache.
TEST_F(GEBReaderTest, aSpriteSheetIsAddedOncePerLoadSubDocumentsIncluded) {
    auto* image = new ge::Image();
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8, false));
    ASSERT_TRUE(image->saveToFile(dir / "sheet.png", false));
    image->release();
    put("sheet.plist",
        "<plist><dict><key>frames</key><dict><key>dot</key><dict><key>frame</key><string>{{0,0},{2,3}}</string>"
        "<key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
        "<string>{2,3}</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
    // Without a sub-document the root has just the sprite; with one it gets a second child, a
    // placeholder naming the file. Both forms name the same sheet, so the outer document and the
    // inner one ask for it in the same load.
    auto spriteDocument = [this](const std::string& sub) {
        GebiWriter w;
        w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(sub.empty() ? 1 : 2);
        w.nodeHead("GESprite").u(0).u(1).u(0).prop(10, "displayFrame").ref(dir / "sheet.plist").ref("dot").u(0);
        if (!sub.empty()) w.nodeHead("GEBFile").u(0).u(1).u(0).prop(23, "gebFile").ref(sub).u(0);
        return w.document();
    };
    put("inner.gebi", spriteDocument(""));
    const std::string outer = spriteDocument(dir / "inner.gebi");

    // Both documents find the frame.
    ge::Node* root = load(outer);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 2u);
    EXPECT_FLOAT_EQ(root->getChildren().at(0)->getContentSize().height, 3.0f);
    ge::Node* embedded = root->getChildren().at(1);
    ASSERT_EQ(embedded->getChildren().size(), 1u);
    EXPECT_FLOAT_EQ(embedded->getChildren().at(0)->getContentSize().height, 3.0f);
    EXPECT_EQ(reader->getLoadedSpriteSheets(), std::set<std::string>{dir / "sheet.plist"});

    // A sheet the reader counts as added is not added again, by it or by the sub-document's reader.
    ge::SpriteFrameCache::destroyInstance();  // a cache that has never seen the sheet
    newReader()->getLoadedSpriteSheets().insert(dir / "sheet.plist");
    root = load(outer);
    ASSERT_NE(root, nullptr);
    EXPECT_FLOAT_EQ(root->getChildren().at(0)->getContentSize().height, 0.0f);
    EXPECT_FLOAT_EQ(root->getChildren().at(1)->getChildren().at(0)->getContentSize().height, 0.0f);
}

TEST_F(GEBReaderTest, theRootListsItsExtraPropertiesUntilTheLoadEnds) {
    // A placeholder sees the names its embedded document declared; the top-level load then
    // replaces every list with the managers.
    GebiWriter sub;
    // An extra property on the root of an embedded document serves as a declaration: it sets a
    // value and also names what a placeholder may override.
    sub.noSequences().nodeHead("GETestNode").u(0).u(0).u(1).prop(24, "mood").ref("calm").u(0);
    put("sub.gebi", sub.document());

    GebiWriter w;
    w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(1);
    w.nodeHead("GEBFile").u(0).u(1).u(2).prop(23, "gebFile").ref(dir / "sub.gebi");
    w.prop(24, "mood").ref("happy").prop(24, "other").ref("ignored").u(0);
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    auto* embedded = dynamic_cast<gebtest::RecordingNode*>(root->getChildren().at(0));
    ASSERT_NE(embedded, nullptr);
    // Its own document's value, then the declared one from the placeholder; "other" was not declared.
    EXPECT_EQ(embedded->custom, (std::vector<std::string>{"mood=calm", "mood=happy"}));
    // While loading, the user object held the list of declared names. Both roots must end up with
    // a manager there, since code that runs animations looks for it in that place.
    EXPECT_NE(dynamic_cast<GEBAnimationManager*>(embedded->getUserObject()), nullptr);
    EXPECT_NE(dynamic_cast<GEBAnimationManager*>(root->getUserObject()), nullptr);
}

TEST_F(GEBReaderTest, aSubDocumentTakesThePlaceholdersPlace) {
    GebiWriter sub;
    sub.noSequences().nodeHead("GETestNode").u(0).u(0).u(0).u(0);
    put("part.gebi", sub.document());

    GebiWriter w;
    w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(1);
    // Six regular properties follow. The file comes first and the others describe the placeholder;
    // since the embedded root replaces it in the tree, they have to be carried over.
    w.nodeHead("GEBFile").u(0).u(6).u(0);
    w.prop(23, "gebFile").ref(dir / "part.bin");  // the extension is replaced
    w.prop(0, "position").f(10).f(20).u(0);
    w.prop(5, "rotation").f(30);
    w.prop(4, "scale").f(2).f(3).u(0);
    w.prop(6, "tag").s(9);
    w.prop(9, "visible").b(false);
    w.u(0);
    gebtest::RecordingListener listener;
    newReader(&listener);
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    ge::Node* embedded = root->getChildren().at(0);
    EXPECT_NE(dynamic_cast<gebtest::RecordingNode*>(embedded), nullptr);
    EXPECT_EQ(dynamic_cast<GEBFile*>(embedded), nullptr);
    EXPECT_FLOAT_EQ(embedded->getPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(embedded->getPosition().y, 20.0f);
    EXPECT_FLOAT_EQ(embedded->getRotation(), 30.0f);
    EXPECT_FLOAT_EQ(embedded->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(embedded->getScaleY(), 3.0f);
    EXPECT_EQ(embedded->getTag(), 9);
    // Visibility is the exception among the placeholder's properties: it was written as false, yet
    // the embedded root is shown. Position, rotation, scale and tag are taken over.
    EXPECT_TRUE(embedded->isVisible());
    // The embedded root heard of its own load in its own document; the listener only of the root.
    EXPECT_EQ(static_cast<gebtest::RecordingNode*>(embedded)->loaded, 1);
    EXPECT_EQ(listener.tags, std::vector<int>{root->getTag()});
}

// Each sequence is written as duration, name, id, id of the sequence to chain to, then its
// callback keyframes and its sound keyframes. "intro" has id 0 and chains to 1; "loop" chains to
// -1, meaning none. Auto-play 0 is an id, so "intro" is already running when the load returns.
TEST_F(GEBReaderTest, sequencesCallbacksAndAutoPlay) {
    GebiWriter w(true);
    w.u(2);
    w.f(1).ref("intro").u(0).s(1).u(1).f(0.5f).ref("onEnd").u(1).u(0);
    w.f(2).ref("loop").u(1).s(-1).u(0).u(1).f(0).ref("boom.wav").f(2).f(0.5f).f(1);
    w.s(0);
    w.nodeHead("GENode", 0, "", "MainController").u(0).u(0).u(0).u(0);
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    auto* manager = dynamic_cast<GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->getRunningSequenceName(), "intro");
    EXPECT_EQ(manager->getDocumentControllerName(), "MainController");
    ASSERT_EQ(manager->getKeyframeCallbacks().size(), 1u);
    // The entry joins the callback's target number and its name.
    EXPECT_EQ(manager->getKeyframeCallbacks()[0].asString(), "1:onEnd");

    ASSERT_EQ(manager->getSequences().size(), 2u);
    GEBSequence* intro = manager->getSequences().at(0);
    GEBSequence* loop = manager->getSequences().at(1);
    EXPECT_EQ(intro->getChainedSequenceId(), 1);
    EXPECT_EQ(loop->getChainedSequenceId(), -1);
    EXPECT_FLOAT_EQ(loop->getDuration(), 2.0f);
    ASSERT_NE(intro->getCallbackChannel(), nullptr);
    // A sequence written with zero keyframes of a kind gets no channel at all, so callers must
    // expect null here and not an empty channel.
    EXPECT_EQ(intro->getSoundChannel(), nullptr);
    EXPECT_EQ(loop->getCallbackChannel(), nullptr);
    ASSERT_NE(loop->getSoundChannel(), nullptr);
    GEBKeyframe* sound = loop->getSoundChannel()->getKeyframes().at(0);
    EXPECT_EQ(sound->getValue().asValueVector()[0].asString(), "boom.wav");
    EXPECT_FLOAT_EQ(sound->getValue().asValueVector()[1].asFloat(), 2.0f);
    GEBKeyframe* callback = intro->getCallbackChannel()->getKeyframes().at(0);
    EXPECT_FLOAT_EQ(callback->getTime(), 0.5f);
    EXPECT_EQ(callback->getValue().asValueVector()[0].asString(), "onEnd");
    EXPECT_EQ(callback->getValue().asValueVector()[1].asInt(), 1);
}

TEST_F(GEBReaderTest, keyframesCarryTheirTypesValueAndEasing) {
    GebiWriter w;
    w.u(1).f(1).ref("a").u(0).s(-1).u(0).u(0).s(-1);
    w.nodeHead("GENode").u(1).u(0).u(4);
    // If the parameter of easing 7 were not read, 0.25 would become the x position and every later
    // field would shift. The values checked at the end therefore also test the reading of the
    // easing.
    w.ref("position").u(0).u(1).f(0).u(7).f(0.25f).f(3).f(4);  // easing 7 carries its parameter
    w.ref("visible").u(9).u(1).f(0.5f).u(1).b(true);           // easing 1 carries none
    w.ref("color").u(13).u(1).f(1).u(0).byte(1).byte(2).byte(3);
    // A size keyframe is only a time and an easing. The reader must not look for value bytes, or
    // it would swallow the counts that follow.
    w.ref("contentSize").u(1).u(1).f(1).u(0);                   // no value for sizes
    w.u(0).u(0).u(0);
    ge::Node* root = load(w.document());
    ASSERT_NE(root, nullptr);
    // Channel values through the manager: starting the sequence applies each first keyframe.
    auto* manager = dynamic_cast<GEBAnimationManager*>(root->getUserObject());
    ASSERT_NE(manager, nullptr);
    testing::internal::CaptureStderr();
    // Auto-play is -1, so nothing was applied during the load. The unsupported property is
    // reported only when the sequence starts, which is why stderr is captured around this call.
    manager->runAnimationsForSequenceNamed("a");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(root->getPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(root->getPosition().y, 4.0f);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getColor().g, 2);
    EXPECT_NE(out.find("unsupported property name is contentSize"), std::string::npos);
}



// A document whose root holds one sub-document placeholder naming the given file.
std::string embedding(const std::string& file) {
    GebiWriter w;
    w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(1);
    w.nodeHead("GEBFile").u(0).u(2).u(0);
    w.prop(23, "gebFile").ref(file);
    w.prop(6, "tag").s(9);
    w.u(0);
    return w.document();
}

// A document whose root holds one sub-document placeholder for each of the files.
std::string embeddingAll(const std::vector<std::string>& files) {
    GebiWriter w;
    w.noSequences().nodeHead("GENode").u(0).u(0).u(0).u(static_cast<uint32_t>(files.size()));
    for (const std::string& file : files) {
        w.nodeHead("GEBFile").u(0).u(2).u(0);
        w.prop(23, "gebFile").ref(file);
        w.prop(6, "tag").s(9);
        w.u(0);
    }
    return w.document();
}

// Counts the node itself as well as everything below it, so a leaf gives 1.
size_t countNodes(ge::Node* node) {
    size_t count = 1;
    for (ge::Node* child : node->getChildren()) count += countNodes(child);
    return count;
}

// A chain of depth plain node records, each the only child of the one before.
std::string nested(int depth) {
    GebiWriter w;
    w.noSequences();
    for (int i = 0; i < depth; ++i) w.nodeHead("GENode").u(0).u(0).u(0).u(i + 1 < depth ? 1 : 0);
    return w.document();
}

// Follows first children only, which is enough for chains and for trees whose branches are alike.
// A single node has depth 1.
int depthOf(ge::Node* node) {
    int depth = 1;
    while (!node->getChildren().empty()) {
        node = node->getChildren().at(0);
        ++depth;
    }
    return depth;
}


// A refused embedding is not an error: the placeholder stays as an ordinary child and the load
// succeeds. For "self" that gives root and placeholder, depth 2. For "ping" the root of pong takes
// its placeholder's place and holds the refused one, depth 3.
TEST_F(GEBReaderTest, aDocumentThatEmbedsItselfLeavesTheInnerCopyOut) {
    put("self.gebi", embedding(dir / "self"));
    put("ping.gebi", embedding(dir / "pong"));
    put("pong.gebi", embedding(dir / "ping"));
    for (const char* file : {"self", "ping"}) {
        SCOPED_TRACE(file);
        newReader();
        testing::internal::CaptureStderr();
        // The load goes by file name because the reader needs the name of the outer document to
        // recognise it further in.
        ge::Node* root = reader->load(dir / file);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(root, nullptr);
        EXPECT_NE(log.find("embeds itself"), std::string::npos) << log;
        EXPECT_LE(depthOf(root), 3) << "one embedding at most before the cycle closes";
    }
    // From bytes with no file name the first embedding is read, the next one refused.
    newReader();
    testing::internal::CaptureStderr();
    ge::Node* root = load(embedding(dir / "self"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    EXPECT_LE(depthOf(root), 3);
}

TEST_F(GEBReaderTest, aDocumentNamingItselfByOtherSpellingsIsStillTheSameDocument) {
    const std::string d = dir.path();  // ends in "/"
    put("self.gebi", embeddingAll({d + "self", d + "/self", d + "./self", d + "sub/../self", d + "//./self"}));
    // The directory has to exist for "sub/../self" to be a path that the file system can resolve.
    ASSERT_EQ(::mkdir((d + "sub").c_str(), 0755), 0);
    newReader();
    testing::internal::CaptureStderr();
    ge::Node* root = reader->load(d + "self");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(log.find("embeds itself"), std::string::npos) << log;
    EXPECT_EQ(depthOf(root), 2) << "every spelling is the document being read";
    // The root and its five placeholders, none of them replaced.
    EXPECT_EQ(countNodes(root), 6u);
}

TEST_F(GEBReaderTest, aLoadPastTheNodeLimitFailsWithItsSubDocuments) {
    // Each of six documents embeds the next twice: the last one's root is read 32 times.
    put("d6.gebi", nested(1));
    for (int i = 5; i >= 0; --i) {
        const std::string next = dir / ("d" + std::to_string(i + 1));
        put("d" + std::to_string(i) + ".gebi", embeddingAll({next, next}));
    }
    // The tree has 1 + 2 + 4 + ... + 64 = 127 nodes, and the 126 replaced placeholders are records
    // too, 253 in all. That lies below 500 and above 100, although no single document has more
    // than three records; only a count kept across sub-documents can reach the lower limit.
    GEBReader::setMaxLoadNodes(500);
    newReader();
    ge::Node* whole = reader->load(dir / "d0");
    ASSERT_NE(whole, nullptr);
    const size_t nodes = countNodes(whole);
    EXPECT_GT(nodes, 100u);

    GEBReader::setMaxLoadNodes(100);
    newReader();
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = reader->load(dir / "d0"); });
    EXPECT_EQ(refused, nullptr);
    // dir / joins the whole text to the directory, so the message is expected to begin with the
    // path of the outermost document, not of the one being read when the limit was hit.
    EXPECT_NE(logged.find(dir / "d0.gebi: the load reads more than 100 node records (GE_MAX_BUILDER_NODES)"),
              std::string::npos)
        << logged;
    // The count starts again with each load.
    GEBReader::setMaxLoadNodes(500);
    EXPECT_NE(reader->load(dir / "d0"), nullptr);
    // Two loads by the same reader come to 506 records, so a count carried over from the first
    // would pass 500 here.
    EXPECT_NE(reader->load(dir / "d0"), nullptr);
}

TEST_F(GEBReaderTest, aDocumentAndWhatItEmbedsAreOneLoadOfTheBudget) {
    put("d3.gebi", nested(1));
    for (int i = 2; i >= 0; --i) {
        const std::string next = dir / ("d" + std::to_string(i + 1));
        put("d" + std::to_string(i) + ".gebi", embeddingAll({next, next}));
    }
    // The budget is global and the fixture's TearDown does not reset it. A destructor does so on
    // every way out, including a failed ASSERT.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxObjects(0); }
    } restore;
    newReader();
    ge::Node* whole = reader->load(dir / "d0");
    ASSERT_NE(whole, nullptr);
    const size_t nodes = countNodes(whole);
    // The tree has 1 + 2 + 4 + 8 = 15 nodes, so the budget is 14. Each document alone builds three
    // at most, so the refusal depends on the embedded ones drawing on the same budget.
    ge::LoadBudget::setMaxObjects(nodes - 1);
    newReader();
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = reader->load(dir / "d0"); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of " + (dir / "d0.gebi") + " builds more than " + std::to_string(nodes - 1) +
                          " objects in all (GE_MAX_LOAD_OBJECTS)"),
              std::string::npos)
        << logged;
}

TEST_F(GEBReaderTest, nodeRecordsNestedBeyondTheLimitGiveNull) {
    ge::Node* root = load(nested(GEBReader::kMaxNodeDepth));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(depthOf(root), GEBReader::kMaxNodeDepth);
    // The first depth fixes the exact boundary; the second is far beyond it and must end in the
    // same orderly refusal.
    for (int depth : {GEBReader::kMaxNodeDepth + 1, 30000}) {
        newReader();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(nested(depth)), nullptr) << depth;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("nested deeper than"), std::string::npos);
    }
    // Sub-documents count towards the same limit.
    put("deep.gebi", nested(GEBReader::kMaxNodeDepth - 1));
    newReader();
    testing::internal::CaptureStderr();
    root = load(embedding(dir / "deep"));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<GEBFile*>(root->getChildren().at(0)), nullptr) << "the placeholder stays";
}

TEST_F(GEBReaderTest, aRootListedByItsOwnDocumentIsFreedWithItsTree) {
    // Script-controlled: the root is its own document outlet and callback node; the manager it
    // holds must not keep it alive. Also documents cut short free all they read.
    GebiWriter w(true);
    w.u(1).f(1).ref("fade").u(0).s(-1).u(2).f(0.25f).ref("onHit").u(1).f(0.5f).ref("onEnd").u(1).u(0);
    w.s(-1);
    w.nodeHead("GENode", 1, "self").u(0).u(0).u(0).u(1).plainNode("GENode");
    const std::string document = w.document();
    for (size_t length : {document.size(), document.size() - 1, document.size() / 2}) {
        SCOPED_TRACE(length);
        newReader();
        // A weak reference observes the root without keeping it alive, so it turns null exactly
        // when the node is freed.
        ge::WeakRef<ge::Node> root;
        {
            // The load returns an autoreleased root. The inner pool drops that reference at the
            // end of the block, so that any reference remaining would come from the manager or the
            // reader.
            ge::AutoreleasePool pool("reader test");
            root = load(document.substr(0, length));
            if (root) reader->getAnimationManager()->addDocumentCallbackNode(root);
        }
        reader->release();
        // Cleared so that the fixture does not release the same reader again.
        reader = nullptr;
        EXPECT_EQ(root.get(), nullptr);
    }
}

TEST_F(GEBReaderTest, aSequenceStartedAfterTheRootIsGoneDoesNothing) {
    GebiWriter w;
    w.u(1).f(1).ref("fade").u(0).s(-1).u(0).u(0).s(-1);
    w.nodeHead("GENode").u(1).u(0).u(1).ref("opacity").u(12).u(2);  // the root's own channel
    w.f(0).u(1).byte(0).f(1).u(1).byte(255);
    w.u(0).u(0).u(1).plainNode("GENode");
    GEBAnimationManager* manager = nullptr;
    {
        ge::AutoreleasePool pool("reader test");
        ASSERT_NE(load(w.document()), nullptr);
        manager = reader->getAnimationManager();
        // Retained so that the manager outlives the root, whose last reference goes with the pool.
        // Its own reference to the root is weak, hence the null from getRootNode() below.
        manager->retain();
    }
    testing::internal::CaptureStderr();
    manager->runAnimationsForSequenceNamed("fade");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("root is gone"), std::string::npos) << log;
    // The sequence must not be recorded as running either: the channels belong to a node that no
    // longer exists, so the call has to stop before it changes any state.
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
    EXPECT_EQ(manager->getRootNode(), nullptr);
    manager->release();
}

} // namespace
