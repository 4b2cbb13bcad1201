// A scene mode for tests of events that drive characters on a real game-mode manager: it offers
// every command, wait and value query to its characters' active receivers, in list order, and
// answers the scene queries itself: 0x7600000D with a scene object, 0x76000018 with a placed
// point, 0x76000008 and 0x76000014 with set values.
//
// SceneModes installs itself as the manager's create hook for one mode type; the manager owns
// and deletes the modes it builds. The characters are not owned. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "event/chara/chara.h"
#include "event/script/event_targets.h"

namespace scene_modes {

// What the scene answers besides its characters; shared with the modes built from it.
struct SceneContent {
    std::vector<Chara*> charas;
    std::map<std::int32_t, EventSceneObject> objects;  // 0x7600000D by id
    std::map<std::int32_t, EventPlacedPoint> points;   // 0x76000018 by id
    bool hasCameraValue = false;
    float cameraValue = 0.0f;  // 0x76000008
    bool hasValue = false;
    float value = 0.0f;  // 0x76000014
    // The value queries the scene answered itself, whole, in order.
    std::vector<EventCommand> queried;
};

class SceneTestMode : public EventExecGameModeBase {
public:
    SceneTestMode(GameModeManager* manager, std::int32_t type,
                  std::shared_ptr<SceneContent> content)
        : EventExecGameModeBase(manager, type), m_content(std::move(content)) {}

    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }

    bool dispatchCommand(const EventCommand& cmd) override {
        for (EventExecChara* exec : receivers()) {
            if (exec->dispatchStart(cmd)) return true;
        }
        return false;
    }
    bool continueCommand(float dt, const EventCommand& cmd) override {
        for (EventExecChara* exec : receivers()) {
            if (exec->dispatchContinue(dt, cmd)) return true;
        }
        return false;
    }
    bool acceptsEventCommand(const EventCommand& cmd) override {
        for (EventExecChara* exec : receivers()) {
            if (exec->accepts(cmd)) return true;
        }
        return false;
    }
    void runCommandQueue(float dt) override {
        for (EventExecChara* exec : receivers()) exec->runQueue(dt);
    }
    bool queryWait(const EventCommand& cmd, bool& done) override {
        for (EventExecChara* exec : receivers()) {
            if (exec->queryWait(cmd, done)) return true;
        }
        return false;
    }
    bool queryValue(const EventCommand& cmd, EventQueryResult* result) override {
        if (cmd.empty()) return false;
        if (answerScene(cmd, result)) {
            m_content->queried.push_back(cmd);
            return true;
        }
        for (EventExecChara* exec : receivers()) {
            if (exec->queryValue(cmd, result)) return true;
        }
        return false;
    }

private:
    std::vector<EventExecChara*> receivers() const {
        std::vector<EventExecChara*> out;
        for (Chara* chara : m_content->charas) {
            if (chara != nullptr && chara->currentEventExec() != nullptr)
                out.push_back(chara->currentEventExec());
        }
        return out;
    }
    bool answerScene(const EventCommand& cmd, EventQueryResult* result) {
        const std::int32_t id = cmd.size() > 1 ? cmd[1] : 0;
        switch (cmd[0]) {
            case 0x7600000D: {
                auto it = m_content->objects.find(id);
                if (it == m_content->objects.end()) return false;
                if (result != nullptr) result->object = &it->second;
                return true;
            }
            case 0x76000018: {
                auto it = m_content->points.find(id);
                if (it == m_content->points.end()) return false;
                if (result != nullptr) result->object = &it->second;
                return true;
            }
            case 0x76000008:
                if (!m_content->hasCameraValue) return false;
                if (result != nullptr) result->setPosition(0, m_content->cameraValue);
                return true;
            case 0x76000014:
                if (!m_content->hasValue) return false;
                if (result != nullptr) result->setPosition(0, m_content->value);
                return true;
            default:
                return false;
        }
    }

    std::shared_ptr<SceneContent> m_content;
};

// Builds scene modes of one type on a manager; the hook keeps only shared state, so the manager
// may outlive this object.
class SceneModes {
public:
    SceneModes(GameModeManager& manager, std::int32_t type)
        : m_manager(&manager), m_type(type), m_content(std::make_shared<SceneContent>()) {
        std::shared_ptr<SceneContent> content = m_content;
        manager.setCreateHook(
            [content, type](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) -> IGameMode* {
                if (data.type != type) return nullptr;
                return vantor::newObject<SceneTestMode>(&m, data.type, content);
            });
    }

    // Adds the scene mode on the layer as a new group and answers it (null when none was built).
    SceneTestMode* add(int layer = 0) {
        m_manager->requestAdd(layer, GAMEMODE_CREATE_DATA(m_type));
        m_manager->processRequests();
        return dynamic_cast<SceneTestMode*>(m_manager->findMode(m_type, layer));
    }

    SceneContent& content() { return *m_content; }

private:
    GameModeManager* m_manager;
    std::int32_t m_type;
    std::shared_ptr<SceneContent> m_content;
};

}  // namespace scene_modes
