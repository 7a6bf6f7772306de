// Where the tests find the shipped examples and the typical acceptance run.
#pragma once

#include <filesystem>
#include <string>

#include "support/harness.hpp"

namespace halmor::test {

inline const std::filesystem::path kExamples = std::filesystem::path(HALMOR_EXAMPLES_DIR);
inline const std::filesystem::path kTypical =
    std::filesystem::path(HALMOR_TEST_DIR) / "acceptance" / "runs" / "001-typical-ppm-32-derrun";

// A file of the typical acceptance run.
inline std::string typical(const std::string& name) { return read_file(kTypical / name); }

}  // namespace halmor::test
