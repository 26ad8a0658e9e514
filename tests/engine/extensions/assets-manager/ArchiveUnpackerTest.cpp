// Unpacking a downloaded archive: all of it or nothing, bounded by what its entries inflate to,
// an entry and the whole, and never outside its folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/ZipUtils.h"
#include "engine/network/NetworkTestSupport.h"
#include "extensions/assets-manager/ArchiveUnpacker.h"

namespace ge {
namespace extension {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds a zip archive with minizip. After the first failing call the ok chain skips the remaining
// writes, yet zipClose still runs so the handle is given back, and the result is true only if both
// succeeded. Names go in as given, so a test can write "../x", an absolute path, or "empty/",
// which stands for a folder.
bool writeZip(const std::string& path, const Entries& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Unpacks into a subfolder of the scratch folder, not into the scratch folder itself. An entry
// that climbs out by one level then lands in a place the tests can inspect and TearDown removes.
class ArchiveUnpackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("unpack");
        into = folder + "into/";
        std::filesystem::create_directories(into);
    }
    void TearDown() override {
        // Neither bound belongs to an object of the test, so a value set here would carry over
        // into the next one.
        ZipUtils::setMaxInflateSize(0);
        setMaxArchiveSize(0);
        test::removeTree(folder);
    }
    // Every file under the destination, by its path there.
    std::vector<std::string> filesInto() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(into))
            if (entry.is_regular_file()) out.push_back(entry.path().string().substr(into.size()));
        // A directory iterator promises no order, and the tests compare with lists written in
        // sorted order.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string folder;
    std::string into;
};

TEST_F(ArchiveUnpackerTest, aWholeArchiveReplacesItsFilesAndAFailingOneLeavesThemAsTheyWere) {
    // An entry may inflate to 1 << 20 = 1048576 bytes and a whole archive to 3 << 19 = 1572864.
    // The refusals below quote both numbers.
    ZipUtils::setMaxInflateSize(1 << 20);
    setMaxArchiveSize(3 << 19);  // 1.5 MiB
    // A run of equal bytes deflates to a tiny archive, so these cases can only trip a bound on
    // inflated size. Three halves make exactly 1572864 bytes; the extra "x" makes 1572865, while
    // each entry stays under its own bound.
    const std::string mebibyte(1 << 20, '\0');
    const std::string half(1 << 19, 'h');
    Entries good = {{"lib/util.lua", "return 1"}, {"top.txt", "top"}, {"empty/", ""}};
    const struct Case {
        const char* what;
        Entries entries;
        bool ok;
        std::string logged;
    } cases[] = {
        {"an entry at the entry bound", {{"top.txt", mebibyte}}, true, ""},
        {"an entry past it", {{"new.txt", "new"}, {"top.txt", mebibyte + "x"}}, false,
         "the entry top.txt takes it past 1048576 bytes (GE_MAX_INFLATE_SIZE)"},
        {"entries past the whole's bound", {{"a.txt", half}, {"b.txt", half}, {"top.txt", half + "x"}}, false,
         "the entry top.txt takes it past 1572864 bytes (GE_MAX_ARCHIVE_SIZE)"},
        {"an entry leaving the folder", {{"new.txt", "new"}, {"../x", "escaped"}}, false,
         "the entry ../x would leave its folder"},
        {"an absolute entry", {{folder + "abs.txt", "escaped"}}, false, "would leave its folder"},
        {"an entry named twice", {{"new/a.lua", "1"}, {"top.txt", "new"}, {"new/a.lua", "2"}}, false,
         "it names new/a.lua twice"},
        {"a folder over a file", {{"new/a.lua", "1"}, {"top.txt/", ""}}, false, "top.txt would replace a file"},
        {"a file inside a file", {{"new/a.lua", "1"}, {"top.txt/inner.lua", "x"}}, false,
         "top.txt would replace a file"},
        {"one name as a file and a folder", {{"new/a.lua", "1"}, {"new", "x"}}, false,
         "it names new both as a file and as a folder"},
        {"the good one", good, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back in each round, because the accepted first case overwrites top.txt and the
        // refused cases after it expect to find "old".
        test::writeWholeFile(into + "top.txt", "old");
        const std::string zip = folder + "a" + std::to_string(n++) + ".zip";
        ASSERT_TRUE(writeZip(zip, c.entries));
        testing::internal::CaptureStderr();
        EXPECT_EQ(unpackArchive(zip, into), c.ok);
        const std::string printed = testing::internal::GetCapturedStderr();
        if (c.ok) {
            EXPECT_TRUE(printed.empty()) << printed;
            continue;
        }
        EXPECT_NE(printed.find("unpacking " + zip + ": "), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.logged), std::string::npos) << printed;
        EXPECT_EQ(filesInto(), std::vector<std::string>{"top.txt"}) << "nothing of it stays";
        EXPECT_EQ(test::readWholeFile(into + "top.txt"), "old");
        // Counts folders as well, which filesInto leaves out, so an empty "new" left behind by a
        // refused archive would show here.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(into), std::filesystem::directory_iterator()), 1)
            << "no folder of it is made";
    }
    // These checks describe the last case, so the good archive has to stay at the end of the
    // table.
    EXPECT_EQ(filesInto(), (std::vector<std::string>{"lib/util.lua", "top.txt"}));
    EXPECT_EQ(test::readWholeFile(into + "lib/util.lua"), "return 1");
    EXPECT_EQ(test::readWholeFile(into + "top.txt"), "top");
    EXPECT_TRUE(std::filesystem::is_directory(into + "empty"));
    // From the destination "../x" leads to x in the scratch folder.
    EXPECT_FALSE(std::filesystem::exists(folder + "x"));
    EXPECT_FALSE(std::filesystem::exists(folder + "abs.txt"));
}

TEST_F(ArchiveUnpackerTest, aDamagedMissingOrStoppedArchiveLeavesNothing) {
    const std::string zip = folder + "d.zip";
    // The sizes differ and one.txt comes first, so its header starts at byte 0 of the archive.
    ASSERT_TRUE(writeZip(zip, {{"one.txt", std::string(5000, 'o')}, {"two.txt", std::string(70000, 't')}}));
    std::string bytes = test::readWholeFile(zip);
    std::string damaged = bytes;
    // Inside one.txt's deflated bytes, past its 30-byte local header and its name.
    damaged[30 + 7 + 3] = static_cast<char>(damaged[30 + 7 + 3] ^ 0x55);
    // The changed byte is at offset 30 + 7 + 3 = 40, where 7 is the length of "one.txt". The
    // exclusive or with a non-zero value is certain to alter it.
    test::writeWholeFile(folder + "damaged.zip", damaged);
    test::writeWholeFile(folder + "text.zip", "no archive");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unpackArchive(folder + "damaged.zip", into));
    EXPECT_FALSE(unpackArchive(folder + "text.zip", into));
    EXPECT_FALSE(unpackArchive(folder + "missing.zip", into));
    // This archive is intact; the callback answering true is what stops it. The same archive
    // unpacks below without a callback, so the failure cannot come from its contents.
    EXPECT_FALSE(unpackArchive(zip, into, [] { return true; }));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("unpacking " + folder + "damaged.zip: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("unpacking " + folder + "missing.zip: it cannot be opened"), std::string::npos) << printed;
    EXPECT_NE(printed.find("the unpacking was stopped"), std::string::npos) << printed;
    EXPECT_TRUE(filesInto().empty());
    EXPECT_TRUE(unpackArchive(zip, into));
    EXPECT_EQ(filesInto(), (std::vector<std::string>{"one.txt", "two.txt"}));
}

} // namespace
} // namespace extension
} // namespace ge
