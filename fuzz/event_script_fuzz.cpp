// Fuzz target of the event script files (".ebd"): the input is the file's bytes, read through
// "ROOT:Event/". A file that does not read leaves the event's data as constructed. A file that
// reads keeps no more words and strings than its bytes hold, no command list past its first end
// word, and labels on label words; then every sequence is fetched to its end, the fetched
// commands joining back to its words, and every label is jumped to. The payload of a read file
// is its sequences, post-event list and strings as the writer prints them.
//
// Then the file runs, once as the script of a numbered event (with a pre- and a post-event list)
// and once as a script path, on the event runner of a real game-mode manager whose modes on both
// layers are scripted receivers: they take a few commands, answer waits after a few asks and
// answer the choice and overlay queries. A start succeeds exactly when the file reads; a started
// event is analysed before it runs and marked executed; the frames are bounded (the runner's
// fetch bound ends jump loops within a frame), and whatever still runs goes with the manager.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "event/script/event_data.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/script/scripted_mode_test_support.h"
#include "event/trigger/event_analyzer.h"
#include "fuzz_decode.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "testing/event_process_writer.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_event_script {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::size_t kScriptFuzzHeapBytes = 4u << 20;
constexpr const char* kScriptFuzzName = "fuzz/script.ebd";
// The numbered event the file also runs as, and the bound of frames a run gets.
constexpr std::int32_t kScriptRunIndex = 3;
constexpr int kScriptRunFrames = 300;
constexpr float kScriptRunFrame = 1.0f / 60.0f;
// The command that makes an event count as not executed.
constexpr std::int32_t kScriptRunCancel = 0x7500003F;
// Every mode type a request can name builds a scripted receiver.
constexpr std::int32_t kScriptRunModeTypes = 64;

using z64test::fuzzCheck;

