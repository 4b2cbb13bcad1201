// The event runner of one game-mode manager: the ordered list of its events (the front one runs,
// the back one is the base of the event period), their starts by index, by script path and built
// in code, the cast table and the analyzer they pass before insertion, and the per-frame fetch,
// execute, queue run and step that the manager drives.
//
// Every runner registers itself in the live-object registry while it lives; an Event built
// without a runner takes the latest. Positions: 0 appends, 1 puts the event in front (it runs at
// once), 2 puts it just before the base event (at the back when none is listed); others count as
// 0. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "event/script/event_cast_table.h"

class Event;
class EventAnalyzer;
class EventQueryResult;
class EventRunnerOwner;
struct EventStartParam;

class EventRunner {
public:
    // A runner fetches at most this many commands of one event in one frame; past it the event
    // is ended as a failed one (a jump loop without a wait would hang the frame).
    static constexpr std::int32_t kFetchBound = 100000;

    explicit EventRunner(EventRunnerOwner* owner);
    // Deletes every listed event (without notifications) and the analyzer; leaves the registry.
    ~EventRunner();
    EventRunner(const EventRunner&) = delete;
    EventRunner& operator=(const EventRunner&) = delete;

    // ---- Starting events (true when the event was inserted) --------------------------------
    // Loads the index's script, applies the cast table, lets the analyzer see it, gives it its
    // pre-event list 998 and pushes sequences 0 and 998. False, inserting nothing, when the
    // script cannot be read.
    bool startEvent(const EventStartParam& param, std::int32_t position);
    bool startEventWithVariant(std::int32_t eventIndex, std::int32_t variant,
                               std::int32_t position);
    bool startEventByIndex(std::int32_t eventIndex, std::int32_t position);
    // A script path under "ROOT:Event/", run from sequence 0 without process lists.
    bool startScriptFile(std::int32_t eventIndex, const char* path, std::int32_t position);
    // "parts/" + the parts script's name + ".ebd", index -1, position 1.
    bool startPartsScript(std::int32_t partsIndex);
    // Takes over an event built in code (from vantor::newObject, sequences filled): cast table,
    // analyzer, insertion. A null event is ignored (false).
    bool pushEvent(Event* event, std::int32_t position);

    // ---- Queries -----------------------------------------------------------------------------
    bool isRunning() const { return !m_events.empty(); }
    std::size_t eventCount() const { return m_events.size(); }
    EventRunnerOwner* getOwner() const { return m_owner; }
    // The front (running) event, or null.
    Event* currentEvent() const { return m_events.empty() ? nullptr : m_events.front(); }
    // The base (back) event's index, -1 when none is listed.
    std::int32_t currentEventId() const;
    bool hasCurrentEventId() const { return currentEventId() != -1; }

    // ---- The frame -----------------------------------------------------------------------------
    // The front event's next command, advancing; false when none (or past the fetch bound).
    bool fetchTopEventCommand(EventCommand& out);
    // Offers the command to the front event; false when none runs or it does not take it.
    bool executeTopEventCommand(float dt, const EventCommand& cmd);
    bool answerTopEventQuery(const EventCommand& query, EventQueryResult& result);
    void runTopEventQueue(float dt);
    // True when settled; false when a finish or an end word lets the next step run this frame.
    bool step(float dt);
    // Removes and deletes the front event, notifies, and ends the event period when it was the
    // last one (EVENT_END check, then the end notification and the closing of the event modes).
    void finishCurrentEvent();

    // ---- For the interpreter -------------------------------------------------------------------
    // Adds a mode of the type to layer 1's top group unless it has one; a balloon mode, new or
    // found, is then reset and given the base event's messages.
    void openEventMode(std::int32_t type);
    // Removes the first mode of every type from layer 1's top group.
    void closeEventModes();
    // Installs (deleting the old one) or deletes the analyzer; owned.
    void setAnalyzer(EventAnalyzer* analyzer);
    void clearAnalyzer() { setAnalyzer(nullptr); }
    EventAnalyzer* analyzer() const { return m_analyzer; }
    EventCastTable& castTable() { return m_castTable; }
    const EventCastTable& castTable() const { return m_castTable; }
    // Written by 0x75000085; set back to true when an event period ends.
    bool scriptFlag() const { return m_scriptFlag; }
    void setScriptFlag(bool on) { m_scriptFlag = on; }

    // The listed events, front first.
    const std::deque<Event*>& events() const { return m_events; }

private:
    // A new event with the script at path loaded, through the cast table and the analyzer;
    // null (nothing kept) when the script cannot be read.
    Event* loadEvent(const EventStartParam& param, const char* path);
    void insertEvent(Event* event, std::int32_t position);
    void applyCastTable(Event& event);
    void failFrontEvent();

    EventRunnerOwner* m_owner;
    std::deque<Event*> m_events;
    EventAnalyzer* m_analyzer = nullptr;
    EventCastTable m_castTable;
    bool m_scriptFlag = true;
    // The fetch bound's count: commands fetched from m_countedEvent since the runner last
    // settled.
    std::int32_t m_fetched = 0;
    const Event* m_countedEvent = nullptr;
    // The words of the command fetched or looked at last; kept so that the frame's fetches and
    // steps allocate nothing once it has grown.
    std::vector<std::int32_t> m_scratch;
};

// The most recently registered live runner, or null.
EventRunner* getRunningEventRunner();
