// Writer of choice groups files ("Event/balloonsel/balloonseldata.bsb"): an int32 group count,
// then per group an int32 entry count and per entry an int32 field length and the field (UTF-8
// text, a zero byte, optional padding). Every count, length and terminator can be written wrong,
// so that tests can write the files a reader must stop on. Also the sample data's file and the
// fuzz corpus. Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct BalloonSelectWriterEntry {
    std::string text;                    // empty: an empty entry (the field starts with zero)
    std::optional<std::int32_t> length;  // absent: the bytes written for the field
    bool terminator = true;              // the zero byte after the text
    std::uint32_t padding = 0;           // zero bytes after the terminator, inside the field
};

struct BalloonSelectWriterGroup {
    std::vector<BalloonSelectWriterEntry> entries;
    std::optional<std::int32_t> count;  // absent: the number of entries written
};

struct BalloonSelectWriterFile {
    std::vector<BalloonSelectWriterGroup> groups;
    std::optional<std::int32_t> count;  // absent: the number of groups written
};

std::vector<std::uint8_t> balloonSelectFile(const BalloonSelectWriterFile& file);
// A well-formed file of the given groups' texts ("" an empty entry).
std::vector<std::uint8_t> balloonSelectGroupsFile(
    const std::vector<std::vector<std::string>>& groups);

// The sample data's file: group 0 "Yes", "No". (path under the data folder, bytes).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> balloonSelectSampleFiles();

// The fuzz target's payload of loaded groups: per group 0..14 and text j (code page 932 bytes)
// one line "<group> <j> <text>\n", after a first line "texts <pool slots used>\n".
std::string balloonSelectPayload(const std::vector<std::vector<std::string>>& groups,
                                 std::int32_t texts);

// A valid input carries the payload the target's decode must answer; the others are seeds
// replayed for crashes only.
struct BalloonSelectCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<BalloonSelectCorpusFile> balloonSelectCorpus();

}  // namespace z64test
