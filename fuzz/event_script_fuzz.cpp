// Fuzz target of the event script files (".ebd"): the input is the file's bytes, read through
// "ROOT:Event/". A file that does not read leaves the event's data as constructed. A file that
// reads keeps no more words and strings than its bytes hold, no command list past its first end
// word, and labels on label words; then every sequence is fetched to its end, the fetched
// commands joining back to its words, and every label is jumped to. The payload of a read file
// is its sequences, post-event list and strings as the writer prints them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "event/script/event_data.h"
#include "fuzz_decode.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kScriptFuzzHeapBytes = 4u << 20;
constexpr const char* kScriptFuzzName = "fuzz/script.ebd";

using z64test::fuzzCheck;

z64test::FuzzEngineFolder& scriptFuzzFolder() {
    static z64test::FuzzEngineFolder folder("event-script", kScriptFuzzHeapBytes);
    return folder;
}

// The data as constructed: sequence 999 holding the end word, nothing else.
void checkUntouched(const EventData& data) {
    fuzzCheck(data.sequences().size() == 1);
    const EventSequenceData* post = data.sequence(kEventPostSequence);
    fuzzCheck(post != nullptr && post->commandWords() == std::vector<std::int32_t>{kEventEndWord});
    fuzzCheck(data.strings().empty());
}

// Fetches the sequence from its start to its end: the commands join back to its words, each
// beginning at the previous one's end, and the fetch then gives nothing.
void fetchToEnd(EventData& data, std::int32_t id) {
    const EventSequenceData& sequence = *data.sequence(id);
    const std::vector<std::int32_t>& words = sequence.commandWords();
    data.pushSequence(id);
    std::vector<std::int32_t> joined, command;
    std::size_t fetches = 0;
    while (data.fetchCommand(command, true)) {
        fuzzCheck(!command.empty() && ++fetches <= words.size());
        for (std::size_t i = 1; i < command.size(); ++i) fuzzCheck(!isEventCommandWord(command[i]));
        joined.insert(joined.end(), command.begin(), command.end());
        fuzzCheck(static_cast<std::size_t>(sequence.readPosition()) == joined.size());
    }
    fuzzCheck(command.empty() && joined == words);
    for (const auto& [label, index] : sequence.labels()) {
        fuzzCheck(data.jumpToLabel(label));
        fuzzCheck(sequence.readPosition() == index);
        fuzzCheck(index >= 0 && static_cast<std::size_t>(index) + 1 < words.size());
        fuzzCheck(words[static_cast<std::size_t>(index)] == kEventLabelWord);
        fuzzCheck(data.fetchCommand(command, false) && command.front() == kEventLabelWord);
    }
    data.popSequence();
}

// Reads the bytes as a script; false (the data checked untouched) when it does not read.
bool scriptFuzzLoad(const std::uint8_t* bytes, std::size_t size, EventData& data) {
    z64test::FuzzEngineFolder& folder = scriptFuzzFolder();
    std::error_code error;
    std::filesystem::create_directories(folder.folder() / "Event" / "fuzz", error);
    folder.write(std::filesystem::path("Event") / kScriptFuzzName, bytes, size);
    if (!loadEventScript(kScriptFuzzName, &data)) {
        checkUntouched(data);
        return false;
    }
    std::size_t words = 0;
    for (const auto& [id, sequence] : data.sequences()) {
        const std::vector<std::int32_t>& commands = sequence->commandWords();
        for (std::size_t i = 0; i + 1 < commands.size(); ++i)
            fuzzCheck(commands[i] != kEventEndWord);
        words += commands.size() + sequence->headerWords().size();
    }
    fuzzCheck(words <= size / 4 + 1);
    fuzzCheck(data.strings().size() <= size / 4);
    for (const auto& [id, sequence] : data.sequences()) fetchToEnd(data, id);
    fuzzCheck(!data.hasSequence());
    return true;
}

std::string scriptFuzzHexWords(const std::vector<std::int32_t>& words) {
    std::string out;
    char buffer[16];
    for (const std::int32_t w : words) {
        std::snprintf(buffer, sizeof buffer, " %08x", static_cast<unsigned>(w));
        out += buffer;
    }
    return out;
}

std::string scriptFuzzHexText(const std::string& text) {
    std::string out;
    char buffer[8];
    for (const char c : text) {
        std::snprintf(buffer, sizeof buffer, " %02x", static_cast<unsigned char>(c));
        out += buffer;
    }
    return out;
}

// The read script as the writer prints what it expects.
std::string scriptFuzzPayload(const EventData& data) {
    std::string out;
    for (std::int32_t id = 0; id < kEventPreSequence; ++id) {
        const EventSequenceData* sequence = data.sequence(id);
        const std::string t1 = data.sequenceText1(id), t2 = data.sequenceText2(id);
        if (sequence == nullptr && t1.empty() && t2.empty()) continue;
        const std::vector<std::int32_t> none;
        out += "seq " + std::to_string(id) + "\nheader" +
               scriptFuzzHexWords(sequence != nullptr ? sequence->headerWords() : none) +
               "\ntext1" + scriptFuzzHexText(t1) + "\ntext2" + scriptFuzzHexText(t2) +
               "\ncommands" +
               scriptFuzzHexWords(sequence != nullptr ? sequence->commandWords() : none) + "\n";
    }
    out += "post" + scriptFuzzHexWords(data.sequence(kEventPostSequence)->commandWords()) + "\n";
    for (const auto& [index, text] : data.strings())
        out += "string " + std::to_string(index) + scriptFuzzHexText(text) + "\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    EventData script;
    scriptFuzzLoad(data, size, script);
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    EventData script;
    if (!scriptFuzzLoad(data, size, script)) return false;
    const std::string payload = scriptFuzzPayload(script);
    out.assign(payload.begin(), payload.end());
    return true;
}
