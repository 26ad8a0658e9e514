/*
 * Turns the compiled-in GE_SOURCE_DIR and GE_BINARY_DIR into strings, each built on the first call
 * and then returned by reference.
 */
#include "support/TestPaths.h"

namespace ge {
namespace test {

const std::string& sourceDir() {
    static const std::string dir = GE_SOURCE_DIR;
    return dir;
}

const std::string& fixturesDir() {
    static const std::string dir = std::string(GE_SOURCE_DIR) + "/tests/fixtures";
    return dir;
}

const std::string& binaryDir() {
    static const std::string dir = GE_BINARY_DIR;
    return dir;
}

} // namespace test
} // namespace ge
