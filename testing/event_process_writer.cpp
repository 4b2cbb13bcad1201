// The event process file writer and its fuzz corpus.
#include "testing/event_process_writer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

using EpdBytes = std::vector<std::uint8_t>;

// Writes event process files from entry descriptions and works out the text expected from reading
// them. eventProcessFile puts out every list as given, while eventProcessPayload prints just those
// processListKept accepts, so a valid corpus file may hold lists that leave no trace in its
// payload. Count overrides affect the file alone. Negative counts are part of the valid inputs;
// oversized counts and cut files are among the damaged ones, whose payload is empty.
constexpr std::size_t kEventProcessLongestList = 1000;

void appendProcessWord(EpdBytes& out, std::int32_t value) {
    appendWord(out, static_cast<std::uint32_t>(value));
}

std::int32_t processSizeWord(std::size_t size) { return static_cast<std::int32_t>(size); }

// A list counts only with 1 to 1000 words and the end word somewhere among them, not necessarily
// last. {0x75000002, kEventProcessEndWord, 7, 8} is kept, and its 7 and 8 are printed too.
bool processListKept(const std::vector<std::int32_t>& words) {
    return !words.empty() && words.size() <= kEventProcessLongestList &&
           std::find(words.begin(), words.end(), kEventProcessEndWord) != words.end();
}

EpdBytes processPayloadBytes(const std::string& text) { return EpdBytes(text.begin(), text.end()); }

EventProcessCorpusFile validProcessFile(std::string name,
                                        const std::vector<EventProcessEntrySpec>& entries) {
    return {std::move(name), eventProcessFile(entries), true,
            processPayloadBytes(eventProcessPayload(entries))};
}

EventProcessCorpusFile damagedProcessFile(std::string name,
                                          const std::vector<EventProcessEntrySpec>& entries,
                                          const EventProcessFileOptions& options) {
    return {std::move(name), eventProcessFile(entries, options), false, {}};
}

// Opcodes with an operand or two, as the lists before and after an event hold them.
std::vector<std::int32_t> processShortCommands(std::int32_t seed) {
    // A seed of 10 gives the operands 10, 11 and 12, so lists with seeds ten apart can be told
    // apart in the payload.
    return eventProcessList({0x75000002, seed, 0x77000010, seed + 1, seed + 2});
}

// count words: opcodes and operands, the last the end word.
std::vector<std::int32_t> processListOfLength(std::size_t count) {
    std::vector<std::int32_t> words;
    // Writes count - 1 words and leaves the last place for the end word; 1000 gives 999 and the
    // end. A count of 0 still gives the end word.
    for (std::size_t i = 0; i + 1 < count; ++i)
        words.push_back(i % 4 == 0 ? 0x73000001 : static_cast<std::int32_t>(i));
    words.push_back(kEventProcessEndWord);
    return words;
}

}  // namespace

std::vector<std::uint8_t> eventProcessFile(const std::vector<EventProcessEntrySpec>& entries,
                                           const EventProcessFileOptions& options) {
    EpdBytes out;
    // With entryCount 5 for three entries the bytes run out where the fourth would start.
    appendProcessWord(out, options.entryCount.value_or(processSizeWord(entries.size())));
    for (const EventProcessEntrySpec& entry : entries) {
        appendProcessWord(out, entry.listCount.value_or(processSizeWord(entry.lists.size())));
        for (const EventProcessListSpec& list : entry.lists) {
            appendProcessWord(out, list.wordCount.value_or(processSizeWord(list.words.size())));
            for (const std::int32_t word : list.words) appendProcessWord(out, word);
        }
    }
    if (options.keepBytes.has_value() && *options.keepBytes < out.size())
        out.resize(*options.keepBytes);
    return out;
}

EventProcessEntrySpec eventProcessEntry(const std::vector<std::vector<std::int32_t>>& lists) {
    EventProcessEntrySpec entry;
    for (const std::vector<std::int32_t>& words : lists) entry.lists.push_back({words, {}});
    return entry;
}

