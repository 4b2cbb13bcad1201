// The trigger groups' checks: the gate, the candidate walk, the pick and the entry functions.
#include "event/trigger/event_trigger_groups.h"

#include <initializer_list>

#include "event/trigger/event_check_table.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"

namespace {

// Turns a game moment into at most one started event. Each entry function packs its group number
// and arguments into an EventTriggerParam and hands it to check, which makes the choice and then
// the optional start. The choice and the collect variants share walkCandidates, so both work from
// the same list: the choice draws one entry, the collectors append them all. The walk asks
// evaluateEventCheck about each candidate it meets. The only state kept here is the suppression
// flag, read at the start of every walk.
constexpr std::int32_t kMainMissionFlag = 7;
constexpr std::int32_t kClearFlag = 1;

// One flag for the whole process, not a counter: a single call with false lifts the suppression
// however often it was set. Only the candidate walk is gated by it; evaluateEventCheck and
// startEventIfChosen work regardless.
bool g_checksSuppressed = false;

// The groups of the entry functions.
enum TriggerGroup : std::int32_t {
    // The numbers are the keys getTriggerCandidates is asked with, so the gaps must stay and a new
    // name must not shift the others. 23 to 25, for example, have no name here.
    kMapChangeBefore = 0,
    kMapChangeAfter = 1,
    kField = 2,
    kWorld = 3,
    kCollect = 4,
    kFieldEnemy = 5,
    kItemGet = 6,
    kMixSuccess = 7,
    kMixFailed = 8,
    kMixHpEmpty = 9,
    kMixAccess = 10,
    kEventEnd = 11,
    kCharaTalkBefore = 12,
    kCharaTalkAfter = 13,
    kCharaAction = 14,
    kGimmickAccessBefore = 15,
    kGimmickAccessAfter = 16,
    kSleepDateOver = 17,
    kMixDateOver = 18,
    kWorldDateOver = 19,
    kAnnihilation = 20,
    kAnnihilationReturn = 21,
    kEnemyKill = 22,
    kCorvellReturn = 26,
    kCorvellItemReturn = 27,
    kCorvellSleepMix = 28,
    kProgram = 29,
    kWorldRoute = 30,
    kOnWmPointer = 33,
    kEnvChangeReport = 36,
    kLifetaskClear = 37,
    kBattleLose = 38,
    kBattleDraw = 39,
    kAfterRecipeIdeaResult = 40,
};

// The order of values matters, because a trigger's operands are matched against them by position.
// The positions and the date fields are left at their defaults for the caller to fill.
EventTriggerParam paramOf(std::int32_t group, std::initializer_list<std::int32_t> values = {}) {
    EventTriggerParam param;
    param.group = group;
    param.values.assign(values.begin(), values.end());
    return param;
}

// Date groups leave values empty and carry the day in its own fields. The weekday is worked out
// from the day, so the two always agree.
EventTriggerParam dateParam(std::int32_t group, const GameDate& date) {
    EventTriggerParam param = paramOf(group);
    param.newDay = date.day;
    param.newWeekday = GameDate::weekdayOf(date.day);
    return param;
}

// The draw is made even when start is false. Where several events tie, asking first with false and
// then with true can therefore name two different events; a caller that wants the one it saw
// passes that record to startEventIfChosen.
EventStartParam check(const EventTriggerParam& param, bool start) {
    return startEventIfChosen(start, checkEventTriggerGroup(param));
}

// Walks the group's candidates in their order and keeps those that join the choice: the first
// passing one, then those of its priority whose event is not chosen yet.
template <class Join>
void walkCandidates(const EventTriggerParam& param, Join&& join) {
    // On this return join is not called at all, so a result stays at its default and a collector's
    // vector stays as it was. An EVENT_END check likewise finds nothing until the finished event
    // no longer counts as running.
    if (g_checksSuppressed || isEventRunningViaGameMode()) return;
    const EventCheckTables::Candidates* candidates = getTriggerCandidates(param.group);
    if (candidates == nullptr) return;
    // Holds copies, so the outcome does not depend on the table's list after the walk.
    std::vector<EventStartParam> chosen;
    for (const EventStartParam& candidate : *candidates) {
        // Evaluated before the priority is compared, so conditions are also tested for candidates
        // that can no longer join. The tests count these evaluations.
        if (!evaluateEventCheck(param, candidate.eventIndex, candidate.variant)) continue;
        if (!chosen.empty()) {
            // The first passing candidate fixes the priority for the whole walk. Nothing here
            // looks for a higher one later, so the result is the highest passing priority only if
            // the list comes with higher priorities first.
            if (candidate.priority != chosen.front().priority) continue;
            // An event can be listed once per condition list. Only its first passing variant is
            // kept; otherwise an event with two passing lists beside an event with one would be
            // drawn two times in three instead of one in two.
            bool known = false;
            for (const EventStartParam& entry : chosen)
                if (entry.eventIndex == candidate.eventIndex) known = true;
            if (known) continue;
        }
        chosen.push_back(candidate);
    }
    // Also reached with an empty list when no candidate passed, so join must cope with that.
    join(chosen);
}

}  // namespace

