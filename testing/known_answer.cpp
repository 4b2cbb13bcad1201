// Known-answer files are found under the source root the build was configured with.
#include "testing/known_answer.h"

#include <fstream>
#include <iterator>

namespace z64test {

std::filesystem::path sourceRoot() { return Z64_SOURCE_ROOT; }

std::vector<std::uint8_t> readKnownAnswer(const std::filesystem::path& relative) {
    std::ifstream in(sourceRoot() / relative, std::ios::binary);
    if (!in) return {};
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}

}  // namespace z64test
