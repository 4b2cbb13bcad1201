// The event runner: starts, insertion, the cast walk, the per-frame operations and the event
// period.
#include "event/script/event_runner.h"

#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework_services.h"
#include "app/input/input.h"
#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_mode_sets.h"
#include "event/script/event_process_table.h"
#include "event/script/event_runner_owner.h"
#include "event/trigger/event_analyzer.h"
#include "event/trigger/event_end_check.h"
#include "mix/recipeidea/recipe_idea_state.h"
#include "save/state/event_state.h"
#include "widgets/balloon/balloon.h"

namespace {

// Keeps a deque of events in which the front one runs and the back one lends the period its index.
// A start loads or takes over an event, sends it through the cast table and then the analyzer, and
// ends in insertEvent, which opens a period when the list was empty. The fetch, execute, queue and
// step calls all work on the front event. finishCurrentEvent removes it and, when that empties the
// list, closes the period unless the end check has started another event.
constexpr std::size_t kProcessBufferWords = 1000;
// Game-mode types run 0..54.
constexpr std::int32_t kModeTypeEnd = 55;
constexpr std::int32_t kBalloonModeType = 2;
constexpr std::int32_t kCallWord = 0x77000001;
constexpr std::int32_t kPermittedCallWord = 0x77000004;
// The walk cuts a command where a word from this value upwards (as a signed word) follows.
constexpr std::int32_t kFirstCodeWord = 0x70000000;

bool isCall(std::int32_t word) { return word == kCallWord || word == kPermittedCallWord; }

// Rewrites one sequence's commands through the table. In sequence 0 (followCalls) the n-th call
// met first walks sub-sequence n; a call inside a sub-sequence is an ordinary command. False
// when the walk must end: a sub-sequence is missing.
bool castWalk(EventData& data, std::int32_t id, bool followCalls, std::int32_t& nextSub,
              EventCastTable& table) {
    EventSequenceData* sequence = data.sequence(id);
    if (sequence == nullptr) return false;
    // Edits go to this local copy; a changed command is written back at the same position and
    // length.
    std::vector<std::int32_t> words = sequence->commandWords();
    const std::size_t count = words.size();
    bool ended = false;
    std::size_t at = 0;
    while (at < count) {
        // A command is a code word plus the arguments after it. The words {0x75000002, 3,
        // 0x70000001, 30} split at 0 and 2, and an argument of -1 stays with its command because
        // the comparison is signed.
        std::size_t next = at + 1;
        while (next < count && words[next] < kFirstCodeWord) ++next;
        if (followCalls && isCall(words[at])) {
            // Every call takes a number, so the third call of sequence 0 stands for sub-sequence
            // 3. That sequence is walked before the call itself is remapped. A number that reaches
            // the pre- or post-event list ends the walk and leaves that list alone.
            const std::int32_t sub = nextSub++;
            if (sub == kEventPreSequence || sub == kEventPostSequence ||
                !castWalk(data, sub, false, nextSub, table)) {
                ended = true;
                break;
            }
        }
        std::span<std::int32_t> command(words.data() + at, next - at);
        if (table.remapCommand(command)) sequence->overwriteCommands(at, command);
        // The span is a view of words, so this tests the word after any remapping. Words behind
        // the end word stay untouched, and the walk still counts as complete, so a sub-sequence's
        // end does not stop its caller.
        if (words[at] == kEventEndWord) break;
        at = next;
    }
    return !ended;
}

}  // namespace

EventRunner::EventRunner(EventRunnerOwner* owner) : m_owner(owner) {
    activeObjectRegistry().push(kSlotEventRunner, this);
}

EventRunner::~EventRunner() {
    while (!m_events.empty()) {
        Event* event = m_events.front();
        m_events.pop_front();
        vantor::deleteObject(event);
    }
    setAnalyzer(nullptr);
    activeObjectRegistry().remove(kSlotEventRunner, this);
}

EventRunner* getRunningEventRunner() {
    return static_cast<EventRunner*>(activeObjectRegistry().top(kSlotEventRunner));
}

// ---- Starts ---------------------------------------------------------------------------------

Event* EventRunner::loadEvent(const EventStartParam& param, const char* path) {
    if (path == nullptr) return nullptr;
    Event* event = vantor::newObject<Event>(param, this);
    if (event == nullptr) return nullptr;
    event->prepare();
    if (!event->load(path)) {
        vantor::deleteObject(event);
        return nullptr;
    }
    // The table goes first, so that the analyzer sees the commands as it left them.
    applyCastTable(*event);
    if (m_analyzer) m_analyzer->analyze(event->data());
    return event;
}