// Runs the cheap record gates first and the condition lists last; the first failure decides. It
// reads the flags, the calendar and the table but never the suppression flag or the running state.
bool evaluateEventCheck(const EventTriggerParam& param, std::int32_t eventIndex,
                        std::int32_t variant) {
    const EventCheckRecord* record = getEventCheckData(eventIndex);
    if (record == nullptr) return false;
    // Only records of kind 1 are held back, and only while the flag is set.
    if (record->kind == 1 && getEventFlag(kMainMissionFlag) != 0) return false;
    // An event that has run passes again only if its record is repeatable.
    if (isEventExecuted(eventIndex) && record->repeatable == 0) return false;
    if (record->needsClear != 0 && getEventFlag(kClearFlag) == 0) return false;
    const std::int32_t today = getCalendarDay();
    // A negative day number means no bound on that side. Both bounds are inclusive: with 94 and
    // 100, days 94 and 100 pass while 93 and 101 fail.
    const std::int32_t earliest = record->earliestDayNumber();
    if (earliest >= 0 && today < earliest) return false;
    const std::int32_t latest = record->latestDayNumber();
    if (latest >= 0 && today > latest) return false;
    // Must come before lists.front(), which is undefined on an empty vector.
    if (record->lists.empty()) return false;
    // List 0 is a condition common to all variants. It is evaluated again for each variant of the
    // event, and twice over when variant is 0.
    if (!evaluateConditionList(param, record->lists.front(), eventIndex)) return false;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (variant < 0 || static_cast<std::size_t>(variant) >= record->lists.size()) return false;
    return evaluateConditionList(param, record->lists[static_cast<std::size_t>(variant)],
                                 eventIndex);
}

EventStartParam checkEventTriggerGroup(const EventTriggerParam& param) {
    EventStartParam result;
    walkCandidates(param, [&result](const std::vector<EventStartParam>& chosen) {
        // Keeps the modulo below from dividing by zero and leaves eventIndex at -1. No random
        // number is used up in this case.
        if (chosen.empty()) return;
        // The cast to unsigned keeps the remainder from going negative. With three entries a draw
        // of 7 gives index 1.
        const auto pick =
            static_cast<std::size_t>(static_cast<unsigned>(win32::rand())) % chosen.size();
        result = chosen[pick];
    });
    return result;
}

void collectEventTriggerCandidates(std::vector<EventStartParam>& out,
                                   const EventTriggerParam& param) {
    walkCandidates(param, [&out](const std::vector<EventStartParam>& chosen) {
        // Appending lets a caller gather several groups in one vector. Priorities and duplicates
        // are settled within one walk only, so entries from separate calls can differ in priority
        // or repeat an event.
        out.insert(out.end(), chosen.begin(), chosen.end());
    });
}

