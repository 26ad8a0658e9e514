// The main of a fuzz target built without libFuzzer: runs the target once over the empty input
// and every file it is given (folders read in name order), under libFuzzer's -timeout and
// -rss_limit_mb, so a seed or a saved finding that crashes, hangs or bloats again fails the run.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The input running now, for the alarm's report (written without allocating).
char runningInput[4096] = "(empty input)";

void onAlarm(int) {
    const char head[] = "replay: timeout on ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    ignored = write(STDERR_FILENO, runningInput, strlen(runningInput));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(70);
}

bool numberOption(const char* arg, const char* name, long& value) {
    const size_t length = strlen(name);
    if (strncmp(arg, name, length) != 0) return false;
    char* end = nullptr;
    value = strtol(arg + length, &end, 10);
    if (!end || *end || value < 0) {
        fprintf(stderr, "replay: bad option %s\n", arg);
        exit(2);
    }
    return true;
}

// The files of a path: the path itself, or a folder's regular files in name order; nothing
// for a missing path (a target may have no seeds or no saved findings).
std::vector<std::string> filesOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    if (!S_ISDIR(info.st_mode)) return {path};
    std::vector<std::string> files;
    if (DIR* folder = opendir(path.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string file = path + "/" + entry->d_name;
            struct stat fileInfo {};
            if (entry->d_name[0] != '.' && stat(file.c_str(), &fileInfo) == 0 && S_ISREG(fileInfo.st_mode))
                files.push_back(file);
        }
        closedir(folder);
    }
    std::sort(files.begin(), files.end());
    return files;
}

long peakRssMb() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    long timeoutSeconds = 10;
    long rssLimitMb = 512;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        if (numberOption(argv[i], "-timeout=", timeoutSeconds) || numberOption(argv[i], "-rss_limit_mb=", rssLimitMb))
            continue;
        if (argv[i][0] == '-') {
            fprintf(stderr, "replay: unknown option %s\n", argv[i]);
            return 2;
        }
        paths.push_back(argv[i]);
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    signal(SIGALRM, onAlarm);

    std::vector<std::string> inputs{std::string()};  // the empty input first, as libFuzzer runs it
    for (const std::string& path : paths) {
        const std::vector<std::string> files = filesOf(path);
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& name = inputs[i];
        std::vector<uint8_t> bytes;
        if (!name.empty()) {
            std::ifstream file(name, std::ios::binary);
            if (!file) {
                fprintf(stderr, "replay: cannot read %s\n", name.c_str());
                return 1;
            }
            bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        snprintf(runningInput, sizeof runningInput, "%s", name.empty() ? "(empty input)" : name.c_str());
        const auto start = std::chrono::steady_clock::now();
        alarm(static_cast<unsigned>(timeoutSeconds));
        // A copy the size of the input, so a read past its end is caught as under libFuzzer.
        auto* data = new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        LLVMFuzzerTestOneInput(data, bytes.size());
        delete[] data;
        alarm(0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long rss = peakRssMb();
        if (rssLimitMb > 0 && rss > rssLimitMb) {
            fprintf(stderr, "replay: %s took the peak memory to %ld MB, past -rss_limit_mb=%ld\n", runningInput, rss,
                    rssLimitMb);
            return 71;
        }
        if (seconds > 1.0) fprintf(stderr, "replay: %s took %.1f s\n", runningInput, seconds);
    }
    printf("replay: %zu inputs ran clean (peak %ld MB)\n", inputs.size(), peakRssMb());
    return 0;
}
