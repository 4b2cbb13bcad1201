// The calendar over the field: the question, the calendar menu and the sleep event after it.
#include "field/state/fm_state_calendar.h"

#include <string>

#include "app/input/input.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/state/fm_state_handover.h"
#include "field/state/fm_state_steps.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "field/world/fm_world.h"
#include "save/state/game_clock.h"
#include "system/mgfx/debug_log.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace fm_state_calendar {
// The list beside the message balloon.
constexpr std::int32_t kListStyle = 2;
// Pad command 5 is cancel.
constexpr std::uint32_t kCancelCommand = 5;
// Used here only to name the file in the message enterAsk prints for an empty group; the entries
// themselves come from getBalloonSelectGroup.
constexpr const char* kChoiceGroupsFile = "Event/balloonsel/balloonseldata.bsb";
}  // namespace fm_state_calendar

// Leaves `direct` false, so begin makes the question and its list. The fields are set before push
// because begin reads them.
void FMStateCore::requestCalendar(std::int32_t gimmickId) {
    record("requestCalendar", {gimmickId});
    auto* state = new FMStateCalendar();
    if (state != nullptr) state->gimmickId = gimmickId;
    push(state);
}

// Sets `direct`, so begin skips the question and goes to kDirectMenu. The three values reach the
// menu in this order: (0, 7, 30) becomes calendar[0] = 0, calendar[1] = 7, calendar[2] = 30.
void FMStateCore::requestCalendarWithTime(std::int32_t kind, std::int32_t hours,
                                          std::int32_t minutes) {
    record("requestCalendarWithTime", {kind, hours, minutes});
    auto* state = new FMStateCalendar();
    if (state != nullptr) {
        state->direct = true;
        state->target[0] = kind;
        state->target[1] = hours;
        state->target[2] = minutes;
    }
    push(state);
}

// The addStep calls carry no id, so their order must match the Step enum: the third one, with
// enterMenu, is what kMenu = 2 selects. Inserting or moving a call without changing the enum would
// send changeStep to the wrong step. If the sequencer cannot be made, m_mode stays null, which
// begin and step() check for.
FMStateCalendar::FMStateCalendar() : FMIState("FMStateCalendar") {
    m_mode = vantor::defaultHeapNew<UtilMode<FMStateCalendar>>(m_modeHeap, this);
    if (m_mode == nullptr) return;
    m_mode->addStep(&FMStateCalendar::enterAsk, &FMStateCalendar::updateAsk, nullptr);
    m_mode->addStep(&FMStateCalendar::enterDirectMenu, &FMStateCalendar::updateMenu, nullptr);
    m_mode->addStep(&FMStateCalendar::enterMenu, &FMStateCalendar::updateMenu, nullptr);
    m_mode->addStep(&FMStateCalendar::enterDeclined, &FMStateCalendar::finish, nullptr);
    m_mode->addStep(nullptr, &FMStateCalendar::updateSpare, nullptr);
    m_mode->addStep(&FMStateCalendar::enterAfterMenu, &FMStateCalendar::finish, nullptr);
    m_mode->drawHook = &FMStateCalendar::drawWorld;
}

// The list is normally gone by now on the accepted path: enterMenu deletes it and nulls m_select,
// which keeps it from being deleted twice here. The sequencer goes back to the heap that was noted
// in m_modeHeap when it was made.
FMStateCalendar::~FMStateCalendar() {
    vantor::deleteObject(m_select);
    vantor::deleteObject(m_question);
    vantor::defaultHeapDestroy(m_mode, m_modeHeap);
}

// The question and the list are made before the step is chosen, so that enterAsk finds them.
void FMStateCalendar::begin() {
    using namespace fm_state_calendar;
    if (!direct) {
        m_question = vantor::newObject<TalkMessage>();
        m_select = vantor::newObject<BalloonSelect>(kListStyle);
    }
    if (m_mode != nullptr) m_mode->changeStep(direct ? kDirectMenu : kAsk);
    // The baseline enterAfterMenu compares with. It is taken when the state begins, not when the
    // menu opens, so a clock change while the question is still open counts as well once the menu
    // has been used.
    m_day = getCalendarDay();
    const TimeOfDay now = getClockTime();
    m_hour = now.hour;
    m_minute = now.minute;
    playPlayerStandingMotion();
    stateType = FMStateCore::kTypeCalendar;
}

// The steps run before the widgets, so a result the list sets in this call is read by updateAsk in
// the next frame. The return value is true throughout; the end of the state is told by `finished`,
// which finish sets.
bool FMStateCalendar::update(float dt) {
    static_cast<void>(updateWorldAndSteps(*this, m_mode, dt));
    if (m_question != nullptr) {
        static_cast<void>(m_question->updateInput(dt));
        static_cast<void>(m_question->update(dt));
    }
    // Tested after the steps have run, since enterMenu may have deleted the list earlier in this
    // same call.
    if (m_select != nullptr) {
        static_cast<void>(m_select->updateInput(dt));
        static_cast<void>(m_select->update(dt));
    }
    return true;
}

bool FMStateCalendar::draw() {
    static_cast<void>(drawSteps(m_mode));
    const std::int32_t current = step();
    // kDeclined is left out, so the question and the list are no longer drawn once it is the
    // current step. kDirectMenu needs no entry: both pointers are null in direct mode.
    if (current == kAsk || current == kMenu) {
        if (m_question != nullptr) static_cast<void>(m_question->draw());
        if (m_select != nullptr) static_cast<void>(m_select->draw());
    }
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    return true;
}

std::int32_t FMStateCalendar::step() const {
    return m_mode != nullptr ? m_mode->currentStepId() : -1;
}

void FMStateCalendar::drawWorld() {
    if (FMWorld* world = FMWorld::instance()) static_cast<void>(world->draw());
}

