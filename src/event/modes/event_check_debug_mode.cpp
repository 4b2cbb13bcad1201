// The event check menu: its four steps, the row texts and the forced post-event lists.
#include "event/modes/event_check_debug_mode.h"

#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "app/memory/text.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/screen/ipu_manager.h"

namespace event_check_debug_mode {

// 4000 bytes hold 1000 four-byte words. The assert below stops the build if the table's longest
// list and this buffer ever differ in size, so change both together.
constexpr std::size_t kWordBufferWords =
    EventCheckDebugMode::kWordBufferBytes / sizeof(std::int32_t);
static_assert(kWordBufferWords == EventProcessTable::kMaxListWords);

// The state texts, converted once from this file's UTF-8.
const std::string& executedPrefix() {
    static const std::string text = vantor::utf8ToShiftJis("済(条件");
    return text;
}
const std::string& notExecutedText() {
    static const std::string text = vantor::utf8ToShiftJis("未");
    return text;
}

// A std::string must not be built from a null pointer, so a missing name or title becomes an empty
// text.
std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The separator goes before every text but the first. An empty text still gets its separators, so
// {"A", "", "B"} gives A, two full-width spaces, then B.
std::string joinRow(std::initializer_list<std::string> texts) {
    std::string row;
    bool first = true;
    for (const std::string& text : texts) {
        if (!first) row += EventCheckDebugMode::kRowSpace;
        row += text;
        first = false;
    }
    return row;
}

std::string stateText(std::int32_t event) {
    if (!isEventExecuted(event)) return notExecutedText();
    // The variant is stored as 16 bits and read back signed.
    const auto variant = static_cast<std::int16_t>(getEventExtra(event));
    // Closes the bracket that executedPrefix() opens. A stored 0xFFFE (65534) becomes -2 through
    // the signed cast, so the text ends in "-2)".
    return executedPrefix() + std::to_string(variant) + ")";
}

std::string missionRow(std::int32_t mission) {
    return joinRow({orEmpty(getMissionName(mission)), orEmpty(getMissionTitle(mission))});
}

std::string eventRow(std::int32_t event) {
    return joinRow(
        {orEmpty(getEventIdName(event)), orEmpty(getEventTitle(event)), stateText(event)});
}

std::string detailRow(std::int32_t event) {
    char date[kDateTextSize];
    formatYearMonthDayText(getEventDate(event), date);
    return joinRow({orEmpty(getEventIdName(event)), isEventExecuted(event) ? "1" : "0", date});
}

// Serves both a list's first showing and the refilling of one already shown, so the old state and
// rows go before the new rows are set. Resetting also loses the cursor, which callers that need it
// must save first.
void openList(BalloonSelect& list, const std::vector<std::string>& rows) {
    list.resetState();
    list.clearOptions();
    list.setOptions(rows, EventCheckDebugMode::kListTitle, true);
    list.open();
}

void hideScreenPointer() {
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
}

}  // namespace event_check_debug_mode

// The mission list is not built here but on the first entry to its step. If the sequencer cannot
// be allocated, update and draw skip it and no step runs.
EventCheckDebugMode::EventCheckDebugMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_DEBUG_USER_DATA) {
    m_eventList = vantor::newObject<BalloonSelect>(BalloonSelect::PLACE_LEFT);
    m_detailList = vantor::newObject<BalloonSelect>(BalloonSelect::PLACE_LEFT);
    m_pictures = vantor::newObject<IpuManager>();
    m_steps = vantor::newObject<UtilMode<EventCheckDebugMode>>(this);
    if (m_steps != nullptr) {
        // The steps are added in the order of the Step values, 0 to 3, because changeStep and
        // currentStep use those values as step numbers. A new step needs its enum value at the
        // same position.
        m_steps->addStep(&EventCheckDebugMode::enterMissions, &EventCheckDebugMode::updateMissions,
                         nullptr);
        m_steps->addStep(&EventCheckDebugMode::enterEvents, &EventCheckDebugMode::updateEvents,
                         nullptr);
        m_steps->addStep(&EventCheckDebugMode::enterDetail, &EventCheckDebugMode::updateDetail,
                         nullptr);
        m_steps->addStep(&EventCheckDebugMode::enterToggle, &EventCheckDebugMode::updateToggle,
                         nullptr);
        m_steps->drawHook = &EventCheckDebugMode::drawLists;
        m_steps->changeStep(STEP_MISSIONS);
    }
}

