// Writer of event process files (".epd"): little-endian int32 words, the entry count N, then
// per event index its list count M and M lists, each a word count K and K command words. Any
// count can be written wrong and the file cut short, for the reader's failure paths. Also the
// fuzz corpus. Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

constexpr std::int32_t kEventProcessEndWord = 0x7F000000;

struct EventProcessListSpec {
    std::vector<std::int32_t> words;
    std::optional<std::int32_t> wordCount;  // K written in place of words.size()
};

struct EventProcessEntrySpec {
    std::vector<EventProcessListSpec> lists;
    std::optional<std::int32_t> listCount;  // M written in place of lists.size()
};

struct EventProcessFileOptions {
    std::optional<std::int32_t> entryCount;  // N written in place of the number of entries
    std::optional<std::size_t> keepBytes;    // a short file: only the first bytes
};

std::vector<std::uint8_t> eventProcessFile(const std::vector<EventProcessEntrySpec>& entries,
                                           const EventProcessFileOptions& options = {});

// An entry of lists written as they stand (an empty list has K = 0).
EventProcessEntrySpec eventProcessEntry(const std::vector<std::vector<std::int32_t>>& lists);

// Command words followed by the end word.
std::vector<std::int32_t> eventProcessList(std::vector<std::int32_t> commandWords);

// What a lookup of every kept list gives, one line per list in event then list order:
// "event <i> list <j>:" and each word as " %08x", then a newline; first the line
// "events <count>". A list is kept when it holds 1..1000 words with an end word among them;
// an event is kept when one of its lists is. Only for files written whole.
std::string eventProcessPayload(const std::vector<EventProcessEntrySpec>& entries);

// Inputs of the event-process fuzz target. A valid input is one read whole; its payload is
// eventProcessPayload of its entries.
struct EventProcessCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EventProcessCorpusFile> eventProcessCorpus();

}  // namespace z64test
