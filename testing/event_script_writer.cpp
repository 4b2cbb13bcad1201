// Writer of event script files, their expected reading and the fuzz corpus.
#include "testing/event_script_writer.h"

#include <algorithm>
#include <cstdio>

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// Turns a script held in memory into file bytes and, separately, into the text a reader should end
// up with, then pairs the two as corpus inputs. eventScriptFile sends each count, word list and
// text through one ScriptFileWriter, so overrides apply in a single place and the order of calls
// is the layout of the file. eventScriptPayload works from the script alone and sees neither the
// options nor the bytes, so a valid input holds just as long as both functions follow the same
// layout. The event-command corpus has its own record format and shares the word helpers.
constexpr std::int32_t kScriptEndWord = 0x7F000000;

class ScriptFileWriter {
public:
    explicit ScriptFileWriter(const EventScriptOptions& options) : m_options(options) {}

    // The count or length of field (item index), overridden when the options say so.
    void count(EventScriptField field, std::size_t index, std::size_t trueValue) {
        // The loop runs on after a match, so of two overrides with the same field and index the
        // last one wins. Fields that occur once in the file, such as SequenceCount, are written
        // with index 0, and an override giving them another index has no effect.
        auto value = static_cast<std::int32_t>(trueValue);
        for (const EventScriptOverride& o : m_options.overrides)
            if (o.field == field && o.index == index) value = o.value;
        appendWord(bytes, static_cast<std::uint32_t>(value));
    }

    void words(EventScriptField field, std::size_t index, const std::vector<std::int32_t>& w) {
        // The true size is offered here, and all the words follow whatever count() wrote. With the
        // header count of a three-word header set to 400, the three words are still there and the
        // texts come straight after them.
        count(field, index, w.size());
        for (const std::int32_t word : w) appendWord(bytes, static_cast<std::uint32_t>(word));
    }

    void text(EventScriptField field, std::size_t index, const std::string& t) {
        count(field, index, t.size());
        // Nothing pads the text, so later words can start at any byte offset: after "opening" (4 +
        // 7 bytes) the next length word is no longer on a multiple of four.
        bytes.insert(bytes.end(), t.begin(), t.end());
    }

    std::vector<std::uint8_t> bytes;

private:
    // Held by reference, so the options must outlive the writer. eventScriptFile meets this by
    // keeping the writer local to the call that received them.
    const EventScriptOptions& m_options;
};

std::vector<std::int32_t> scriptUpToEnd(const std::vector<std::int32_t>& words) {
    const auto end = std::find(words.begin(), words.end(), kScriptEndWord);
    // The step past the end word is taken only when one was found, since end + 1 would otherwise
    // leave the vector. {5, 0x7F000000, 9} gives {5, 0x7F000000}; a list without an end word comes
    // back whole, an empty one empty.
    return {words.begin(), end == words.end() ? end : end + 1};
}

std::string scriptHexWords(const std::vector<std::int32_t>& words) {
    std::string out;
    char buffer[16];
    for (const std::int32_t w : words) {
        // The cast prints negative words as their 32-bit pattern, so -1 becomes " ffffffff". A
        // space, eight digits and the terminator take 10 of the 16 bytes.
        std::snprintf(buffer, sizeof buffer, " %08x", static_cast<unsigned>(w));
        out += buffer;
    }
    return out;
}

