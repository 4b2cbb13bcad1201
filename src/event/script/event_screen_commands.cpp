// The event's screen commands: portraits spread over the four slots, commands forwarded to the
// game modes, values asked of the modes into event variables, and the game-mode requests.
#include <cstdint>
#include <initializer_list>

#include "app/modes/core/event_query_result.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_owner.h"
#include "event/script/event_world_state.h"
#include "save/state/event_bridges.h"
#include "save/state/game_clock.h"
#include "save/state/world_state.h"

namespace event_screen_commands {
namespace {

// The script-level show and hide opcodes come in pairs with one handler each. A handler breaks the
// command up into one slot command for each nonzero slot operand, and those slot codes are what it
// sends to the modes.
constexpr std::int32_t kPortraitShow = 0x7420000E;
constexpr std::int32_t kPortraitShow2 = 0x74200018;
constexpr std::int32_t kPortraitHide = 0x7420000F;
constexpr std::int32_t kPortraitHide2 = 0x74200019;
constexpr std::int32_t kPortraitSlotShow = 0x74200004;
constexpr std::int32_t kPortraitSlotHide = 0x74200006;
constexpr int kPortraitSlots = 4;

// The script runs a value opcode, and the modes are asked the matching query opcode. The numbers
// don't run in the order of the names: 0x75000050 is the second count and asks 0x7600001B.
constexpr std::int32_t kSecondCountValue = 0x75000050;
constexpr std::int32_t kFirstCountValue = 0x75000052;
constexpr std::int32_t kThirdCountValue = 0x75000082;
constexpr std::int32_t kSecondCountQuery = 0x7600001B;
constexpr std::int32_t kFirstCountQuery = 0x7600001C;
constexpr std::int32_t kThirdCountQuery = 0x7600001D;
// Variable written by the first and second count commands when the script names none. The third
// count has no such fallback.
constexpr std::int32_t kDefaultValueVariable = 10;

// Opcodes of executeRequest. All but kSaveWorldPosition build a request; that one only stores a
// position for kWorldMapSaved to read later.
constexpr std::int32_t kAddMode = 0x7500001B;
constexpr std::int32_t kPopGroup = 0x7500001C;
constexpr std::int32_t kReplaceGroup = 0x7500001D;
constexpr std::int32_t kMovie = 0x7500002E;
constexpr std::int32_t kCalendar = 0x75000054;
constexpr std::int32_t kCalendarUntil = 0x75000055;
constexpr std::int32_t kContainer = 0x75000064;
constexpr std::int32_t kEndingReport = 0x75000069;
constexpr std::int32_t kWorldMapEntry = 0x75000089;
constexpr std::int32_t kSaveWorldPosition = 0x75000093;
constexpr std::int32_t kWorldMapSaved = 0x75000094;
constexpr std::int32_t kWorldMapAt = 0x75000098;

// Forwarded unchanged; the first set holds the event until the modes report them finished.
constexpr std::int32_t kForwardedHeld[] = {0x75000012, 0x75000016, 0x75000051, 0x75000079,
                                           0x7500007A, 0x75000095, 0x75350004, 0x75350005};
// Both tables take the same path in executeScreenCommand. Moving an opcode from one to the other
// changes nothing there, because the hold itself is not decided in this code.
constexpr std::int32_t kForwardedAtOnce[] = {0x75000066, 0x77160002, 0x77160019};

// Game-mode types of the requests.
constexpr std::int32_t kMovieMode = 11;
constexpr std::int32_t kWorldMapMode = 12;
constexpr std::int32_t kMainMenuMode = 16;
constexpr std::int32_t kCalendarMenuMode = 17;
constexpr std::int32_t kMixMode = 21;
constexpr std::int32_t kContainerMode = 29;
constexpr std::int32_t kEndingReportMode = 35;
constexpr std::int32_t kCalendarVariant = 2;

EventCommand commandOf(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    cmd.assign(words.begin(), words.end());
    return cmd;
}

// The table is taken by reference with a deduced type so that it stays an array and the range loop
// knows its length; a plain pointer parameter would lose it.
bool isOneOf(std::int32_t opcode, const auto& table) {
    for (std::int32_t entry : table) {
        if (entry == opcode) return true;
    }
    return false;
}

// Goes through the event bridges, not through the event's own runner. An event whose runner has no
// owner can therefore still reach modes this way, while request() drops what it is given.
void sendToModes(const EventCommand& cmd) { runEventCommandViaGameMode(cmd, 0.0f, true); }

// The four slot operands; a missing one repeats the last one given (0 when none is).
void readSlots(const EventCommand& cmd, std::int32_t (&slots)[kPortraitSlots]) {
    // readArgInt leaves its target as it was when the operand is missing, so carrying one variable
    // through the loop does the repeating. Operands {0, 2} give slots 0, 2, 2, 2. The index is k +
    // 1 because word 0 is the opcode.
    std::int32_t last = 0;
    for (int k = 0; k < kPortraitSlots; ++k) {
        readArgInt(cmd, k + 1, last);
        slots[k] = last;
    }
}

// The time is the fifth operand, so a script can give one only after spelling out all four slots;
// otherwise it is 0.
void showPortraits(Event& event, const EventCommand& cmd) {
    std::int32_t slots[kPortraitSlots];
    readSlots(cmd, slots);
    std::int32_t time = 0;
    readArgInt(cmd, kPortraitSlots + 1, time);
    // The timer takes seconds while the slot commands below carry the raw hundredths: an operand
    // of 40 starts 0.4 s and is sent on as 40. It starts even when no slot is set.
    event.rootQueue().startTimer(static_cast<float>(time) / 100.0f);
    for (int k = 0; k < kPortraitSlots; ++k) {
        // The slot operand only decides whether the slot is addressed; its value is not passed on.
        // {5, 0, 0, 0, 40} sends the single command {kPortraitSlotShow, 0, 40}.
        if (slots[k] != 0) sendToModes(commandOf({kPortraitSlotShow, k, time}));
    }
}

// Uses the same repeating rule as showing, so a single operand 1 hides all four slots and no
// operand hides none. No time is read and no timer started.
void hidePortraits(const EventCommand& cmd) {
    std::int32_t slots[kPortraitSlots];
    readSlots(cmd, slots);
    for (int k = 0; k < kPortraitSlots; ++k) {
        if (slots[k] != 0) sendToModes(commandOf({kPortraitSlotHide, k}));
    }
}

// Asks the modes for a value and stores the answer word (its default when nobody answers).
void storeQueriedValue(Event& event, std::int32_t variable, const EventCommand& query,
                       std::size_t word) {
    // The word is picked from the answer or from a default-constructed result, so a variable is
    // overwritten even when no mode answers and doesn't keep a stale count.
    const GameModeQueryAnswer answer = queryGameModeValue(query);
    const std::int32_t value = answer.found ? answer.words[word] : EventQueryResult().words[word];
    event.data().setVariable(variable, value);
}

// Hands the request to the manager that owns the event's runner; skipped without one.
void request(Event& event, const EventModeRequest& modeRequest) {
    // Either link may be null: the event may have no runner, or the runner no owner. The command
    // still counts as handled, and the script goes on.
    EventRunner* runner = event.runner();
    EventRunnerOwner* owner = runner ? runner->getOwner() : nullptr;
    if (owner) owner->requestMode(modeRequest);
}

// Fields not set here keep the defaults of EventModeRequest, so a caller fills in only those its
// own mode type needs.
EventModeRequest requestOf(std::int32_t layer, std::int32_t command, std::int32_t type) {
    EventModeRequest out;
    out.layer = layer;
    out.command = command;
    out.type = type;
    return out;
}

// The calendar's "time until h:m": (z, dh, dm), z 1 when it is h:m now.
void timeUntil(std::int32_t h, std::int32_t m, std::int32_t (&out)[3]) {
    const TimeOfDay now = getClockTime();
    // Script words may be anything: wrap instead of overflowing.
    auto dh = static_cast<std::int32_t>(std::int64_t{h} - now.hour);
    // A negative minute difference borrows an hour, and a negative hour difference then moves to
    // the next day. At 23:30, asking for 0:15 gives -23 h and -15 min, then -24 h and 45 min, and
    // finally 0 h and 45 min.
    auto dm = static_cast<std::int32_t>(std::int64_t{m} - now.minute);
    if (dm < 0) {
        dh = static_cast<std::int32_t>(std::int64_t{dh} - 1);
        dm += 60;
    }
    if (dh < 0) dh = static_cast<std::int32_t>(std::int64_t{dh} + 24);
    // Tested after both corrections, on the values that are handed out. Asking for the current
    // minute gives (1, 0, 0), not a wait of a full day.
    out[0] = dh == 0 && dm == 0 ? 1 : 0;
    out[1] = dh;
    out[2] = dm;
}

// Reads cmd[0] unchecked, so the command must not be empty; executeScreenCommand sees to that. The
// operands start at 0, and a case that needs another default sets it before reading.
bool executeRequest(Event& event, const EventCommand& cmd) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    switch (cmd[0]) {
        case kAddMode: {
            // A missing type stays -1 and is still requested.
            a = -1;
            readArgInt(cmd, 1, a);
            readArgInt(cmd, 2, b);
            EventModeRequest r = requestOf(0, EventModeRequest::kAdd, a);
            // The second operand has a meaning for these two types only and goes to a different
            // field for each; for other types it is read and dropped.
            if (a == kMainMenuMode) r.menuParam = b;
            if (a == kMixMode) r.mixParam = b;
            request(event, r);
            return true;
        }
        case kPopGroup:
            request(event, requestOf(0, EventModeRequest::kPopGroup, -1));
            return true;
        case kReplaceGroup:
            a = -1;
            readArgInt(cmd, 1, a);
            request(event, requestOf(0, EventModeRequest::kReplaceGroup, a));
            return true;
        case kMovie: {
            a = -1;
            readArgInt(cmd, 1, a);
            readArgInt(cmd, 2, b);
            EventModeRequest r = requestOf(0, EventModeRequest::kAdd, kMovieMode);
            r.movieId = a;
            r.movieFlag = b != 0;
            request(event, r);
            return true;
        }
        case kCalendar:
        case kCalendarUntil: {
            EventModeRequest r = requestOf(0, EventModeRequest::kAdd, kCalendarMenuMode);
            r.calendarVariant = kCalendarVariant;
            if (cmd[0] == kCalendar) {
                // The script's three values are passed on as they stand here, while the other
                // opcode gives a clock time from which the same three fields are computed.
                readArgInt(cmd, 1, a);
                readArgInt(cmd, 2, b);
                readArgInt(cmd, 3, c);
                r.calendarValues[0] = a;
                r.calendarValues[1] = b;
                r.calendarValues[2] = c;
            } else {
                readArgInt(cmd, 1, a);
                readArgInt(cmd, 2, b);
                timeUntil(a, b, r.calendarValues);
            }
            request(event, r);
            return true;
        }
        case kContainer: {
            readArgInt(cmd, 1, a);
            // This request puts the container into the top group beside the mode already there,
            // giving [40 29] over a base mode 40, whereas kAdd opens a group of its own.
            EventModeRequest r = requestOf(0, EventModeRequest::kPushGroup, kContainerMode);
            r.containerDiscard = a != 0;
            r.containerSecond = true;
            request(event, r);
            return true;
        }
        case kEndingReport:
            request(event, requestOf(1, EventModeRequest::kPushGroup, kEndingReportMode));
            return true;
        case kWorldMapEntry: {
            readArgInt(cmd, 1, a);
            readArgInt(cmd, 2, b);
            // Fills worldEntry and leaves worldPosition at its default; the two position commands
            // below do the reverse.
            EventModeRequest r = requestOf(0, EventModeRequest::kReplaceGroup, kWorldMapMode);
            r.worldEntry[0] = a;
            r.worldEntry[1] = b;
            request(event, r);
            // Set even when the request was dropped for want of an owner.
            setEventFieldChangeRequested(true);
            return true;
        }
        case kSaveWorldPosition: {
            const WorldMapCharaLocation location = getWorldMapCharaLocation();
            // The point goes first and the route second; kWorldMapSaved reads them back in the
            // same order.
            eventReturnPoint().worldMapPosition[0] = location.point;
            eventReturnPoint().worldMapPosition[1] = location.route;
            return true;
        }
        case kWorldMapSaved:
        case kWorldMapAt: {
            if (cmd[0] == kWorldMapSaved) {
                a = eventReturnPoint().worldMapPosition[0];
                b = eventReturnPoint().worldMapPosition[1];
            } else {
                readArgInt(cmd, 1, a);
                readArgInt(cmd, 2, b);
            }
            EventModeRequest r = requestOf(0, EventModeRequest::kReplaceGroup, kWorldMapMode);
            r.worldPosition[0] = a;
            r.worldPosition[1] = b;
            request(event, r);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace
}  // namespace event_screen_commands

// Answers true when the opcode belongs to this group, whether or not a mode or manager acted on
// it, and false when it is empty or unknown here.
bool executeScreenCommand(Event& event, const EventCommand& cmd) {
    using namespace event_screen_commands;
    if (cmd.empty()) return false;
    const std::int32_t opcode = cmd[0];
    switch (opcode) {
        case kPortraitShow:
        case kPortraitShow2:
            showPortraits(event, cmd);
            return true;
        case kPortraitHide:
        case kPortraitHide2:
            hidePortraits(cmd);
            return true;
        case kSecondCountValue:
        case kFirstCountValue: {
            std::int32_t variable = kDefaultValueVariable;
            readArgInt(cmd, 1, variable);
            if (opcode == kSecondCountValue) {
                storeQueriedValue(event, variable, commandOf({kSecondCountQuery}),
                                  EventQueryResult::kSecondCountWord);
            } else {
                storeQueriedValue(event, variable, commandOf({kFirstCountQuery}),
                                  EventQueryResult::kFirstCountWord);
            }
            return true;
        }
        case kThirdCountValue: {
            // Without an operand the variable stays -1, which is no valid index: the modes are
            // still asked, but nothing is stored.
            std::int32_t variable = -1;
            std::int32_t argument = 0;
            readArgInt(cmd, 1, variable);
            readArgInt(cmd, 2, argument);
            storeQueriedValue(event, variable, commandOf({kThirdCountQuery, argument}),
                              EventQueryResult::kThirdCountWord);
            return true;
        }
        default:
            break;
    }
    // The command goes out whole, operands included, with no check of their number or range.
    if (isOneOf(opcode, kForwardedHeld) || isOneOf(opcode, kForwardedAtOnce)) {
        sendToModes(cmd);
        return true;
    }
    return executeRequest(event, cmd);
}

// Every wait of these commands is one of the event's own.
bool screenCommandWaitDone(Event&, float, const EventCommand&, bool&) { return false; }
