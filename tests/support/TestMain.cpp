// The main of every test executable: GoogleTest's, after fixing the environment the tests
// rely on.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // OpenAL Soft reads its driver list once per process: the null output opens on every
    // machine and makes no sound. Tests that need a device that fails use the device opener.
    setenv("ALSOFT_DRIVERS", "null", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