EventStartParam startEventIfChosen(bool start, const EventStartParam& chosen) {
    // The default record must not reach the runner, so -1 is filtered here and callers can pass a
    // result on unchecked.
    if (start && chosen.eventIndex != -1) startEventViaGameMode(chosen);
    return chosen;
}

void setEventCheckSuppressed(bool suppressed) { g_checksSuppressed = suppressed; }

bool isEventCheckSuppressed() { return g_checksSuppressed; }

// ---- Entry functions ------------------------------------------------------------------------

EventStartParam checkEventTriggerMapChangeBefore(std::int32_t fromKind, std::int32_t fromId,
                                                 std::int32_t toKind, std::int32_t toId,
                                                 bool start) {
    // The map left comes before the map entered, each as kind then id. A swap would quietly match
    // other triggers.
    return check(paramOf(kMapChangeBefore, {fromKind, fromId, toKind, toId}), start);
}

EventStartParam checkEventTriggerMapChangeAfter(std::int32_t fromKind, std::int32_t fromId,
                                                std::int32_t toKind, std::int32_t toId,
                                                bool start) {
    return check(paramOf(kMapChangeAfter, {fromKind, fromId, toKind, toId}), start);
}

EventStartParam checkEventTriggerField(std::int32_t fieldMapId,
                                       const EventTriggerParam::Position& playerPosition,
                                       bool start) {
    EventTriggerParam param = paramOf(kField, {fieldMapId});
    // The position travels beside values, which hold only the map id, so area triggers can test it
    // as coordinates.
    param.positions.push_back(playerPosition);
    return check(param, start);
}

EventStartParam checkEventTriggerWorld(std::int32_t pointId, bool start) {
    return check(paramOf(kWorld, {pointId}), start);
}

EventStartParam checkEventTriggerCollect(std::int32_t value, bool start) {
    return check(paramOf(kCollect, {value}), start);
}

EventStartParam checkEventTriggerFieldEnemy(bool start) {
    return check(paramOf(kFieldEnemy), start);
}

EventStartParam checkEventTriggerItemGet(std::int32_t itemId, bool start) {
    return check(paramOf(kItemGet, {itemId}), start);
}

EventStartParam checkEventTriggerMixSuccess(std::int32_t itemId, bool start) {
    return check(paramOf(kMixSuccess, {itemId}), start);
}

EventStartParam checkEventTriggerMixFailed(std::int32_t value, bool start) {
    return check(paramOf(kMixFailed, {value}), start);
}

EventStartParam checkEventTriggerMixHpEmpty(bool start) {
    return check(paramOf(kMixHpEmpty), start);
}

EventStartParam checkEventTriggerMixAccess(bool start) { return check(paramOf(kMixAccess), start); }

// The overload taking an EventRunner ends here with start true when no test script is set.
EventStartParam checkEventTriggerEventEnd(std::int32_t eventIndex, bool start) {
    return check(paramOf(kEventEnd, {eventIndex}), start);
}

EventStartParam checkEventTriggerCharaTalkBefore(std::int32_t charaId, bool start) {
    return check(paramOf(kCharaTalkBefore, {charaId}), start);
}

EventStartParam checkEventTriggerCharaTalkAfter(std::int32_t charaId, bool start) {
    return check(paramOf(kCharaTalkAfter, {charaId}), start);
}

EventStartParam checkEventTriggerCharaAction(std::int32_t value, bool start) {
    return check(paramOf(kCharaAction, {value}), start);
}

EventStartParam checkEventTriggerGimmickAccessBefore(std::int32_t gimmickId, bool start) {
    return check(paramOf(kGimmickAccessBefore, {gimmickId}), start);
}

EventStartParam checkEventTriggerGimmickAccessAfter(std::int32_t gimmickId, bool start) {
    return check(paramOf(kGimmickAccessAfter, {gimmickId}), start);
}

EventStartParam checkEventTriggerSleepDateOver(const GameDate& date, bool start) {
    return check(dateParam(kSleepDateOver, date), start);
}

