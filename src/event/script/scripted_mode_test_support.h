// A scripted event-command receiver mode for tests of events on a real game-mode manager: it
// takes the command codes it is given and finishes each after a given number of frames, answers
// waits and value queries as told, and logs what it saw into a log that outlives it.
//
// ScriptedModes installs itself as the manager's create hook: a request for a type it was told
// about builds a ScriptedReceiverMode (the manager owns and deletes it); any other type builds
// nothing. Game thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"

namespace scripted_modes {

// Lines such as "accept 0x75000010", "execute 0x75000010", "finished 0x75000010",
// "wait 0x75000011", "query 0x7600000f", "eventsBegin", "started(1)", "finished(0)",
// "eventsEnd", each prefixed with the mode's tag and a colon when it has one ("m2:accept ...").
using ScriptedLog = std::vector<std::string>;

inline std::string codeText(std::int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<std::uint32_t>(code));
    return text;
}

class ScriptedReceiverMode : public EventExecGameModeBase {
public:
    // Wait answers: done at once, never done, or done after that many asks.
    static constexpr int kWaitDone = 0;
    static constexpr int kWaitNever = -1;

    ScriptedReceiverMode(GameModeManager* manager, std::int32_t type,
                         std::shared_ptr<ScriptedLog> log, std::string tag = {})
        : EventExecGameModeBase(manager, type), m_log(std::move(log)), m_tag(std::move(tag)) {}

    // ---- Script ------------------------------------------------------------------------------
    // Takes the command (accepts and executes it); it finishes on the frames-th completion test
    // after the first (0: at once).
    void takeCommand(std::int32_t code, int frames = 0) { m_commands[code] = frames; }
    // Answers the wait command: done after asks asks that answer not done (kWaitNever: never).
    void answerWait(std::int32_t code, int asks = kWaitDone) { m_waits[code] = asks; }
    void answerWaitDone(std::int32_t code, bool done) {
        m_waits[code] = done ? kWaitDone : kWaitNever;
    }
    // Answers the value query with the record (the manager then sets its answered flag).
    void answerValue(std::int32_t code, const EventQueryResult& result) { m_values[code] = result; }
    void forget(std::int32_t code) {
        m_commands.erase(code);
        m_waits.erase(code);
        m_values.erase(code);
    }

    const std::string& tag() const { return m_tag; }
    // The commands it executed, whole, in order.
    const std::vector<EventCommand>& executed() const { return m_executed; }
    void clearExecuted() { m_executed.clear(); }
    // The value queries it answered, whole, in order.
    const std::vector<EventCommand>& queried() const { return m_queried; }

    // ---- The mode ----------------------------------------------------------------------------
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }

    void onEventsBegin() override { log("eventsBegin"); }
    void onEventsEnd() override { log("eventsEnd"); }
    void onEventStarted(std::int32_t count) override {
        log("started(" + std::to_string(count) + ")");
    }
    void onEventFinished(std::int32_t count) override {
        log("finished(" + std::to_string(count) + ")");
    }

    bool queryWait(const EventCommand& cmd, bool& done) override {
        if (cmd.empty()) return false;
        auto it = m_waits.find(cmd[0]);
        if (it == m_waits.end()) return false;
        log("wait " + codeText(cmd[0]));
        if (it->second == kWaitNever) {
            done = false;
        } else if (it->second > 0) {
            --it->second;
            done = false;
        } else {
            done = true;
        }
        return true;
    }
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        if (cmd.empty()) return false;
        auto it = m_values.find(cmd[0]);
        if (it == m_values.end()) return false;
        log("query " + codeText(cmd[0]));
        m_queried.push_back(cmd);
        if (result) *result = it->second;
        return true;
    }

    // ---- The receiver ------------------------------------------------------------------------
    bool acceptsEventCommand(const EventCommand& cmd) override {
        if (cmd.empty() || m_commands.count(cmd[0]) == 0) return false;
        log("accept " + codeText(cmd[0]));
        return true;
    }
    bool execute(const EventCommand& cmd) override {
        if (cmd.empty()) return false;
        log("execute " + codeText(cmd[0]));
        m_executed.push_back(cmd);
        auto it = m_commands.find(cmd[0]);
        m_framesLeft = it == m_commands.end() ? 0 : it->second;
        return true;
    }
    bool isFinished(float, const EventCommand& cmd) override {
        if (m_framesLeft > 0) {
            --m_framesLeft;
            return false;
        }
        log("finished " + codeText(cmd.empty() ? 0 : cmd[0]));
        return true;
    }

private:
    void log(const std::string& line) {
        if (m_log) m_log->push_back(m_tag.empty() ? line : m_tag + ":" + line);
    }

    std::shared_ptr<ScriptedLog> m_log;
    std::string m_tag;
    std::map<std::int32_t, int> m_commands;
    std::map<std::int32_t, int> m_waits;
    std::map<std::int32_t, EventQueryResult> m_values;
    std::vector<EventCommand> m_executed;
    std::vector<EventCommand> m_queried;
    int m_framesLeft = 0;
};

// Builds scripted modes on a manager. Tell it a type and how to script its modes, then add them
// by request (or let the event runner open them). The hook keeps only shared state, so the
// manager may outlive this object.
class ScriptedModes {
public:
    using Setup = std::function<void(ScriptedReceiverMode&)>;

    explicit ScriptedModes(GameModeManager& manager)
        : m_manager(&manager), m_state(std::make_shared<State>()) {
        std::shared_ptr<State> state = m_state;
        manager.setCreateHook([state](GameModeManager& m,
                                      const GAMEMODE_CREATE_DATA& data) -> IGameMode* {
            auto it = state->setups.find(data.type);
            if (it == state->setups.end()) return nullptr;
            auto* mode =
                vantor::newObject<ScriptedReceiverMode>(&m, data.type, state->log, it->second.tag);
            if (mode && it->second.setup) it->second.setup(*mode);
            return mode;
        });
    }

    // Modes of the type are built, tagged and scripted by setup.
    void define(std::int32_t type, Setup setup = {}, std::string tag = {}) {
        m_state->setups[type] = Entry{std::move(setup), std::move(tag)};
    }

    // Adds a mode of the type on the layer as a new group (or into the top group without
    // ownGroup) and answers it (null when none was built).
    ScriptedReceiverMode* add(int layer, std::int32_t type, bool ownGroup = true) {
        const GAMEMODE_CREATE_DATA data(type);
        if (ownGroup) {
            m_manager->requestAdd(layer, data);
        } else {
            m_manager->requestPushGroup(layer, data);
        }
        m_manager->processRequests();
        return find(layer, type);
    }

    // The first scripted mode of the type in the top group of the layer (2: both), or null.
    ScriptedReceiverMode* find(int layer, std::int32_t type) const {
        return dynamic_cast<ScriptedReceiverMode*>(m_manager->findMode(type, layer));
    }

    ScriptedLog& log() { return *m_state->log; }
    // The log's lines, emptying it.
    ScriptedLog take() {
        ScriptedLog out;
        out.swap(*m_state->log);
        return out;
    }

private:
    struct Entry {
        Setup setup;
        std::string tag;
    };
    struct State {
        std::map<std::int32_t, Entry> setups;
        std::shared_ptr<ScriptedLog> log = std::make_shared<ScriptedLog>();
    };

    GameModeManager* m_manager;
    std::shared_ptr<State> m_state;
};

}  // namespace scripted_modes
