// Writer of event message files (".ebm"): an int32 record count, then per record eight int32
// words (kind, character, reserved, speaker name, talk motion, talk expression, voice, window
// kind), an int32 byte length and that many bytes of UTF-8 text; little-endian. It can also
// write them short or wrong, for the reader's failure paths. Also a sample message file for tests
// and the fuzz corpus. Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

struct EventMessageRecord {
    // kind, characterId, reserved, speakerNameId, talkMotion, talkExpression, voice, windowKind
    std::int32_t words[8] = {0, -1, 0, -1, -1, -1, -1, 0};
    std::string text;  // written as it stands (UTF-8 for a good file)
};

enum class EventMessageFault {
    None,
    CountPastBytes,   // the count names one record more than the file holds
    LengthPastBytes,  // faultRecord's length runs one byte past the end of the file
    BadUtf8,          // faultRecord's text ends in a byte that is never UTF-8
};

struct EventMessageFileOptions {
    EventMessageFault fault = EventMessageFault::None;
    std::size_t faultRecord = 0;
    std::optional<std::size_t> keepBytes;  // a short file: only the first bytes
};

std::vector<std::uint8_t> eventMessageFile(const std::vector<EventMessageRecord>& records,
                                           const EventMessageFileOptions& options = {});

// A record of the given words and text.
EventMessageRecord eventMessageRecord(std::int32_t kind, std::int32_t characterId,
                                      std::int32_t speakerNameId, std::int32_t voice,
                                      std::int32_t windowKind, std::string text);

// Event 1's message path under "ROOT:Event/", where the sample data keeps its one-page message
// file; and a four-page file of our own text for tests at that path: (path under the data
// folder, bytes).
constexpr const char* kEventMessageSamplePath = "event/MM01/EVENT_MESSAGE_MM01_010.ebm";
std::vector<EventMessageRecord> eventMessageSampleRecords();
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventMessageSampleFiles();

// One page as the fuzz target's payload shows it: "page <i>" and its eight words, then " text "
// and the code page 932 bytes of its text in hexadecimal, then a newline.
std::string eventMessagePayloadLine(std::size_t index, const std::int32_t (&words)[8],
                                    const std::string& shiftJisText);

// Inputs of the event-message fuzz target. A valid input is one the reader takes; its payload is
// "pages <count>\n" and one payload line per page.
struct EventMessageCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EventMessageCorpusFile> eventMessageCorpus();

}  // namespace z64test
