// Writes event 1's script and one-page message file and the event process table of the sample data.
#include "testing/gen/event_sample_writer.h"

#include "testing/event_message_writer.h"
#include "testing/event_process_writer.h"
#include "testing/event_script_writer.h"

namespace z64test {

namespace {

constexpr std::int32_t kOpenEventModeSet = 0x75000002;
constexpr std::int32_t kShowBalloonPage = 0x75000010;
constexpr std::int32_t kWaitBalloon = 0x75000011;
constexpr std::int32_t kSetEventFlag = 0x77130004;
constexpr std::int32_t kAddEventFlag = 0x77130002;

// Sequence 0: event-mode set 1 (the balloon mode), page 0 shown and waited on, then the end word.
std::vector<std::uint8_t> scriptFile() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands =
        eventWords({eventCommand(kOpenEventModeSet, {1}), eventCommand(kShowBalloonPage, {0}),
                    eventCommand(kWaitBalloon), eventEnd()});
    script.sequences.push_back(sequence);
    return eventScriptFile(script);
}

// One page of narration, without a voice.
std::vector<std::uint8_t> messageFile() {
    return eventMessageFile({eventMessageRecord(
        3, -1, -1, -1, 3, "The morning bell rings over the square.\nA new day begins.")});
}

// Event 0 without lists; event 1 with list 0 (before the script: work flag 0 set to 1) and list 1
// (its post-event list: work flag 0 raised by 1).
std::vector<std::uint8_t> processFile() {
    return eventProcessFile(
        {eventProcessEntry({}), eventProcessEntry({eventProcessList({kSetEventFlag, 0, 1}),
                                                   eventProcessList({kAddEventFlag, 0, 1})})});
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventSampleFiles() {
    return {
        {std::string("Event/") + kEventScriptSamplePath, scriptFile()},
        {std::string("Event/") + kEventMessageSamplePath, messageFile()},
        {"Event/eventprocess/EventProcessDataAll.epd", processFile()},
    };
}

}  // namespace z64test
