// The checked-in corpora of the event fuzz targets are what the writers write today: a writer
// change that is not written out fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/event_process_writer.h"
#include "testing/event_script_writer.h"
#include "testing/known_answer.h"

namespace {

// Each file in corpus/<target>/ (valid ones in valid/, beside their payloads).
template <class File>
void expectCorpusCurrent(const char* target, const std::vector<File>& files) {
    const std::filesystem::path root = std::filesystem::path("fuzz/corpus") / target;
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        bool valid = false;
        std::vector<std::uint8_t> payload;
        if constexpr (requires { f.payload; }) {
            valid = f.valid;
            payload = f.payload;
        }
        const std::filesystem::path path = valid ? root / "valid" / f.name : root / f.name;
        EXPECT_EQ(z64test::readKnownAnswer(path.string()), f.bytes);
        if (valid) {
            EXPECT_EQ(z64test::readKnownAnswer(path.string() + ".expected"), payload);
        }
    }
}

TEST(EventFuzzCorpus, CheckedInFilesAreTheWritersOutput) {
    expectCorpusCurrent("event_script", z64test::eventScriptCorpus());
    expectCorpusCurrent("event_process", z64test::eventProcessCorpus());
    expectCorpusCurrent("event_commands", z64test::eventCommandsCorpus());
}

}  // namespace