EventStartParam checkEventTriggerMixDateOver(const GameDate& date, bool start) {
    return check(dateParam(kMixDateOver, date), start);
}

EventStartParam checkEventTriggerWorldDateOver(const GameDate& date, bool start) {
    return check(dateParam(kWorldDateOver, date), start);
}

EventStartParam checkEventTriggerAnnihilation(bool start) {
    return check(paramOf(kAnnihilation), start);
}

EventStartParam checkEventTriggerAnnihilationReturn(bool start) {
    return check(paramOf(kAnnihilationReturn), start);
}

EventStartParam checkEventTriggerEnemyKill(std::int32_t enemyValue, bool start) {
    return check(paramOf(kEnemyKill, {enemyValue}), start);
}

EventStartParam checkEventTriggerCorvellReturn(bool start) {
    return check(paramOf(kCorvellReturn), start);
}

EventStartParam checkEventTriggerCorvellItemReturn(bool start) {
    return check(paramOf(kCorvellItemReturn), start);
}

EventStartParam checkEventTriggerCorvellSleepMix(bool start) {
    return check(paramOf(kCorvellSleepMix), start);
}

EventStartParam checkEventTriggerProgram(std::int32_t eventIndex, bool start) {
    // Passes a second value, a fixed 0, after the event index; it is the only entry function that
    // adds a constant of its own.
    return check(paramOf(kProgram, {eventIndex, 0}), start);
}

EventStartParam checkEventTriggerWorldRoute(bool start) {
    return check(paramOf(kWorldRoute), start);
}

EventStartParam checkEventTriggerOnWmPointer(bool start) {
    return check(paramOf(kOnWmPointer), start);
}

EventStartParam checkEventTriggerEnvChangeReport(bool start) {
    return check(paramOf(kEnvChangeReport), start);
}

EventStartParam checkEventTriggerLifetaskClear(std::int32_t value, bool start) {
    return check(paramOf(kLifetaskClear, {value}), start);
}

EventStartParam checkEventTriggerBattleLose(std::int32_t enemyValue, bool start) {
    return check(paramOf(kBattleLose, {enemyValue}), start);
}

EventStartParam checkEventTriggerBattleDraw(std::int32_t enemyValue, bool start) {
    return check(paramOf(kBattleDraw, {enemyValue}), start);
}

EventStartParam checkEventTriggerAfterRecipeIdeaResult(bool start) {
    return check(paramOf(kAfterRecipeIdeaResult), start);
}

// ---- Collect variants -----------------------------------------------------------------------

void collectEventTriggerMapChangeBefore(std::vector<EventStartParam>& out, std::int32_t fromKind,
                                        std::int32_t fromId, std::int32_t toKind,
                                        std::int32_t toId) {
    // Must pack the values exactly as the check of the same group does, or the collected list
    // would differ from what that check chooses from.
    collectEventTriggerCandidates(out, paramOf(kMapChangeBefore, {fromKind, fromId, toKind, toId}));
}

void collectEventTriggerMapChangeAfter(std::vector<EventStartParam>& out, std::int32_t fromKind,
                                       std::int32_t fromId, std::int32_t toKind,
                                       std::int32_t toId) {
    collectEventTriggerCandidates(out, paramOf(kMapChangeAfter, {fromKind, fromId, toKind, toId}));
}

void collectEventTriggerCharaTalkBefore(std::vector<EventStartParam>& out, std::int32_t charaId) {
    collectEventTriggerCandidates(out, paramOf(kCharaTalkBefore, {charaId}));
}

void collectEventTriggerCharaTalkAfter(std::vector<EventStartParam>& out, std::int32_t charaId) {
    collectEventTriggerCandidates(out, paramOf(kCharaTalkAfter, {charaId}));
}

void collectEventTriggerCorvellSleepMix(std::vector<EventStartParam>& out) {
    collectEventTriggerCandidates(out, paramOf(kCorvellSleepMix));
}