// The sequencer goes first because it was built with a pointer to this mode. The mission list may
// still be null, and a cursor copy exists if the mode ends while an event's detail is shown.
EventCheckDebugMode::~EventCheckDebugMode() {
    vantor::deleteObject(m_steps);
    vantor::deleteObject(m_pictures);
    vantor::deleteObject(m_missionList);
    vantor::deleteObject(m_eventList);
    vantor::deleteObject(m_detailList);
    dropSavedCursor();
}

bool EventCheckDebugMode::preUpdate(float) { return true; }

bool EventCheckDebugMode::update(float dt) {
    if (m_steps != nullptr) m_steps->run(dt);
    if (m_pictures != nullptr) m_pictures->update(dt);
    return true;
}

bool EventCheckDebugMode::postUpdate(float) { return true; }

bool EventCheckDebugMode::draw() {
    if (m_pictures != nullptr) m_pictures->draw();
    if (m_steps != nullptr) m_steps->draw();
    // drawLists hides the pointer too, but it is reached only through the sequencer. This call
    // also covers a mode without one.
    event_check_debug_mode::hideScreenPointer();
    return true;
}

void EventCheckDebugMode::onPushed() {
    if (m_steps != nullptr) m_steps->changeStep(STEP_MISSIONS);
}

std::int32_t EventCheckDebugMode::currentStep() const {
    // back() on an empty container is undefined, so emptiness is tested first.
    if (m_steps == nullptr || m_steps->pending.empty()) return -1;
    return m_steps->pending.back().id;
}

// The list is activated once per step entry, before it reads input. The mission list depends on
// this, since it is not reopened when the user returns to it. Without a list the entry flag stays
// set.
std::int32_t EventCheckDebugMode::runList(BalloonSelect* list, float dt) {
    if (list == nullptr) return BalloonSelect::RESULT_NONE;
    if (m_stepEntered) {
        m_stepEntered = false;
        list->setActive(true);
    }
    list->updateInput(dt);
    list->update(dt);
    return list->result;
}

// ---- Step 0: missions --------------------------------------------------------------------------

void EventCheckDebugMode::enterMissions() {
    m_stepEntered = true;
    // Later entries keep the list with its rows and cursor. The rows hold only names and titles,
    // which no mark changes, so they never go stale. The entry flag is set above this return so
    // that a kept list is activated too.
    if (m_missionList != nullptr) return;
    m_missionList = vantor::newObject<BalloonSelect>(BalloonSelect::PLACE_LEFT);
    if (m_missionList == nullptr) return;
    std::vector<std::string> rows;
    rows.reserve(kEventMissionCount);
    // Row n is mission n, which lets updateMissions use the cursor directly as the mission index.
    for (std::int32_t mission = 0; mission < kEventMissionCount; ++mission) {
        rows.push_back(event_check_debug_mode::missionRow(mission));
    }
    event_check_debug_mode::openList(*m_missionList, rows);
}

