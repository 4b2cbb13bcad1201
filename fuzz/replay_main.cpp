// Replays a saved corpus through a fuzz target in the normal build: `z64_replay <target> <paths>`.
// Every file of a folder given on the command line is fed to the target once and must not crash
// it; the files of its valid/ subfolder must also decode, through the target's decode entry
// point, to the bytes recorded beside them as <input>.expected.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay_table.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Replaces the old contents of bytes. An empty file succeeds with an empty vector; false means the
// file could not be opened.
bool readFile(const fs::path& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Does not descend into subfolders, so a folder's valid/ files stay out of its plain inputs. With
// the error overload a missing folder yields an empty list instead of an exception.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

bool isExpectation(const fs::path& path) { return path.extension() == ".expected"; }

const ReplayTarget* findTarget(const char* name) {
    for (std::size_t i = 0; i < kReplayTargetCount; ++i)
        if (std::strcmp(kReplayTargets[i].name, name) == 0) return &kReplayTargets[i];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const ReplayTarget* target = argc > 1 ? findTarget(argv[1]) : nullptr;
    if (target == nullptr) {
        std::printf("usage: z64_replay <target> <inputs or folders>...\n");
        return 1;
    }
    std::vector<fs::path> inputs;
    std::vector<fs::path> valid;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        // A path that does not exist is also no directory, so it joins the inputs and is counted
        // as a failure when readFile cannot open it.
        if (!fs::is_directory(argv[i], error)) {
            inputs.emplace_back(argv[i]);
            continue;
        }
        for (const fs::path& path : filesIn(argv[i])) inputs.push_back(path);
        for (const fs::path& path : filesIn(fs::path(argv[i]) / "valid"))
            if (!isExpectation(path)) valid.push_back(path);
    }
    int failures = 0;
    Bytes bytes;
    for (const fs::path& path : inputs) {
        if (!readFile(path, bytes)) {
            std::printf("cannot read %s\n", path.c_str());
            ++failures;
            continue;
        }
        // The result is ignored. A check that aborts ends the whole replay here, before the
        // summary, and never reaches the failure count.
        target->testOneInput(bytes.data(), bytes.size());
    }
    for (const fs::path& path : valid) {
        Bytes expected;
        fs::path expectation = path;
        // Appends to the full name, extension included: a.bin pairs with a.bin.expected, not
        // a.expected.
        expectation += ".expected";
        if (!readFile(path, bytes) || !readFile(expectation, expected)) {
            std::printf("%s: input or its .expected cannot be read\n", path.c_str());
            ++failures;
            continue;
        }
        target->testOneInput(bytes.data(), bytes.size());
        Bytes decoded;
        // A target whose decode entry point always returns false, such as scene_settings, fails
        // here for every file in valid/.
        if (!target->decodeForReplay(bytes.data(), bytes.size(), decoded)) {
            std::printf("%s: does not decode\n", path.c_str());
            ++failures;
        } else if (decoded != expected) {
            std::printf("%s: decodes to %zu bytes that differ from the %zu expected\n",
                        path.c_str(), decoded.size(), expected.size());
            ++failures;
        }
    }
    // The first number includes the valid files and the unreadable ones: 5 plain and 2 valid print
    // as 7 and 2.
    std::printf("replayed %zu inputs, %zu of them valid, %d failures\n",
                inputs.size() + valid.size(), valid.size(), failures);
    // Having nothing to replay counts as failure, so an empty corpus folder cannot pass unnoticed.
    return inputs.empty() && valid.empty() ? 1 : (failures != 0 ? 1 : 0);
}
