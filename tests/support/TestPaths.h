// Where the tests find the checkout, its fixtures and the build folder. The paths are compiled
// into this one support file only, so every test file compiles the same in any checkout and the
// compiler cache serves a second clone.
#pragma once

#include <string>

namespace ge {
namespace test {

const std::string& sourceDir();    // the checkout
const std::string& fixturesDir();  // tests/fixtures of the checkout
const std::string& binaryDir();    // the build folder

} // namespace test
} // namespace ge