std::string scriptHexText(const std::string& text) {
    std::string out;
    char buffer[8];
    // Without a zero byte find gives npos and substr keeps the whole text. A text that starts with
    // a zero byte gives an empty result, just like an empty text.
    for (const char c : text.substr(0, text.find('\0'))) {
        // Where char is signed, a byte such as 0xE3 would widen to ffffffe3 without the cast,
        // which prints the wrong digits and does not fit the buffer.
        std::snprintf(buffer, sizeof buffer, " %02x", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

std::vector<std::uint8_t> scriptBytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

}  // namespace

std::vector<std::uint8_t> eventScriptFile(const EventScript& script,
                                          const EventScriptOptions& options) {
    ScriptFileWriter out(options);
    out.count(EventScriptField::SequenceCount, 0, script.sequences.size());
    for (std::size_t i = 0; i < script.sequences.size(); ++i) {
        const EventScriptSequence& s = script.sequences[i];
        out.words(EventScriptField::HeaderCount, i, s.header);
        out.text(EventScriptField::Text1Length, i, s.text1);
        out.text(EventScriptField::Text2Length, i, s.text2);
        out.words(EventScriptField::CommandCount, i, s.commands);
    }
    out.count(EventScriptField::PostBlockCount, 0, script.postBlocks.size());
    for (std::size_t b = 0; b < script.postBlocks.size(); ++b)
        out.words(EventScriptField::PostWordCount, b, script.postBlocks[b]);
    out.count(EventScriptField::StringCount, 0, script.strings.size());
    for (std::size_t n = 0; n < script.strings.size(); ++n)
        out.text(EventScriptField::StringLength, n, script.strings[n]);
    // Applied last, after every count is in place, so the bytes kept are the same as in the whole
    // file. A keepBytes at or above the size changes nothing; the file is never padded.
    if (options.keepBytes && *options.keepBytes < out.bytes.size())
        out.bytes.resize(*options.keepBytes);
    return out.bytes;
}

std::vector<std::int32_t> eventCommand(std::int32_t opcode,
                                       std::initializer_list<std::int32_t> operands) {
    std::vector<std::int32_t> words{opcode};
    words.insert(words.end(), operands.begin(), operands.end());
    return words;
}

std::vector<std::int32_t> eventLabel(std::int32_t id) { return {0x75000003, id}; }

std::vector<std::int32_t> eventEnd() { return {kScriptEndWord}; }

std::vector<std::int32_t> eventWords(std::initializer_list<std::vector<std::int32_t>> chunks) {
    std::vector<std::int32_t> words;
    for (const std::vector<std::int32_t>& chunk : chunks)
        words.insert(words.end(), chunk.begin(), chunk.end());
    return words;
}

std::string eventScriptPayload(const EventScript& script) {
    std::string out;
    for (std::size_t i = 0; i < script.sequences.size(); ++i) {
        const EventScriptSequence& s = script.sequences[i];
        // Converted before the emptiness test below, so that the test sees the texts as cut at
        // their first zero byte.
        const std::string t1 = scriptHexText(s.text1), t2 = scriptHexText(s.text2);
        // A skipped sequence still uses up its number: with sequence 0 empty and sequence 1
        // filled, the first line is "seq 1".
        if (s.header.empty() && s.commands.empty() && t1.empty() && t2.empty()) continue;
        out += "seq " + std::to_string(i) + "\nheader" + scriptHexWords(s.header) + "\ntext1" + t1 +
               "\ntext2" + t2 + "\ncommands" + scriptHexWords(scriptUpToEnd(s.commands)) + "\n";
    }
    // Starts as the end word alone, which stays when there are no blocks or all of them are empty.
    // The "post" line is therefore written for every script.
    std::vector<std::int32_t> post = eventEnd();
    // Each non-empty block replaces the one before it; blocks are not joined. An empty last block
    // leaves the earlier result standing.
    for (const std::vector<std::int32_t>& block : script.postBlocks)
        if (!block.empty()) post = scriptUpToEnd(block);
    out += "post" + scriptHexWords(post) + "\n";
    if (script.strings.size() > 1)
        for (std::size_t n = 0; n < script.strings.size(); ++n)
            out += "string " + std::to_string(n) + scriptHexText(script.strings[n]) + "\n";
    return out;
}

std::vector<EventScriptCorpusFile> eventScriptCorpus() {
    using F = EventScriptField;
    // Two sequences with labels, a jump, a call and words after an end word; two post blocks.
    EventScript story;
    // Eleven command words go into the file, but the payload stops at the ninth, the end word; the
    // last command of two words checks that a reader drops what follows.
    story.sequences.push_back(
        {{1, 2, 3},
         "opening",
         "room",
         eventWords({eventLabel(10), eventCommand(0x75000001, {30}), eventCommand(0x77000001, {1}),
                     eventCommand(0x75000005, {10}), eventEnd(), eventCommand(0x75000001, {5})})});
    story.sequences.push_back(
        {{}, "", "", eventWords({eventCommand(0x73000010, {601, 100, 200}), eventEnd()})});
    // The second block wins and is cut at its first end word, so the payload line is "post
    // 75000011 7f000000" and the first block leaves no trace in it.
    story.postBlocks = {eventWords({eventCommand(0x75000002, {1}), eventEnd()}),
                        eventWords({eventCommand(0x75000011), eventEnd(), eventEnd()})};
    story.strings = {"first", "second"};

    EventScript oneString;
    // A single end word is enough to give this sequence its "seq 0" lines. The one string is in
    // the file but gets no "string" line, because those start at two strings.
    oneString.sequences.push_back({{}, "", "", eventEnd()});
    oneString.strings = {"lonely"};

    // String 1's length is negative: it reads as empty and string 2 follows at once.
    EventScript negative;
    // The middle string must stay empty. The override changes just the length word, so any bytes
    // written here would be taken for the length of string 2.
    negative.strings = {"a", "", "c"};

    std::vector<EventScriptCorpusFile> files;
    // The payload comes from the script without the options, so an override may be passed here
    // only if a reader still arrives at the script as given.
    const auto valid = [&](const char* name, const EventScript& script,
                           const EventScriptOptions& options = {}) {
        files.push_back({name, eventScriptFile(script, options), true,
                         scriptBytesOf(eventScriptPayload(script))});
    };
    // Each broken file is story with one kind of damage, so a changed story moves the offsets and
    // remaining sizes that the numbers below rely on.
    const auto broken = [&](const char* name, const EventScriptOptions& options) {
        files.push_back({name, eventScriptFile(story, options), false, {}});
    };
    // Two labels jumping to each other, then a label jumping to itself.
    EventScript jumpLoop;
    // The payload lists these words in order and follows no jump, so it stays finite; the loops
    // matter to code that runs the commands.
    jumpLoop.sequences.push_back(
        {{},
         "",
         "",
         eventWords({eventLabel(1), eventCommand(0x75000005, {2}), eventLabel(2),
                     eventCommand(0x75000005, {1}), eventLabel(3), eventCommand(0x75000005, {3}),
                     eventEnd()})});

    // Every sequence-control opcode, each jump landing on the label just after it whatever the
    // variant (0 or 1), then a cancel and an early end of sequence 0.
    EventScript control;
    control.sequences.push_back({{},
                                 "",
                                 "",
                                 eventWords({eventCommand(0x77000001, {1}),
                                             eventCommand(0x77000004, {2}),
                                             eventCommand(0x75000086, {2}),
                                             eventCommand(0x75000049),
                                             eventCommand(0x7500004A),
                                             eventCommand(0x75000005, {10}),
                                             eventCommand(0x75000004),
                                             eventLabel(10),
                                             eventCommand(0x75000006, {10, 1}),
                                             eventLabel(11),
                                             eventCommand(0x75000007, {20}),
                                             eventLabel(20),
                                             eventLabel(21),
                                             eventCommand(0x75000008, {30, 0}),
                                             eventLabel(30),
                                             eventCommand(0x75000009, {40, 0, 0}),
                                             eventLabel(40),
                                             eventCommand(0x7500000A, {50, 0, 0}),
                                             eventLabel(50),
                                             eventCommand(0x75000092, {0, 60}),
                                             eventLabel(60),
                                             eventCommand(0x77000003, {99}),
                                             eventCommand(0x7500003F),
                                             eventCommand(0x75000004),
                                             eventEnd()})});
    control.sequences.push_back(
        {{}, "", "", eventWords({eventCommand(0x70000001, {1}), eventEnd()})});
    // Holds nothing but the end word and still counts as a kept sequence, so the payload has a
    // "seq 2" entry with "commands 7f000000".
    control.sequences.push_back({{}, "", "", eventEnd()});

    // Timed and mode waits, a choice, a command for the modes and an event-mode set.
    EventScript waits;
    waits.sequences.push_back(
        {{},
         "",
         "",
         eventWords({eventCommand(0x75000002, {1}), eventCommand(0x70000001, {5}),
                     eventCommand(0x75000010, {0}), eventCommand(0x75000011),
                     eventCommand(0x7500001A, {3}), eventCommand(0x75000016, {0}),
                     eventCommand(0x7420000E, {1, 0, 1}), eventCommand(0x75000091, {4}),
                     eventCommand(0x7500001E, {-1}), eventEnd()})});

    valid("story", story);
    valid("jump_loop", jumpLoop);
    valid("sequence_control", control);
    valid("waits_and_modes", waits);
    valid("one_string", oneString);
    valid("negative_string_length", negative, {{{F::StringLength, 1, -7}}, {}});
    // The smallest whole file: three zero counts, 12 bytes. Its payload is the single line "post
    // 7f000000".
    valid("empty", EventScript{});
    // One sequence too many makes the post blocks read as a sequence. The block count 2 becomes a
    // header count, the next two words its header, the word 1 a text length, and the second text
    // length then falls across two words as 0x037F0000, far past the end.
    broken("sequence_count_past_bytes", {{{F::SequenceCount, 0, 3}}, {}});
    broken("huge_sequence_count", {{{F::SequenceCount, 0, 0x7FFFFFFF}}, {}});
    broken("header_count_past_bytes", {{{F::HeaderCount, 0, 400}}, {}});
    broken("text_length_past_bytes", {{{F::Text2Length, 1, 1000}}, {}});
    broken("command_count_past_bytes", {{{F::CommandCount, 1, 64}}, {}});
    broken("post_block_count_past_bytes", {{{F::PostBlockCount, 0, 9}}, {}});
    broken("post_word_count_past_bytes", {{{F::PostWordCount, 1, 90}}, {}});
    broken("string_count_past_bytes", {{{F::StringCount, 0, 5}}, {}});
    // "second" is the last item and has six bytes, so a length of 7 overruns the file by exactly
    // one byte. This tests the edge, where the larger numbers above miss it by far.
    broken("string_length_past_bytes", {{{F::StringLength, 1, 7}}, {}});
    // Differs from the valid negative string length in that sequence 0's three header words and
    // sequence 1's five command words still follow their counts, so the reading falls out of step.
    broken("negative_counts", {{{F::HeaderCount, 0, -1}, {F::CommandCount, 1, -3}}, {}});
    // Sequence 0's command count starts at byte 39: 4 for the sequence count, 16 for the header,
    // 11 and 8 for the texts. Keeping 40 leaves one byte of that count word.
    broken("cut_in_commands", {{}, std::size_t{40}});
    // The whole file is 182 bytes and its string part the last 23 (4 + 9 + 10). Dropping 30 also
    // takes 7 bytes off the second post block, so the cut falls inside its second word.
    broken("cut_before_strings", {{}, eventScriptFile(story).size() - 30});
    return files;
}

namespace {

// One record of the event-command fuzz input: its word count with the top bit set (the words
// are offered as they stand), then the words.
void appendCommandRecord(std::vector<std::uint8_t>& out, const std::vector<std::int32_t>& words) {
    // The count has five bits, so a record must hold at most 31 words; with 32 the byte would say
    // 0 while the words still followed. A label of two words gives 0x82 and eight bytes, an empty
    // list the byte 0x80 alone.
    out.push_back(static_cast<std::uint8_t>(0x80u | (words.size() & 0x1Fu)));
    for (const std::int32_t word : words) appendWord(out, static_cast<std::uint32_t>(word));
}

EventCommandsCorpusFile commandRecords(const char* name,
                                       std::initializer_list<std::vector<std::int32_t>> records) {
    EventCommandsCorpusFile file{name, {}};
    for (const std::vector<std::int32_t>& words : records) appendCommandRecord(file.bytes, words);
    return file;
}

}  // namespace

std::vector<EventCommandsCorpusFile> eventCommandsCorpus() {
    // A record's extent comes from its count byte, not from an end word. Records can therefore
    // follow eventEnd(), and the value 0x7f000000 can stand in the middle of a 15-word marker list
    // without cutting it.
    return {
        commandRecords("event_sequence_control",
                       {eventLabel(1), eventCommand(0x77000001, {1}), eventCommand(0x75000005, {1}),
                        eventCommand(0x75000006, {0, 1}), eventCommand(0x75000007, {0}),
                        eventCommand(0x75000008, {1, 0}), eventCommand(0x75000009, {0, 0, 0}),
                        eventCommand(0x7500000A, {0, 0, 1}), eventCommand(0x75000092, {0, 1}),
                        eventCommand(0x77000004, {2}), eventCommand(0x77000003, {3}),
                        eventCommand(0x75000086, {2}), eventCommand(0x7500003F),
                        eventCommand(0x75000004), eventEnd(), eventEnd(), eventEnd()}),
        commandRecords(
            "event_waits_and_queries",
            {eventCommand(0x70000001, {10}), eventCommand(0x75000001), eventCommand(0x7500000F),
             eventCommand(0x7500001A, {3}), eventCommand(0x75000091, {4}),
             eventCommand(0x75000073, {10}), eventCommand(0x7500009D),
             eventCommand(0x75000016, {0}), eventCommand(0x75000085, {1}),
             eventCommand(0x7420000E, {1, 0, 1}), eventCommand(0x7500001E, {9}),
             eventCommand(0x7500000B), eventCommand(0x77100000), eventCommand(0x77400000)}),
        // Commands without the operands they need.
        commandRecords("event_missing_operands", {{},
                                                  eventCommand(0x75000005),
                                                  eventCommand(0x75000006, {1}),
                                                  eventCommand(0x75000009, {1, 2}),
                                                  eventCommand(0x77000001),
                                                  eventCommand(0x77000003),
                                                  eventCommand(0x75000073),
                                                  eventCommand(0x7420000E),
                                                  eventCommand(0x74300002, {1}),
                                                  {0x75000003}}),
        commandRecords(
            "cast_bindings",
            {eventCommand(0x74300002, {3, 77}), eventCommand(0x74300002, {10030, 601}),
             eventCommand(0x73000004, {10029, 5, 10030}), eventCommand(0x74000001, {2, 0, 10029}),
             eventCommand(0x74000001, {1, 0, 10029}), eventCommand(0x74000001),
             eventCommand(0x73000026, {680, 1, 2, 3, 4, 10030}), eventCommand(0x74300002, {60, 5}),
             eventCommand(0x74300001), eventCommand(0x73000004, {10029})}),
        // Hit markers of every kind, and words that choose hit cameras, attacks and item uses.
        commandRecords("battle_markers_and_lists",
                       {eventCommand(0x73000001, {10000, 0}), eventCommand(0x73000001, {10001, 4}),
                        eventCommand(0x73000001, {10000, 2, 30}), eventCommand(0x73000001, {10000}),
                        {0, 3, 45, 1, 31, 2, 0, 157, -1, -1, -1, -1, 1, 0, 0},
                        {4, 91, -90, 2, 0, 4, 0, 221, -1, -1, -1, -1, 0, 1, 0},
                        {1, -1, 0x7f000000, 1, 48, 0x7fffffff, 1, 151, 42, 41, -1, -1, 8, 2, 1},
                        {2, 7, 0, 1, 7, -3, 1, 150, 0, 0, 0, 0, 9, 3, 0}}),
    };
}

}  // namespace z64test