// The folder behind "ROOT:" with the folders of both script paths and a process file giving the
// numbered event a pre-event list and post-event list 1 (short timed waits); the time-scale
// channels the manager's frame reads.
z64test::FuzzEngineFolder& scriptFuzzFolder() {
    static z64test::FuzzEngineFolder folder("event-script", kScriptFuzzHeapBytes);
    static const bool made = [] {
        const std::filesystem::path root = folder.folder() / "Event";
        std::error_code error;
        std::filesystem::create_directories(root / "fuzz", error);
        std::filesystem::create_directories(root / "eventprocess", error);
        const std::filesystem::path indexed = root / getEventScriptPath(kScriptRunIndex);
        std::filesystem::create_directories(indexed.parent_path(), error);
        std::vector<z64test::EventProcessEntrySpec> entries(kScriptRunIndex + 1);
        entries[kScriptRunIndex] =
            z64test::eventProcessEntry({z64test::eventProcessList({0x70000001, 2}),
                                        z64test::eventProcessList({0x70000001, 3})});
        const std::vector<std::uint8_t> process = z64test::eventProcessFile(entries);
        folder.write("Event/eventprocess/EventProcessDataAll.epd", process.data(), process.size());
        TimeEffect::createChannels();
        return createEventProcessTable() && loadEventProcessTable();
    }();
    fuzzCheck(made);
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

// What the analyzer saw of the started event: its commands, and whether one cancels it.
struct ScriptRunSeen {
    int commands = 0;
    bool cancel = false;
};

// Checks that each command it is given is cut at command words, and notes it.
class ScriptRunAnalyzer : public EventAnalyzer {
public:
    explicit ScriptRunAnalyzer(ScriptRunSeen* seen) : m_seen(seen) {}
    void onCommand(std::span<const std::int32_t> words) override {
        fuzzCheck(!words.empty());
        for (std::size_t i = 1; i < words.size(); ++i) fuzzCheck(!isEventCommandWord(words[i]));
        ++m_seen->commands;
        m_seen->cancel |= words.front() == kScriptRunCancel;
    }
    void* resolveActor(std::int32_t) override { return nullptr; }

private:
    ScriptRunSeen* m_seen;
};

// The codes the scripted modes take (finished a frame or two later), the waits they answer after
// a few asks, and the queries they answer: a choice of 1 and an existing overlay.
constexpr std::int32_t kScriptRunTaken[] = {0x73000001, 0x74000001, 0x75000010, 0x7500000D,
                                            0x75200001, 0x75200002, 0x75f00001};
constexpr std::int32_t kScriptRunWaits[] = {
    0x70000002, 0x70000003, 0x70000004, 0x70000005, 0x71000024, 0x7200000F, 0x72000013,
    0x72000017, 0x7200001A, 0x7420000E, 0x74200018, 0x75000011, 0x75000012, 0x75000013,
    0x75000014, 0x75000015, 0x75000016, 0x75000017, 0x75000018, 0x7500001A, 0x7500002A,
    0x75000035, 0x7500004F, 0x75000051, 0x75000057, 0x7500006E, 0x75000070, 0x75000079,
    0x7500007A, 0x75000091, 0x75000095, 0x75350004, 0x75350005};

void scriptRunMode(scripted_modes::ScriptedReceiverMode& mode) {
    int frames = 0;
    for (const std::int32_t code : kScriptRunTaken) mode.takeCommand(code, frames++ % 3);
    for (const std::int32_t code : kScriptRunWaits) mode.answerWait(code, 2);
    EventQueryResult choice;
    choice.words[EventQueryResult::kChosenWord] = 1;
    mode.answerValue(0x7600000F, choice);
    EventQueryResult overlay;
    overlay.setAnswered(true);
    mode.answerValue(0x7600001A, overlay);
}

// Starts the file (as the numbered event or by its path) on a fresh manager and runs it for the
// bounded frames. reads: whether the file reads as a script.
void scriptFuzzRun(bool numbered, bool reads) {
    // Every event holds sequence 999, so the analysis of a started one reports a command.
    ScriptRunSeen seen;
    GameModeManager manager;
    scripted_modes::ScriptedModes modes(manager);
    for (std::int32_t type = 0; type < kScriptRunModeTypes; ++type)
        modes.define(type, scriptRunMode);
    manager.requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_FIELDMAP));
    manager.requestAdd(1, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_SKIP_ICON));
    manager.processRequests();
    runner_test::ManagerBridge bridges(manager);
    setEventBridgeServices(&bridges);

    EventRunner& runner = *manager.getEventRunner();
    runner.setAnalyzer(new ScriptRunAnalyzer(&seen));
    setEventExecuted(kScriptRunIndex, false);
    const bool started = numbered ? runner.startEventByIndex(kScriptRunIndex, 0)
                                  : runner.startScriptFile(-1, kScriptFuzzName, 0);
    fuzzCheck(started == reads);
    fuzzCheck(runner.eventCount() == (started ? 1u : 0u));
    fuzzCheck((seen.commands > 0) == started);
    if (numbered) fuzzCheck(isEventExecuted(kScriptRunIndex) == started);
    for (int frame = 0; frame < kScriptRunFrames && runner.isRunning(); ++frame) {
        manager.preUpdate(kScriptRunFrame);
        manager.update(kScriptRunFrame);
        modes.take();
        // No parts script is on disk, so nothing joins the one event.
        fuzzCheck(runner.eventCount() <= 1);
    }
    // Only the cancel command takes the executed mark back.
    if (numbered && !seen.cancel) fuzzCheck(isEventExecuted(kScriptRunIndex) == started);
    setEventBridgeServices(nullptr);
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

extern "C" int Z64_FUZZ_ENTRY(event_script)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    EventData script;
    const bool reads = scriptFuzzLoad(data, size, script);
    scriptFuzzFolder().write(std::filesystem::path("Event") / getEventScriptPath(kScriptRunIndex),
                             data, size);
    scriptFuzzRun(true, reads);
    scriptFuzzRun(false, reads);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    EventData script;
    if (!scriptFuzzLoad(data, size, script)) return false;
    const std::string payload = scriptFuzzPayload(script);
    out.assign(payload.begin(), payload.end());
    return true;
}

}  // namespace z64fuzz_event_script