// The mark buttons are looked at only in a frame where the list was neither decided nor cancelled,
// and marking wins if both are pressed. m_steps needs no null test in the step methods, as the
// sequencer is what calls them.
std::int32_t EventCheckDebugMode::updateMissions(float dt) {
    const std::int32_t result = runList(m_missionList, dt);
    if (m_missionList == nullptr) return 0;
    if (result == BalloonSelect::RESULT_DECIDED) {
        m_selectedMission = m_missionList->getCursor();
        m_steps->changeStep(STEP_EVENTS);
    } else if (result == BalloonSelect::RESULT_CANCELLED) {
        requestPopGroup(0);
    } else if (vantor::isPadButton(kMarkButton, vantor::PAD_QUERY_PRESSED, nullptr)) {
        markMission(m_missionList->getCursor(), true);
    } else if (vantor::isPadButton(kUnmarkButton, vantor::PAD_QUERY_PRESSED, nullptr)) {
        markMission(m_missionList->getCursor(), false);
    }
    return 0;
}

// Scans the whole event table, so a mission's events need not be adjacent. The -1 means no variant
// is given; a marked event then reads back variant 0.
void EventCheckDebugMode::markMission(std::int32_t mission, bool executed) {
    for (std::int32_t event = 0; event < kEventIndexTableCount; ++event) {
        if (getEventMission(event) == mission) setEventExecuted(event, executed, -1);
    }
}

// ---- Step 1: the mission's events --------------------------------------------------------------

void EventCheckDebugMode::fillEventList() {
    m_eventIndices.clear();
    std::vector<std::string> rows;
    // Rows and indices are appended in pairs, so row n stands for m_eventIndices[n]. If a mission
    // owned events 12 and 15, rows 0 and 1 would map to them.
    for (std::int32_t event = 0; event < kEventIndexTableCount; ++event) {
        if (getEventMission(event) != m_selectedMission) continue;
        rows.push_back(event_check_debug_mode::eventRow(event));
        m_eventIndices.push_back(event);
    }
    if (m_eventList != nullptr) event_check_debug_mode::openList(*m_eventList, rows);
}

void EventCheckDebugMode::enterEvents() {
    m_stepEntered = true;
    m_selectedEvent = -1;
    fillEventList();
    // Restoring comes after the fill, because reopening the list resets its cursor. The copy is
    // dropped even if there is no pad to write it to, so the next trip to the detail takes a new
    // one.
    if (m_savedCursor != nullptr) {
        if (vantor::VNPadController* pad = m_eventList != nullptr ? m_eventList->getPad() : nullptr)
            *pad = *m_savedCursor;
        dropSavedCursor();
    }
}

std::int32_t EventCheckDebugMode::updateEvents(float dt) {
    const std::int32_t result = runList(m_eventList, dt);
    if (m_eventList == nullptr) return 0;
    const std::int32_t cursor = m_eventList->getCursor();
    // Guards the index lookups below. For a mission without events, cursor 0 fails 0 < 0, and
    // deciding leaves the step unchanged.
    const bool onRow = cursor >= 0 && static_cast<std::size_t>(cursor) < m_eventIndices.size();
    if (result == BalloonSelect::RESULT_DECIDED) {
        if (!onRow) return 0;
        // The cursor is copied before leaving because enterEvents rebuilds the list on return. The
        // copy outlasts any number of toggles, as those move only between the detail and toggle
        // steps.
        if (m_savedCursor == nullptr) {
            if (const vantor::VNPadController* pad = m_eventList->getPad())
                m_savedCursor = vantor::newObject<vantor::VNPadController>(*pad);
        }
        m_selectedEvent = m_eventIndices[static_cast<std::size_t>(cursor)];
        m_steps->changeStep(STEP_DETAIL);
    } else if (result == BalloonSelect::RESULT_CANCELLED) {
        // A leftover copy would put the next mission's list on this mission's row.
        dropSavedCursor();
        m_steps->changeStep(STEP_MISSIONS);
    } else if (onRow && vantor::isPadButton(kApplyButton, vantor::PAD_QUERY_PRESSED, nullptr)) {
        m_selectedEvent = m_eventIndices[static_cast<std::size_t>(cursor)];
        applyPostEventLists(m_selectedEvent);
        // The rebuilt list keeps the cursor where it was.
        vantor::VNPadController kept;
        if (const vantor::VNPadController* pad = m_eventList->getPad()) kept = *pad;
        // The row text contains the executed state, which has just changed. The mission is the
        // same, so the rows keep their number and order and the kept cursor still fits.
        fillEventList();
        if (vantor::VNPadController* pad = m_eventList->getPad()) *pad = kept;
    }
    return 0;
}

