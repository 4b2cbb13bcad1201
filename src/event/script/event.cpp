// The event: its opcode table, sequence control, the commands it executes itself and the
// completion tests of its waits.
#include "event/script/event.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "app/input/input.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event_command_groups.h"
#include "event/script/event_mode_sets.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_owner.h"
#include "event/services/event_area_services.h"
#include "save/image/save_data_manager.h"
#include "save/state/battle_outcome.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"

namespace {

// ---- Opcodes ------------------------------------------------------------------------------------

constexpr std::int32_t kTimedWait = 0x70000001;
constexpr std::int32_t kPortraitFade = 0x7420000E;
constexpr std::int32_t kPortraitFade2 = 0x74200018;
constexpr std::int32_t kConfirmWait = 0x75000001;
constexpr std::int32_t kOpenModeSet = 0x75000002;
constexpr std::int32_t kEndSequence = 0x75000004;
constexpr std::int32_t kJump = 0x75000005;
constexpr std::int32_t kJumpSum = 0x75000006;
constexpr std::int32_t kJumpVariant = 0x75000007;
constexpr std::int32_t kJumpVariable = 0x75000008;
constexpr std::int32_t kJumpBelow = 0x75000009;
constexpr std::int32_t kJumpDiffers = 0x7500000A;
constexpr std::int32_t kNextWait = 0x7500000F;
constexpr std::int32_t kOverlayForward = 0x75000016;
constexpr std::int32_t kChoice = 0x7500001A;
constexpr std::int32_t kModeTypeWait = 0x7500001E;
constexpr std::int32_t kMovieWait = 0x7500002F;
constexpr std::int32_t kCancel = 0x7500003F;
constexpr std::int32_t kCalendarWait = 0x75000056;
constexpr std::int32_t kContainerWait = 0x75000065;
constexpr std::int32_t kReportWait = 0x7500006A;
constexpr std::int32_t kBattleBranch = 0x75000073;
constexpr std::int32_t kEventScriptFlag = 0x75000085;
constexpr std::int32_t kSetPostList = 0x75000086;
constexpr std::int32_t kReturnWait = 0x75000087;
constexpr std::int32_t kReturnWait2 = 0x7500008A;
constexpr std::int32_t kChoice2 = 0x75000091;
constexpr std::int32_t kJumpFlag = 0x75000092;
constexpr std::int32_t kSaveWait = 0x7500009D;
constexpr std::int32_t kCall = 0x77000001;
constexpr std::int32_t kPartsScript = 0x77000003;
constexpr std::int32_t kPermittedCall = 0x77000004;

constexpr std::int32_t kOverlayQuery = 0x7600001A;
constexpr std::int32_t kChoiceQuery = 0x7600000F;
constexpr std::int32_t kWaitedCommandQuery = 0x7600000E;
constexpr std::int32_t kSaveEndedCommand = 0x75200002;

// Game-mode types the waits look for.
constexpr int kBattleMode = 1;
constexpr int kSkipIconMode = 9;
constexpr int kMovieMode = 11;
constexpr int kWorldMapMode = 12;
constexpr int kCalendarMenuMode = 17;
constexpr int kContainerMode = 29;
constexpr int kEndingReportMode = 35;
constexpr int kFirstDebugMode = 41;
constexpr int kLastDebugMode = 54;
// Layer arguments of the owner's findMode.
constexpr int kLayer0 = 0;
constexpr int kLayer1 = 1;
constexpr int kBothLayers = 2;

// Capacity of the buffer endSequence hands to lookupProcessList; tying it to the table's own
// maximum keeps the two in step.
constexpr std::size_t kPostListWords = EventProcessTable::kMaxListWords;
constexpr std::uint32_t kConfirmCommand = 4;
constexpr const char* kNextLabel = "Next";

// ---- The opcodes the event takes (both ends included); 0x75000016 and 0x75000085 are taken
// only while their overlay exists -----------------------------------------------------------

struct OpcodeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Ranges are inclusive and searched one after another, so their order does not matter. Being
// listed only means the event takes the opcode; what happens then is decided by the switch in
// executeCommand or, for opcodes without a case there, by the command groups it falls back to.
constexpr OpcodeRange kAccepted[] = {
    {0x70000001, 0x70000005}, {0x71000024, 0x71000024}, {0x7200000F, 0x7200000F},
    {0x72000013, 0x72000013}, {0x72000017, 0x72000017}, {0x7200001A, 0x7200001A},
    {0x7420000E, 0x7420000F}, {0x74200018, 0x74200019}, {0x75000001, 0x7500000A},
    {0x7500000C, 0x7500000C}, {0x7500000E, 0x7500000F}, {0x75000011, 0x75000015},
    {0x75000017, 0x75000018}, {0x7500001A, 0x75000020}, {0x75000022, 0x75000026},
    {0x75000029, 0x75000030}, {0x75000035, 0x75000035}, {0x7500003E, 0x7500003F},
    {0x75000041, 0x75000042}, {0x75000045, 0x75000045}, {0x75000047, 0x7500004A},
    {0x7500004C, 0x75000059}, {0x7500005D, 0x75000060}, {0x75000063, 0x75000066},
    {0x75000069, 0x7500006B}, {0x7500006D, 0x7500006E}, {0x75000070, 0x75000070},
    {0x75000073, 0x7500007A}, {0x75000082, 0x75000082}, {0x75000084, 0x75000084},
    {0x75000086, 0x7500008A}, {0x7500008D, 0x7500008F}, {0x75000091, 0x75000095},
    {0x75000098, 0x7500009E}, {0x75100001, 0x7510000A}, {0x75350004, 0x75350005},
    {0x75400008, 0x7540000A}, {0x75F10001, 0x75F10001}, {0x77000001, 0x77000001},
    {0x77000003, 0x77000004}, {0x77100000, 0x77400000}, {0x7F000000, 0x7F000000},
};

constexpr bool inTable(std::int32_t opcode) {
    // Compared as unsigned. A negative script word turns into 0x80000000 or more, above the
    // highest range, and is refused.
    const auto word = static_cast<std::uint32_t>(opcode);
    for (const OpcodeRange& range : kAccepted) {
        if (word >= range.first && word <= range.last) return true;
    }
    return false;
}

// Waits that end when the game modes report the command finished.
constexpr OpcodeRange kModeWaits[] = {
    {0x70000002, 0x70000005}, {0x71000024, 0x71000024}, {0x7200000F, 0x7200000F},
    {0x72000013, 0x72000013}, {0x72000017, 0x72000017}, {0x7200001A, 0x7200001A},
    {0x7500000C, 0x7500000C}, {0x7500000E, 0x7500000E}, {0x75000011, 0x75000018},
    {0x7500002A, 0x7500002A}, {0x75000030, 0x75000030}, {0x75000035, 0x75000035},
    {0x7500004F, 0x7500004F}, {0x75000051, 0x75000051}, {0x75000057, 0x75000057},
    {0x7500006E, 0x7500006E}, {0x75000070, 0x75000070}, {0x75000079, 0x7500007A},
    {0x75000095, 0x75000095}, {0x75350004, 0x75350005},
};

// isWaitDone asks this before anything else, so an opcode listed in kModeWaits does not reach the
// group tests or the event's own switch. Adding an opcode here therefore overrides a wait case
// written for it below.
constexpr bool isModeWait(std::int32_t opcode) {
    const auto word = static_cast<std::uint32_t>(opcode);
    for (const OpcodeRange& range : kModeWaits) {
        if (word >= range.first && word <= range.last) return true;
    }
    return false;
}

// Labels are computed from script words: wrap instead of overflowing.
constexpr std::int32_t addWords(std::int32_t a, std::int32_t b) {
    // The sum is made on unsigned words because signed overflow is undefined in C++. 0x7FFFFFFF
    // plus 1 gives -2147483648, which then simply goes through the label lookup like another
    // number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Whether the game modes report the command finished (never without a manager).
bool modesReportFinished(const EventCommand& cmd) {
    // The manager test comes first and short-circuits. Without a manager the answer is false, so a
    // wait that depends on the modes holds the script until one exists.
    return eventBridgeServices().hasGameModeManager() && !isCommandWaitingViaGameMode(cmd);
}

// Builds a command from an opcode and its operands, for the queries and commands the event itself
// sends to the game modes.
EventCommand eventCoreCommandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    cmd.assign(words.begin(), words.end());
    return cmd;
}

// The answer word of a query, or its default when nobody answered.
std::int32_t answerWord(const GameModeQueryAnswer& answer, std::size_t word) {
    // The word index is not checked here; callers pass one of the result's named word positions.
    return answer.found ? answer.words[word] : EventQueryResult().words[word];
}

}  // namespace

