// Writes the scripts and one-page message files of events 1, 3, 4, 192, 193, 194, 916 and 921, the
// scripts of events 2 and 5 and the event process and check tables of the sample data.
#include "testing/gen/event_sample_writer.h"

#include <iterator>
#include <stdexcept>

#include "data/tables/tag_converters.h"
#include "testing/event_check_writer.h"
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
constexpr std::int32_t kPlaySoundEffect = 0x75100001;
constexpr std::int32_t kAddMoney = 0x75000029;
constexpr std::int32_t kCharaPlaySoundEffect = 0x7300003E;
constexpr std::int32_t kSetCaption = 0x75000037;
constexpr std::int32_t kCaptionAlphaFade = 0x75000038;
constexpr std::int32_t kWaitCaptionAlpha = 0x7500003A;
constexpr std::int32_t kCaptionWaitTime = 0x7500003C;
constexpr std::int32_t kPartyJoin = 0x77110001;
// Event-mode set 4: the balloon and the caption mode.
constexpr std::int32_t kBalloonAndCaptionSet = 4;
// Caption "telop00" of the caption layout.
constexpr std::int32_t kSampleCaption = 19;
// The event's own timed wait (hundredths): the caption mode runs its commands in its own queue,
// so the event waits for the caption's two seconds before its balloon.
constexpr std::int32_t kEventTimedWait = 0x70000001;
constexpr std::int32_t kCaptionSeconds = 210;
// The cast table puts the player character's id in place of this one.
constexpr std::int32_t kCastPlayerChara = 601;
// The sound effect and the money event 3 plays and gives.
constexpr std::int32_t kFollowUpSoundEffect = 256;
constexpr std::int32_t kFollowUpMoney = 100;

// Event 2's field commands: the map change (with its music) and the characters' reload.
constexpr std::int32_t kFieldChangeMap = 0x71000002;
constexpr std::int32_t kFieldReloadCharacters = 0x7100000b;
constexpr std::int32_t kFieldEntryMap = 20;
constexpr std::int32_t kFieldEntryWait = 10;  // hundredths

// Event 3, which follows event 1.
constexpr const char* kFollowUpScriptPath = "event/MM01/EVENT_MM01_020.ebd";
constexpr const char* kFollowUpMessagePath = "event/MM01/EVENT_MESSAGE_MM01_020.ebm";

// Event 4, which the leader starts by walking into a square of map 20: the leader handed to the
// event and standing still, one balloon page.
constexpr const char* kFieldEventMessagePath = "event/MM01/EVENT_MESSAGE_MM01_025.ebm";
constexpr const char* kFieldEventText = "A cool wind sweeps across the open plain.";
constexpr std::int32_t kFieldCharaSetEventMode = 0x71000007;
constexpr std::int32_t kCharaMotionSet = 0x73000005;
constexpr std::int32_t kLeaderChara = 0;
constexpr std::int32_t kLeaderWaitMotion = 47;  // MOTION_F_WAIT, its division 0
constexpr std::int32_t kLeaderWaitBlend = 600;  // hundredths of a frame at 30 a second: 0.2 s
// The field's position trigger: map, then the box's corners x, y, z and x, y, z in centimetres.
constexpr std::int32_t kCheckTriggerFieldMapRect = 0x7000009D;
// A 4 m square round (31, 21) m, about 15 m from the map's entry at (20, 10) and clear of its
// gimmicks, rocks and trees; heights from 5 m below to 5 m above the ground.
constexpr std::int32_t kFieldEventBox[6] = {2900, -500, 1900, 3300, 500, 2300};

// Event 5, which the leader starts by walking into a square of map 20 south-west of the origin:
// the sky set to rain at once (the event's sky command with weather 2), a short wait, the end.
constexpr std::int32_t kSkyWeather = 0x75000099;
constexpr std::int32_t kWeatherRain = 2;
constexpr std::int32_t kRainEventWait = 50;  // hundredths
// A 4 m square round (-2, -6) m, clear of the map's placed sound at (2, -3) m, its line sound
// along z = 0 and x = 10, and the run's other steps; 5 m below to 5 m above the ground.
constexpr std::int32_t kRainEventBox[6] = {-400, -500, -800, 0, 500, -400};

