// Tests of the game-mode manager: a recording mode, a fixture that builds it through requests,
// and the cleanup of the provisional services the manager uses.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "camera/time/time_effect.h"
#include "event/chara/player_chara_list.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "widgets/screen/button_help.h"

namespace modes_test {

class TestMode;

// One log of calls for every mode of a test, and the modes alive by tag.
struct ModeLog {
    std::vector<std::string> calls;
    std::map<std::string, TestMode*> live;
    // Applied to a mode right after it is built, by tag.
    std::map<std::string, std::function<void(TestMode&)>> setup;
    int built = 0;

    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

inline EventCommand command(std::int32_t code, std::int32_t arg = -1) {
    EventCommand cmd;
    cmd.push_back(code);
    if (arg >= 0) cmd.push_back(arg);
    return cmd;
}

// A mode that records every call the manager makes into the shared log as "tag.call".
class TestMode : public GameModeBase {
public:
    using Hook = std::function<void(TestMode&)>;

    TestMode(GameModeManager* manager, std::int32_t type, std::string tag, ModeLog* log)
        : GameModeBase(manager, type), tag(std::move(tag)), log(log) {
        log->live[this->tag] = this;
    }
    ~TestMode() override {
        rec("dtor");
        log->live.erase(tag);
    }

    bool preUpdate(float dt) override {
        preDts.push_back(dt);
        return rec("pre", onPre);
    }
    bool update(float dt) override {
        updateDts.push_back(dt);
        return rec("update", onUpdate);
    }
    bool postUpdate(float dt) override {
        postDts.push_back(dt);
        if (repeatsLeft > 0) {
            --repeatsLeft;
            setRepeat(true);
        }
        return rec("post", onPost);
    }
    bool draw() override { return rec("draw", onDraw); }
    void runCommandQueue(float) override { rec("queue", onQueue); }
    void onPushed() override { rec("pushed", onPush); }
    void onModeAddedAbove(std::int32_t t) override { rec("addedAbove(" + std::to_string(t) + ")"); }
    void onModeRemovedAbove(std::int32_t t) override {
        rec("removedAbove(" + std::to_string(t) + ")");
    }
    void onEventsBegin() override { rec("eventsBegin", onBegin); }
    void onEventsEnd() override { rec("eventsEnd"); }
    void onEventStarted(std::int32_t n) override { rec("started(" + std::to_string(n) + ")"); }
    void onEventFinished(std::int32_t n) override { rec("finished(" + std::to_string(n) + ")"); }

    bool dispatchCommand(const EventCommand& cmd) override {
        const bool taken = takes(cmd);
        rec("dispatch", onDispatch);
        return taken;
    }
    bool continueCommand(float, const EventCommand& cmd) override {
        rec("continue");
        return takes(cmd);
    }
    bool acceptsCommand(const EventCommand& cmd) override {
        rec("accepts");
        return takes(cmd);
    }
    bool queryWait(const EventCommand& cmd, bool& done) override {
        rec("wait");
        if (!takes(cmd)) return false;
        done = waitDone;
        return true;
    }
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        rec("value");
        if (!takes(cmd)) return false;
        result->setValue(value);
        return true;
    }

    std::int32_t getKind() override { return kind == kNoKind ? type : kind; }
    bool wantsDraw() override { return drawn; }
    std::int32_t drawPriority() override { return priority; }
    bool isActive() override { return active; }

    bool takes(const EventCommand& cmd) const {
        for (std::int32_t code : codes) {
            if (!cmd.empty() && cmd[0] == code) return true;
        }
        return false;
    }

    static constexpr std::int32_t kNoKind = -1000;
    std::string tag;
    ModeLog* log;
    std::int32_t kind = kNoKind;
    bool drawn = true;
    std::int32_t priority = 0;
    bool active = true;
    int repeatsLeft = 0;
    std::vector<std::int32_t> codes;  // commands, waits and queries it takes
    bool waitDone = true;
    std::int32_t value = 0;
    std::vector<float> preDts, updateDts, postDts;
    Hook onPre, onUpdate, onPost, onDraw, onQueue, onPush, onBegin, onDispatch;

private:
    // The hook runs from a copy and nothing of the mode is touched after it: a hook may have
    // the manager delete this mode.
    bool rec(const std::string& call, Hook hook = Hook()) {
        log->calls.push_back(tag + "." + call);
        if (hook) hook(*this);
        return true;
    }
};

// A request for a test mode: the mode's tag is "m" followed by id.
inline GAMEMODE_CREATE_DATA request(std::int32_t type, std::int32_t id) {
    GAMEMODE_CREATE_DATA data(type);
    data.spare = id;
    return data;
}

inline std::string tagOf(std::int32_t id) { return "m" + std::to_string(id); }

// A manager whose requests build test modes (spare -1 builds nothing), and clean services.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearCharaRegistryLog();
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return build(m, data);
        });
    }
    void TearDown() override {
        manager.reset();
        EXPECT_TRUE(log.live.empty());
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
    }

    IGameMode* build(GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
        if (data.spare < 0) return nullptr;
        ++log.built;
        auto* mode = vantor::newObject<TestMode>(&m, data.type, tagOf(data.spare), &log);
        auto it = log.setup.find(mode->tag);
        if (it != log.setup.end()) it->second(*mode);
        return mode;
    }

    // Queues an add (command 0) or a push into the top group (command 4) and processes it.
    TestMode* add(int layer, std::int32_t type, std::int32_t id, bool ownGroup = true) {
        if (ownGroup) {
            manager->requestAdd(layer, request(type, id));
        } else {
            manager->requestPushGroup(layer, request(type, id));
        }
        manager->processRequests();
        return mode(id);
    }
    TestMode* mode(std::int32_t id) {
        auto it = log.live.find(tagOf(id));
        return it == log.live.end() ? nullptr : it->second;
    }
    // Tags of a layer's groups, bottom first, as "[a b][c]".
    std::string layout(int layer) const {
        std::string out;
        for (const auto& group : manager->groups(layer)) {
            out += "[";
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (i) out += " ";
                out += static_cast<TestMode*>(group[i])->tag;
            }
            out += "]";
        }
        return out;
    }

    ModeLog log;
    std::unique_ptr<GameModeManager> manager;
};

using Calls = std::vector<std::string>;

}  // namespace modes_test