// ---- Building -----------------------------------------------------------------------------------

Event::Event(const EventStartParam& param, EventRunner* runner)
    : m_param(param), m_runner(runner ? runner : getRunningEventRunner()) {}

// Starts from the default record, whose event index is -1. Such a script ends without a post-event
// list, because endSequence requires an index of 0 or more.
Event::Event(EventRunner* runner) : Event(EventStartParam{}, runner) {}

// Goes through the replacing path so that a save manager still held when the event dies in the
// middle of a save is deleted with it.
Event::~Event() { setSaveManager(nullptr); }

// Takes ownership of the manager and deletes the one held before. The equality test matters:
// without it, setting the same pointer again would delete the object and then keep a dangling
// pointer to it.
void Event::setSaveManager(SaveDataManager* manager) {
    if (m_saveManager == manager) return;
    vantor::deleteObject(m_saveManager);
    m_saveManager = manager;
}

bool Event::load(const char* name) { return name != nullptr && loadEventScript(name, &m_data); }

// Scans for an end word first, because the count -1 leaves it to addCommandWords to find the end.
// The scan proves there is one inside the span, so the copy cannot run past it. Without an end
// word the length is given explicitly and a single end word is appended after it: the words
// {kJump, 5} are stored as kJump, 5, end. An empty span stores just the end word.
void Event::addSequence(std::int32_t id, std::span<const std::int32_t> words) {
    for (std::int32_t word : words) {
        if (word == kEventEndWord) {
            m_data.addCommandWords(id, words.data(), -1);
            return;
        }
    }
    if (!words.empty()) {
        m_data.addCommandWords(id, words.data(), static_cast<std::int32_t>(words.size()));
    }
    const std::int32_t end = kEventEndWord;
    m_data.addCommandWords(id, &end, 1);
}

