// Writer of the sample data's compiled script: "Script/ai_wait.nut" in our compiled form, from
// the source text testing/gen/ai_wait.nut. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// The source text of the compiled sample script (its path under the source tree).
inline constexpr const char* kAiWaitSourcePath = "testing/gen/ai_wait.nut";

// (path under the data folder, bytes) of every file; throws when the source cannot be read or
// compiled.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> scriptSampleFiles(
    const std::string& sourceRoot);

}  // namespace z64test