// Event 916, the friend's return present: one page, then the choice of group 0 ("Yes" 0,
// "No" 1, cancel as "No"); work flag 10 answers 1 for "Yes", 0 for "No".
constexpr const char* kReturnPresentScriptPath = "event/XG09/EVENT_XG09_100.ebd";
constexpr const char* kReturnPresentMessagePath = "event/XG09/EVENT_MESSAGE_XG09_100.ebm";
constexpr const char* kReturnPresentText =
    "I found something for you on my way.\nWill you take it?";
constexpr std::int32_t kModeSetSelect = 2;  // the balloon and the choice list
constexpr std::int32_t kLabel = 0x75000003;
constexpr std::int32_t kJumpTo = 0x75000005;
constexpr std::int32_t kJumpByVariable = 0x75000008;
constexpr std::int32_t kChoice = 0x7500001A;
constexpr std::int32_t kReturnAnswerFlag = 10;
// Event 921, the workshop's welcome, which the return home starts once: the balloon mode, one
// page, party members 1 and 2 joining the formation, the end word.
constexpr std::int32_t kWelcomeEvent = 921;
constexpr const char* kWelcomeScriptPath = "event/XG09/EVENT_XG09_150.ebd";
constexpr const char* kWelcomeMessagePath = "event/XG09/EVENT_MESSAGE_XG09_150.ebm";
constexpr const char* kWelcomeText =
    "Home at last. The cauldron still hums\nand the desk waits by the north wall.";

// Event 192, after the first talk with the workshop's baker (character 1): one page, once. Once
// it has run the clip list opens on the field.
constexpr std::int32_t kBakerTalkAfterEvent = 192;
constexpr std::int32_t kBakerChara = 1;
constexpr const char* kBakerTalkAfterScriptPath = "event/MS05/EVENT_MS05_110.ebd";
constexpr const char* kBakerTalkAfterMessagePath = "event/MS05/EVENT_MESSAGE_MS05_110.ebm";
constexpr const char* kBakerTalkAfterText =
    "Keep a note of what you learn.\nPress the clip button to look back at it.";
// Event 193, after the first talk with the workshop's friend (character 3): one page, once. Once
// it has run she takes presents.
constexpr std::int32_t kFriendTalkAfterEvent = 193;
constexpr std::int32_t kFriendChara = 3;
constexpr const char* kFriendTalkAfterScriptPath = "event/MS05/EVENT_MS05_120.ebd";
constexpr const char* kFriendTalkAfterMessagePath = "event/MS05/EVENT_MESSAGE_MS05_120.ebm";
constexpr const char* kFriendTalkAfterText =
    "If you find something nice out there,\nbring it to me. Press square to give it.";
// Event 194, before every talk with the shy apprentice by the west wall (CHARA_NPC006): one
// page, and its check record ends the talk, so her own pages never show.
constexpr std::int32_t kShyTalkBeforeEvent = 194;
constexpr const char* kShyTalkBeforeScriptPath = "event/MS05/EVENT_MS05_130.ebd";
constexpr const char* kShyTalkBeforeMessagePath = "event/MS05/EVENT_MESSAGE_MS05_130.ebm";
constexpr const char* kShyTalkBeforeText =
    "The apprentice hides behind her book\nand says nothing.";
constexpr std::int32_t kCheckTriggerTalkBefore = 0x700000A8;  // group 12, the character
constexpr std::int32_t kCheckTriggerTalkAfter = 0x700000A9;   // group 13, the character