// The event is marked first, whether or not the lists can then be run. Both lists go into sequence
// 0 of one event, in order: if list 0 sets a flag to 7 and list 1 adds 5, the flag ends at 12.
void EventCheckDebugMode::applyPostEventLists(std::int32_t event) {
    setEventExecuted(event, true, -1);
    EventRunner* runner = getEventRunner();
    Event* built = vantor::newObject<Event>(EventStartParam{}, runner);
    if (built == nullptr) return;
    auto* words = new (std::nothrow) std::int32_t[event_check_debug_mode::kWordBufferWords];
    // The runner has not received the event on this path, so it is deleted here. delete[] accepts
    // a null buffer.
    if (words == nullptr || runner == nullptr) {
        delete[] words;
        vantor::deleteObject(built);
        return;
    }
    for (std::int32_t kind = 0; kind < 2; ++kind) {
        // The buffer is reused for the second list and freed before the push, so the event must
        // hold its own words by then. Passing count keeps the remains of a longer first list out
        // of the second.
        const std::size_t count =
            lookupProcessList(event, kind, words, event_check_debug_mode::kWordBufferWords);
        built->prepare();
        built->addSequence(0, std::span<const std::int32_t>(words, count));
        built->findSequence(0);
    }
    delete[] words;
    // The 1 puts the event in front of those already listed; one that was waiting becomes second.
    runner->pushEvent(built, 1);
}

// The pointer must return to null, because updateEvents takes a copy only when none is held and
// the destructor calls this again.
void EventCheckDebugMode::dropSavedCursor() {
    vantor::deleteObject(m_savedCursor);
    m_savedCursor = nullptr;
}

// ---- Steps 2 and 3: the event's detail and its toggle ------------------------------------------

void EventCheckDebugMode::enterDetail() {
    m_stepEntered = true;
    // Built anew on each entry, which is how the row shows the new state after a toggle.
    const std::string row = event_check_debug_mode::detailRow(m_selectedEvent);
    if (m_detailList != nullptr) event_check_debug_mode::openList(*m_detailList, {row});
}

// A missing list needs no test here: runList then gives RESULT_NONE and neither branch is taken.
std::int32_t EventCheckDebugMode::updateDetail(float dt) {
    const std::int32_t result = runList(m_detailList, dt);
    if (result == BalloonSelect::RESULT_DECIDED) {
        m_steps->changeStep(STEP_TOGGLE);
    } else if (result == BalloonSelect::RESULT_CANCELLED) {
        m_steps->changeStep(STEP_EVENTS);
    }
    return 0;
}

// The flip sits in the enter method so that it happens once per visit, not once per frame.
void EventCheckDebugMode::enterToggle() {
    setEventExecuted(m_selectedEvent, !isEventExecuted(m_selectedEvent), -1);
}

std::int32_t EventCheckDebugMode::updateToggle(float) {
    // Going back through the detail's enter method rebuilds its row. This step has no list, so
    // drawLists draws none while it is current.
    m_steps->changeStep(STEP_DETAIL);
    return 0;
}

// ---- Drawing -----------------------------------------------------------------------------------

void EventCheckDebugMode::drawLists() {
    BalloonSelect* list = nullptr;
    switch (currentStep()) {
        case STEP_MISSIONS:
            list = m_missionList;
            break;
        case STEP_EVENTS:
            list = m_eventList;
            break;
        case STEP_DETAIL:
            list = m_detailList;
            break;
        default:
            break;
    }
    if (list != nullptr) list->draw();
    event_check_debug_mode::hideScreenPointer();
}
