// File utilities: whole-file reads and zip members, with the failures they must survive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <sys/stat.h>

#include <zip.h>

#include "base/FileUtils.h"
#include "platform/Image.h"
#include "engine/platform/FileTestSupport.h"

using ge::Data;
using ge::FileUtils;
using ge_test::TempDir;
using ge_test::writeFile;

namespace {

// Reads files and zip members from a temporary folder and checks both the content and the way each
// failure is reported. Each test gets a new FileUtils instance whose resource root is that folder,
// so a bare name such as "empty.txt" resolves inside it. Archives are written by the test through
// addMember, which can also produce a header that misstates the size. Blocks returned by the raw
// reads belong to the caller, so the tests free them.
class FileUtilsRead : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops any instance left by earlier code, so that no state from it reaches this test.
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        ASSERT_NE(fu, nullptr);
        fu->setDefaultResourceRootPath(dir.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    // Adds a member; with declaredSize >= 0 the member is stored raw and its header claims that
    // uncompressed size instead of the real one.
    static bool addMember(zipFile zf, const char* name, const std::string& bytes, long declaredSize = -1) {
        zip_fileinfo info;
        // The zip library takes the date and attribute fields from this struct, so they must not
        // hold stack garbage.
        memset(&info, 0, sizeof info);
        if (declaredSize < 0) {
            // The normal path deflates at level 6 and leaves the size and checksum to the library,
            // which works them out when the member is closed.
            if (zipOpenNewFileInZip(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6) != ZIP_OK) {
                return false;
            }
            if (zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) return false;
            return zipCloseFileInZip(zf) == ZIP_OK;
        }
        // The final 1 selects raw mode: the bytes are stored as given, and the size and checksum
        // must be supplied on closing.
        if (zipOpenNewFileInZip2(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1) != ZIP_OK) return false;
        if (zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) return false;
        // The checksum is that of the real bytes, so a false declaredSize is the only thing wrong
        // with the member.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        return zipCloseFileInZipRaw(zf, static_cast<uLong>(declaredSize), crc) == ZIP_OK;
    }

    TempDir dir;
    FileUtils* fu = nullptr;
};

// A pipe (or a folder) under a resource's name is refused at once with a line, by every whole-
// file read and the picture decoder: opening a pipe to read would wait for a writer for good.
TEST_F(FileUtilsRead, aPipeOrAFolderUnderAResourceNameIsRefusedWithoutBlocking) {
    const std::string pipe = dir / "fifo.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0700), 0);
    for (const std::string name : {"fifo.png", "folder.png"}) {
        SCOPED_TRACE(name);
        const std::string line = "warning: " + fu->fullPathForFilename(name) +
                                 " is not a regular file (a pipe, a device or a folder); it is not read\n";
        struct Read {
            const char* what;
            std::function<bool()> empty;
        };
        // Each way of reading is reduced to one question, whether it came back empty, so that a
        // single loop can check them all.
        const Read reads[] = {
            {"data", [&] { return fu->getDataFromFile(name).isNull(); }},
            {"text", [&] { return fu->getStringFromFile(name).empty(); }},
            {"bytes", [&] {
                 ssize_t size = 0;
                 unsigned char* bytes = fu->getFileData(name, "rb", &size);
                 free(bytes);
                 return bytes == nullptr;
             }},
            {"picture", [&] {
                 auto* image = new ge::Image();
                 const bool failed = !image->initWithImageFile(name);
                 image->release();
                 return failed;
             }},
        };
        for (const Read& read : reads) {
            bool empty = false;
            // The capture surrounds one read only, so a warning logged by an earlier read cannot
            // satisfy the search below.
            testing::internal::CaptureStderr();
            empty = read.empty();
            const std::string logged = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(empty) << read.what;
            EXPECT_NE(logged.find(line), std::string::npos) << read.what << ": " << logged;
        }
    }
}

TEST_F(FileUtilsRead, emptyFileGivesEmptyTextAndEmptyData) {
    ASSERT_TRUE(writeFile(dir / "empty.txt", ""));
    EXPECT_EQ(fu->getStringFromFile("empty.txt"), "");
    EXPECT_TRUE(fu->getDataFromFile("empty.txt").isNull());
    // The non-zero start shows that the call itself writes the 0. An empty file still gives a
    // non-null block here, although getDataFromFile reports null for it.
    ssize_t size = 7;
    unsigned char* block = fu->getFileData("empty.txt", "rb", &size);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    free(block);
}

TEST_F(FileUtilsRead, textStopsAtTheFirstNulWhileBytesKeepEverything) {
    // The explicit length of 5 keeps the NUL and what follows; built from the literal alone the
    // string would end after "ab".
    ASSERT_TRUE(writeFile(dir / "nul.bin", std::string("ab\0cd", 5)));
    EXPECT_EQ(fu->getStringFromFile("nul.bin"), "ab");
    Data data = fu->getDataFromFile("nul.bin");
    ASSERT_EQ(data.getSize(), 5);
    EXPECT_EQ(memcmp(data.getBytes(), "ab\0cd", 5), 0);
    ssize_t size = 0;
    unsigned char* block = fu->getFileData(dir / "nul.bin", "rb", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5);
    free(block);
}

TEST_F(FileUtilsRead, unreadableNamesGiveEmptyResults) {
    ASSERT_TRUE(fu->createDirectory(dir / "folder/"));
    // A stream whose length cannot be measured reads as empty.
    EXPECT_EQ(fu->getStringFromFile("/proc/self/mem"), "");
    EXPECT_TRUE(fu->getDataFromFile("/proc/self/mem").isNull());
    // A folder is tried both by full path and by bare name, since the two are resolved differently
    // but must fail alike.
    for (const std::string& name : {std::string(""), dir / "folder", std::string("folder"), dir / "missing"}) {
        EXPECT_EQ(fu->getStringFromFile(name), "") << name;
        EXPECT_TRUE(fu->getDataFromFile(name).isNull()) << name;
        ssize_t size = 3;
        // Unlike an empty file, an unreadable name gives a null block, so the pointer tells the
        // two apart when both sizes are 0.
        unsigned char* block = fu->getFileData(name, "rb", &size);
        EXPECT_EQ(block, nullptr) << name;
        EXPECT_EQ(size, 0) << name;
        free(block);
    }
}

TEST_F(FileUtilsRead, zipMembersAreFoundByExactName) {
    const std::string archive = dir / "pack.zip";
    zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    ASSERT_TRUE(addMember(zf, "dir/Member.txt", "member bytes"));
    ASSERT_TRUE(addMember(zf, "empty", ""));
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

    ssize_t size = 0;
    unsigned char* block = fu->getFileDataFromZip(archive, "dir/Member.txt", &size);
    ASSERT_NE(block, nullptr);
    // The string is built from pointer and size, so the block needs no terminating NUL.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), static_cast<size_t>(size)), "member bytes");
    free(block);

    // An empty member succeeds with a non-null block and size 0; null is kept for failure.
    block = fu->getFileDataFromZip(archive, "empty", &size);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    free(block);

    struct Miss {
        std::string archive;
        std::string member;
    };
    ASSERT_TRUE(writeFile(dir / "not.zip", "plain text, not an archive"));
    // The first miss differs from the stored name only in the case of one letter. In the last,
    // pack.zip does exist under the resource root, yet its bare name fails, so archive paths are
    // not searched for there.
    const Miss misses[] = {{archive, "dir/member.txt"}, {archive, "absent"}, {dir / "nope.zip", "dir/Member.txt"},
                           {"", "dir/Member.txt"}, {dir / "not.zip", "x"}, {"pack.zip", "dir/Member.txt"}};
    for (const auto& m : misses) {
        // Reset on every pass, so a 0 left by the previous miss cannot make this one succeed.
        size = 9;
        block = fu->getFileDataFromZip(m.archive, m.member, &size);
        EXPECT_EQ(block, nullptr) << m.archive << " " << m.member;
        EXPECT_EQ(size, 0);
        free(block);
    }
}

TEST_F(FileUtilsRead, zipMemberShorterThanDeclaredGivesNull) {
    const std::string archive = dir / "short.zip";
    zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    // The header promises 4096 bytes but only 10 are stored, so the read runs out early and must
    // give null instead of a partly filled block.
    ASSERT_TRUE(addMember(zf, "short", "0123456789", 4096));
    // The control case: stored through the same raw path with a true size of 10, it shows that the
    // false size, not raw storage, causes the failure above.
    ASSERT_TRUE(addMember(zf, "exact", "0123456789", 10));
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

    ssize_t size = 5;
    unsigned char* block = fu->getFileDataFromZip(archive, "short", &size);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    free(block);

    block = fu->getFileDataFromZip(archive, "exact", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10);
    free(block);
}

TEST_F(FileUtilsRead, zipMemberWithABadChecksumGivesNull) {
    const std::string archive = dir / "crc.zip";
    zipFile zf = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    ASSERT_TRUE(addMember(zf, "m", std::string(200, 'q')));
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

    // Flip one byte of the deflated data, just past the local header and its name.
    std::string bytes = ge_test::readFile(archive);
    ASSERT_GT(bytes.size(), 32u);
    // The fixed part of a local header is 30 bytes and the name "m" takes 1, so the data starts at
    // index 31 and this alters its third byte. XOR with a non-zero mask is certain to change it.
    bytes[30 + 1 + 2] ^= 0x5A;
    ASSERT_TRUE(writeFile(archive, bytes));

    ssize_t size = 5;
    // Whether the damaged stream fails to inflate or inflates to bytes that no longer match the
    // stored checksum, the caller sees the same result: null and size 0.
    unsigned char* block = fu->getFileDataFromZip(archive, "m", &size);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    free(block);
}

} // namespace