void Event::findSequence(std::int32_t id) { m_data.pushSequence(id); }

// ---- Acceptance ---------------------------------------------------------------------------------

bool Event::acceptsCommand(const EventCommand& cmd) {
    // An empty command has no opcode to test, so it is refused before cmd[0] is read.
    if (cmd.empty()) return false;
    if (cmd[0] == kOverlayForward || cmd[0] == kEventScriptFlag) {
        // Taken only while the screen overlay named by operand 1 exists.
        std::int32_t overlay = 0;
        // A command that does not name its overlay is refused rather than asked about overlay 0.
        // Otherwise the game modes are queried, and the found flag of the answer alone decides;
        // the answer's words are not read.
        if (!readArgInt(cmd, 1, overlay)) return false;
        return queryGameModeValue(eventCoreCommandOf({kOverlayQuery, overlay})).found;
    }
    return inTable(cmd[0]);
}

// ---- Execution ----------------------------------------------------------------------------------

bool Event::jump(std::int32_t label) {
    // A label that is not found leaves m_lastLabel at the last jump that worked. The callers in
    // this class ignore the result, so a failed jump raises no error.
    if (!m_data.jumpToLabel(label)) return false;
    m_lastLabel = label;
    return true;
}

// Ends the current sequence. If a caller is still on the stack, the script goes on there. When the
// last sequence of a numbered event ends, its post-event list is loaded and pushed once.
// m_postQueued makes the end of that list the real end, since the list passes through here too and
// would otherwise queue itself again. A cancelled event skips the list.
void Event::endSequence() {
    m_data.popSequence();
    if (m_data.hasSequence() || m_cancelled || m_postQueued || m_param.eventIndex < 0) return;
    std::vector<std::int32_t> buffer(kPostListWords);
    // The list number is read only now, so a kSetPostList command run earlier in the script
    // decides which list is used. Only the words actually written go into the sequence, not the
    // whole buffer.
    const std::size_t written =
        lookupProcessList(m_param.eventIndex, m_param.postList, buffer.data(), buffer.size());
    m_data.setPostEventSequence(std::span<const std::int32_t>(buffer.data(), written));
    m_data.pushSequence(kEventPostSequence);
    m_postQueued = true;
}

