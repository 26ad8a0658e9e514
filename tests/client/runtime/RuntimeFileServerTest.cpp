// The development runtime's file server: its folder under the writable path, and the wire
// format of its two messages, checked against bytes written by hand.
#include <gtest/gtest.h>

#include <string>

#include "base/FileUtils.h"
#include "client/runtime/FileTransfer.pb.h"
#include "client/runtime/RuntimeFileServer.h"

namespace {

// Appends each value as one char, so a zero byte stays inside the string and values above 0x7F can
// be written in plain hex.
std::string runtimeBytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out += static_cast<char>(b);
    return out;
}

TEST(RuntimeFileServerTest, writePathIsUnderTheWritablePathWithSlashesOnly) {
    struct Case {
        const char* writable;
        const char* expected;
    } cases[] = {
        {"/data/docs/", "/data/docs/debugruntime/"},
        {"C:\\docs\\", "C:/docs/debugruntime/"},
        {"/a\\b/c/", "/a/b/c/debugruntime/"},
        {"", "debugruntime/"},
    };
    // Both separators come out as forward slashes, so "C:\docs\" gives "C:/docs/debugruntime/".
    // The writable path is printed on a mismatch to tell the rows apart.
    for (const Case& c : cases) EXPECT_EQ(RuntimeFileServer::writePathFor(c.writable), c.expected) << c.writable;

    RuntimeFileServer* server = RuntimeFileServer::getInstance();
    EXPECT_EQ(server, RuntimeFileServer::getInstance());
    EXPECT_EQ(server->getWritePath(), RuntimeFileServer::writePathFor(ge::FileUtils::getInstance()->getWritablePath()));
}

TEST(RuntimeFileServerTest, completeWithAnUnknownResultParsesButIsNotValid) {
    // path "a", result 5 (not a listed value), error number 0.
    const std::string wire = runtimeBytes({0x0A, 0x01, 'a', 0x10, 0x05, 0x18, 0x00});
    runtime::FileSendComplete message;
    ASSERT_TRUE(message.ParsePartialFromString(wire));
    EXPECT_EQ(message.path(), "a");
    // The parser puts an enum number it does not know among the unknown fields, so result counts
    // as unset. Error number follows it on the wire and is still read, and its explicit zero
    // counts as present.
    EXPECT_FALSE(message.has_result());
    EXPECT_TRUE(message.has_error_number());
    EXPECT_FALSE(message.IsInitialized());
    // The checked parse refuses it for the missing required field.
    runtime::FileSendComplete checked;
    EXPECT_FALSE(checked.ParseFromString(wire));

    // Same layout with result 4, a listed value, and error number 7: now the checked parse accepts
    // it.
    runtime::FileSendComplete known;
    ASSERT_TRUE(known.ParseFromString(runtimeBytes({0x0A, 0x01, 'a', 0x10, 0x04, 0x18, 0x07})));
    EXPECT_TRUE(known.IsInitialized());
    EXPECT_EQ(known.result(), 4);
    EXPECT_EQ(known.error_number(), 7);
    EXPECT_EQ(known.GetTypeName(), "runtime.FileSendComplete");
}

TEST(RuntimeFileServerTest, sendHeaderIsValidWithFieldsOneToFiveOnly) {
    // Each tag byte is the field number times 8 plus the wire type: 0x0A is field 1 with a length,
    // 0x20 is field 4 as a varint. The bytes therefore read path "f1", piece index 1, piece count
    // 2, size 3, packing 1.
    const std::string required = runtimeBytes({0x0A, 0x02, 'f', '1', 0x10, 0x01, 0x18, 0x02, 0x20, 0x03, 0x28, 0x01});
    runtime::FileSendProtos header;
    ASSERT_TRUE(header.ParseFromString(required));
    EXPECT_TRUE(header.IsInitialized());
    EXPECT_EQ(header.path(), "f1");
    EXPECT_EQ(header.size(), 3u);
    EXPECT_EQ(header.packing(), runtime::FileSendProtos::ZIPPED);
    EXPECT_EQ(header.GetTypeName(), "runtime.FileSendProtos");

    runtime::FileSendProtos withoutFive;
    // Cuts off exactly the last tag and value, 0x28 0x01. What is left is still well formed, so
    // only the missing required field makes it invalid.
    ASSERT_TRUE(withoutFive.ParsePartialFromString(required.substr(0, required.size() - 2)));
    EXPECT_FALSE(withoutFive.IsInitialized());

    // Unknown field numbers are skipped.
    runtime::FileSendProtos extra;
    // 0x50 is field 10 as a varint, here with the value 9.
    ASSERT_TRUE(extra.ParseFromString(required + runtimeBytes({0x50, 0x09})));
    EXPECT_TRUE(extra.IsInitialized());
}

TEST(RuntimeFileServerTest, serialisesInFieldOrderWithTenByteNegativeIntegers) {
    runtime::FileSendProtos header;
    // Set before the path on purpose for the check: the output must follow field numbers, not the
    // order of the setters.
    header.set_piece_index(-1);
    header.set_path("p");
    header.set_piece_count(1);
    header.set_size(2);
    header.set_packing(runtime::FileSendProtos::PLAIN);
    header.set_digest("d");
    std::string wire;
    ASSERT_TRUE(header.SerializeToString(&wire));
    // -1 is widened to 64 bits and written 7 bits at a time, which takes nine 0xFF bytes and a
    // final 0x01. Packing is zero but was set, so 0x28 0x00 is still written; the digest is field
    // 8, hence the tag 0x42.
    const std::string expected = runtimeBytes({0x0A, 0x01, 'p', 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0x01, 0x18, 0x01, 0x20, 0x02, 0x28, 0x00, 0x42, 0x01, 'd'});
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(header.ByteSizeLong(), expected.size());
}

} // namespace
