// The debug console's server and line protocol, through a real TCP client on loopback: the
// prompt, help, unknown lines, argument splitting, exit, uploads, restarts, log forwarding and
// the clients the console must survive.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

#include "ConsoleTestSupport.h"
#include "DirectorTestSupport.h"
#include "StdoutCapture.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/Log.h"
#include "platform/FileUtilsLinux.h"

namespace {

using getest::ConsoleClient;
using getest::withZero;

// Talks to the debug console as a TCP client would: a test hands it a bound loopback socket, sends
// lines and compares the exact bytes that come back. The ConsoleTest fixture holds a console and
// points the writable path at a temporary folder. In its tests serve() has to come before
// connectClient(), which also consumes the first prompt so that later reads start at the reply.
// Log forwarding goes through the director's console instead, and the last tests exercise the log
// queue and the text helpers directly.
const std::string kPrompt = "> ";
const std::string kUnknown = withZero("Unknown command. Type 'help' for options\n");


// The total includes the "." and ".." entries and the descriptor opendir itself holds, so it is
// meant for comparing two calls and not as an exact number. It is 0 if the directory cannot be
// opened.
int consoleTestOpenFds() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        previousWritable = files->getWritablePath();
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        // Afterwards it holds the name of the new folder.
        char pattern[] = "/tmp/ge-console-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        files->setWritablePath(folder);
        console = new ge::Console();
    }
    // Also runs when an assertion ended SetUp early, hence the null checks. The error code passed
    // to remove_all keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        if (console) console->release();
        if (files) files->setWritablePath(previousWritable);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Serves a pre-bound loopback socket; answers the port.
    int serve() {
        int port = 0;
        int fd = getest::consoleListenLoopback(&port);
        // ASSERT macros return without a value and do not compile in a function that returns int,
        // so a failure is recorded here and the test goes on.
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(console->listenOnFileDescriptor(fd));
        return port;
    }
    // A connected client past its first prompt.
    std::unique_ptr<ConsoleClient> connectClient(int port) {
        auto client = std::make_unique<ConsoleClient>(port);
        EXPECT_TRUE(client->connected());
        EXPECT_EQ(client->readBytes(2), kPrompt);
        return client;
    }
    // Adds a command that answers its argument text between brackets.
    void addEcho() {
        // The brackets make leading and trailing blanks in the arguments visible to the tests.
        console->addCommand({"echo", "echoes", [](int fd, const std::string& args) {
                                 ge::sendFormatted(fd, "[%s]", args.c_str());
                             }});
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string previousWritable;
    std::string folder;
    ge::Console* console = nullptr;
};

