// The event runner, the running event and the value-query result, in the small form the game-mode
// manager calls: state a test sets, and a record of what the runner was asked.
//
// The runner is owned by its game-mode manager and keeps itself in the event-runner slot of the
// live-object registry while it lives. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "app/modes/core/event_query_result.h"

class GameModeManager;

// Parameters of an event start; the defaults are those of a temporary event.
struct EventStartParam {
    std::int32_t eventId = -1;
    // Kept with the event for its scripts; the balloon's show command 0x75000095 reads it as
    // its selector.
    std::int32_t startParameter = 0;
    std::int32_t flags = 0;
};

// A running event script: numbered sequences of commands walked from the current sequence.
// (Its receiver part is not needed by the manager and is left out here.)
class Event {
public:
    explicit Event(const EventStartParam& param = EventStartParam());
    ~Event();

    void prepare();
    void addSequence(std::int32_t id, const EventCommand& cmd);
    // Makes the sequence current; false when none has that id.
    bool findSequence(std::int32_t id);
    // Copies the next command of the current sequence; false when none is left.
    bool nextCommand(EventCommand& out);

    const EventStartParam& param() const { return m_param; }
    std::int32_t eventIndex() const { return m_param.eventId; }
    std::int32_t startParameter() const { return m_param.startParameter; }

private:
    struct Sequence {
        std::int32_t id;
        std::vector<EventCommand> commands;
    };
    EventStartParam m_param;
    std::vector<Sequence> m_sequences;
    int m_current = -1;
    std::size_t m_next = 0;
};

class EventRunner {
public:
    explicit EventRunner(GameModeManager* manager);
    ~EventRunner();
    EventRunner(const EventRunner&) = delete;
    EventRunner& operator=(const EventRunner&) = delete;

    GameModeManager* manager() const { return m_manager; }

    bool isRunning() const { return running; }
    bool hasCurrentEventId() const { return running && hasEventId; }
    // The top event while one runs (topEvent), else null.
    Event* currentEvent() const { return running ? topEvent : nullptr; }
    // The top event's index; without a top event, the index of the event started by index
    // while it runs; -1 when no event runs.
    std::int32_t currentEventId() const;
    // Takes the next pending command; false when none.
    bool fetchCommand(EventCommand& out);
    // Offers a command to the top event; false when no event runs or it was not taken.
    bool handleCommand(float dt, const EventCommand& cmd);
    void runTopEventQueue(float dt);
    // Counts down the steps of an event started by index (finishing it at 0); then true when
    // settled, the next scripted answer (then true) otherwise.
    bool step(float dt);
    bool queryValue(const EventCommand& cmd, EventQueryResult* result);
    // Start a numbered event or a script file at a position in the event list; recorded in
    // started ("event 12 at 1", "script parts/p000.ebd as -1 at 1"), answering startAnswer.
    bool startEvent(const EventStartParam& param, std::int32_t position);
    bool startScriptFile(std::int32_t eventIndex, const char* path, std::int32_t position);
    // Start an event by its index at a position ("index 1 at 1"). There is no event data yet,
    // so nothing starts unless a test set stepsPerStartedEvent. Answers startAnswer.
    bool startEventByIndex(std::int32_t eventIndex, std::int32_t position);
    // Removes the running event: nothing runs afterwards. Counted in finishCalls.
    void finishCurrentEvent();
    // Provisional: an event built in code is kept, in push order and owned by the runner; it is
    // not run yet. A null event is ignored. The start flag is kept with it.
    void pushEvent(std::unique_ptr<Event> event, std::int32_t start = 1);
    // The events pushed so far, oldest first, with their start flags.
    const std::vector<std::unique_ptr<Event>>& pushedEvents() const { return m_pushed; }
    const std::vector<std::int32_t>& pushedStartFlags() const { return m_pushedStarts; }

    // ---- State a test sets ------------------------------------------------------------------
    bool running = false;
    bool hasEventId = false;
    Event* topEvent = nullptr;                // the event on top of the stack (not owned)
    std::deque<EventCommand> pending;         // handed out by fetchCommand
    std::vector<std::int32_t> handledCodes;   // codes handleCommand takes (while running)
    std::deque<bool> stepAnswers;             // answers of step before it settles (true)
    std::vector<std::int32_t> answeredCodes;  // codes queryValue answers (while running)
    std::int32_t answerValue = 0;
    bool startAnswer = true;  // what the starts answer
    // When above 0, an event started by index runs (running, with an event id) for this many
    // steps and then finishes.
    std::int32_t stepsPerStartedEvent = 0;

    // ---- What it was asked ------------------------------------------------------------------
    std::vector<EventCommand> handled;  // every command offered to handleCommand
    int fetchCalls = 0;
    int runQueueCalls = 0;
    int stepCalls = 0;
    int queryCalls = 0;
    int finishCalls = 0;
    std::vector<std::string> started;

private:
    GameModeManager* m_manager;
    std::vector<std::unique_ptr<Event>> m_pushed;
    std::vector<std::int32_t> m_pushedStarts;
    std::int32_t m_stepsLeft = 0;      // of the event started by index
    std::int32_t m_startedIndex = -1;  // the event started by index while it runs
};

// Character registry lists 0 and 1: empty one, or build it (at once when defer is 0).
void emptyCharaRegistry(int list);
void prepareCharaRegistry(int list, int defer);

// What the registry functions were asked, in order ("empty 1", "prepare 1 0"); for tests.
std::vector<std::string>& charaRegistryLog();
void clearCharaRegistryLog();

// The player character list: the characters events placed for the player, each with whether its
// attachments are already set up. Provisional: ids only, without the characters themselves.
void addPlayerChara(std::int32_t id, bool attachmentsSetUp);
std::size_t playerCharaCount();
// Empties the list; the characters whose attachments are not set up yet are deleted, the others
// stay with their owners. Answers how many were deleted.
std::size_t resetPlayerCharaList();
