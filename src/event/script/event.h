// One running event script: an event-command receiver that owns its script data, executes its own
// sequence control and waits, and leaves every other command to the game modes.
//
// The runner builds it, loads its script, pushes its sequences and, once per frame through the
// game-mode manager, fetches its next command and offers it (EventExec::dispatchContinue). A taken
// command runs at once: execute, then isFinished (the completion test) on every pass until it
// reports finished; meanwhile the script's waiting flag stops the fetch. Game thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/modes/core/event_exec.h"
#include "event/script/event_data.h"

class EventRunner;
class SaveDataManager;

// The start record of an event, copied whole into it.
struct EventStartParam {
    // 0..1314, or -1 for a script that is no numbered event.
    std::int32_t eventIndex = -1;
    // The condition list that admitted it; the base of the 0x75000007 jumps and the selector the
    // balloon's show command 0x75000095 reads.
    std::int32_t variant = 1;
    // The process list that becomes the post-event sequence 999.
    std::int32_t postList = 1;
    // Of a trigger candidate; not read by the event or the runner.
    std::int32_t priority = 0;
};

class Event : public EventExec {
public:
    // A null runner is replaced by the most recently registered runner (or stays null).
    explicit Event(const EventStartParam& param, EventRunner* runner = nullptr);
    explicit Event(EventRunner* runner = nullptr);
    ~Event() override;

    // Hook every builder calls right after construction; nothing to do.
    void prepare() {}
    // Reads "ROOT:Event/" + name into the script data. False, with the data as it was, when the
    // file cannot be read or its counts or lengths run past its bytes.
    bool load(const char* name);
    // Appends the words up to and including the first end word to sequence id (an end word is
    // added when they hold none).
    void addSequence(std::int32_t id, std::span<const std::int32_t> words);
    // Calls the sequence: pushes its id, making it the current one.
    void findSequence(std::int32_t id);
    bool fetchCommand(std::vector<std::int32_t>& out, bool advance) {
        return m_data.fetchCommand(out, advance);
    }
    // True once the sequence stack is empty.
    bool isFinished() const { return !m_data.hasSequence(); }
    using EventExec::isFinished;
    // Per-frame hook; no effect.
    void update(float /*dt*/) {}

    const EventStartParam& param() const { return m_param; }
    std::int32_t eventIndex() const { return m_param.eventIndex; }
    std::int32_t variant() const { return m_param.variant; }
    std::int32_t postList() const { return m_param.postList; }
    EventData& data() { return m_data; }
    const EventData& data() const { return m_data; }
    EventRunner* runner() const { return m_runner; }
    void setCallPermission(bool on) { m_callPermission = on; }
    bool callPermission() const { return m_callPermission; }
    // Set by 0x7500003F: no post-event list, and the event counts as not executed.
    bool isCancelled() const { return m_cancelled; }
    // Set once the post-event list has been queued.
    bool postEventQueued() const { return m_postQueued; }
    // The label of the last jump taken (-1 before any); for reports.
    std::int32_t lastLabel() const { return m_lastLabel; }
    // The save manager a system save runs on (owned; deleted when replaced or the save ends).
    void setSaveManager(SaveDataManager* manager);
    SaveDataManager* saveManager() const { return m_saveManager; }

    // ---- The receiver ----------------------------------------------------------------------
    // Whether the event takes the command itself (its own opcode table).
    bool acceptsCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override { return executeCommand(cmd); }
    bool isFinished(float dt, const EventCommand& cmd) override { return next(dt, cmd); }
    // Answers only 0x7600000E, and only while the event waits: the opcode of the command it
    // waits on, in word 0.
    bool answerQuery(const EventCommand& cmd, EventQueryResult* result) override;

    // Executes a taken command; always true (an opcode without an entry does nothing).
    bool executeCommand(const EventCommand& cmd);
    // The completion test of the command being executed; sets the waiting flag while it
    // reports not finished and clears it when finished.
    bool next(float dt, const EventCommand& cmd);

private:
    bool jump(std::int32_t label);
    void endSequence();
    bool isWaitDone(float dt, const EventCommand& cmd);

    EventStartParam m_param;
    bool m_cancelled = false;
    bool m_callPermission = false;
    bool m_postQueued = false;
    EventData m_data;
    EventRunner* m_runner = nullptr;
    SaveDataManager* m_saveManager = nullptr;
    std::int32_t m_lastLabel = -1;
};