bool EventRunner::startEvent(const EventStartParam& param, std::int32_t position) {
    Event* event = loadEvent(param, getEventScriptPath(param.eventIndex));
    if (event == nullptr) return false;
    std::vector<std::int32_t> buffer(kProcessBufferWords);
    const std::size_t words =
        lookupProcessList(param.eventIndex, 0, buffer.data(), kProcessBufferWords);
    // Stored before that sequence is looked up below, but after loadEvent, so this list passes
    // neither the cast table nor the analyzer.
    event->data().setPreEventSequence(std::span<const std::int32_t>(buffer.data(), words));
    event->findSequence(0);
    // Pushed last, so it lies on top of sequence 0 in the sequence stack and runs first.
    event->findSequence(kEventPreSequence);
    insertEvent(event, position);
    return true;
}

bool EventRunner::startEventWithVariant(std::int32_t eventIndex, std::int32_t variant,
                                        std::int32_t position) {
    EventStartParam param;
    param.eventIndex = eventIndex;
    param.variant = variant;
    return startEvent(param, position);
}

bool EventRunner::startEventByIndex(std::int32_t eventIndex, std::int32_t position) {
    return startEventWithVariant(eventIndex, 0, position);
}

bool EventRunner::startScriptFile(std::int32_t eventIndex, const char* path,
                                  std::int32_t position) {
    EventStartParam param;
    param.eventIndex = eventIndex;
    Event* event = loadEvent(param, path);
    if (event == nullptr) return false;
    event->findSequence(0);
    insertEvent(event, position);
    return true;
}

bool EventRunner::startPartsScript(std::int32_t partsIndex) {
    const std::string path = std::string("parts/") + getPartsScriptName(partsIndex) + ".ebd";
    return startScriptFile(-1, path.c_str(), 1);
}

bool EventRunner::pushEvent(Event* event, std::int32_t position) {
    if (event == nullptr) return false;
    applyCastTable(*event);
    if (m_analyzer) m_analyzer->analyze(event->data());
    insertEvent(event, position);
    return true;
}

void EventRunner::insertEvent(Event* event, std::int32_t position) {
    const bool opensPeriod = m_events.empty();
    if (position == 1) {
        m_events.push_front(event);
    } else if (position == 2 && !m_events.empty()) {
        // With [a, base] listed the result is [a, new, base]; with [base] alone the new event
        // lands in front and runs first. The empty check above keeps end() - 1 valid.
        m_events.insert(m_events.end() - 1, event);
    } else {
        m_events.push_back(event);
    }
    if (opensPeriod) {
        // Only the event that opens the period is marked as executed and reset; events joining
        // later are not, and index -1 has nothing to mark.
        if (event->eventIndex() != -1)
            setEventExecuted(event->eventIndex(), true, event->variant());
        event->onReset();
        if (m_owner) m_owner->notifyEventsBegin();
    }
    if (m_owner) m_owner->notifyEventStarted(static_cast<int>(m_events.size()));
}

void EventRunner::applyCastTable(Event& event) {
    // Sub-sequence numbers start at 1, since 0 is the main sequence. A walk that ends early keeps
    // the rewrites already made.
    std::int32_t nextSub = 1;
    castWalk(event.data(), 0, true, nextSub, m_castTable);
}

// ---- Queries --------------------------------------------------------------------------------

std::int32_t EventRunner::currentEventId() const {
    return m_events.empty() ? -1 : m_events.back()->eventIndex();
}

// ---- The frame ------------------------------------------------------------------------------

bool EventRunner::fetchTopEventCommand(EventCommand& out) {
    out.clear();
    if (m_events.empty()) return false;
    Event* event = m_events.front();
    // A new front event starts its own count, so one put in front does not inherit the commands of
    // the event it interrupts.
    if (event != m_countedEvent) {
        m_countedEvent = event;
        m_fetched = 0;
    }
    if (!event->fetchCommand(m_scratch, true)) return false;
    // The 100000th command is still handed out; the next one ends the event and never reaches the
    // caller.
    if (++m_fetched > kFetchBound) {
        failFrontEvent();
        return false;
    }
    out.assign(m_scratch.begin(), m_scratch.end());
    return !out.empty();
}

