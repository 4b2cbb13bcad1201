// Reads the checked-in known-answer files of the source tree (testdata folders beside tests).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace z64test {

// The source tree's root, fixed when the build was configured.
std::filesystem::path sourceRoot();
// The bytes of sourceRoot() / relative; empty when the file cannot be read.
std::vector<std::uint8_t> readKnownAnswer(const std::filesystem::path& relative);

}  // namespace z64test
