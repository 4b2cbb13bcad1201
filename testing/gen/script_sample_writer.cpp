// Compiles the sample script's source with the interpreter and writes its compiled form.
#include "testing/gen/script_sample_writer.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "testing/script_file_writer.h"

namespace z64test {

// Loads the whole script source into memory, compiles it and hands back a single path and bytes
// pair for the caller to store; an unopened file or an empty compile result throws.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> scriptSampleFiles(
    const std::string& sourceRoot) {
    const std::string path = sourceRoot + "/" + kAiWaitSourcePath;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string source((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    std::vector<std::uint8_t> compiled = compileScriptText(source, "ai_wait.nut");
    if (compiled.empty()) throw std::runtime_error("cannot compile " + path);
    return {{"Script/ai_wait.nut", std::move(compiled)}};
}

}  // namespace z64test