void EventRunner::failFrontEvent() {
    const Event* event = m_events.front();
    const EventData& data = event->data();
    // The stack can be empty, where back() would be undefined. The report has to precede the
    // finish, which deletes the event.
    const std::int32_t sequence = data.hasSequence() ? data.sequenceStack().back() : -1;
    vantor::debugPrint("event %d ended: over %d commands in one frame (sequence %d, label %d)\n",
                       event->eventIndex(), kFetchBound, sequence, event->lastLabel());
    finishCurrentEvent();
}

bool EventRunner::executeTopEventCommand(float dt, const EventCommand& cmd) {
    if (m_events.empty()) return false;
    return m_events.front()->dispatchContinue(dt, cmd);
}

bool EventRunner::answerTopEventQuery(const EventCommand& query, EventQueryResult& result) {
    if (m_events.empty()) return false;
    return m_events.front()->answerQuery(query, &result);
}

void EventRunner::runTopEventQueue(float dt) {
    if (!m_events.empty()) m_events.front()->runQueue(dt);
}

bool EventRunner::step(float dt) {
    if (m_events.empty()) {
        m_fetched = 0;
        return true;
    }
    Event* event = m_events.front();
    event->update(dt);
    if (event->isFinished()) {
        finishCurrentEvent();
        return m_events.empty();
    }
    // Looks ahead without advancing. An end word asks for another pass in this frame, and the
    // fetch count is kept on this path, so the bound covers all passes of the frame.
    if (event->fetchCommand(m_scratch, false) && m_scratch.front() == kEventEndWord) {
        evaluateRecipeIdeas();
        return false;
    }
    m_fetched = 0;
    return true;
}

void EventRunner::finishCurrentEvent() {
    std::int32_t finished = -1;
    if (!m_events.empty()) {
        Event* event = m_events.front();
        // Taken off first, so that the detach and the notification already see the remaining list.
        // The index is saved because the end check needs it after the deletion.
        m_events.pop_front();
        finished = event->eventIndex();
        event->onDetach();
        vantor::deleteObject(event);
    }
    // The old pointer must not survive: a later event could be allocated at the same address and
    // be taken for the counted one.
    m_countedEvent = nullptr;
    m_fetched = 0;
    if (m_owner) m_owner->notifyEventFinished(static_cast<int>(m_events.size()));
    if (!m_events.empty()) return;

    vantor::refreshPadInput();
    m_scriptFlag = true;
    // Runs with the list empty, so an event started from here goes through insertEvent as the
    // opener of a new period, and the old period gets no end notification.
    checkEventTriggerEventEnd(*this, finished);
    // A follow-up the check started has opened a new period, which keeps the event modes.
    if (!m_events.empty()) return;
    // Sent before the modes close, so the event modes still receive it.
    if (m_owner) m_owner->notifyEventsEnd();
    closeEventModes();
}

// ---- For the interpreter --------------------------------------------------------------------

void EventRunner::openEventMode(std::int32_t type) {
    if (m_owner == nullptr) return;
    IGameMode* mode = m_owner->findMode(type, 1);
    if (mode == nullptr) {
        // A balloon mode built here gets the base event's messages as well.
        if (!m_owner->addModeToTopGroup(1, type) || type != kBalloonModeType) return;
        mode = m_owner->findMode(type, 1);
    }
    if (type != kBalloonModeType || mode == nullptr) return;
    Balloon* balloon = m_owner->balloonOfMode(mode);
    if (balloon == nullptr) return;
    balloon->reset();
    // The back event's index, so an event running in front of the base does not change which
    // messages are loaded. With -1 the balloon is only reset.
    const std::int32_t base = currentEventId();
    if (base != -1) balloon->loadMessageSet(base);
}

void EventRunner::closeEventModes() {
    if (m_owner == nullptr) return;
    for (std::int32_t type = 0; type < kModeTypeEnd; ++type) {
        // With types 2, 4, 2 in the top group, the first 2 and the 4 go and the last 2 stays.
        if (IGameMode* mode = m_owner->findMode(type, 1)) m_owner->removeMode(1, mode);
    }
}

void EventRunner::setAnalyzer(EventAnalyzer* analyzer) {
    // Installing the pointer already held must not delete it.
    if (analyzer != m_analyzer) delete m_analyzer;
    m_analyzer = analyzer;
}
