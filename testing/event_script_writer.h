// Writer of event script files (".ebd"): an int32 sequence count, then per sequence its header
// words (count, words), two texts (byte length, bytes without a terminator) and its command words
// (count, words); then the post-event block count with each block (count, words); then the string
// count with each string (length, bytes). Little-endian. Any count or length can be written wrong
// and the file cut short, for the reader's failure paths; command lists are written as given, so
// words may follow an end word. Also the fuzz corpora of the script and command targets.
// Functions keep no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

struct EventScriptSequence {
    std::vector<std::int32_t> header;
    std::string text1;
    std::string text2;
    std::vector<std::int32_t> commands;
};

struct EventScript {
    std::vector<EventScriptSequence> sequences;
    std::vector<std::vector<std::int32_t>> postBlocks;
    std::vector<std::string> strings;
};

// The count or length words of the file.
enum class EventScriptField {
    SequenceCount,
    HeaderCount,   // of sequence index
    Text1Length,   // of sequence index
    Text2Length,   // of sequence index
    CommandCount,  // of sequence index
    PostBlockCount,
    PostWordCount,  // of block index
    StringCount,
    StringLength,  // of string index
};

// Writes value in place of the true count or length; the items themselves are written as given.
struct EventScriptOverride {
    EventScriptField field;
    std::size_t index = 0;
    std::int32_t value = 0;
};

struct EventScriptOptions {
    std::vector<EventScriptOverride> overrides;
    std::optional<std::size_t> keepBytes;  // a short file: only the first bytes
};

std::vector<std::uint8_t> eventScriptFile(const EventScript& script,
                                          const EventScriptOptions& options = {});

// A command: the opcode and its operands.
std::vector<std::int32_t> eventCommand(std::int32_t opcode,
                                       std::initializer_list<std::int32_t> operands = {});
// A label definition {0x75000003, id}.
std::vector<std::int32_t> eventLabel(std::int32_t id);
// The end word alone.
std::vector<std::int32_t> eventEnd();
// The chunks joined in order.
std::vector<std::int32_t> eventWords(std::initializer_list<std::vector<std::int32_t>> chunks);

// What a reader keeps of a well-formed script, as text: per sequence with any header word, text
// or command word, "seq <i>" then "header", "text1", "text2" (bytes up to the first zero) and
// "commands" (words up to and including the first end word) lines; then "post" with the last
// non-empty block up to its first end word (the end word alone when there is none); then
// "string <n>" per string when there are two or more. Words and bytes print in hexadecimal, each
// after a space.
std::string eventScriptPayload(const EventScript& script);

// Inputs of the event-script fuzz target; a valid one's payload is eventScriptPayload.
struct EventScriptCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EventScriptCorpusFile> eventScriptCorpus();

// Inputs of the event-command fuzz target written from command lists: records of a byte (the
// word count with the top bit set, so the words are offered as they stand) and the words.
struct EventCommandsCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<EventCommandsCorpusFile> eventCommandsCorpus();

}  // namespace z64test
