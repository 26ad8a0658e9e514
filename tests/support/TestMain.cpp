// The main of every test executable: GoogleTest's, after fixing the environment the tests
// rely on.
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string g_dataHome;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeDataHome() {
    if (!g_dataHome.empty()) nftw(g_dataHome.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

int main(int argc, char** argv) {
    // OpenAL Soft reads its driver list once per process: the null output opens on every
    // machine and makes no sound. Tests that need a device that fails use the device opener.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Each test process keeps its documents (the stored defaults among them) in a folder of its
    // own: processes run side by side would read each other's otherwise.
    char dataHome[] = "/tmp/ge-test-data-XXXXXX";
    if (mkdtemp(dataHome)) {
        g_dataHome = dataHome;
        setenv("XDG_DATA_HOME", dataHome, 1);
        std::atexit(removeDataHome);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