// Runs the start of a command only. Waits set their timer or forward their command here, and the
// passes of next afterwards decide when they are over.
bool Event::executeCommand(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    // Operands without a default must be present: a command that lacks one does nothing.
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    EventCommandQueue& queue = rootQueue();
    switch (cmd[0]) {
        case kEventEndWord:
        case kEndSequence:
            endSequence();
            break;
        case kJump:
            if (readArgInt(cmd, 1, a)) jump(a);
            break;
        case kJumpSum:
            if (readArgInt(cmd, 1, a) && readArgInt(cmd, 2, b)) jump(addWords(a, b));
            break;
        case kJumpVariant:
            // A negative variant means no jump. With variant 1 and operand 100 the target is label
            // 101.
            if (readArgInt(cmd, 1, a) && m_param.variant >= 0) jump(addWords(m_param.variant, a));
            break;
        case kJumpVariable:
            if (readArgInt(cmd, 1, a) && readArgInt(cmd, 2, b)) {
                // Operand 1 is the base label and operand 2 the variable number. With base 200 and
                // a variable holding 3 the script goes to label 203.
                jump(addWords(a, m_data.variable(b)));
            }
            break;
        case kJumpBelow:
            if (readArgInt(cmd, 1, a) && readArgInt(cmd, 2, b) && readArgInt(cmd, 3, c)) {
                // Goes to the base label while the variable is at most operand 3, and to the label
                // after it once the variable is greater. With label 10 and limit 5, a value of 5
                // leads to 10 and a value of 6 to 11.
                jump(c < m_data.variable(b) ? addWords(a, 1) : a);
            }
            break;
        case kJumpDiffers:
            if (readArgInt(cmd, 1, a) && readArgInt(cmd, 2, b) && readArgInt(cmd, 3, c)) {
                // Equal values lead to the base label, different ones to the next. With label 10
                // and operand 3 set to 5, a value of 5 leads to 10 and 4 to 11.
                jump(m_data.variable(b) != c ? addWords(a, 1) : a);
            }
            break;
        case kJumpFlag:
            // Operand order differs from the other jumps: the flag number comes first, the base
            // label second. Both default to 0, so this command jumps even when they are missing.
            readArgInt(cmd, 1, a);
            readArgInt(cmd, 2, b);
            jump(addWords(getEventFlag(a), b));
            break;
        case kCall:
            // The caller stays on the sequence stack below the called one, so endSequence returns
            // to it.
            if (readArgInt(cmd, 1, a)) m_data.pushSequence(a);
            break;
        case kPermittedCall:
            // Without the permission set through setCallPermission the command is passed over and
            // the script continues behind it.
            if (m_callPermission && readArgInt(cmd, 1, a)) m_data.pushSequence(a);
            break;
        case kPartsScript:
            if (m_runner && readArgInt(cmd, 1, a)) m_runner->startPartsScript(a);
            break;
        case kCancel:
            // Only marks the event: no sequence is popped, so the remaining commands still run.
            // The flag takes effect in endSequence, which then leaves out the post-event list.
            setEventExecuted(m_param.eventIndex, false);
            m_cancelled = true;
            break;
        case kSetPostList:
            a = 0;
            readArgInt(cmd, 1, a);
            m_param.postList = a;
            break;
        case kTimedWait:
            // The operand counts hundredths of the timer's unit, so 150 starts a wait of 1.5.
            readArgInt(cmd, 1, a);
            queue.startTimer(static_cast<float>(a) / 100.0f);
            break;
        case kConfirmWait:
            // A short delay before the confirm button counts, so that a press meant for the
            // previous step does not end this wait at once.
            queue.startTimer(0.3f);
            break;
        case kNextWait:
            queue.startTimer(2.0f);
            break;
        case kOpenModeSet:
            if (m_runner && readArgInt(cmd, 1, a)) {
                std::vector<std::int32_t> types;
                getEventModeSet(a, types);
                for (std::int32_t type : types) m_runner->openEventMode(type);
            }
            break;
        case kChoice:
        case kChoice2:
            // The variable that will receive the answer is noted before the command goes to the
            // game modes, because isWaitDone needs it once the choice has been made.
            a = -1;
            readArgInt(cmd, 1, a);
            m_data.setChoiceVariable(a);
            runEventCommandViaGameMode(cmd, 0.0f, true);
            break;
        default:
            // The groups are tried in this order and the first to return true ends the search. The
            // world group comes last and its result is ignored, so an opcode no group knows passes
            // without effect.
            if (executeStateCommand(*this, cmd) || executePartyCommand(*this, cmd) ||
                executeSoundCommand(*this, cmd) || executeScreenCommand(*this, cmd)) {
                break;
            }
            executeWorldCommand(*this, cmd);
            break;
    }
    return true;
}

