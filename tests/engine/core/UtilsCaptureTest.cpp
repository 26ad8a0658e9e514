// ge::utils::captureScreen on a real GL context: PNG and JPEG files in the writable folder,
// absolute names, the rows turned top-down, several captures within one frame, and the file
// written off the frame with the callback on the main thread.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Utils.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"

namespace {

// Filled by the callback that into() makes. The tests poll called; the other fields mean something
// once it is true.
struct CaptureResult {
    bool called = false;
    bool succeeded = false;
    std::string path;
    std::thread::id thread;
};

// Gives up to n leading bytes. The string is cut to what was really read, so a missing or shorter
// file gives a short string that fails the comparison, not one padded with zeros.
std::string fileHead(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(&head[0], static_cast<std::streamsize>(n));
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

class UtilsCaptureTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        // Saved before anything changes it: TearDown runs and puts it back even when a later
        // assertion ends SetUp.
        previousWritable = files->getWritablePath();
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable
        // array.
        char pattern[] = "/tmp/ge-capture-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        files->setWritablePath(folder);

        view = getest::FakeGLView::create(kSize, kSize);
        ge::Director::getInstance()->setOpenGLView(view);
        renderer = ge::Director::getInstance()->getRenderer();
        // Top half (GL rows 8-15) green, bottom half blue.
        glEnable(GL_SCISSOR_TEST);
        // The scissor box limits glClear to its rows. GL counts rows from the bottom, so the two
        // colours tell whether a capture was turned over.
        glScissor(0, 8, kSize, 8);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, kSize, 8);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override {
        if (files) files->setWritablePath(previousWritable);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GLTest::TearDown();
    }
    // The callback writes through a reference, so r must outlive the capture; the tests pump the
    // main thread until called is set before r goes out of scope.
    static std::function<void(bool, const std::string&)> into(CaptureResult& r) {
        return [&r](bool ok, const std::string& path) {
            r.called = true;
            r.succeeded = ok;
            r.path = path;
            r.thread = std::this_thread::get_id();
        };
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string previousWritable;
    std::string folder;
    getest::FakeGLView* view = nullptr;
    ge::Renderer* renderer = nullptr;
};

TEST_F(UtilsCaptureTest, writesPngIntoWritableFolderTopRowFirst) {
    CaptureResult r;
    ge::utils::captureScreen(into(r), "shot.png");
    EXPECT_FALSE(r.called);  // only when the frame is drawn
    renderer->render();
    EXPECT_FALSE(r.called) << "the frame waited for the file";
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return r.called; }));
    EXPECT_EQ(r.thread, std::this_thread::get_id()) << "the callback runs on the main thread";
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.path, folder + "shot.png");
    EXPECT_EQ(fileHead(r.path, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    ge::Image image;
    ASSERT_TRUE(image.initWithFullPath(r.path));
    ASSERT_EQ(image.getWidth(), kSize);
    ASSERT_EQ(image.getHeight(), kSize);
    // Both RGB and RGBA data pass: with a side of 16, 768 bytes give 3 channels and 1024 give 4.
    const int channels = static_cast<int>(image.getDataLen() / (kSize * kSize));
    ASSERT_GE(channels, 3);
    const unsigned char* top = image.getData();
    // The last row starts after kSize - 1 full rows, at byte 15 * 16 * 4 = 960 for a side of 16
    // and 4 channels.
    const unsigned char* bottom = image.getData() + (kSize - 1) * kSize * channels;
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2]}), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2]}), (std::vector<int>{0, 0, 255}));
}

TEST_F(UtilsCaptureTest, picksTheFormatByTheNameAndKeepsAbsolutePaths) {
    struct Case {
        std::string name;
        bool absolute;
        std::string magic;
    };
    // JPEG data begins with ff d8 ff, PNG data with 89 and "PNG". The upper-case name shows that
    // the case of the extension does not matter, and the name without one comes out as JPEG.
    const Case cases[] = {
        {"shot.jpg", false, "\xff\xd8\xff"},
        {"SHOT.PNG", false, "\x89PNG"},
        {"abs-shot.png", true, "\x89PNG"},
        {"noext", false, "\xff\xd8\xff"},
    };
    for (const Case& c : cases) {
        CaptureResult r;
        // The absolute name still lies inside the test folder, so TearDown removes that file too.
        const std::string name = c.absolute ? folder + "sub-" + c.name : c.name;
        ge::utils::captureScreen(into(r), name);
        renderer->render();
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return r.called; })) << c.name;
        EXPECT_TRUE(r.succeeded) << c.name;
        EXPECT_EQ(r.path, c.absolute ? name : folder + c.name);
        EXPECT_EQ(fileHead(r.path, c.magic.size()), c.magic) << c.name;
    }
}

TEST_F(UtilsCaptureTest, everyCaptureWithinOneFrameIsServed) {
    CaptureResult first, second;
    ge::utils::captureScreen(into(first), "one.png");
    ge::utils::captureScreen(into(second), "two.jpg");
    renderer->render();
    // Waits for both, as nothing here fixes which of the two files is finished first.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return first.called && second.called; }));
    EXPECT_EQ(first.path, folder + "one.png");
    EXPECT_EQ(second.path, folder + "two.jpg");
    EXPECT_TRUE(std::filesystem::exists(first.path));
    EXPECT_TRUE(std::filesystem::exists(second.path));
    // Served once: a later frame calls nobody again.
    first.called = second.called = false;
    renderer->render();
    // There is no event to wait for when nothing should happen, so this pumps for a fixed time in
    // which a repeated callback could arrive.
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_FALSE(first.called);
    EXPECT_FALSE(second.called);
}

TEST_F(UtilsCaptureTest, unwritablePathReportsFailureWithThePath) {
    // A regular file where the path needs a folder makes the write fail whatever the user's
    // permissions are. The temporary stream closes at the end of the statement, so the file exists
    // before the capture.
    std::ofstream(folder + "blocker") << "a file, not a folder";
    CaptureResult r;
    ge::utils::captureScreen(into(r), "blocker/shot.png");
    renderer->render();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return r.called; }));
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.path, folder + "blocker/shot.png");
}

} // namespace