std::vector<std::int32_t> eventProcessList(std::vector<std::int32_t> commandWords) {
    commandWords.push_back(kEventProcessEndWord);
    return commandWords;
}

std::string eventProcessPayload(const std::vector<EventProcessEntrySpec>& entries) {
    // The lines are gathered first because the heading counts events with a kept list, known only
    // after the loop.
    std::string lines;
    std::size_t events = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool any = false;
        for (std::size_t j = 0; j < entries[i].lists.size(); ++j) {
            const std::vector<std::int32_t>& words = entries[i].lists[j].words;
            // Skipping keeps j as the position in the file: gap prints list 0 and list 2, with no
            // renumbering.
            if (!processListKept(words)) continue;
            any = true;
            lines += "event " + std::to_string(i) + " list " + std::to_string(j) + ":";
            for (const std::int32_t word : words) {
                char hex[12];
                std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(word));
                lines += hex;
            }
            lines += "\n";
        }
        if (any) ++events;
    }
    return "events " + std::to_string(events) + "\n" + lines;
}

std::vector<EventProcessCorpusFile> eventProcessCorpus() {
    const EventProcessEntrySpec none = eventProcessEntry({});
    const EventProcessEntrySpec pre = eventProcessEntry({processShortCommands(1)});
    // Lists 0 and 2 with an empty list 1.
    const EventProcessEntrySpec gap =
        eventProcessEntry({processShortCommands(10), {}, processShortCommands(20)});
    const EventProcessEntrySpec allEmpty = eventProcessEntry({{}, {}, {}});
    const std::vector<EventProcessEntrySpec> three = {pre, gap, pre};

    EventProcessEntrySpec negative;
    // No lists are written after the -1, so a reader that takes it as zero finds the next entry
    // straight after it. The -5 below works the same way.
    negative.listCount = -1;
    EventProcessEntrySpec negativeWords = eventProcessEntry({processShortCommands(30)});
    negativeWords.lists.push_back({{}, -5});

    EventProcessEntrySpec hugeLists = pre;
    hugeLists.listCount = 0x7FFFFFFF;
    EventProcessEntrySpec hugeWords = pre;
    hugeWords.lists[0].wordCount = 0x7FFFFFFF;

    // Expected headings: lists_around_gaps has kept lists in events 1, 2 and 4, so "events 3";
    // unended_and_trailing drops its first entry, whose lists lack the end word, and longest_lists
    // its second, with 1001 words, so both give "events 1".
    std::vector<EventProcessCorpusFile> files = {
        validProcessFile("no_entries", {}),
        validProcessFile("lists_around_gaps", {none, pre, gap, allEmpty, pre}),
        validProcessFile("negative_counts", {negative, negativeWords, pre}),
        validProcessFile("unended_and_trailing",
                         {eventProcessEntry({{0x75000002, 1}, {0x75000002, 2}, {}}),
                          eventProcessEntry({{0x75000002, kEventProcessEndWord, 7, 8}})}),
        validProcessFile("longest_lists", {eventProcessEntry({processListOfLength(1000)}),
                                           eventProcessEntry({processListOfLength(1001), {}})}),
        damagedProcessFile("empty", {}, {{}, 0}),
        damagedProcessFile("count_cut", three, {{}, 3}),
        damagedProcessFile("entries_past_bytes", three, {5, {}}),
        damagedProcessFile("huge_entry_count", three, {0x7FFFFFFF, {}}),
        damagedProcessFile("huge_list_count", {pre, hugeLists}, {}),
        damagedProcessFile("huge_word_count", {pre, hugeWords, pre}, {}),
    };
    // whole is 132 bytes; keeping 126 leaves out the end word and half of the word before it. The
    // later cut keeps 102, two bytes into the last entry's list count.
    const EpdBytes whole = eventProcessFile(three);
    // Cut inside the last entry's words, and inside its list count.
    files.push_back(damagedProcessFile("cut_in_words", three, {{}, whole.size() - 6}));
    files.push_back(damagedProcessFile("cut_in_list_count", three,
                                       {{}, eventProcessFile({pre, gap}).size() + 2}));
    return files;
}

}  // namespace z64test
