// Tests of the event runner: a mode that logs what reaches it, an owner that records the runner's
// calls, event bridges routed to one game-mode manager, and writer-made files under the folder
// mounted as "ROOT:".
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "event/script/event_data.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_owner.h"
#include "save/state/event_bridge_services.h"
#include "testing/event_script_writer.h"

namespace runner_test {

using Words = std::vector<std::int32_t>;
using Lines = std::vector<std::string>;

inline std::string hexWord(std::int32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<std::uint32_t>(word));
    return text;
}

// A command the event leaves to the game modes and the cast table leaves alone; n tells them apart.
constexpr std::int32_t marker(std::int32_t n) { return 0x73100000 + n; }

inline void writeHostFile(const std::filesystem::path& path,
                          const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A script of the given sequences (ids 0, 1, ...), written under "<root>/Event/<path>".
inline void writeScript(const std::filesystem::path& root, const std::string& path,
                        std::initializer_list<Words> sequences) {
    z64test::EventScript script;
    for (const Words& words : sequences) {
        z64test::EventScriptSequence sequence;
        sequence.commands = words;
        script.sequences.push_back(sequence);
    }
    writeHostFile(root / "Event" / path, z64test::eventScriptFile(script));
}

// A script whose sequence 0 holds the commands and then the end word, written as writeScript
// does.
inline void writeCommandScript(const std::filesystem::path& root, const std::string& path,
                               const std::vector<Words>& commands) {
    Words words;
    for (const Words& command : commands) words.insert(words.end(), command.begin(), command.end());
    const Words end = z64test::eventEnd();
    words.insert(words.end(), end.begin(), end.end());
    writeScript(root, path, {words});
}

// A mode that logs, as "<tag> <what>", the commands and waits that reach it and the event
// notifications. It takes the commands and waits of its codes; a wait is done once it has been
// asked waitAsks times. Hooks may have the manager delete the mode: nothing of it is touched after.
class LogMode : public GameModeBase {
public:
    using Hook = std::function<void(LogMode&)>;

    LogMode(GameModeManager* manager, std::int32_t type, std::string tag, Lines* log)
        : GameModeBase(manager, type), tag(std::move(tag)), log(log) {}
    ~LogMode() override { note("deleted"); }

    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }

    bool continueCommand(float, const EventCommand& cmd) override {
        if (!cmd.empty()) note("cmd " + hexWord(cmd[0]));
        return takes(cmd);
    }
    bool dispatchCommand(const EventCommand& cmd) override {
        if (!cmd.empty()) note("dispatch " + hexWord(cmd[0]));
        return takes(cmd);
    }
    bool queryWait(const EventCommand& cmd, bool& done) override {
        if (!takes(cmd)) return false;
        note("wait " + hexWord(cmd[0]));
        const bool answer = ++asks >= waitAsks;
        done = answer;
        if (onWait) {
            const Hook hook = onWait;
            hook(*this);  // may delete this mode
        }
        return true;
    }
    void onEventsBegin() override { note("eventsBegin"); }
    void onEventsEnd() override { note("eventsEnd"); }
    void onEventStarted(std::int32_t n) override { note("started(" + std::to_string(n) + ")"); }
    void onEventFinished(std::int32_t n) override { note("finished(" + std::to_string(n) + ")"); }

    bool takes(const EventCommand& cmd) const {
        for (std::int32_t code : codes)
            if (!cmd.empty() && cmd[0] == code) return true;
        return false;
    }
    void note(const std::string& what) {
        if (log) log->push_back(tag + " " + what);
    }

    std::string tag;
    Lines* log;
    Words codes;
    int waitAsks = 1;
    int asks = 0;
    Hook onWait;
};

// Records what the runner asks of its owner; modes are opaque tokens of a type.
class RecordingOwner : public EventRunnerOwner {
public:
    IGameMode* findMode(int type, int layers) const override {
        (void)type;
        (void)layers;
        return nullptr;
    }
    bool addModeToTopGroup(int layer, std::int32_t type) override {
        log.push_back("open " + std::to_string(layer) + " " + std::to_string(type));
        return true;
    }
    void removeMode(int layer, IGameMode*) override {
        log.push_back("remove " + std::to_string(layer));
    }
    Balloon* balloonOfMode(IGameMode*) override { return nullptr; }
    void requestMode(const EventModeRequest& request) override {
        log.push_back("request " + std::to_string(request.layer) + " " +
                      std::to_string(request.command) + " " + std::to_string(request.type));
    }
    void notifyEventsBegin() override { log.push_back("eventsBegin"); }
    void notifyEventStarted(int count) override {
        log.push_back("started(" + std::to_string(count) + ")");
    }
    void notifyEventFinished(int count) override {
        log.push_back("finished(" + std::to_string(count) + ")");
    }
    void notifyEventsEnd() override { log.push_back("eventsEnd"); }

    Lines take() {
        Lines out;
        out.swap(log);
        return out;
    }

    Lines log;
};

// The event bridges reach one manager (its waits, queries and commands), as the program's
// services reach the current one.
class ManagerBridge : public EventBridgeServices {
public:
    explicit ManagerBridge(GameModeManager& manager) : m_manager(manager) {}

    bool hasGameModeManager() override { return true; }
    bool startEvent(const EventStartParam& param) override {
        return m_manager.getEventRunner()->startEvent(param, 1);
    }
    bool startScriptFile(const char* path) override {
        return m_manager.getEventRunner()->startScriptFile(-1, path, 1);
    }
    bool isEventRunning() override { return m_manager.getEventRunner()->isRunning(); }
    void dispatchEventCommands(Event& event, float dt, bool direct) override {
        m_manager.runEventCommandsOf(event, dt, direct);
    }
    void runEventCommand(const GameModeCommand& cmd, float dt, bool direct) override {
        m_manager.runEventCommand(cmd, dt, direct);
    }
    bool isCommandWaiting(const GameModeCommand& cmd) override { return !m_manager.queryWait(cmd); }
    GameModeQueryAnswer queryValue(const GameModeCommand& cmd) override {
        const EventQueryResult result = m_manager.queryEvent(cmd);
        GameModeQueryAnswer answer;
        answer.found = result.answered();
        answer.value = result.value();
        answer.object = result.object;
        answer.words = result.words;
        return answer;
    }
    bool offerEventCommand(const GameModeCommand& cmd) override {
        return m_manager.dispatchToModes(cmd);
    }
    IGameMode* findMode(std::int32_t type) override { return m_manager.findMode(type, 2); }

private:
    GameModeManager& m_manager;
};

// The lines of a log that start with the prefix.
inline Lines linesOf(const Lines& log, const std::string& prefix) {
    Lines out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

inline Lines takeLines(Lines& log) {
    Lines out;
    out.swap(log);
    return out;
}

}  // namespace runner_test