TEST_F(ConsoleTest, helpListsTheBuiltInsInNameOrderWithTabsByNameLength) {
    int port = serve();
    auto client = connectClient(port);
    // Added while the console is already serving. The name sorts after the built-in ones, so its
    // description marks the end of the help reply for readUntil.
    console->addCommand({"zebra", "added later", [](int, const std::string&) {}});
    ASSERT_TRUE(client->send("help\n"));
    std::string reply = client->readUntil("added later\n" + kPrompt);

    const std::string header = withZero("\nAvailable commands:\n");
    ASSERT_EQ(reply.compare(0, header.size(), header), 0) << reply;
    std::vector<std::string> lines;
    size_t pos = header.size();
    while (pos < reply.size() - kPrompt.size()) {
        size_t end = reply.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(reply.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::vector<std::string> names = {"config", "debugmsg", "director", "exit", "fileutils",
                                            "fps", "help", "projection", "resolution", "scenegraph",
                                            "texture", "touch", "upload", "version", "zebra"};
    ASSERT_EQ(lines.size(), names.size()) << reply;
    for (size_t i = 0; i < names.size(); ++i) {
        // The tab count lines the descriptions up at 8-column stops: "help" has 4/8 = 0, so 3
        // tabs, and "debugmsg" has 8/8 = 1, so 2 tabs. With the leading tab both descriptions
        // start at column 32.
        const std::string tabs(3 - names[i].size() / 8, '\t');
        EXPECT_EQ(lines[i].substr(0, 1 + names[i].size() + tabs.size()), "\t" + names[i] + tabs) << lines[i];
        // The prefix comparison above would also pass with one tab too many, so the next character
        // is checked too.
        EXPECT_NE(lines[i][1 + names[i].size() + tabs.size()], '\t') << lines[i];
    }
    EXPECT_EQ(lines[0], "\tconfig\t\t\tPrint the Configuration object");
    EXPECT_EQ(lines[1],
              "\tdebugmsg\t\tWhether or not to forward the debug messages on the console. Args: [on | off]");
    EXPECT_EQ(lines[4], "\tfileutils\t\tFlush or print the FileUtils info. Args: [flush | ] ");
}

TEST_F(ConsoleTest, answersLinesByTheTable) {
    int port = serve();
    auto client = connectClient(port);
    addEcho();
    const std::string badUpload = withZero("upload: invalid args! Type 'help' for options\n");
    // The sizes pin the terminating zero as part of the reply: 46 characters of text with the
    // newline, plus the zero, give 47.
    ASSERT_EQ(badUpload.size(), 47u);
    ASSERT_EQ(kUnknown.size(), 42u);
    // The echo rows fix how arguments are cut. One blank after the command word is consumed, so
    // "echo  on" keeps the second one, and the blank before the line end in "a  b " survives while
    // the carriage return and newline go.
    struct Case {
        const char* line;
        std::string expected;
    } cases[] = {
        {"\n", kUnknown + kPrompt},
        {"    \n", kUnknown + kPrompt},
        {"nosuch\n", kUnknown + kPrompt},
        {"echo  on\n", "[ on]" + kPrompt},
        {"echo a  b \r\n", "[a  b ]" + kPrompt},
        {"echo\n", "[]" + kPrompt},
        {"  echo x\n", kUnknown + kPrompt},  // the first word is the empty one
        {"echo\t\n", "[]" + kPrompt},
        // The rest of the line after "uploadx" is read as a line of its own.
        {"uploadx\n", badUpload + kPrompt + kUnknown + kPrompt},
        {"debugmsg\n", "Debug message is: off\n" + kPrompt},
        {"version\n", std::string(ge::engineVersion()) + "\n" + kPrompt},
    };
    // The cases share one connection, so a reply that is a byte too long or too short also shifts
    // the comparisons that follow.
    for (const Case& c : cases) {
        ASSERT_TRUE(client->send(c.line));
        EXPECT_EQ(client->readBytes(c.expected.size()), c.expected) << c.line;
    }
    // Nothing further was sent after any of them.
    EXPECT_EQ(client->readFor(0.2), "");
}

TEST_F(ConsoleTest, cutsLinesAt511BytesAndReadsTheRestAsTheNextLine) {
    int port = serve();
    auto client = connectClient(port);
    addEcho();
    // "echo " is 5 bytes and 506 more make 511. No newline stands between this and "echo tail", so
    // the length limit alone splits the two commands.
    const std::string first = "echo " + std::string(506, 'a');  // 511 bytes
    ASSERT_TRUE(client->send(first + "echo tail\n"));
    const std::string expected = "[" + std::string(506, 'a') + "]" + kPrompt + "[tail]" + kPrompt;
    EXPECT_EQ(client->readBytes(expected.size()), expected);
}

TEST_F(ConsoleTest, exitClosesTheConnectionWithoutAPrompt) {
    int port = serve();
    auto client = connectClient(port);
    ASSERT_TRUE(client->send("exit\r\n"));
    // The read ends as soon as the peer closes, so the 5 seconds are an upper bound and not a
    // delay.
    EXPECT_EQ(client->readFor(5.0), "");
    EXPECT_TRUE(client->closedByPeer());
}

TEST_F(ConsoleTest, uploadWritesTheDecodedBytesIntoTheWritableFolder) {
    int port = serve();
    auto client = connectClient(port);
    ASSERT_TRUE(client->send("upload three.bin AQID\n"));
    EXPECT_EQ(client->readBytes(2), kPrompt);
    // The length is given explicitly so that the expected text is exactly these 3 raw bytes.
    // "AQID" is base64 for 1, 2, 3.
    EXPECT_EQ(getest::readWholeFileForTest(folder + "three.bin"), std::string("\x01\x02\x03", 3));

    // A partial last group is not written; a group outside the alphabet writes nothing.
    ASSERT_TRUE(client->send("upload two.bin AQID!!!!BAUG AQ\n"));
    EXPECT_EQ(client->readBytes(2), kPrompt);
    EXPECT_EQ(getest::readWholeFileForTest(folder + "two.bin"), std::string("\x01\x02\x03\x04\x05\x06", 6));
}

TEST_F(ConsoleTest, uploadRefusesNamesThatLeaveTheFolderOrReplaceSettings) {
    int port = serve();
    auto client = connectClient(port);
    const std::string badName = withZero("upload: invalid file name!\n");
    ASSERT_EQ(badName.size(), 28u);
    // The first four names are refused by the name check. ".." gets past it and fails only when
    // the file is created, hence the different reply. In each case the leftover text is answered
    // as an unknown command, so two prompts follow.
    struct Case {
        std::string line;
        std::string expected;
        std::string notWritten;
    } cases[] = {
        // The rest of the line after the bad byte is a new command line.
        {"upload sub/x AQID\n", badName + kPrompt + kUnknown + kPrompt, "sub/x"},
        {"upload ..\\escaped-upload AQID\n", badName + kPrompt + kUnknown + kPrompt, "escaped-upload"},
        {"upload cfg.json AQID\n", badName + kPrompt + kUnknown + kPrompt, "cfg.json"},
        {"upload cookieFile.txt AQID\n", badName + kPrompt + kUnknown + kPrompt, "cookieFile.txt"},
        {"upload .. AQID\n", withZero("can't create file!\n") + kPrompt + kUnknown + kPrompt, "AQID"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(client->send(c.line));
        EXPECT_EQ(client->readBytes(c.expected.size()), c.expected) << c.line;
        EXPECT_FALSE(std::filesystem::exists(folder + c.notWritten)) << c.line;
    }
    // The folder path ends in a slash, so this looks in its parent, where the backslash name would
    // land if it were taken as a path.
    EXPECT_FALSE(std::filesystem::exists(folder + "../escaped-upload"));
}

TEST_F(ConsoleTest, listenWhileRunningIsRefusedAndStopThenListenServesAgain) {
    int port = serve();
    int second = getest::consoleListenLoopback(nullptr);
    // Starts as true so that the check below passes only if the call ran and returned false.
    bool accepted = true;
    std::string out = getest::captureStderr([&] { accepted = console->listenOnFileDescriptor(second); });
    EXPECT_FALSE(accepted);
    EXPECT_NE(out.find("Console already started. 'stop' it before calling 'listen' again\n"), std::string::npos)
        << out;
    // The console did not take the refused socket over, so the test closes it. An accepted one is
    // left to the console.
    close(second);

    console->stop();
    EXPECT_FALSE(console->isRunning());
    // A failed connection shows that stop() has really closed the listening socket and not just
    // ended the serving.
    ConsoleClient refused(port);
    EXPECT_FALSE(refused.connected());

    // The same port again, through listenOnTCP.
    ASSERT_TRUE(console->listenOnTCP(port));
    auto client = connectClient(port);
    ASSERT_TRUE(client->send("debugmsg\n"));
    EXPECT_EQ(client->readUntil(kPrompt), "Debug message is: off\n" + kPrompt);
}

TEST_F(ConsoleTest, listensOnLoopbackUnlessTheSettingNamesAnotherAddress) {
    // Another loopback address stands for "another address": the test never listens beyond
    // this machine.
    struct Case {
        const char* setting;
        const char* probe;   // an address the port is then tried on
        bool probeFree;
    } cases[] = {
        {nullptr, "127.0.0.2", true},
        {nullptr, "127.0.0.1", false},
        {"127.0.0.2", "127.0.0.2", false},
        {"127.0.0.2", "127.0.0.1", true},
    };
    for (const Case& c : cases) {
        // Binding to port 0 lets the kernel choose a free port. The socket is closed again at
        // once, since just the number is needed for listenOnTCP.
        int probe = getest::consoleListenLoopback(nullptr);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        close(probe);
        const int port = ntohs(address.sin_port);

        if (c.setting) console->setListenAddress(c.setting);   // the default cases come first
        ASSERT_TRUE(console->listenOnTCP(port)) << port;
        int other = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in second{};
        second.sin_family = AF_INET;
        second.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, c.probe, &second.sin_addr);
        // The bind fails if the console holds the port on the probed address. A console listening
        // on every interface would block both loopback addresses, so the rows expecting a free
        // probe show that it is bound to a single one.
        const bool free = bind(other, reinterpret_cast<sockaddr*>(&second), sizeof second) == 0;
        close(other);
        EXPECT_EQ(free, c.probeFree) << (c.setting ? c.setting : "default") << " probed on " << c.probe;
        console->stop();
    }
}

TEST_F(ConsoleTest, dropsAClientThatDisconnectsWithoutExit) {
    int port = serve();
    // Taken after serve(), so the listening socket and whatever else the console opened to run are
    // already in the baseline.
    const int before = consoleTestOpenFds();
    {
        auto client = connectClient(port);
        EXPECT_EQ(consoleTestOpenFds(), before + 2);  // ours and the console's end
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The console notices the disconnect on its own thread, so the count is polled until it drops
    // back or 10 seconds pass.
    while (consoleTestOpenFds() != before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(consoleTestOpenFds(), before);
    // Still serving.
    auto next = connectClient(port);
    ASSERT_TRUE(next->send("debugmsg\n"));
    EXPECT_EQ(next->readUntil(kPrompt), "Debug message is: off\n" + kPrompt);
}

TEST_F(ConsoleTest, aThrowingCommandAnswersUnknownErrorAndTheConsoleGoesOn) {
    int port = serve();
    auto client = connectClient(port);
    console->addCommand({"boom", "throws", [](int, const std::string&) { throw std::runtime_error("boom"); }});
    ASSERT_TRUE(client->send("boom\n"));
    const std::string expected = withZero("Unknown error!\n") + kPrompt;
    // 15 characters with the newline, the terminating zero and the 2-byte prompt make 18.
    ASSERT_EQ(expected.size(), 18u);
    EXPECT_EQ(client->readBytes(expected.size()), expected);
    ASSERT_TRUE(client->send("debugmsg\n"));
    EXPECT_EQ(client->readUntil(kPrompt), "Debug message is: off\n" + kPrompt);
}

TEST_F(ConsoleTest, aPeerThatVanishedMidReplyDoesNotEndTheProcess) {
    int port = serve();
    auto client = connectClient(port);
    // The command holds these locals by reference while it runs on the console's thread, so the
    // test waits for replied before it moves on.
    std::mutex mutex;
    std::condition_variable changed;
    bool gone = false;
    std::atomic<bool> replied{false};
    console->addCommand({"slow", "replies after the peer left", [&](int fd, const std::string&) {
                             std::unique_lock<std::mutex> lock(mutex);
                             // Holds the reply back until the client has gone. The time limit
                             // keeps a failed test from blocking the console for good.
                             changed.wait_for(lock, std::chrono::seconds(10), [&] { return gone; });
                             // Replies to a reset connection: the first send fails, later ones
                             // would raise SIGPIPE without the guard.
                             for (int i = 0; i < 50; ++i) ge::sendFormatted(fd, "%s\n", std::string(4000, 'x').c_str());
                             replied = true;
                         }});
    ASSERT_TRUE(client->send("slow\n"));
    // Gives the console time to read the line and enter the command. A reset that came first could
    // drop the connection before "slow" ever ran.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client->abortNow();
    {
        // Setting the flag under the mutex means the waiting command cannot test it and then miss
        // the notification that follows.
        std::lock_guard<std::mutex> lock(mutex);
        gone = true;
    }
    changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!replied && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(replied.load());
    auto next = connectClient(port);
    ASSERT_TRUE(next->send("debugmsg\n"));
    EXPECT_EQ(next->readUntil(kPrompt), "Debug message is: off\n" + kPrompt);
}

TEST_F(ConsoleTest, closesAClientWhoseSocketNumberSelectCannotWatch) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The limit applies to the whole process, so the old value is kept and put back at the end.
    const rlimit saved = limit;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= FD_SETSIZE + 8) GTEST_SKIP() << "fd limit too low";
    // select can watch only descriptor numbers below FD_SETSIZE. The process must be allowed to
    // open some above that, or the console could never be given such a socket.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < FD_SETSIZE + 64) {
        limit.rlim_cur = FD_SETSIZE + 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    }

    // Has to come before the numbers are used up, so that the listening socket itself gets a low
    // number select can watch.
    int port = serve();
    // Fill every free number below the set size, so the next accepted socket lands above it.
    std::vector<int> fillers;
    for (;;) {
        // open returns the lowest free number. Once it answers FD_SETSIZE or more, no lower one is
        // left.
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        if (fd >= FD_SETSIZE) {
            close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    {
        // Built directly because connectClient would wait for a prompt that does not come here.
        // The client's own number is high too, which is harmless since it reads with poll, and
        // poll has no such bound.
        ConsoleClient high(port);
        ASSERT_TRUE(high.connected());
        EXPECT_EQ(high.readFor(5.0), "");
        EXPECT_TRUE(high.closedByPeer());
    }
    // Frees the low numbers before the next connection. Otherwise its socket on the console's side
    // would be too high as well and be closed in the same way.
    for (int fd : fillers) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);

    auto client = connectClient(port);
    ASSERT_TRUE(client->send("debugmsg\n"));
    EXPECT_EQ(client->readUntil(kPrompt), "Debug message is: off\n" + kPrompt);
}

// Forwarding goes through the director's console, which ge::log reaches.
class ConsoleForwardingTest : public getest::DirectorTestBase {};

TEST_F(ConsoleForwardingTest, oneLogLineReachesEveryClientOnceWithItsNewline) {
    ge::Console* console = ge::Director::getInstance()->getConsole();
    ASSERT_NE(console, nullptr);
    int port = 0;
    int fd = getest::consoleListenLoopback(&port);
    ASSERT_TRUE(console->listenOnFileDescriptor(fd));
    ConsoleClient first(port);
    ConsoleClient second(port);
    // A client that has its prompt has been accepted, so both are sure to be connected before the
    // line is logged.
    ASSERT_EQ(first.readBytes(2), kPrompt);
    ASSERT_EQ(second.readBytes(2), kPrompt);

    // Forwarding is one switch for the console and not one per client: the first client turns it
    // on and the second receives lines too, then the second turns it off for both.
    ASSERT_TRUE(first.send("debugmsg on\n"));
    ASSERT_EQ(first.readBytes(2), kPrompt);
    ge::log("forwarded %d", 42);
    EXPECT_EQ(first.readUntil("forwarded 42\n"), "forwarded 42\n");
    EXPECT_EQ(second.readUntil("forwarded 42\n"), "forwarded 42\n");
    // Silence after the line shows that it was sent once and that no prompt follows it.
    EXPECT_EQ(first.readFor(0.2), "");
    EXPECT_EQ(second.readFor(0.2), "");

    ASSERT_TRUE(second.send("debugmsg off\n"));
    // Reading the prompt makes sure the command has been handled before the next line is logged.
    ASSERT_EQ(second.readBytes(2), kPrompt);
    ge::log("not forwarded");
    EXPECT_EQ(first.readFor(0.3), "");
    // This console belongs to the director, so the test stops it but does not release it.
    console->stop();
}

TEST(ConsoleQueueTest, keepsOnlyTheNewestLinesWhileNobodySendsThem) {
    ge::Console* console = new ge::Console();
    console->setForwardingLog(true);
    // Ten lines more than the queue keeps. Lines are numbered from 0, so 0 to 9 are dropped and
    // the first one expected is 10.
    const size_t total = ge::Console::kMaxQueuedLogLines + 10;
    for (size_t i = 0; i < total; ++i) console->log(ge::formatString("%zu\n", i).c_str());
    int port = 0;
    int fd = getest::consoleListenLoopback(&port);
    // Waiting in the backlog, the client is accepted in the console's first pass, which ends
    // there; the queued lines go out in the next one.
    ConsoleClient client(port);
    ASSERT_TRUE(console->listenOnFileDescriptor(fd));
    // The prompt comes before the queued lines because it is sent when the client is accepted.
    std::string expected = kPrompt;
    for (size_t i = total - ge::Console::kMaxQueuedLogLines; i < total; ++i) expected += ge::formatString("%zu\n", i);
    EXPECT_EQ(client.readBytes(expected.size()), expected);
    console->release();
}

TEST(ConsoleWordsTest, splitsAtEveryBlankAndTrims) {
    // Two blanks in a row yield an empty word and a leading blank yields an empty first word, but
    // a trailing blank adds nothing. The empty first word is why an indented command line is
    // answered as unknown.
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}}, {"a", {"a"}}, {"a b", {"a", "b"}}, {"a  b", {"a", "", "b"}}, {"a ", {"a"}}, {" a", {"", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ge::splitBySpace(c.text), c.words) << c.text;
    EXPECT_EQ(ge::trimWhitespace(" \t x y\r\n"), "x y");
    EXPECT_EQ(ge::trimWhitespace(" \r\n"), "");
    for (const char* number : {"1", "-2.5", "1e3", "0"}) EXPECT_TRUE(ge::isFloatText(number)) << number;
    // The whole text has to be the number. " 1" is refused although the C parsing functions would
    // skip the blank.
    for (const char* word : {"", " 1", "1 ", "x", "1x", "--1"}) EXPECT_FALSE(ge::isFloatText(word)) << word;
}

} // namespace
