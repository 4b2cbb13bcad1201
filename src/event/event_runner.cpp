// The event runner, the running event and the character registry lists, in their small form.
#include "event/event_runner.h"

#include <algorithm>
#include <string>

#include "app/framework/active_object_registry.h"

// Walks an event's commands sequence by sequence, and runs a small event runner whose answers come
// from its public fields and whose calls are counted or logged. An Event is filled with
// addSequence, positioned with findSequence and read with nextCommand. In EventRunner,
// startEventByIndex may set a step count, which step lowers until finishCurrentEvent clears the
// running state. The registry log and the player character list are separate statics shared by the
// whole process.
Event::Event(const EventStartParam& param) : m_param(param) {}

Event::~Event() = default;

void Event::prepare() {
    m_sequences.clear();
    m_current = -1;
    m_next = 0;
}

// A repeated id extends its existing sequence, so ids stay unique. The current sequence is held as
// an index, which survives a reallocation of m_sequences.
void Event::addSequence(std::int32_t id, const EventCommand& cmd) {
    for (Sequence& seq : m_sequences) {
        if (seq.id == id) {
            seq.commands.push_back(cmd);
            return;
        }
    }
    m_sequences.push_back(Sequence{id, {cmd}});
}

// A failed search leaves the current walk where it was; a successful one rewinds to the first
// command, even for the sequence already current.
bool Event::findSequence(std::int32_t id) {
    for (std::size_t i = 0; i < m_sequences.size(); ++i) {
        if (m_sequences[i].id == id) {
            m_current = static_cast<int>(i);
            m_next = 0;
            return true;
        }
    }
    return false;
}

bool Event::nextCommand(EventCommand& out) {
    if (m_current < 0) return false;
    const Sequence& seq = m_sequences[static_cast<std::size_t>(m_current)];
    if (m_next >= seq.commands.size()) return false;
    out = seq.commands[m_next++];
    return true;
}

// The registry is given the raw pointer, so the destructor has to take it out again.
EventRunner::EventRunner(GameModeManager* manager) : m_manager(manager) {
    activeObjectRegistry().push(kSlotEventRunner, this);
}

EventRunner::~EventRunner() { activeObjectRegistry().remove(kSlotEventRunner, this); }

bool EventRunner::fetchCommand(EventCommand& out) {
    ++fetchCalls;
    if (pending.empty()) return false;
    out = pending.front();
    pending.pop_front();
    return true;
}

static bool hasCode(const std::vector<std::int32_t>& codes, const EventCommand& cmd) {
    return !cmd.empty() && std::find(codes.begin(), codes.end(), cmd[0]) != codes.end();
}

bool EventRunner::handleCommand(float, const EventCommand& cmd) {
    // Recorded before the check, so refused commands appear in the list too.
    handled.push_back(cmd);
    return running && hasCode(handledCodes, cmd);
}

void EventRunner::runTopEventQueue(float) { ++runQueueCalls; }

bool EventRunner::step(float) {
    ++stepCalls;
    // A count of 3 goes 2, 1, 0 and the third step finishes the event. Testing for above 0 first
    // keeps idle steps from finishing anything.
    if (m_stepsLeft > 0 && --m_stepsLeft == 0) finishCurrentEvent();
    if (stepAnswers.empty()) return true;
    const bool answer = stepAnswers.front();
    stepAnswers.pop_front();
    return answer;
}

bool EventRunner::startEvent(const EventStartParam& param, std::int32_t position) {
    std::string entry = "event ";
    entry += std::to_string(param.eventId);
    entry += " at ";
    entry += std::to_string(position);
    started.push_back(entry);
    return startAnswer;
}

bool EventRunner::startScriptFile(std::int32_t eventIndex, const char* path,
                                  std::int32_t position) {
    std::string entry = "script ";
    // Appending a null char pointer to a string is undefined, so a null path is logged as empty
    // text.
    entry += path ? path : "";
    entry += " as ";
    entry += std::to_string(eventIndex);
    entry += " at ";
    entry += std::to_string(position);
    started.push_back(entry);
    return startAnswer;
}

bool EventRunner::startEventByIndex(std::int32_t eventIndex, std::int32_t position) {
    started.push_back("index " + std::to_string(eventIndex) + " at " + std::to_string(position));
    // The answer does not depend on this branch: with a count of 0 the call still returns
    // startAnswer, though nothing runs.
    if (stepsPerStartedEvent > 0) {
        running = true;
        hasEventId = true;
        m_stepsLeft = stepsPerStartedEvent;
        m_startedIndex = eventIndex;
    }
    return startAnswer;
}

void EventRunner::finishCurrentEvent() {
    ++finishCalls;
    running = false;
    hasEventId = false;
    m_stepsLeft = 0;
    m_startedIndex = -1;
    // The event is not owned here, so the pointer is dropped without deleting it.
    topEvent = nullptr;
}

void EventRunner::pushEvent(std::unique_ptr<Event> event, std::int32_t start) {
    if (event == nullptr) return;
    // The two vectors run in parallel: the flag at index i belongs to the event at index i, so
    // they must grow together.
    m_pushed.push_back(std::move(event));
    m_pushedStarts.push_back(start);
}

std::int32_t EventRunner::currentEventId() const {
    if (!running) return -1;
    // The top event takes precedence: with a top event of index 42 and a started index of 7, the
    // answer is 42.
    if (topEvent != nullptr) return topEvent->eventIndex();
    return hasEventId ? m_startedIndex : -1;
}

bool EventRunner::queryValue(const EventCommand& cmd, EventQueryResult* result) {
    ++queryCalls;
    if (!running || !hasCode(answeredCodes, cmd)) return false;
    // A null result is allowed and the answer is still true; when the query is refused, result is
    // left untouched.
    if (result) {
        result->answered = true;
        result->value = answerValue;
    }
    return true;
}

std::vector<std::string>& charaRegistryLog() {
    static std::vector<std::string> log;
    return log;
}

// Swapping with a temporary also releases the log's storage, which clear() need not do.
void clearCharaRegistryLog() { std::vector<std::string>().swap(charaRegistryLog()); }

void emptyCharaRegistry(int list) { charaRegistryLog().push_back("empty " + std::to_string(list)); }

void prepareCharaRegistry(int list, int defer) {
    charaRegistryLog().push_back("prepare " + std::to_string(list) + " " + std::to_string(defer));
}

namespace {
struct PlayerCharaEntry {
    std::int32_t id;
    bool attachmentsSetUp;
};
std::vector<PlayerCharaEntry>& playerCharas() {
    static std::vector<PlayerCharaEntry> list;
    return list;
}
}  // namespace

void addPlayerChara(std::int32_t id, bool attachmentsSetUp) {
    playerCharas().push_back({id, attachmentsSetUp});
}

std::size_t playerCharaCount() { return playerCharas().size(); }

std::size_t resetPlayerCharaList() {
    std::size_t deleted = 0;
    // Only counts entries, as the list holds ids and no characters. Flags true, false, false give
    // 2, and all three entries are then dropped.
    for (const PlayerCharaEntry& entry : playerCharas())
        if (!entry.attachmentsSetUp) ++deleted;
    std::vector<PlayerCharaEntry>().swap(playerCharas());
    return deleted;
}