// ---- Completion tests ---------------------------------------------------------------------------

bool Event::next(float dt, const EventCommand& cmd) {
    // The test is made first and the waiting flag follows from it. Calling this once per pass
    // matters, since the test also advances timers and carries out the final step of a wait, such
    // as a jump or a variable write.
    const bool done = isWaitDone(dt, cmd);
    m_data.setWaiting(done ? 0 : 1);
    if (done && !cmd.empty()) {
        switch (cmd[0]) {
            case kTimedWait:
            case kConfirmWait:
            case kNextWait:
            case kPortraitFade:
            case kPortraitFade2:
                // A wait that ended before its time leaves the timer idle for the next command.
                rootQueue().waitTime = -1.0f;
                break;
            default:
                break;
        }
    }
    return done;
}

bool Event::isWaitDone(float dt, const EventCommand& cmd) {
    if (cmd.empty()) return true;
    const std::int32_t opcode = cmd[0];
    // The order of the tests is a priority: mode waits first, then the screen and world groups,
    // then the event's own cases.
    if (isModeWait(opcode)) return modesReportFinished(cmd);

    // Holds a result only when one of the two group tests returns true; when both return false it
    // is ignored.
    bool done = true;
    if (screenCommandWaitDone(*this, dt, cmd, done) || worldCommandWaitDone(*this, dt, cmd, done)) {
        return done;
    }

    EventCommandQueue& queue = rootQueue();
    // May be null, with no runner or no owner. The waits below then behave as if the mode they
    // look for were not open, so they do not hang on it.
    EventRunnerOwner* owner = m_runner ? m_runner->getOwner() : nullptr;
    switch (opcode) {
        case kTimedWait:
            return queue.advanceTimer(dt);
        case kPortraitFade:
        case kPortraitFade2: {
            // Advanced before the modes are asked and kept in a variable. Written directly into
            // the condition after modesReportFinished, the timer would stand still while the modes
            // are busy.
            const bool timeOver = queue.advanceTimer(dt);
            return modesReportFinished(cmd) && timeOver;
        }
        case kConfirmWait: {
            // The button is not looked at until the delay has run out. After the press the skip
            // icon, if open on layer 1, is removed through a request to the owner.
            if (!queue.advanceTimer(dt)) return false;
            if (!vantor::isPadCommand(kConfirmCommand, vantor::PAD_QUERY_PRESSED, nullptr)) {
                return false;
            }
            if (owner && owner->findMode(kSkipIconMode, kLayer1)) {
                EventModeRequest request;
                request.layer = kLayer1;
                request.command = EventModeRequest::kRemoveType;
                request.type = kSkipIconMode;
                owner->requestMode(request);
            }
            return true;
        }
        case kNextWait: {
            // The time does not end this wait, only the button does. Running out merely changes
            // the label passed with the button query.
            const bool timeOver = queue.advanceTimer(dt);
            return vantor::isPadCommand(kConfirmCommand, vantor::PAD_QUERY_PRESSED,
                                        timeOver ? kNextLabel : "");
        }
        case kChoice:
        case kChoice2: {
            // The answer is fetched only after the modes report the choice finished. It goes into
            // the variable noted by executeCommand; if nobody answers the query, the default word
            // is stored instead.
            if (!modesReportFinished(cmd)) return false;
            const GameModeQueryAnswer answer =
                queryGameModeValue(eventCoreCommandOf({kChoiceQuery}));
            m_data.setVariable(m_data.choiceVariable(),
                               answerWord(answer, EventQueryResult::kChosenWord));
            return true;
        }
        case kBattleBranch: {
            // Waits until the battle mode is gone from both layers, so the outcome is read after
            // the battle. From label 500, outcome 0 leads to 500, outcome 1 to 502 and other
            // outcomes to 501. Returning true afterwards ends the command, so the jump is made
            // once.
            if (owner && owner->findMode(kBattleMode, kBothLayers)) return false;
            std::int32_t label = 0;
            if (!readArgInt(cmd, 1, label)) return true;
            const std::int32_t outcome = getLastBattleOutcome();
            jump(addWords(label, outcome == 0 ? 0 : outcome == 1 ? 2 : 1));
            return true;
        }
        case kModeTypeWait: {
            if (!owner) return true;
            std::int32_t type = -1;
            readArgInt(cmd, 1, type);
            if (owner->findMode(type, kLayer0)) return false;
            // Besides the requested type, an open mode of types 41 to 54 on layer 0 also holds the
            // script.
            for (int t = kFirstDebugMode; t <= kLastDebugMode; ++t) {
                if (owner->findMode(t, kLayer0)) return false;
            }
            return true;
        }
        case kMovieWait:
            return !owner || !owner->findMode(kMovieMode, kBothLayers);
        case kCalendarWait:
            return !owner || !owner->findMode(kCalendarMenuMode, kBothLayers);
        case kContainerWait:
            return !owner || !owner->findMode(kContainerMode, kBothLayers);
        case kReportWait:
            return !owner || !owner->findMode(kEndingReportMode, kLayer1);
        case kReturnWait:
        case kReturnWait2:
            // Both conditions must hold: the world map mode has left layer 0, and the field world
            // is ready.
            if (owner && owner->findMode(kWorldMapMode, kLayer0)) return false;
            return eventFieldServices().isFieldWorldReady();
        case kSaveWait: {
            // No manager means no save is running, so the wait is over. Otherwise the save is
            // polled once per pass, and the three results tested below are the ones that end it;
            // others keep the script waiting.
            if (!m_saveManager) return true;
            const std::int32_t result = m_saveManager->poll();
            if (result != kSavePollWritten && result != kSavePollSaveCancelled &&
                result != kSavePollApplyFailed) {
                return false;
            }
            // The manager is deleted before the game modes are told that the save ended, so
            // saveManager() is already null when they handle that command.
            setSaveManager(nullptr);
            runEventCommandViaGameMode(eventCoreCommandOf({kSaveEndedCommand, 1}), 0.0f, true);
            return true;
        }
        default:
            // Commands without a wait of their own finish on the first test.
            return true;
    }
}

// ---- Queries ------------------------------------------------------------------------------------

bool Event::answerQuery(const EventCommand& cmd, EventQueryResult* result) {
    // While waiting, the command being waited on is read from the front of the root queue, and an
    // empty one is reported as 0. A null result is allowed: the caller then learns only that the
    // event is waiting.
    if (cmd.empty() || cmd[0] != kWaitedCommandQuery || !m_data.isWaiting()) return false;
    EventCommand head;
    rootQueue().front(head);
    if (result) result->words[0] = head.empty() ? 0 : head[0];
    return true;
}
