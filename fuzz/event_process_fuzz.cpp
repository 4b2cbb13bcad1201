// Fuzz target of the event process file (".epd"): the input is written as the file under a
// temporary "ROOT:" and loaded into the event process table. The table never holds more events
// than the file's entry count declares, nor more list words than the bytes back; every kept list
// has 1..1000 words with the end word among them. Every list (and the indexes just outside each
// event and list) is then looked up into buffers of exactly the caller's capacity: a lookup
// writes the whole list when it fits, else the end word alone, and never past the capacity.
// The payload of a file read whole is every list as a lookup gives it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "event/script/event_process_table.h"
#include "fuzz_decode.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_event_process {

namespace {

constexpr std::size_t kMaxInput = 1 << 14;
constexpr std::size_t kProcessFuzzHeapBytes = 4u << 20;

using z64test::fuzzCheck;
using ProcessFuzzWords = std::vector<std::int32_t>;

z64test::FuzzEngineFolder& processFuzzFolder() {
    static z64test::FuzzEngineFolder folder("event-process", kProcessFuzzHeapBytes);
    static const bool made =
        std::filesystem::create_directories(folder.folder() / "Event" / "eventprocess");
    fuzzCheck(made);
    return folder;
}

std::int32_t processFuzzWord(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}

// A lookup into a buffer of exactly capacity words.
ProcessFuzzWords processFuzzLookup(std::int32_t event, std::int32_t list, std::size_t capacity) {
    ProcessFuzzWords buffer(capacity);
    const std::size_t written = lookupProcessList(event, list, buffer.data(), capacity);
    fuzzCheck(written <= capacity && (capacity == 0 || written >= 1));
    buffer.resize(written);
    return buffer;
}

// What a lookup of list (null: none) must give at a capacity.
void processFuzzCheckLookup(std::int32_t event, std::int32_t list,
                            const EventProcessTable::List* words) {
    const std::size_t size = words != nullptr ? words->size() : 1;
    const std::size_t capacities[] = {0, 1, size - 1, size, EventProcessTable::kMaxListWords};
    const ProcessFuzzWords endAlone{EventProcessTable::kEndWord};
    for (const std::size_t capacity : capacities) {
        const ProcessFuzzWords got = processFuzzLookup(event, list, capacity);
        if (capacity == 0)
            fuzzCheck(got.empty());
        else if (words != nullptr && words->size() <= capacity)
            fuzzCheck(got == *words);
        else
            fuzzCheck(got == endAlone);
    }
}

// Loads the bytes as the file and checks the table against them; answers whether it read whole.
bool processFuzzLoad(const std::uint8_t* data, std::size_t size) {
    z64test::FuzzEngineFolder& folder = processFuzzFolder();
    folder.write("Event/eventprocess/EventProcessDataAll.epd", data, size);
    const bool whole = loadEventProcessTable();
    const EventProcessTable* table = EventProcessTable::existing();
    fuzzCheck(table != nullptr && table->isLoaded() == whole);
    if (size < 4) fuzzCheck(!whole && table->events().empty());
    const std::int64_t declared = size < 4 ? 0 : processFuzzWord(data);
    // The entry count, each kept event's list count, each kept list's word count and words.
    std::size_t backed = 4;
    for (const auto& [event, lists] : table->events()) {
        fuzzCheck(event >= 0 && event < declared);
        fuzzCheck(!lists.empty());
        backed += 4;
        for (const auto& [list, listWords] : lists) {
            fuzzCheck(list >= 0);
            fuzzCheck(!listWords.empty() && listWords.size() <= EventProcessTable::kMaxListWords);
            bool ended = false;
            for (const std::int32_t word : listWords) ended |= word == EventProcessTable::kEndWord;
            fuzzCheck(ended);
            backed += 4 * (listWords.size() + 1);
            processFuzzCheckLookup(event, list, &listWords);
        }
        processFuzzCheckLookup(event, -1, nullptr);
        processFuzzCheckLookup(event, lists.rbegin()->first + 1, nullptr);
        if (table->find(event + 1) == nullptr) processFuzzCheckLookup(event + 1, 0, nullptr);
    }
    fuzzCheck(table->events().empty() || backed <= size);
    processFuzzCheckLookup(-1, 0, nullptr);
    return whole;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(event_process)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Copied at its exact size, so a read past the file is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    processFuzzLoad(bytes.data(), bytes.size());
    releaseEventProcessTable();
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const bool whole = processFuzzLoad(bytes.data(), bytes.size());
    std::string text;
    if (whole) {
        const EventProcessTable* table = EventProcessTable::existing();
        text = "events " + std::to_string(table->events().size()) + "\n";
        for (const auto& [event, lists] : table->events()) {
            for (const auto& entry : lists) {
                text +=
                    "event " + std::to_string(event) + " list " + std::to_string(entry.first) + ":";
                for (const std::int32_t word :
                     processFuzzLookup(event, entry.first, EventProcessTable::kMaxListWords)) {
                    char hex[12];
                    std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(word));
                    text += hex;
                }
                text += "\n";
            }
        }
    }
    releaseEventProcessTable();
    out.assign(text.begin(), text.end());
    return whole;
}

}  // namespace z64fuzz_event_process