// One balloon page in the balloon mode, then the end word.
EventScript onePageEventScript() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands =
        eventWords({eventCommand(kOpenEventModeSet, {1}), eventCommand(kShowBalloonPage, {0}),
                    eventCommand(kWaitBalloon), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

EventScript welcomeEventScript() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands =
        eventWords({eventCommand(kOpenEventModeSet, {1}), eventCommand(kShowBalloonPage, {0}),
                    eventCommand(kWaitBalloon), eventCommand(kPartyJoin, {1}),
                    eventCommand(kPartyJoin, {2}), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

// The return present's question: the page, the choice into event variable 0, then work flag 10
// by the answer.
EventScript returnPresentEventScript() {
    constexpr std::int32_t kYes = 10;
    constexpr std::int32_t kNo = 11;
    constexpr std::int32_t kDone = 12;
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords(
        {eventCommand(kOpenEventModeSet, {kModeSetSelect}), eventCommand(kShowBalloonPage, {0}),
         eventCommand(kWaitBalloon), eventCommand(kChoice, {0, 0, 1, 1}),
         eventCommand(kJumpByVariable, {kYes, 0}), eventCommand(kLabel, {kYes}),
         eventCommand(kSetEventFlag, {kReturnAnswerFlag, 1}), eventCommand(kJumpTo, {kDone}),
         eventCommand(kLabel, {kNo}), eventCommand(kSetEventFlag, {kReturnAnswerFlag, 0}),
         eventCommand(kLabel, {kDone}), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

// Event 5: the rain.
EventScript rainEventScript() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords({eventCommand(kSkyWeather, {kWeatherRain}),
                                    eventCommand(kEventTimedWait, {kRainEventWait}), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

// Sequence 0: event-mode set 4 (the balloon and the caption mode), caption "telop00" faded in
// over half a second, held for a second, faded out and hidden while the event waits, the player
// character plays sound effect 256 (full volume, centred), page 0 shown and waited on, then the
// end word.
std::vector<std::uint8_t> scriptFile() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords(
        {eventCommand(kOpenEventModeSet, {kBalloonAndCaptionSet}),
         eventCommand(kSetCaption, {kSampleCaption}), eventCommand(kCaptionAlphaFade, {0, 100, 50}),
         eventCommand(kWaitCaptionAlpha), eventCommand(kCaptionWaitTime, {100}),
         eventCommand(kCaptionAlphaFade, {100, 0, 50}), eventCommand(kWaitCaptionAlpha),
         eventCommand(kSetCaption, {-1}), eventCommand(kEventTimedWait, {kCaptionSeconds}),
         eventCommand(kCharaPlaySoundEffect,
                      {kCastPlayerChara, kFollowUpSoundEffect, 0, 100, 6400, 0}),
         eventCommand(kShowBalloonPage, {0}), eventCommand(kWaitBalloon), eventEnd()});
    script.sequences.push_back(sequence);
    return eventScriptFile(script);
}

// Event 3: as event 1, with a sound effect as its page shows and money given once it is read.
std::vector<std::uint8_t> followUpScriptFile() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords({eventCommand(kOpenEventModeSet, {1}),
                                    eventCommand(kPlaySoundEffect, {kFollowUpSoundEffect}),
                                    eventCommand(kShowBalloonPage, {0}), eventCommand(kWaitBalloon),
                                    eventCommand(kAddMoney, {kFollowUpMoney}), eventEnd()});
    script.sequences.push_back(sequence);
    return eventScriptFile(script);
}

// Event 4: event-mode set 1 (the balloon), the leader handed to the event brain and set to its
// idle, page 0 shown and waited on, the end word. At the end the field gives the leader back.
EventScript fieldEventScript() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords(
        {eventCommand(kOpenEventModeSet, {1}),
         eventCommand(kFieldCharaSetEventMode, {kLeaderChara}),
         eventCommand(kCharaMotionSet, {kLeaderChara, kLeaderWaitMotion, 0, kLeaderWaitBlend}),
         eventCommand(kShowBalloonPage, {0}), eventCommand(kWaitBalloon), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

// One page of narration, without a voice.
std::vector<std::uint8_t> messageFile(const char* text) {
    return eventMessageFile({eventMessageRecord(3, -1, -1, -1, 3, text)});
}

// Event 0 without lists; event 1 with list 0 (before the script: work flag 0 set to 1) and list 1
// (its post-event list: work flag 0 raised by 1).
std::vector<std::uint8_t> processFile() {
    return eventProcessFile(
        {eventProcessEntry({}), eventProcessEntry({eventProcessList({kSetEventFlag, 0, 1}),
                                                   eventProcessList({kAddEventFlag, 0, 1})})});
}

// Event 0 without lists; event 1, started by New game, with list 0 only (not yet executed);
// event 2 a main-story event after the game is cleared, from Year 1 Month 4 Day 1, answering a
// failed synthesis once work flag 0 is raised; event 3 follows the end of event 1; events 4 and
// 5 start once each, when the leader stands in their squares of map 20 (not repeatable: they do
// not start again while the leader stays there after them); events 6 to 920 without lists;
// event 921 starts once, on the return home.
std::vector<EventCheckRecordSpec> checkRecords() {
    const EventCheckRecordSpec none = eventCheckRecord(0, {});
    const EventCheckRecordSpec first =
        eventCheckRecord(0, {eventCheckList({eventCheckCondition(kCheckEventNotOccurrence, {1})})});
    EventCheckRecordSpec cleared = eventCheckRecord(
        10, {eventCheckList({eventCheckCondition(kCheckEventFlagMt, {0, 1})}),
             eventCheckList({eventCheckCondition(kCheckTriggerMixFailed, {kCheckAnyValue})})});
    cleared.kind = 1;
    cleared.needsClear = 1;
    cleared.earliest = {1, 4, 1};
    EventCheckRecordSpec followUp =
        eventCheckRecord(50, {eventCheckList({eventCheckCondition(kCheckTriggerEventEnd, {1})})});
    followUp.latest = {-1, -1, -1};
    std::vector<std::int32_t> box = {kFieldEntryMap};
    box.insert(box.end(), std::begin(kFieldEventBox), std::end(kFieldEventBox));
    EventCheckRecordSpec fieldEvent = eventCheckRecord(
        30, {eventCheckList({eventCheckCondition(kCheckTriggerFieldMapRect, box)})});
    fieldEvent.latest = {-1, -1, -1};
    std::vector<std::int32_t> rainBox = {kFieldEntryMap};
    rainBox.insert(rainBox.end(), std::begin(kRainEventBox), std::end(kRainEventBox));
    EventCheckRecordSpec rainEvent = eventCheckRecord(
        30, {eventCheckList({eventCheckCondition(kCheckTriggerFieldMapRect, rainBox)})});
    rainEvent.latest = {-1, -1, -1};
    std::vector<EventCheckRecordSpec> records = {none,     first,      cleared,
                                                 followUp, fieldEvent, rainEvent};
    const std::int32_t shyApprentice = vantor::charaTagToIndex(kShyApprenticeCharaTag);
    if (shyApprentice < 0) throw std::runtime_error("no character tag for the shy apprentice");
    records.resize(kBakerTalkAfterEvent, none);
    EventCheckRecordSpec bakerAfter = eventCheckRecord(
        30, {eventCheckList({eventCheckCondition(kCheckEventNotOccurrence, {kBakerTalkAfterEvent}),
                             eventCheckCondition(kCheckTriggerTalkAfter, {kBakerChara})})});
    bakerAfter.latest = {-1, -1, -1};
    records.push_back(bakerAfter);
    EventCheckRecordSpec friendAfter = eventCheckRecord(
        30, {eventCheckList({eventCheckCondition(kCheckEventNotOccurrence, {kFriendTalkAfterEvent}),
                             eventCheckCondition(kCheckTriggerTalkAfter, {kFriendChara})})});
    friendAfter.latest = {-1, -1, -1};
    records.push_back(friendAfter);
    EventCheckRecordSpec shyBefore = eventCheckRecord(
        30, {eventCheckList({eventCheckCondition(kCheckTriggerTalkBefore, {shyApprentice})})});
    shyBefore.repeatable = 1;
    shyBefore.closeFlag = 1;
    shyBefore.latest = {-1, -1, -1};
    records.push_back(shyBefore);
    records.resize(kWelcomeEvent, none);
    EventCheckRecordSpec welcome =
        eventCheckRecord(30, {eventCheckList({eventCheckCondition(kCheckTriggerCorvellReturn)})});
    welcome.latest = {-1, -1, -1};
    records.push_back(welcome);
    return records;
}

std::string messagePayload(const char* text) {
    const EventMessageRecord record = eventMessageRecord(3, -1, -1, -1, 3, text);
    return "pages 1\n" + eventMessagePayloadLine(0, record.words, text);
}

std::vector<std::uint8_t> textBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

EventScript fieldEntryEventScript() {
    EventScript script;
    EventScriptSequence sequence;
    sequence.commands = eventWords({eventCommand(kEventTimedWait, {kFieldEntryWait}),
                                    eventCommand(kFieldChangeMap, {kFieldEntryMap}),
                                    eventCommand(kFieldReloadCharacters), eventEnd()});
    script.sequences.push_back(sequence);
    return script;
}

std::vector<std::uint8_t> fieldEntryEventScriptFile() {
    return eventScriptFile(fieldEntryEventScript());
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> eventSampleFiles() {
    return {
        {std::string("Event/") + kEventScriptSamplePath, scriptFile()},
        {std::string("Event/") + kFieldEntryEventScriptPath, fieldEntryEventScriptFile()},
        {std::string("Event/") + kEventMessageSamplePath,
         messageFile("The morning bell rings over the square.\nA new day begins.")},
        {std::string("Event/") + kFollowUpScriptPath, followUpScriptFile()},
        {std::string("Event/") + kFollowUpMessagePath,
         messageFile("Somewhere a door opens, and footsteps\ncross the cobbles.")},
        {"Event/eventprocess/EventProcessDataAll.epd", processFile()},
        {std::string("Event/") + kFieldEventScriptPath, eventScriptFile(fieldEventScript())},
        {std::string("Event/") + kFieldEventMessagePath, messageFile(kFieldEventText)},
        {std::string("Event/") + kRainEventScriptPath, eventScriptFile(rainEventScript())},
        {std::string("Event/") + kReturnPresentScriptPath,
         eventScriptFile(returnPresentEventScript())},
        {std::string("Event/") + kReturnPresentMessagePath, messageFile(kReturnPresentText)},
        {std::string("Event/") + kWelcomeScriptPath, eventScriptFile(welcomeEventScript())},
        {std::string("Event/") + kWelcomeMessagePath, messageFile(kWelcomeText)},
        {std::string("Event/") + kBakerTalkAfterScriptPath, eventScriptFile(onePageEventScript())},
        {std::string("Event/") + kBakerTalkAfterMessagePath, messageFile(kBakerTalkAfterText)},
        {std::string("Event/") + kFriendTalkAfterScriptPath, eventScriptFile(onePageEventScript())},
        {std::string("Event/") + kFriendTalkAfterMessagePath, messageFile(kFriendTalkAfterText)},
        {std::string("Event/") + kShyTalkBeforeScriptPath, eventScriptFile(onePageEventScript())},
        {std::string("Event/") + kShyTalkBeforeMessagePath, messageFile(kShyTalkBeforeText)},
        {"Event/eventCheck/EventCheckDataAll.ecd", eventCheckFile(checkRecords())},
    };
}

std::vector<FieldMapCorpusFile> eventSampleCorpusFiles() {
    const EventScript script = fieldEventScript();
    const std::vector<EventCheckRecordSpec> records = checkRecords();
    return {
        {"event_script", "sample_field_event", eventScriptFile(script), true,
         textBytes(eventScriptPayload(script))},
        {"event_messages", "sample_field_event", messageFile(kFieldEventText), true,
         textBytes(messagePayload(kFieldEventText))},
        {"event_check", "sample_events", eventCheckFile(records), true,
         textBytes(eventCheckPayload(records))},
    };
}

}  // namespace z64test