// Shared by both ways into the menu: the direct one passes its target, the asked one three zeros.
// It is called from the enter functions, so the menu is requested once per visit to the step and
// not every frame.
void FMStateCalendar::requestMenu(std::int32_t variant, const std::int32_t (&words)[3]) {
    FieldModeRequest request;
    request.type = kCalendarMenuMode;
    request.form = FieldModeRequest::kSetCalendarMenu;
    request.variant = variant;
    for (int i = 0; i < 3; ++i) request.calendar[i] = words[i];
    fieldTrace("field calendar menu variant " + std::to_string(variant) + " " +
               std::to_string(words[0]) + " " + std::to_string(words[1]) + " " +
               std::to_string(words[2]));
    // Not openFieldScreen: the calendar leaves the field sounds as they are.
    fieldModeLink().requestModeNow(request);
}

void FMStateCalendar::enterAsk() {
    using namespace fm_state_calendar;
    if (m_question != nullptr) {
        m_question->showSystemMessage(kQuestionMessage);
        // update still calls the question's updateInput every frame; with its input off, the press
        // that answers is left to the list.
        m_question->setInputEnabled(false);
    }
    const char* const* entries = getBalloonSelectGroup(kChoiceGroup);
    // A null `entries` is passed on as well; the list then has no options and updateAsk has to
    // look for the cancel press itself.
    if (m_select != nullptr) m_select->setOptionList(entries, "", true);
    fieldTrace("field calendar ask " + std::to_string(kQuestionMessage) + " group " +
               std::to_string(kChoiceGroup));
    // The array ends with a null pointer, so a null first element means an empty group.
    if (entries == nullptr || entries[0] == nullptr) {
        mgfx::printDebug(
            "z64: the calendar question offers no entry: choice group %d of %s is "
            "empty\n",
            static_cast<int>(kChoiceGroup), kChoiceGroupsFile);
        fieldTrace("field calendar no entries");
    }
}

std::int32_t FMStateCalendar::updateAsk(float) {
    using namespace fm_state_calendar;
    // Without a list there is nothing to ask: the state ends as on cancel.
    if (m_select == nullptr) {
        m_mode->changeStep(kDeclined);
        return 0;
    }
    const std::int32_t result = m_select->result;
    if (result == BalloonSelect::RESULT_DECIDED) {
        const std::int32_t entry = m_select->getCursor();
        fieldTrace("field calendar choice " + std::to_string(entry));
        // With the entries "Open the calendar" and "Not now", cursor 0 goes on to kMenu and cursor
        // 1 to kDeclined.
        if (entry == 0) {
            // draw still covers kMenu, so both are hidden here already; enterMenu deletes the list
            // and releases the question.
            m_select->setShown(false);
            if (m_question != nullptr && m_question->getBalloon() != nullptr)
                m_question->balloon().setHidden(true);
            m_mode->changeStep(kMenu);
        } else {
            m_mode->changeStep(kDeclined);
        }
    } else if (result == BalloonSelect::RESULT_CANCELLED) {
        fieldTrace("field calendar choice cancel");
        m_mode->changeStep(kDeclined);
    } else if (m_select->getOptionCount() == 0 &&
               vantor::isPadCommand(kCancelCommand, vantor::PAD_QUERY_PRESSED, nullptr)) {
        // An empty list reports nothing: the cancel press is read here.
        fieldTrace("field calendar choice cancel");
        m_mode->changeStep(kDeclined);
    }
    return 0;
}

void FMStateCalendar::enterDirectMenu() { requestMenu(kDirectVariant, target); }

// m_select must be nulled after the deletion because update, draw and the destructor test it. The
// question is released but its object stays until the destructor, so question() remains usable.
void FMStateCalendar::enterMenu() {
    requestMenu(kAskedVariant, {0, 0, 0});
    vantor::deleteObject(m_select);
    m_select = nullptr;
    if (m_question != nullptr) m_question->release();
}

// Waits by polling. The request made on entry must already count as open at the first poll, or the
// state would move on as if the menu had been closed.
std::int32_t FMStateCalendar::updateMenu(float) {
    if (!isFieldScreenOpen(kCalendarMenuMode)) m_mode->changeStep(kAfterMenu);
    return 0;
}

// Starts the balloon's closing without waiting for it: finish ends the state regardless. The clock
// is not compared on this path.
void FMStateCalendar::enterDeclined() {
    if (m_select != nullptr) m_select->setActive(false);
    if (m_question != nullptr && m_question->getBalloon() != nullptr)
        m_question->balloon().startClose();
}

std::int32_t FMStateCalendar::updateSpare(float) {
    m_mode->changeStep(kAfterMenu);
    return 0;
}

void FMStateCalendar::enterAfterMenu() {
    const TimeOfDay now = getClockTime();
    // Tests for a difference, not for later time: from day 3, 10:00, both 10:01 and day 4 at 10:00
    // run the trigger.
    if (getCalendarDay() == m_day && now.hour == m_hour && now.minute == m_minute) {
        fieldTrace("field calendar clock unchanged");
        return;
    }
    // The sleep event never ends the state early.
    const EventStartParam chosen = checkEventTriggerCorvellSleepMix(false);
    fieldTrace("field calendar sleep trigger " +
               (chosen.eventIndex == -1 ? std::string("none")
                                        : "event " + std::to_string(chosen.eventIndex)));
    // Called even when eventIndex is -1, that is when no event answered the trigger.
    static_cast<void>(runHandOverTrigger(*this, chosen, true));
}

// Update function of both kDeclined and kAfterMenu, so whatever their enter functions do is done
// before the state is marked as finished.
std::int32_t FMStateCalendar::finish(float) {
    finished = true;
    return 0;
}
